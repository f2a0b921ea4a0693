// Sheets of a layered domain whose region mesh is taken over from the sheet below: the nodes
// and cells of the earlier sheet's region copied into the target (boundary nodes matched
// through the edges both sheets share), moved onto the current surface, and the check that
// the current surface does not pass below the earlier one inside the copied cells.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

const Tree* region_tree(const treeVECTOR& trees, int r) { return r >= 1 && r <= trees.length ? trees[r] : nullptr; }

// The value of a surface tree at p, the point placed without locating it in a cell.
double value_at(Evaluator& ev, const Tree* t, const DPoint3& p) {
  ev.place_point(p);
  return ev.eval_root(t);
}

}  // namespace

bool NodeFront2d::align_sheet(int s, int r, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::align_sheet");
  DomainSpec* layers = job.layered_domain;
  CompMesh* M = layers && s >= 2 && s - 1 < static_cast<int>(layers->sheetmeshes.size())
                    ? layers->sheetmeshes[s - 1]
                    : nullptr;
  if (!M || !domain || !domain->regions || r < 1 || r > domain->regions->count) Exec_Error(boundary_mismatch);
  const int c = (*domain->regions)[r].match;
  LVector map;
  map.name = "align map";
  map.resize(M->nnodes, M->nnodes);
  for (int i = 1; i <= M->nnodes; ++i) map[i] = 0;
  const bool keep = domain->mergeregions.find(r) > 0;
  // Boundary nodes: the same place in the node lists of the edges both sheets share.
  if (domain->edges)
    for (int e = 1; e <= domain->edges->count; ++e) {
      const Edge& edge = (*domain->edges)[e];
      if (!edge.alive() || edge.unified <= 0) continue;
      if (edge.unified > M->enodelist.length || e > target->enodelist.length) Exec_Error(boundary_mismatch);
      const LVector &from = M->enodelist[edge.unified], &to = target->enodelist[e];
      if (from.length != to.length) Exec_Error(boundary_mismatch);
      for (int k = 1; k <= from.length; ++k)
        if (from[k] >= 1 && from[k] <= M->nnodes) map[from[k]] = to[k];
    }
  // Interior nodes of the region: copied, then one Newton step onto the current surface
  // unless the region keeps the earlier sheet's heights.
  const Tree* F = region_tree(domain->sheetreg, r);
  const Tree* G = region_tree(domain->gradsheet, r);
  for (int i = 1; i <= M->nnodes; ++i) {
    if (!M->node_live(i) || M->nodekind[i] != EntityKind::Interior || M->nbdid[i] != c) continue;
    DPoint3 p = M->pos[i];
    if (!keep && evaluator && F && G && G->op == treeop::vector) {
      const double f = value_at(*evaluator, F, p);
      const double g = value_at(*evaluator, G->extra, p);
      if (g != 0 && std::isfinite(f / g)) p.z -= f / g;
    }
    const int t = target->new_node(p, r);
    target->nbdid[t] = r;
    target->nodescale[t] = M->nodescale[i];
    map[i] = t;
  }
  // The region's cells over the mapped nodes.
  const Tree* below = M->domain ? region_tree(M->domain->sheetreg, c) : nullptr;
  const bool curved = target->gorder > 1 || target->curveall;
  for (int k = 1; k <= M->ncells; ++k) {
    if (!M->cell_live(k) || M->cellreg[k] != c) continue;
    const int a = map[M->nodix(k, 1)], b = map[M->nodix(k, 2)], d = map[M->nodix(k, 3)];
    // A corner no shared edge or copied node accounts for: the sheets do not match.
    if (!a || !b || !d) Exec_Error(boundary_mismatch);
    const int cell = target->make_triangle(a, b, d, r);
    target->cellreg[cell] = r;
    if (curved && evaluator) {
      const DPoint3 &pa = M->pos[M->nodix(k, 1)], &pb = M->pos[M->nodix(k, 2)], &pd = M->pos[M->nodix(k, 3)];
      const DPoint3 at[4] = {0.5 * (pa + pb), 0.5 * (pb + pd), 0.5 * (pa + pd), (pa + pb + pd) / 3.0};
      for (const DPoint3& q : at) test_crossing(below, F, DPoint2{q.x, q.y}, s - 1, evaluator);
    }
  }
  return true;
}

void NodeFront2d::test_crossing(const Tree* earlier, const Tree* current, const DPoint2& p, int k,
                                Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::test_crossing");
  if (!evaluator || !earlier || !current) return;
  const double fe = evaluator->eval_root_p2(earlier, p);
  const double fc = evaluator->eval_root_p2(current, p);
  if (fc > fe && job.layered_domain) job.layered_domain->cross_layers(k, p, DomainSpec::are_crossed);
}
