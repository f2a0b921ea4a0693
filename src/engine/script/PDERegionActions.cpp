// Regions: REGION, FEATURE and EXCLUDE heads (LIMITED ones exist only where LAYER and
// SURFACE name them), tags and names, LAYER and SURFACE selections, VOID and MERGE layers,
// ALIGN_MESH, INACTIVE and EXPLICIT variables, MATERIALS and USE MATERIAL, and the ends of a
// region and of the section.
#include "script/PDERegionActions.h"

#include <algorithm>

#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"

namespace {

using PDEParserActions::Routine;

// The same text serves both number checks, in layer_number and surface_number; the name lookups
// have a text each.
constexpr const char bad_layer_text[] = "Bad Layer Number";
constexpr const char unknown_layer_text[] = "Unknown Layer Name";
constexpr const char unknown_surface_text[] = "Unknown Surface Name";
constexpr const char illegal_explicit_text[] = "Illegal EXPLICIT variable";
constexpr const char undefined_material_text[] = "Undefined Material Name";
constexpr const char default_material[] = "DEFAULT";

// The region number that nextregion returns picks the row of each map. Kind and Limited are fixed
// at compile time, so the table can hold one plain routine per head form.
template <int Kind, bool Limited>
void region_head(PDEParserData& d, int base, int) {
  const int r = d.nextregion(Kind, d.values[base].location);
  if (!Limited) return;
  DomainSpec& s = d.spec();
  // Clearing both rows takes the region out of every layer and surface; select_layer and
  // select_surface then set single entries back to 1. This must come after nextregion, which
  // supplies r.
  std::fill(s.layermap[r].begin(), s.layermap[r].end(), 0);
  std::fill(s.sheetmap[r].begin(), s.sheetmap[r].end(), 0);
}

void region_tag(PDEParserData& d, int base, int) {
  (*d.domain().regions)[d.region].tag = d.values[base + 1].integer;
}

void region_name(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 1];
  d.uniquename(name.text, name.location);
  Domain& dm = d.domain();
  (*dm.regions)[d.region].name = name.text;
  // Grown only when too short, so naming a region never cuts the list. With a list of 1 and region
  // 3 being named, it grows to 3 and entry 2 gets no name here.
  if (dm.regionnames.length() < d.region) dm.regionnames.resize(d.region);
  dm.regionnames[d.region] = name.text;
}

// LAYER n or LAYER 'name' selects layer n: BCs and controls that follow apply to it.
void select_layer(PDEParserData& d, int n) {
  d.layer = n;
  // Layer and surface exclude each other: selecting one sets the other to 0. The routines below
  // rely on this when they take a nonzero layer as the current selection.
  d.surface = 0;
  d.bc_context = 1;
  // Region 0 means that no region is open; the selection then only steers what follows and marks
  // no map.
  if (d.region != 0) d.spec().layermap[d.region][static_cast<size_t>(n)] = 1;
}

void select_surface(PDEParserData& d, int n) {
  d.surface = n;
  d.layer = 0;
  // Inside a loop a surface selection gives context 2, outside one it gives 1; a layer selection
  // gives 1 in both cases.
  d.bc_context = d.loop != 0 ? 2 : 1;
  if (d.region != 0) d.spec().sheetmap[d.region][static_cast<size_t>(n)] = 1;
}

void layer_number(PDEParserData& d, int base, int) {
  const ParseValue& n = d.values[base + 1];
  // Layers lie between surfaces, so there is one fewer: with surface_count 3, layers 1 and 2 pass
  // and 3 is refused, while surface_number accepts 3.
  if (n.integer < 1 || n.integer >= d.surface_count) Parse_Error(n.location, bad_layer_text);
  select_layer(d, n.integer);
}

void layer_name(PDEParserData& d, int base, int) {
  const ParseValue& n = d.values[base + 1];
  const int k = d.domain().layernames.find_nocase(n.text);
  // Names are numbered from 1, so a result of 0 or less means not found.
  if (k <= 0) Parse_Error(n.location, unknown_layer_text);
  select_layer(d, k);
}

void surface_number(PDEParserData& d, int base, int) {
  const ParseValue& n = d.values[base + 1];
  if (n.integer < 1 || n.integer > d.surface_count) Parse_Error(n.location, bad_layer_text);
  select_surface(d, n.integer);
}

