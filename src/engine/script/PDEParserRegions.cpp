// Regions of the BOUNDARIES section: the region record and its per-region tables when a
// region opens, its surface BC sets and the check that every declared parameter is defined
// in it when it ends, and the end of the section.
#include <algorithm>
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainRecords.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Modifier.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "vector/NVector.h"

namespace {

constexpr const char undefined_in_region_format[] =
    "%s is undefined in region %d\nProvide a definition in that region,or declare a default "
    "value in Definitions";
constexpr const char undefined_in_layer_format[] =
    "%s is undefined in %s\nProvide a definition in that region/layer,or declare a default "
    "value in Definitions";

}  // namespace

void PDEParserData::start_boundary_state() {
  Domain& d = domain();
  d.dimension = problem->dimension;
  spec().size_rows(surface_count);
  // Surfaces are numbered from 1, so each table gets one slot more than there are surfaces: 3
  // surfaces give indices 0 to 3, all zero.
  const size_t rows = static_cast<size_t>(surface_count) + 1;
  layerspace.assign(rows, 0);
  sheetspace.assign(rows, 0);
  merge_layers.clear();
  loop = loop_start_joint = joint = 0;
  path_name = BString();
  spline_mode = 0;
  periodic_map = periodic_item = 0;
  layer = surface = bc_context = 0;
  point_bc_count = 0;
  feature_region = 0;
  // Stays set until the first nextregion, which uses it to tell BCs given ahead of the regions
  // from those of a region.
  before_regions = 1;
  in_bc_group = 0;
  material_mode = 0;
  loop_labels.clear();
  label_loops.clear();
  label_active.clear();
}

// Opens region r and makes it current for the parser and the modifier. Its tables start from
// defaults (all layers, sheets and variables on), which later statements can narrow; endregion
// then reads them back.
int PDEParserData::nextregion(int kind, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::nextregion");
  Domain& d = domain();
  DomainSpec& s = spec();
  PDEData& p = *problem;
  if (before_regions) {
    // The surface BCs given before the first region apply to every region's faces.
    gsurfbcid = curdurfbcid;
    // Cleared once the set is saved, otherwise the next region would overwrite gsurfbcid with the
    // BCs of the region before it.
    before_regions = 0;
  }
  const int r = d.regions->add_region(kind, 0, 1);
  region = r;
  region_kind = kind;
  p.region_count = std::max(p.region_count, r);
  Region& rec = (*d.regions)[r];
  rec.where = where;
  modifier->compartment = r;
  if (kind == excludereg) d.excluded.push(r);
  feature_region = kind == featurereg;
  clear_bc(surface_count);
  layer = surface = 0;
  loop = 0;
  // The region tables must reach r before the fills below index them. Slot 0 is skipped because
  // layers and sheets count from 1.
  s.size_regions(r);
  std::fill(s.layermap[r].begin() + 1, s.layermap[r].end(), 1);
  std::fill(s.sheetmap[r].begin() + 1, s.sheetmap[r].end(), 1);
  if (d.meshspacing > 0) rec.spaces.push(d.meshspacing);
  if (d.regionnames.length() < r) d.regionnames.resize(r);
  const int n = p.variables.count();
  rec.varactive.resize(n, n);
  for (int v = 1; v <= n; ++v) rec.varactive[v] = 1;
  SelectorSettings& sel = p.settings;
  if (sel.adjustments_given) {
    // Adjustments already stored for this region number are kept; only a region without an entry
    // takes the global ones.
    if (sel.region_adjust.find(r) == sel.region_adjust.end()) sel.region_adjust[r] = sel.adjust;
    // Every layer of the region starts from the global passes as well.
    for (int pass = 1; pass <= 5; ++pass) {
      auto& table = *s.reconnect_table(pass);
      for (int k = 1; k < static_cast<int>(table.size()); ++k) table[k][r] = sel.adjust[pass];
    }
  }
  return r;
}

// Reduces the surface BCs for a region of any kind, then checks definitions for an included one.
// It does nothing while no region is open.
void PDEParserData::endregion(const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::endregion");
  if (region == 0) return;
  Domain& d = domain();
  DomainSpec& s = spec();
  s.size_rows(surface_count);
  s.size_regions(region);
  // sheetregbc counts surfaces from 1 and curdurfbcid from 0, so surface 3 takes its set from
  // index 2.
  for (int k = 1; k <= surface_count; ++k)
    s.sheetregbc[k][region] = merged_bcset(0, curdurfbcid[k - 1], where);
  if (region_kind != includereg) return;
  PDEData& p = *problem;
  Parameter& params = formulas().params;
  // A missing definition and one whose tree is the undef operator both count as undefined.
  auto defined = [&](int parameter, int layer_number) {
    const Tree* t = params.get_definition(parameter, region, layer_number);
    return t && t->op != treeop::undef;
  };
  const Region& rec = (*d.regions)[region];
  for (int parameter : p.undefined_parameters) {
    const ParamDef* entry = params.entry(parameter);
    const char* name = entry ? entry->name() : "?";
    // With fewer than two surfaces there are no layers, so the definition is looked up under layer
    // 0.
    if (surface_count < 2) {
      if (defined(parameter, 0)) continue;
      char text[400];
      snprintf(text, sizeof text, undefined_in_region_format, name, region);
      Parse_Error(rec.where, text);
    }
    // Layers lie between surfaces: 4 surfaces give layers 1 to 3. A layer that is switched off,
    // void or merged in this region needs no definition.
    for (int L = 1; L < surface_count; ++L) {
      if (!s.layermap[region][static_cast<size_t>(L)]) continue;
      const auto& voids = s.layervoid[L];
      const auto& merges = s.layermerge[L];
      if (std::find(voids.begin(), voids.end(), region) != voids.end()) continue;
      if (std::find(merges.begin(), merges.end(), region) != merges.end()) continue;
      if (defined(parameter, L)) continue;
      BString label;
      d.region_label(label, region, L);
      char text[600];
      snprintf(text, sizeof text, undefined_in_layer_format, name, label.c_str());
      Parse_Error(rec.where, text);
    }
  }
}

void PDEParserData::boundaries_end(const TextLoc&) {
  // The last region has ended with its own reduction.
  end_path();
  // Filleting works on edges and joints, so it needs both lists and comes after end_path has
  // closed the last path.
  Domain& d = domain();
  if (d.edges && d.joints) d.filletize();
}
