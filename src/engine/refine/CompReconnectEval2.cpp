// The 2D reconnection evaluators: for a side, cell or node, whether a swap, split, insert,
// purge or recentring may be tried (a rejection tag when not) and, when it may, its priority.
// The driver queues a candidate whose priority exceeds 1.
#include <algorithm>
#include <cmath>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Region.h"
#include "geometry/DGeom.h"
#include "mesh/CompMesh.h"
#include "refine/ReconnectTags.h"

using namespace reconnect;

namespace {

// Steps round the corners of a triangle: 1 to 2, 2 to 3, 3 back to 1.
constexpr int next3(int i) { return i % 3 + 1; }

// A trigger weight of the script, 1 when it is not set.
double weight(double w) { return w > 0 ? w : 1.0; }

// A region outside the list counts as switched off.
bool region_flag(const LVector& flags, int r) { return r >= 1 && r <= flags.length && flags[r] != 0; }

DPoint2 plane(const DPoint3& p) { return {p.x, p.y}; }

const Edge* edge_of(const Domain* d, int e) {
  return d && d->edges && e >= 1 && e <= d->edges->count ? &(*d->edges)[e] : nullptr;
}

// Without a table entry the region's own number serves as its material, so two such regions count
// as different.
int material_of(const CompMesh& m, int r) {
  const Domain* d = m.domain;
  return d && d->regions && r >= 1 && r <= d->regions->count ? (*d->regions)[r].material : r;
}

}  // namespace

// Weighs the side A-B against the other diagonal P-Q of the two triangles around it, now and one
// step ahead. priority is written just when the swap may be tried.
int CompMesh::evaluate_swapside(double& priority, int side) {
  if (!side_live(side)) return DEADSIDE;
  const int K1 = sidecells(side, 1), K2 = sidecells(side, 2);
  if (K1 <= 0 || K2 <= 0) return NOTINTERIOR;
  if (!cell_live(K1)) trapdeadcell("side", side, K1);
  if (!cell_live(K2)) trapdeadcell("side", side, K2);
  if (cellreg[K1] != cellreg[K2]) return MATERIALBOUNDARY;
  if (!region_flag(problem->swaplegs, cellreg[K1])) return FLAGOFF;
  if (sbdid[side] > 0) {
    // A side on a domain edge is detached from it only when the swap is applied.
    const Edge* e = edge_of(domain, sbdid[side]);
    if (e && e->bcset != 0) return BADBOUNDARY;
  }
  const int a = nabor_index(K1, K2), b = nabor_index(K2, K1);
  if (a == 0 || b == 0) return NOTINTERIOR;
  // A cell's face and the corner opposite it share a number, so the index of the neighbour also
  // gives the corner off the side.
  const int P = nodix(K1, a), Q = nodix(K2, b), A = nodix(K1, next3(a)), B = nodix(K1, next3(next3(a)));
  const DPoint3 pq = pos[Q] - pos[P], ab = pos[B] - pos[A];
  const double C = DPoint::dot(pq, pq), D = DPoint::dot(ab, ab);
  const double dt = problem->dt_next;
  auto vel = [this](int n) {
    return moving && n <= nodevel.length ? DPoint2{nodevel[n].x, nodevel[n].y} : DPoint2{0, 0};
  };
  const DPoint2 vpq = vel(Q) - vel(P), vab = vel(B) - vel(A);
  // First-order change of the squared length, without the dt squared term: length 1 growing at 0.1
  // over dt = 1 gives 1.2, where the exact value is 1.21.
  const double Cp = C + 2 * dt * (vpq.x * pq.x + vpq.y * pq.y);
  const double Dp = D + 2 * dt * (vab.x * ab.x + vab.y * ab.y);
  if (Cp > Dp) return WORSELENGTH;
  DPoint2 crossing;
  // If the diagonals do not cross, the four nodes form no convex quadrilateral and the swapped
  // triangles would overlap.
  if (!DGeom::segment_cross(plane(pos[A]), plane(pos[B]), plane(pos[P]), plane(pos[Q]), crossing, 0.001))
    return CONCAVE;
  // With weight 1 the squared length must shrink by a factor above 1.2 to be queued: D = 1.5 and C
  // = 1 give 1.25. The margin keeps nearly equal diagonals from being swapped to and fro.
  priority = std::max(Dp / Cp, D / C) / 1.2 * weight(problem->settings.SWAPTRIGGER);
  return RECONNECTOK;
}