void surface_name(PDEParserData& d, int base, int) {
  const ParseValue& n = d.values[base + 1];
  const int k = d.domain().sheetnames.find_nocase(n.text);
  if (k <= 0) Parse_Error(n.location, unknown_surface_text);
  select_surface(d, k);
}

void void_layer(PDEParserData& d, int, int) {
  // Without a selected layer or an open region this records nothing and raises no error.
  if (d.layer > 0 && d.region != 0) DomainSpec::add_once(d.spec().layervoid[d.layer], d.region);
}

void merge_layer(PDEParserData& d, int, int) {
  if (d.layer <= 0 || d.region == 0) return;
  DomainSpec& s = d.spec();
  DomainSpec::add_once(s.layermerge[d.layer], d.region);
  // A merged layer is entered as void for the region too, so whatever reads layervoid also covers
  // merged layers.
  DomainSpec::add_once(s.layervoid[d.layer], d.region);
  s.has_merges = 1;
}

void align_layer(PDEParserData& d, int base, int) {
  if (d.layer > 0 && d.region != 0) DomainSpec::add_once(d.spec().layeralign[d.layer], d.region);
  d.values[base].integer = 4;
}

// INACTIVE (v, ...): every unknown the name stands for.
void inactive_name(PDEParserData& d, const ParseValue& name) {
  // forcevar has to come first: the record is used below without a null test.
  const int v = d.forcevar(name);
  PDEData& p = *d.problem;
  p.has_inactive = 1;
  std::vector<int> numbers;
  const IDRecord* r = name.record;
  switch (r->kind) {
    case ComplexVariableId:
      // A complex variable covers two unknowns, its own number and the one held in imaginary_part.
      numbers = {v, p.variables[v].imaginary_part};
      break;
    case VectorVariableId:
      for (int c : d.vector_components(r))
        if (c > 0) numbers.push_back(c);
      break;
    case VariableArrayId:
      // Array elements have consecutive numbers: v = 5 with size 3 gives 5, 6, 7. A size of 0
      // still gives v itself.
      for (int k = 0; k < std::max<int>(1, r->size); ++k) numbers.push_back(v + k);
      break;
    default:
      numbers = {v};
  }
  DomainSpec& s = d.spec();
  // With a layer selected, the variables are listed for that layer and region only; varactive
  // belongs to the whole region and must stay untouched.
  if (d.layer != 0) {
    for (int n : numbers) s.layerreginactive[d.layer][d.region].push_back(n);
    return;
  }
  Region& reg = (*d.domain().regions)[d.region];
  for (int n : numbers) {
    if (n >= 1 && n <= reg.varactive.length) reg.varactive[n] = 0;
    s.reginactive[d.region].push_back(n);
  }
}

void inactive_first(PDEParserData& d, int base, int) { inactive_name(d, d.values[base + 1]); }
void inactive_next(PDEParserData& d, int base, int) { inactive_name(d, d.values[base + 2]); }

void region_explicit(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  ParseValue& value = d.values[base + 5];
  const IDRecord* r = name.record;
  if (!r || r->kind != VariableId) Parse_Error(name.location, illegal_explicit_text);
  PDEData& p = *d.problem;
  p.has_explicit = 1;
  DomainSpec& s = d.spec();
  const int v = r->index;
  if (d.layer != 0) {
    s.layerregexplicit[d.layer][d.region].push_back(v);
    return;
  }
  Region& reg = (*d.domain().regions)[d.region];
  const int n = p.variables.count();
  if (reg.explicit_trees.length < n) reg.explicit_trees.resize(n);
  // In varactive 2 marks an explicit variable, while inactive_name writes 0 for an inactive one.
  if (v <= reg.varactive.length) reg.varactive[v] = 2;
  Tree* tree = value.tree;
  // The tree passes from the parse item to the region; clearing the item's pointer keeps it from
  // having two holders.
  value.tree = nullptr;
  reg.explicit_trees.set(v, tree);
  s.regexplicit[d.region].push_back(v);
}

