// Boundary-condition sets spread to where boundaries meet, their lookups, the conflict
// error, and the grouping of regions into materials.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ProgramLog.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "symbolic/Parameter.h"
#include "vector/NVector.h"

namespace {

// Boundary-condition sets are carried from faces to edges and from edges and faces to joints: a
// work row starts as the record's own set, neighbouring sets are merged into it, and the table
// gives the set number for the result. The lookups then read one variable's entry from the set
// stored on a record. Separately, sort_materials gives regions that cannot be told apart one
// shared material number.
constexpr const char* conflict_text =
    "Domain Boundary Condition Conflict!\nMore than one definition of the BC\nfor variable %d "
    "at a point or on a boundary.";

// The work set: a copy of set s (or zeros), of nvars entries.
void start_set(NVector& work, const BCTable& table, int s, int nvars) {
  // The row is cleared before copying, so a set shorter than nvars leaves zeros behind it: nvars 3
  // with a stored row of 2 gives a third entry of 0.
  work.resize(nvars, -1);
  for (int v = 1; v <= nvars; ++v) work[v] = 0;
  if (s > 0) {
    const NVector& row = table.set(s);
    for (int v = 1; v <= nvars && v <= row.length; ++v) work[v] = row[v];
  }
}

// Returns 0 both for a record without a set and for a variable outside the row, so callers need
// not tell the two apart.
int entry_of(const BCTable& table, int set, int variable) {
  if (set <= 0) return 0;
  const NVector& row = table.set(set);
  return variable >= 1 && variable <= row.length ? row[variable] : 0;
}

}  // namespace

void Domain::joint_bcs(BCTable& table, int nvars) {
  TRACE_ROUTINE("Domain::joint_bcs");
  NVector work;
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    start_set(work, table, joint.bcset, nvars);
    auto merge = [&](int s, const char* kind, int number) {
      if (s <= 0) return;
      // The result is used as the number of the variable in conflict, with 0 for none.
      const int v = table.merge_sets(work, table.set(s));
      // A conflict where boundaries meet is resolved by the merge's rule; it is logged so
      // that the choice can be traced.
      if (v != 0) log_line("Joint %d: BC conflict for variable %d with %s %d resolved\n", j, v, kind, number);
    };
    for (int i = 1; i <= joint.edges.length; ++i) {
      // List entries can carry a sign, which is dropped here because only the edge's number
      // matters for its conditions.
      const int e = std::abs(joint.edges[i]);
      if (e < 1 || e > edges->count) Exec_Error("INVALID EDGE ENTRY");
      merge((*edges)[e].bcset, "edge", e);
    }
    if (faces)
      for (int i = 1; i <= joint.faces.length; ++i) {
        const int f = std::abs(joint.faces[i]);
        if (f >= 1 && f <= faces->count) merge((*faces)[f].bcset, "face", f);
      }
    // The set number is asked for once, after the last merge, so partly merged rows are not looked
    // up.
    joint.bcset = table.find_set(work);
  }
}

void Domain::edge_bcs(BCTable& table, int nvars) {
  TRACE_ROUTINE("Domain::edge_bcs");
  NVector work;
  for (int n = 1; n <= edges->count; ++n) {
    Edge& e = (*edges)[n];
    start_set(work, table, e.bcset, nvars);
    // In a domain without faces the row is still the edge's own set when it reaches find_set.
    if (faces)
      for (int i = 1; i <= e.faces.length; ++i) {
        const int f = std::abs(e.faces[i]);
        if (f >= 1 && f <= faces->count && (*faces)[f].bcset > 0)
          table.merge_sets(work, table.set((*faces)[f].bcset));
      }
    e.bcset = table.find_set(work);
  }
}

int Domain::find_joint_bc(int joint, int variable, const BCTable& table) const {
  if (!joints || joint < 1 || joint > joints->count) Exec_Error("INVALID JOINT ENTRY");
  return entry_of(table, (*joints)[joint].bcset, variable);
}

int Domain::find_edge_bc(int edge, int variable, const BCTable& table) const {
  if (!edges || edge < 1 || edge > edges->count) Exec_Error("INVALID EDGE ENTRY");
  return entry_of(table, (*edges)[edge].bcset, variable);
}

int Domain::find_face_bc(int face, int variable, const BCTable& table) const {
  return entry_of(table, (*faces)[face].bcset, variable);
}

int Domain::find_surf_bc(int number, int variable, const BCTable& table) const {
  // Numbers below 1 give 0 here, before the joint and edge lookups, which would stop with an error
  // on them.
  if (number < 1) return 0;
  switch (dimension) {
    case 1: return find_joint_bc(number, variable, table);
    case 2: return find_edge_bc(number, variable, table);
    case 3: return find_face_bc(number, variable, table);
    default: return 0;
  }
}

void Domain::bc_conflict(int variable, const TextLoc& where) const {
  char text[256];
  snprintf(text, sizeof text, conflict_text, variable);
  Parse_Error(where, text);
}

void Domain::sort_materials(const Parameter* parameters) {
  TRACE_ROUTINE("Domain::sort_materials");
  const int n = regions ? regions->count : 0;
  if (matmap.length != n) {
    const int old = matmap.length;
    matmap.resize(n, -1);
    // Only the added entries are cleared; entries that existed before keep their value until the
    // loop below sets them.
    for (int i = old + 1; i <= n; ++i) matmap[i] = 0;
  }
  int count = 0;
  for (int j = 1; j <= n; ++j) {
    Region& rj = (*regions)[j];
    if (rj.kind != includereg) continue;
    int material = 0;
    // Included regions before j already have a nonzero number from this pass, so the first match
    // ends the search. If region 3 equals region 1 but not region 2, the three get materials 1, 2
    // and 1.
    for (int i = 1; i < j && material == 0; ++i) {
      const Region& ri = (*regions)[i];
      if (ri.kind != includereg) continue;
      if (ri.varactive.length != rj.varactive.length) Exec_Error("unequal lengths");
      bool same = true;
      for (int k = 1; k <= ri.varactive.length && same; ++k) same = ri.varactive[k] == rj.varactive[k];
      // Equal varactive entries are not enough: each parameter must also have the same definition
      // tree in both regions' base region and layer. Without parameters the varactive comparison
      // decides alone.
      for (int k = 1; same && parameters && k <= parameters->count; ++k)
        same = Tree::same_tree(parameters->get_definition(k, ri.base_region, ri.layer),
                               parameters->get_definition(k, rj.base_region, rj.layer));
      if (same) material = ri.material;
    }
    if (material == 0) material = ++count;
    rj.material = material;
    matmap[j] = material;
  }
  nmaterials = count;
}
