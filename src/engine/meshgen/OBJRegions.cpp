// The regions, materials and faces of an OBJ import: a region per object with the definitions
// of the material set of the object's name, a face per group with the conditions of the
// boundary-condition set of the group's name.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "meshgen/OBJVolume.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

// Searched for anywhere in a group's name, not only at its start; a match exempts the group from
// the condition lookup and its question.
constexpr const char unnamed_group_prefix[] = "Unnamed_Group_";

// The form must hold exactly one %s. Text beyond 511 characters is cut off.
std::string format_name(const char* form, const char* name) {
  char text[512];
  snprintf(text, sizeof text, form, name);
  return text;
}

// The material set of that name (any letter case), 0 when there is none.
int material_of(const PDEParserData& d, const BString& name) {
  // The first match wins. The result counts from 1, leaving 0 free to mean no match, so callers
  // subtract 1 to index the tables.
  for (size_t k = 0; k < d.material_names.size(); ++k)
    if (d.material_names[k].compare_nocase(name) == 0) return static_cast<int>(k) + 1;
  return 0;
}

// Same search as material_of, over the boundary-condition sets: any letter case, first match,
// numbered from 1, 0 for none.
int bc_group_of(const PDEParserData& d, const BString& name) {
  for (size_t k = 0; k < d.bc_group_names.size(); ++k)
    if (d.bc_group_names[k].compare_nocase(name) == 0) return static_cast<int>(k) + 1;
  return 0;
}

// The definitions of material m for region r.
void define_material(PDEParserData& d, int m, int r) {
  Parameter& params = d.formulas().params;
  const auto& numbers = d.material_parameters[static_cast<size_t>(m) - 1];
  const auto& trees = d.material_trees[static_cast<size_t>(m) - 1];
  // Each definition gets its own copy of the tree, because several objects may match the same
  // material and the stored trees must remain for the next one.
  for (size_t k = 0; k < numbers.size(); ++k) params.define(numbers[k], r, 0, Tree::copy_tree(trees[k]));
}

// Every parameter some material defines must have a definition in region r (its own or the
// global one); the first without one is reported.
bool materials_complete(PDEParserData& d, int r, const BString& object) {
  const Parameter& params = d.formulas().params;
  for (const auto& numbers : d.material_parameters)
    for (const int32_t n : numbers) {
      // Checks the parameters of all materials, not just the one this region uses: if one material
      // defines a parameter and another omits it, a region of the second fails unless a global
      // definition exists.
      if (params.get_definition(n, r, 0)) continue;
      char text[600];
      snprintf(text, sizeof text,
               "%s is undefined in material \"%s\"\nProvide a definition in that material or a default material",
               params.entry(n) ? params.entry(n)->name() : "?", object.c_str());
      Dialog::warning(nullptr, "Error", text);
      return false;
    }
  return true;
}

// The boundary-condition set of group g's statements, as the table stores it.
int group_bcset(PDEParserData& d, int g, const TextLoc& where, int nvars) {
  // applybc runs with the imported flag set and context 0, and the ids are then read from
  // import_bcid, which starts as one zero per variable. The flag and context are put back
  // afterwards so that the parser carries on as before.
  const size_t k = static_cast<size_t>(g) - 1;
  d.import_bcid.assign(static_cast<size_t>(std::max(nvars, 0)), 0);
  const uint8_t imported = d.boundary_imported;
  const int32_t context = d.bc_context;
  d.boundary_imported = 1;
  d.bc_context = 0;
  for (size_t i = 0; i < d.bc_group_kinds[k].size(); ++i)
    d.applybc(d.bc_group_kinds[k][i], d.bc_group_vars[k][i], Tree::copy_tree(d.bc_group_trees[k][i]), where);
  d.boundary_imported = imported;
  d.bc_context = context;
  NVector set(static_cast<int>(d.import_bcid.size()));
  // import_bcid counts from 0 and the set from 1, so the id of the first variable moves from entry
  // 0 to entry 1.
  for (size_t v = 0; v < d.import_bcid.size(); ++v) set[static_cast<int>(v) + 1] = static_cast<uint16_t>(d.import_bcid[v]);
  return d.bc_table().find_set(set);
}

}  // namespace

