// Bend refinement of an aligned layered mesh: where a surface bends strongly against the
// thickness of the layer beside it, the plan mesh of surface 1 (which every aligned sheet
// shares) is bisected, its spacings are smoothed and its long sides split, and the edge
// node lists of every other sheet are remade from it at their own heights.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

double plan_distance(const DPoint3& a, const DPoint3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

double DomainSpec::bend_measure(const CompMesh& M, int cell, Evaluator& ev) const {
  const int S = sheetdomains.count;
  const DPoint3 &p1 = M.pos[M.nodix(cell, 1)], &p2 = M.pos[M.nodix(cell, 2)], &p3 = M.pos[M.nodix(cell, 3)];
  const double cx = (p1.x + p2.x + p3.x) / 3, cy = (p1.y + p2.y + p3.y) / 3;
  std::vector<double> zc(static_cast<size_t>(S + 1), 0), zs(static_cast<size_t>(S + 1), 0);
  zc.front() = zs.front() = 0;
  for (int t = 1; t <= S; ++t) {
    const Domain& Q = sheetdomains[t];
    // The region of sheet t under the cell (the sheets of an aligned mesh share their plan).
    int r = Q.find_region(cx, cy);
    if (r < 1) r = M.cellreg[cell];
    zc[static_cast<size_t>(t)] =
        (sheet_height(Q, r, p1.x, p1.y, ev) + sheet_height(Q, r, p2.x, p2.y, ev) + sheet_height(Q, r, p3.x, p3.y, ev)) / 3;
    zs[static_cast<size_t>(t)] = sheet_height(Q, r, cx, cy, ev);
  }
  double l = 0;
  for (size_t t = 2; t <= static_cast<size_t>(S); ++t) {
    const double thick = zs[t] - zc[t - 1];
    if (!(thick > 0)) continue;
    l = std::max({l, (zs[t - 1] - zc[t - 1]) / thick, (zc[t] - zs[t]) / thick});
  }
  return l;
}

int DomainSpec::broken_sheets(Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::broken_sheets");
  if (sheetmeshes.size() < 2 || !sheetmeshes[1]) return 0;
  CompMesh& M = *sheetmeshes[1];
  const int N0 = M.nnodes;
  const int S = sheetdomains.count;
  const double limit = problem ? problem->settings.BEND_FRACTION : 0.25;
  int bent = 0;
  // 1. Bend passes, until a pass splits nothing or the mesh has doubled its nodes.
  for (bool split = true; split && M.nnodes < 2 * N0;) {
    split = false;
    const int cells = M.ncells;
    for (int c = 1; c <= cells && M.nnodes < 2 * N0; ++c) {
      if (!M.cell_live(c) || bend_measure(M, c, ev) <= limit) continue;
      const int first = M.nnodes + 1;
      if (CoreRefine::bisect_cell2(M, c, 1) == 0) continue;
      CoreRefine::enlist_edge_nodes(M, first);
      split = true;
      ++bent;
    }
  }
  if (bent == 0) return 0;
  // 2. Every spacing at most the root mean square of the node's links.
  LVector around;
  for (int j = 1; j <= M.nnodes; ++j) {
    if (!M.node_live(j)) continue;
    M.node_nabors(around, j);
    if (around.length == 0) continue;
    double sum = 0;
    for (int k = 1; k <= around.length; ++k) sum += std::pow(plan_distance(M.pos[j], M.pos[around[k]]), 2);
    M.nodescale[j] = std::min(M.nodescale[j], std::sqrt(sum / around.length));
  }
  // 3. Smoothing: no spacing more than GROW2D times a link above its neighbour's. The change
  // shrinks each sweep; the sweep count is bounded all the same.
  const double g = problem ? problem->GROW2D : 0.25;
  for (int sweep = 0; sweep < bend_smoothing_sweeps; ++sweep) {
    double sum = 0;
    int count = 0;
    for (int j = 1; j <= M.nnodes; ++j) {
      if (!M.node_live(j)) continue;
      ++count;
      const double old = M.nodescale[j];
      M.node_nabors(around, j);
      for (int k = 1; k <= around.length; ++k) {
        const int n = around[k];
        M.nodescale[j] = std::min(M.nodescale[j], g * DPoint::distance(M.pos[j], M.pos[n]) + M.nodescale[n]);
      }
      if (old > 0) sum += std::pow((M.nodescale[j] - old) / old, 2);
    }
    if (count == 0 || std::sqrt(sum) / count <= 0.01) break;
  }
  // 4. Side passes: split cells with a side longer than 1.5 times its ends' mean spacing.
  for (bool split = true; split && M.nnodes < 2 * N0;) {
    split = false;
    const int cells = M.ncells;
    for (int c = 1; c <= cells && M.nnodes < 2 * N0; ++c) {
      if (!M.cell_live(c)) continue;
      bool long_side = false;
      for (int k = 1; k <= 3 && !long_side; ++k) {
        const int a = M.nodix(c, k), b = M.nodix(c, k % 3 + 1);
        long_side = DPoint::distance(M.pos[a], M.pos[b]) > 1.5 * (M.nodescale[a] + M.nodescale[b]) / 2;
      }
      if (long_side && CoreRefine::split_cell(M, c) > 0) split = true;
    }
  }
  // 5. The edge node lists: kept in step by every split above; rebuilt from the sides when
  // the mesh has them.
  if (M.validsides && M.jnodelist.length > 0) M.build_enodelist();
  // 6. Every other sheet's edge lists remade from sheet 1's, at the sheet's own heights.
  const Domain& D1 = sheetdomains[1];
  for (int t = 2; t <= S && t < static_cast<int>(sheetmeshes.size()); ++t) {
    if (!sheetmeshes[static_cast<size_t>(t)]) continue;
    CompMesh& T = *sheetmeshes[static_cast<size_t>(t)];
    const Domain& Q = sheetdomains[t];
    if (T.enodelist.length < D1.edges->count) T.enodelist.Resize(D1.edges->count, D1.edges->count);
    for (int b = 1; b <= D1.edges->count && b <= M.enodelist.length && b <= Q.edges->count; ++b) {
      const LVector& from = M.enodelist[b];
      LVector& list2 = T.enodelist[b];
      list2.name = "list2";
      list2.resize(from.length, from.length);
      const Edge& E = (*Q.edges)[b];
      for (int k = 1; k <= from.length; ++k) {
        const int q = from[k];
        const DPoint3& p = M.pos[q];
        int r = 0;
        if (q <= M.nodecells.length && M.nodecells[q].length > 0) r = M.cellreg[M.nodecells[q][1]];
        const double tol = k < from.length ? 1e-6 * DPoint::distance(p, M.pos[from[k + 1]]) : 0;
        const int n = T.make_node(DPoint3{p.x, p.y, sheet_height(Q, r, p.x, p.y, ev)}, T.nnodes, tol);
        if (k == 1 || k == from.length) {
          T.nodekind[n] = static_cast<uint8_t>(EntityKind::Joint);
          T.nbdid[n] = k == 1 ? E.start : E.end;
        } else {
          T.nodekind[n] = static_cast<uint8_t>(EntityKind::Edge);
          T.nbdid[n] = b;
        }
        T.nodescale[n] = M.nodescale[q];
        list2[k] = n;
      }
    }
  }
  if (problem && (problem->run_mode != 0 || problem->getdbflag("DOMAIN")))
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
      fprintf(r->log_file, "BROKEN_SHEETS Domainonly=%d db=%d\n", problem->run_mode, problem->getdbflag("DOMAIN"));
  return bent;
}