int CompMesh::evaluate_splitside(double& priority, int side) {
  if (!side_live(side)) return DEADLEG;
  if (sidekind[side] != EntityKind::Edge) return BLOCKED;
  for (int k = 1; k <= 2; ++k) {
    const int c = sidecells(side, k);
    if (c <= 0) continue;
    if (!region_flag(problem->splitlegs, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("side", side, c);
  }
  int A = 0, B = 0;
  side_endpoints(A, B, side);
  const double sA = A <= nodescale.length ? nodescale[A] : default_spacing;
  const double sB = B <= nodescale.length ? nodescale[B] : default_spacing;
  double p = DPoint::distance(pos[A], pos[B]) / ((sA + sB) * 0.5);
  if (sideflags[side] & SideFlag::WARPED) p *= 1.2;
  // With weight 1 a straight side is queued once it is longer than twice the mean spacing of its
  // ends: length 3 with spacings of 1 gives 1.5. A warped side gets there sooner through the
  // factor 1.2.
  priority = p * 0.5 * weight(problem->settings.SPLITTRIGGER);
  return RECONNECTOK;
}

int CompMesh::evaluate_purge_2dnode(double& priority, int node) {
  if (!node_live(node)) return DEADNODE;
  const int kind = nodekind[node];
  // A node on an edge may go only where its loss changes no shape or material: a straight edge
  // between two regions of the same material.
  if (kind == EntityKind::Edge) {
    const Edge* e = edge_of(domain, nbdid[node]);
    if (!e || e->left_region <= 0 || e->right_region <= 0) return NOTINTERIOR;
    if (e->type != line_edge) return NOTFLAT;
    if (material_of(*this, e->left_region) != material_of(*this, e->right_region)) return NOTINTERIOR;
  } else if (kind != EntityKind::Interior) {
    return NOTINTERIOR;
  }
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!region_flag(problem->purgenodes, cellreg[c])) return FLAGOFF;
    if (!cell_live(c)) trapdeadcell("node", node, c);
  }
  double f = 1e37;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i], j = vertex_index(c, node);
    const int A = nodix(c, next3(j)), B = nodix(c, next3(next3(j)));
    double h = DGeom::line_distance(plane(pos[node]), plane(pos[A]), plane(pos[B]));
    const int s = validsides ? sidix(c, j) : 0;
    // A bulged side may come closer to the node than its chord, so the bulge is taken off the
    // height, leaving at least a tenth of it.
    if (s > 0 && (sideflags[s] & SideFlag::WARPED) && s <= bulge.length)
      h = std::max(0.1 * h, h - DPoint::length(bulge[s]));
    f = std::min(f, h);
    // A cell that will be inverted one step ahead makes the purge a hundred times more urgent. The
    // factor acts on the running minimum, so it is not lost if another cell has the smaller
    // height.
    if (c <= xcircles.length() && xcircles[c].area < 0) f = 0.01 * f;
  }
  const double s = node <= nodescale.length ? nodescale[node] : default_spacing;
  // With weight 1 the node is queued when its least height falls below a third of its spacing: s =
  // 1 and f = 0.25 give 1.33.
  priority = s / f / 3 * weight(problem->settings.PURGETRIGGER);
  return RECONNECTOK;
}

int CompMesh::evaluate_insert_2dnode(double& priority, int cell) {
  if (!cell_live(cell)) return DEADCELL;
  if (!region_flag(problem->insertnodes, cellreg[cell])) return FLAGOFF;
  // A cell without a measure yet cannot be judged and is turned down like a dead one.
  if (cell > circles.length()) return DEADCELL;
  const TriangleMeasure& t = circles[cell];
  if (t.area < 0) return INVERTED;
  const double target = cell <= refarea.length ? refarea[cell] : 0;
  // Size and shape multiply: an equilateral cell needs more than twice its target area, while one
  // with sides in the ratio 1.5 and twice the target area already reaches 1.5.
  priority = t.area / target * (t.side[t.longest] / t.side[t.shortest]) * 0.5 *
             weight(problem->settings.INSERTTRIGGER);
  return RECONNECTOK;
}

int CompMesh::evaluate_recenter_2dnode(double& priority, int node) {
  if (!node_live(node)) return DEADNODE;
  if (nodekind[node] != EntityKind::Interior) return NOTINTERIOR;
  const LVector& cells = nodecells[node];
  double least = 1e37, most = 0;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!cell_live(c)) trapdeadcell("node", node, c);
    if (!region_flag(problem->recenternodes, cellreg[c])) return FLAGOFF;
    const double r = c <= circles.length() ? circles[c].ratio : 0;
    least = std::min(least, r);
    most = std::max(most, r);
  }
  // The spread of the shape ratios around the node: ratios from 1 to 2.5 give 2.5, while equal
  // cells give 1, which the driver does not queue.
  priority = most / least * 1.0;
  return RECONNECTOK;
}