// Returns false when a prerequisite is absent, a number does not line up, a parameter is undefined
// or the user declines to continue. Regions and faces added up to then stay in the domain.
bool ReadOBJ::build_regions(OBJData& record) {
  TRACE_ROUTINE("ReadOBJ::build_regions");
  PDEData& p = *record.job;
  if (!p.domain || !p.domain->regions || !p.domain->faces || !p.parser_data) return false;
  Domain& D = *p.domain;
  PDEParserData& d = *p.parser_data;
  const int nvars = p.variables.count();
  if (record.objects.length() == 0) return false;

  // One entry per vertex, 0 until build_frontmesh stores a node number there.
  record.vertexnode.resize(record.vertices.length, std::max(record.vertices.length, 1));
  for (int v = 1; v <= record.vertices.length; ++v) {
    record.vertexnode[v] = 0;
    D.tolerances.bounds.include_point(record.vertices[v]);
  }
  // The tolerances are fitted to the size of the domain, so every vertex has to be in the bounds
  // before this point.
  D.tolerances.bounds.update();
  D.tolerances.fit_to_size();

  for (int i = 1; i <= record.objects.length(); ++i) {
    const int r = D.regions->add_region(includereg, 0, 1);
    // Region numbers must equal object numbers, since build_frontmesh finds a region's name as
    // objects[region]. A domain that already holds regions therefore ends the import.
    if (r != i) return false;
    Region& R = (*D.regions)[r];
    const BString& name = record.objects[i];
    R.name = name;
    R.tag = i;
    // A nameless object still gets its region, but no material and no completeness check.
    if (name.length() == 0) continue;
    if (const int m = material_of(d, name)) {
      // An unmatched name raises the question only if there is no default material.
      define_material(d, m, r);
    } else if (!d.material_default) {
      const std::string question = format_name(
          "OBJ mesh contains an object name \"%s\"\nthat does not correspond to a defined Material Set name.\n\nContinue anyway?",
          name.c_str());
      if (!Dialog::askyesno(question.c_str(), false)) return false;
    }
    if (!materials_complete(d, r, name)) return false;
  }

  // Each region's box holds its own vertices (the growth bins its front in it).
  for (int k = 1; k <= record.facelists.length; ++k) {
    // Face lists whose object is not in the list of objects add nothing to a box.
    const int r = record.objects.find(record.faceobject[k]);
    if (r < 1) continue;
    Region& R = (*D.regions)[r];
    const LPoint3Vector& list = record.facelists[k];
    for (int t = 1; t <= list.length; ++t)
      for (const int v : {list[t].x, list[t].y, list[t].z}) {
        const DPoint3& q = record.vertices[v];
        const bool first = R.box[0] == 0 && R.box[3] == 0 && R.box[1] == 0 && R.box[4] == 0 && R.box[2] == 0 && R.box[5] == 0;
        const double c[3] = {q.x, q.y, q.z};
        for (int a = 0; a < 3; ++a) {
          // Entries 0 to 2 hold the lowest x, y and z, entries 3 to 5 the highest.
          R.box[a] = first ? c[a] : std::min(R.box[a], c[a]);
          R.box[a + 3] = first ? c[a] : std::max(R.box[a + 3], c[a]);
        }
      }
  }

  for (int g = 1; g <= record.groups.length(); ++g) {
    const int f = D.faces->add_face(named_face);
    // Face numbers must equal group numbers: the fronts store the group number as cell tag and use
    // it directly as an index into the faces.
    if (f != g) return false;
    Face& F = (*D.faces)[f];
    const BString& name = record.groups[g];
    F.name = name;
    if (name.length() == 0 || name.view().find(unnamed_group_prefix) != std::string_view::npos) continue;
    if (const int b = bc_group_of(d, name)) {
      F.bcset = group_bcset(d, b, record.sourcepos, nvars);
    } else {
      const std::string question = format_name(
          "OBJ mesh contains a group name \"%s\"\nthat does not correspond to a defined BC Set name.\n\nContinue anyway?",
          name.c_str());
      // If the user continues, the face keeps the condition set it was created with.
      if (!Dialog::askyesno(question.c_str(), false)) return false;
    }
  }
  // These steps work on the whole domain, so they come after the loops have named the regions and
  // faces and given the faces their condition sets.
  D.sort_materials(&d.formulas().params);
  D.fill_varactive();
  D.map_jumps3(d.bc_table(), nvars);
  return true;
}
