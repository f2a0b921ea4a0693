// The records of a sheet or layer domain: the base joints, edges and loops it selected,
// copied and renumbered, with the spacing controls and BC sets of that layer or surface
// added to each edge, the periodic maps renumbered and the base's tolerances.
#include <cstdlib>

#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/DomainSpec.h"
#include "domain/Periodic.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "vector/NVector.h"

namespace {

constexpr const char unselected_edge_text[] = "Loop edge missing from the domain's edge selection";

// Row k, column c of a table, or an empty list / 0 when the table has no such entry.
template <class T>
const T* entry_of(const std::vector<std::vector<T>>& rows, int k, int c) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return nullptr;
  const auto& row = rows[static_cast<size_t>(k)];
  return c >= 0 && c < static_cast<int>(row.size()) ? &row[static_cast<size_t>(c)] : nullptr;
}

const std::vector<int32_t>* row_of(const std::vector<std::vector<int32_t>>& rows, int k) {
  return k >= 0 && k < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(k)] : nullptr;
}

// A null list adds nothing, and entries of 0 or below are skipped. A control named both for the
// whole layer or surface and for the single edge is attached once.
void add_spaces(NVector& spaces, const std::vector<int32_t>* controls) {
  if (!controls) return;
  for (int32_t n : *controls)
    if (n > 0) spaces.push_unique(n);
}

}  // namespace

// Works in dependency order: joints, then edges, loops, regions and periodic maps, since each step
// translates its references through the number maps filled by the steps before it. Run it once per
// target: the region loop lists are renumbered in place, so a second pass would take target
// numbers for base numbers.
void DomainSpec::domain_copy(Domain& target, int layer, int surface) {
  TRACE_ROUTINE("DomainSpec::domain_copy");
  // Exactly one of the two must be positive: (2, 0) and (0, 3) pass, while (0, 0) and (2, 3) stop
  // here.
  if ((layer > 0) == (surface > 0)) Exec_Error("domain_copy needs a layer or a surface");
  // Base number -> target number, 0 where not copied.
  NVector jointmap, edgemap, loopmap;
  jointmap.resize(joints->count, -1);
  edgemap.resize(edges->count, -1);
  loopmap.resize(loops->count, -1);
  for (NVector* v : {&jointmap, &edgemap, &loopmap})
    for (int k = 1; k <= v->length; ++k) (*v)[k] = 0;

  for (int k = 1; k <= target.jointselect.length; ++k) {
    const int j = target.jointselect[k];
    const int n = target.joints->copy_joint((*joints)[j]);
    (*target.joints)[n].base = j;
    jointmap[j] = n;
  }

  BCTable* table = problem && problem->formulas ? &problem->formulas->bcs : nullptr;
  for (int k = 1; k <= target.edgeselect.length; ++k) {
    const int e = target.edgeselect[k];
    const Edge& base = (*edges)[e];
    const int n = target.edges->copy_edge(base);
    Edge& copy = (*target.edges)[n];
    // An end whose joint is not in the joint selection becomes 0, so the selection has to cover
    // both ends of every selected edge.
    copy.start = jointmap[base.start];
    copy.end = jointmap[base.end];
    copy.joints = target.joints;
    copy.base.resize(0, -1);
    copy.base.push(e);
    // Emptied here and refilled by the loop pass below, which needs the finished edge map.
    copy.bloops.resize(0, -1);
    int bc = 0;
    if (layer > 0) {
      add_spaces(copy.spaces, row_of(layerspaces, layer));
      if (const auto* list = entry_of(layeredgespaces, layer, e)) add_spaces(copy.spaces, list);
      if (const int32_t* set = entry_of(layeredgebc, layer, e)) bc = *set;
      copy.layer = layer;
    } else {
      add_spaces(copy.spaces, row_of(sheetspaces, surface));
      if (const auto* list = entry_of(sheetedgespaces, surface, e)) add_spaces(copy.spaces, list);
      if (const int32_t* set = entry_of(sheetedgebc, surface, e)) bc = *set;
      copy.sheet = surface;
    }
    if (bc != 0) {
      if (!table) Exec_Error("No BC table for a layered edge's BC set");
      // The set joins the one copied from the base edge; a bc of 0 leaves that one as it is.
      copy.bcset = table->combine_sets(copy.bcset, bc);
    }
    edgemap[e] = n;
  }

  for (int k = 1; k <= target.loopselect.length; ++k) {
    const int l = target.loopselect[k];
    const int n = target.loops->copy_loop((*loops)[l]);
    Loop& loop = (*target.loops)[n];
    loop.base_loop = l;
    loop.sheet = surface > 0 ? surface : 0;
    loop.layer = layer > 0 ? layer : 0;
    for (int i = 1; i <= loop.edges.length; ++i) {
      const int e = loop.edges[i];
      const int mapped = edgemap[std::abs(e)];
      if (mapped == 0) Exec_Error(unselected_edge_text);
      // The sign of a loop entry survives the renumbering: with base edge 7 copied as 3, an entry
      // of -7 becomes -3.
      loop.edges[i] = e < 0 ? -mapped : mapped;
      Edge& edge = (*target.edges)[mapped];
      // Stores the base loop number l, not the copy's n, and once only even if the loop lists the
      // edge twice.
      edge.bloops.push_unique(l);
    }
    loopmap[l] = n;
  }

  for (int r = 1; r <= target.regions->count; ++r) {
    LVector& list = (*target.regions)[r].loops;
    // A loop that was not selected turns into 0 and keeps its place in the list; joint_regions
    // skips such entries.
    for (int i = 1; i <= list.length; ++i) list[i] = loopmap[list[i]];
  }

  NVector no_faces;
  periodic_list::copy_plist(target.maps, maps, false, jointmap, edgemap, no_faces);
  // Flags are paired by position, up to the shorter of the two lists.
  for (int m = 1; m <= maps.count && m <= target.maps.count; ++m)
    if (const Periodic* from = map(m)) target.map(m)->flag = from->flag;
  target.tolerances = tolerances;
  target.excluded.copy(excluded);
  target.edges->joinings();
}
