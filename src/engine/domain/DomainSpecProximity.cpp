// Refining two neighbouring sheet meshes where their surfaces come close: a layer thinner
// than the sheets' spacing would fill with flat tetrahedra, so each sheet node's spacing is
// capped by its distance to the other sheet's nodes (grown by GROW3D from their spacings),
// and cells larger than their spacing asks are split, for a few rounds. A surface that dips
// below the one beneath it (outside a pinched region) is a crossing of the layers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

FILE* log_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

}  // namespace

int DomainSpec::proximity_sweep(int s, bool upper, Evaluator& ev, double g) {
  CompMesh& M = *sheetmeshes[static_cast<size_t>(upper ? s + 1 : s)];
  const CompMesh& O = *sheetmeshes[static_cast<size_t>(upper ? s : s + 1)];
  const Domain& D = sheetdomains[upper ? s + 1 : s];
  const Domain& E = sheetdomains[upper ? s : s + 1];
  const Domain& L = layerdomains[s];
  const double fuzz = tolerances.fuzz;
  for (int i = 1; i <= M.nnodes; ++i) {
    if (!M.node_live(i) || M.nodekind[i] != EntityKind::Interior) continue;
    DPoint3& p = M.pos[i];
    const int r = M.nbdid[i];
    const double h1 = sheet_height(D, r, p.x, p.y, ev);
    p.z = h1;
    const int r2 = E.find_region(p.x, p.y);
    if (r2 <= 0) continue;
    const double h2 = sheet_height(E, r2, p.x, p.y, ev);
    // The thickness of the layer at the node: the upper surface's height less the lower's.
    const double dz = upper ? h1 - h2 : h2 - h1;
    const int lr = L.find_region(p.x, p.y);
    if (dz < -fuzz && lr > 0 && (*L.regions)[lr].kind != pinchedreg) {
      if (FILE* log = log_file()) {
        fprintf(log, proximity_node, i, p.x, p.y, h1, h2, h2 - h1);
        fprintf(log, upper ? proximity_region2 : proximity_region1, r, lr, (*L.regions)[lr].kind);
        fprintf(log, "FUZZ=%g\n", fuzz);
        if (r2 <= E.sheetreg.length) Tree::print_tree(E.sheetreg[r2], log, "SHEETFUN");
      }
      layer_crossing(s, DPoint2{p.x, p.y}, are_crossed);
    }
    double d = 1e300, a = 0;
    for (int q = 1; q <= O.nnodes; ++q) {
      const double t = DPoint::distance(p, O.pos[q]);
      if (t < d) d = t, a = O.nodescale[q];
    }
    if (d < 1e300) M.nodescale[i] = std::min(M.nodescale[i], g * d + a);
  }
  int splits = 0;
  const int cells = M.ncells;
  for (int c = 1; c <= cells; ++c) {
    if (!M.cell_live(c)) continue;
    const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
    const double A = DPoint::area3(M.pos[a], M.pos[b], M.pos[d]);
    const double m = (M.nodescale[a] + M.nodescale[b] + M.nodescale[d]) / 3;
    if (A > 0.866 * m * m && CoreRefine::split_cell(M, c) > 0) ++splits;
  }
  return splits;
}

int DomainSpec::proximity_pass(int s, Evaluator& ev, double g) {
  TRACE_ROUTINE("DomainSpec::proximity_pass");
  if (s < 1 || s + 1 >= static_cast<int>(sheetmeshes.size()) || !sheetmeshes[static_cast<size_t>(s)] ||
      !sheetmeshes[static_cast<size_t>(s + 1)] || s > layerdomains.count)
    return 0;
  int splits = proximity_sweep(s, false, ev, g);
  splits += proximity_sweep(s, true, ev, g);
  if (problem) problem->tick();
  return splits;
}

int DomainSpec::proximity(int S, Evaluator& ev, double g) {
  TRACE_ROUTINE("DomainSpec::proximity");
  int rounds = 0;
  for (; rounds < proximity_rounds; ++rounds) {
    int splits = 0;
    for (int s = 1; s < S; ++s) {
      if (s + 1 >= static_cast<int>(sheetmeshes.size())) break;
      CompMesh* lower = sheetmeshes[static_cast<size_t>(s)];
      CompMesh* upper = sheetmeshes[static_cast<size_t>(s + 1)];
      if (!lower || !upper) continue;
      const int n1 = lower->nnodes, n2 = upper->nnodes;
      splits += proximity_pass(s, ev, g);
      lower->fix_boundaries(n1, &ev);
      upper->fix_boundaries(n2, &ev);
    }
    if (splits == 0) break;
  }
  return rounds;
}