// EQUATIONS ... EXPLICIT (g) = e: a global variable given explicitly.
void global_explicit(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 3];
  ParseValue& value = d.values[base + 6];
  const IDRecord* r = name.record;
  if (!r || r->kind != GlobalId) Parse_Error(name.location, illegal_explicit_text);
  PDEData& p = *d.problem;
  p.has_explicit = 1;
  const int total = p.variables.count();
  // Globals take the last numbers, and k counts among them from 1: with 10 variables of which 3
  // are global, index 8 gives k = 1 and index 10 gives k = 3.
  const int k = r->index - (total - p.global_count);
  // One extra slot because k starts at 1; entries added here start as 1, and only an explicit
  // global gets 2.
  if (static_cast<int>(p.gvaractive.size()) < total + 1)
    p.gvaractive.resize(static_cast<size_t>(total) + 1, 1);
  if (p.gexpliciteq.length < total) p.gexpliciteq.resize(total);
  if (k < 1) return;
  p.gvaractive[static_cast<size_t>(k)] = 2;
  Tree* tree = value.tree;
  value.tree = nullptr;
  p.gexpliciteq.set(k, tree);
}

// MATERIALS 'name' : opens a material ("DEFAULT": global definitions).
void material_header(PDEParserData& d, int base, int) {
  const BString& name = d.values[base].text;
  if (name.compare_text(default_material) == 0) {
    // The default section opens no numbered material, so d.material keeps its former value.
    d.material_mode = 256;
    d.material_default = 1;
    return;
  }
  d.material_mode = 1;
  // A name seen before reopens its material under the same number instead of adding a second one.
  for (size_t k = 0; k < d.material_names.size(); ++k)
    if (d.material_names[k].compare(name) == 0) {
      d.material = static_cast<int>(k) + 1;
      return;
    }
  // The three lists grow together, since use_material takes a position found in the names as the
  // index into the other two.
  d.material_names.push_back(name);
  d.material_parameters.emplace_back();
  d.material_trees.emplace_back();
  d.material = static_cast<int>(d.material_names.size());
}

void use_material(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  int m = 0;
  // Material numbers start at 1, which leaves m = 0 free to mean not found; the search stops at
  // the first match, ignoring case.
  for (size_t k = 0; k < d.material_names.size() && m == 0; ++k)
    if (d.material_names[k].compare_nocase(name.text) == 0) m = static_cast<int>(k) + 1;
  if (m == 0) Parse_Error(name.location, undefined_material_text);
  Parameter& params = d.formulas().params;
  const auto& numbers = d.material_parameters[static_cast<size_t>(m) - 1];
  const auto& trees = d.material_trees[static_cast<size_t>(m) - 1];
  // Each use defines copies of the trees, so the material keeps its own and can be used again in
  // other regions. The definition holds for the current region and layer.
  for (size_t k = 0; k < numbers.size(); ++k)
    params.define(numbers[k], d.region, d.layer, Tree::copy_tree(trees[k]));
}

void global_part_end(PDEParserData& d, int, int) {
  // Only the first call has an effect: it saves the current curdurfbcid value and clears the flag,
  // so later calls cannot overwrite gsurfbcid.
  if (!d.before_regions) return;
  d.gsurfbcid = d.curdurfbcid;
  d.before_regions = 0;
}

void region_end(PDEParserData& d, int base, int count) {
  // The path is ended while its region is still the current one, before endregion runs.
  d.end_path();
  d.endregion(d.values[base + count].location);
}

void boundaries_end(PDEParserData& d, int base, int) {
  d.boundaries_end(d.values[base].location);
}

// Codes 194 to 196 are the plain heads and 197 to 199 the same three kinds with Limited set.
constexpr std::pair<int, Routine> table[] = {
    {18, &boundaries_end},
    {92, &align_layer},
    {141, &material_header},
    {148, &global_explicit},
    {190, &global_part_end},
    {191, &region_end},
    {194, &region_head<includereg, false>},
    {195, &region_head<featurereg, false>},
    {196, &region_head<excludereg, false>},
    {197, &region_head<includereg, true>},
    {198, &region_head<featurereg, true>},
    {199, &region_head<excludereg, true>},
    {200, &region_tag},
    {201, &region_name},
    {202, &void_layer},
    {203, &merge_layer},
    {204, &layer_number},
    {205, &layer_name},
    {206, &surface_number},
    {207, &surface_name},
    {209, &use_material},
    {210, &region_explicit},
    {211, &inactive_first},
    {212, &inactive_next},
};

}  // namespace

// The span only refers to the table, which is static and so outlives every caller.
std::span<const std::pair<int, Routine>> PDERegionActions::routines() { return table; }
