// Binding a sheet mesh to its sheet domain and matching the sheet's edges to the surface
// below: an edge beside a region aligned with (or merged with) the surface below must lie on
// an edge of that surface, so that the two meshes can be made to agree node for node.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

void DomainSpec::surface_domain(int s) {
  TRACE_ROUTINE("DomainSpec::surface_domain");
  Domain& Q = sheetdomains[s];
  if (s >= 0 && s < static_cast<int>(sheetmeshes.size()) && sheetmeshes[static_cast<size_t>(s)]) {
    CompMesh& M = *sheetmeshes[static_cast<size_t>(s)];
    M.domain = &Q;
  }
  Q.tolerances = tolerances;
  // Edges and joints that only border regions which are not meshed on this sheet die.
  for (int e = 1; e <= Q.edges->count; ++e) {
    Edge& E = (*Q.edges)[e];
    if (!E.alive()) continue;
    if (!test_reglist(Q, E.regions, "Edge", e, E.where)) E.flags &= ~edge_alive;
  }
  for (int j = 1; j <= Q.joints->count; ++j) {
    Joint& J = (*Q.joints)[j];
    if (J.alive && !test_reglist(Q, J.regions, "Joint", j, J.where)) J.alive = 0;
  }
  if (s < 2) return;
  Domain& P = sheetdomains[s - 1];
  for (int e = 1; e <= Q.edges->count; ++e) {
    Edge& E = (*Q.edges)[e];
    if (!E.alive()) continue;
    const int sides[2] = {E.left_region, E.right_region};
    bool merged[2] = {false, false}, counts[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      const int r = sides[k];
      if (r <= 0) continue;
      merged[k] = Q.mergeregions.find(r) > 0;
      counts[k] = merged[k] || Q.alignregions.find(r) > 0;
    }
    if (!counts[0] && !counts[1]) {
      if (align_mesh && E.unified == 0) cant_align_edge(E, s - 1);
      continue;
    }
    const int t = match_edge(*P.edges, E, *Q.joints);
    if (t == 0) cant_align_edge(E, s - 1);
    if (t > 0) {
      E.unified = t;
      for (int k = 0; k < 2; ++k) {
        if (!counts[k]) continue;
        E.surface_region = merged[k] ? sides[k] : 0;
        Region& R = (*Q.regions)[sides[k]];
        R.match = match_region(*P.regions, R);
      }
    }
    if (align_mesh && E.unified == 0) cant_align_edge(E, s - 1);
  }
}

void DomainSpec::cant_align_edge(Edge& E, int layer) {
  TRACE_ROUTINE("DomainSpec::cant_align_edge");
  const DPoint3 a = E.joints ? (*E.joints)[E.start].position : DPoint3{};
  const DPoint3 b = E.joints ? (*E.joints)[E.end].position : DPoint3{};
  const int base_edge = E.base.length > 0 ? E.base[E.base.length] : 0;
  char text[400];
  snprintf(text, sizeof text, cant_align, base_edge, layer, a.x, a.y, b.x, b.y);
  if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
    fputs(text, r->log_file);
    fflush(r->log_file);
  }
  // Nobody answers a pause in quiet and batch runs: there the report stops the run at the
  // statement of the surface the edge lies on.
  const int s = layer + 1;
  if (!problem || problem->quiet || problem->batch) {
    if (s >= 1 && s <= sheetlocs.length()) Parse_Error(sheetlocs[s], text);
    Parse_Error(text);
  }
  show_sheets(*problem, a);
  problem->pause_quit(text, 0);
}
