// Boundary node placement on a data-table surface: the edge's nodes sit where it crosses the
// table's grid lines, so that a mesh built on the table grid meets the boundary exactly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "numerics/DLinearTable.h"
#include "problem/FrontEnd.h"
#include "vector/DVector.h"

namespace {

[[noreturn]] void edge_error(const char* format, int edge) {
  char text[96];
  snprintf(text, sizeof text, format, edge);
  Exec_Error(text);
}

// The crossings of a line or circle-arc edge with the segment p-q whose segment parameter
// lies within margin..1-margin (the edge curve geometry offers no general form yet).
int intersect_segment(const Edge& e, DPoint3* out, const DPoint3& p, const DPoint3& q, double margin) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double d2 = dx * dx + dy * dy;
  if (!(d2 > 0) || !e.joints) return 0;
  const DPoint3& a = (*e.joints)[e.start].position;
  int n = 0;
  auto keep = [&](double t) {
    if (t >= margin && t <= 1 - margin) out[n++] = DPoint3{p.x + t * dx, p.y + t * dy, 0};
  };
  if (e.type == line_edge) {
    const DPoint3& b = (*e.joints)[e.end].position;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = dx * ey - dy * ex;
    if (den == 0) return 0;  // parallel: no transversal crossing
    const double wx = a.x - p.x, wy = a.y - p.y;
    const double t = (wx * ey - wy * ex) / den;  // along p-q
    const double u = (wx * dy - wy * dx) / den;  // along the edge
    if (u >= 0 && u <= 1) keep(t);
    return n;
  }
  if (e.type != arc_edge || e.arc.tilted || e.arc.radii.x != e.arc.radii.y) Exec_Error(Edge::bad_edge_shape);
  const double R = e.arc.radii.x;
  const double fx = p.x - e.arc.centre.x, fy = p.y - e.arc.centre.y;
  const double B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - R * R;
  const double disc = B * B - 4 * d2 * C;
  if (disc < 0) return 0;
  const double root = std::sqrt(disc);
  for (const double t : {(-B - root) / (2 * d2), (-B + root) / (2 * d2)}) {
    if (disc == 0 && n > 0) break;
    const DPoint3 x{p.x + t * dx, p.y + t * dy, 0};
    if (e.arc.swept_to(e.arc.angle_of(x)) <= std::fabs(e.arc.sweep) + 1e-12) keep(t);
  }
  return n;
}

}  // namespace

int CompMesh::layout_region(int e) {
  if (!domain || !domain->edges || !domain->joints || e < 1 || e > domain->edges->count)
    Exec_Error(no_domain_edges);
  const Edge& edge = (*domain->edges)[e];
  const int c = edge.regions.length >= 1 ? edge.regions[1] : 0;
  if (c == 0) {
    log_line("EDGE %d LREGION=%d (%d,%d)\n", e, 0, edge.left_region, edge.right_region);
    Exec_Error(no_region);
  }
  for (const int j : {edge.start, edge.end})
    if (j < 1 || j > jnodelist.length || jnodelist[j].length < 1) edge_error(no_joint_node, e);
  if (enodelist.length < e) enodelist.Resize(e, e);
  return c;
}

int CompMesh::take_joint_node(int, int joint) {
  const int n = jnodelist[joint][1];
  domain->free_joint_nodes.remove_ordered(n);  // the list stays ascending
  return n;
}

void CompMesh::edge_table(int e) {
  TRACE_ROUTINE("CompMesh::edge_table");
  layout_region(e);
  if (!domain->surface_table) edge_error(no_surface_table, e);
  DLinearTable& table = const_cast<DLinearTable&>(*domain->surface_table);
  // Two ascending lines on each axis, so that X[2] and Y[2] exist below.
  if (table.dimension != 2) Exec_Error(no_surface_table_grid);
  table.check();
  const Edge& edge = (*domain->edges)[e];
  const JointList& joints = *domain->joints;
  const DVector &X = table.X, &Y = table.Y;
  const int nx = X.length, ny = Y.length;

  struct Crossing {
    DPoint3 p;
    double dist;
    int xi, yi;
  };
  std::vector<Crossing> crossings;
  const DPoint3 P1 = joints[edge.start].position, P2 = joints[edge.end].position;
  crossings.push_back({{P1.x, P1.y, 0}, 0, 0, 0});
  double hmin = 1e300;
  DVector dxtable, dytable;
  dxtable.name = "dxtable";
  dytable.name = "dytable";
  dxtable.resize(nx, nx);
  dytable.resize(ny, ny);
  DPoint3 hit[4];
  // Grid lines widened by a tenth of the end intervals, so crossings at the table border count.
  const double ylo = 1.1 * Y[1] - 0.1 * Y[2], yhi = 1.1 * Y[ny] - 0.1 * Y[ny - 1];
  for (int i = 1; i <= nx; ++i) {
    dxtable[i] = i < nx ? X[i + 1] - X[i] : X[nx] - X[nx - 1];
    hmin = std::min(hmin, dxtable[i]);
    const int k = intersect_segment(edge, hit, {X[i], ylo, 0}, {X[i], yhi, 0}, 1e-6);
    for (int t = 0; t < k; ++t) crossings.push_back({hit[t], edge.length_at(hit[t]), i, 0});
  }
  const double xlo = 1.1 * X[1] - 0.1 * X[2], xhi = 1.1 * X[nx] - 0.1 * X[nx - 1];
  for (int j = 1; j <= ny; ++j) {
    dytable[j] = j < ny ? Y[j + 1] - Y[j] : Y[ny] - Y[ny - 1];
    hmin = std::min(hmin, dytable[j]);
    const int k = intersect_segment(edge, hit, {xlo, Y[j], 0}, {xhi, Y[j], 0}, 1e-6);
    for (int t = 0; t < k; ++t) crossings.push_back({hit[t], edge.length_at(hit[t]), 0, j});
  }
  crossings.push_back({{P2.x, P2.y, 0}, edge.length, 0, 0});
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.dist < b.dist; });

  // An x-line crossing and a y-line crossing next to each other near a grid vertex become one
  // point at the vertex.
  std::vector<DPoint3> kept;
  const double tol = 0.05 * hmin;
  const int n = static_cast<int>(crossings.size());
  int j = 1;
  auto at = [&](int k) -> const Crossing& { return crossings[k - 1]; };
  while (j < n) {
    const int t = j + 1;
    const Crossing &a = at(j), &b = at(t);
    const int ix = a.xi > 0 ? a.xi : b.xi, iy = a.yi > 0 ? a.yi : b.yi;
    const bool pair = (a.xi > 0 && b.yi > 0) || (a.yi > 0 && b.xi > 0);
    if (b.dist - a.dist < tol && pair) {
      const DPoint3 V{X[ix], Y[iy], 0};
      const double near = 0.1 * std::min(dxtable[ix], dytable[iy]);
      if (std::hypot(a.p.x - V.x, a.p.y - V.y) < near && std::hypot(b.p.x - V.x, b.p.y - V.y) < near) {
        kept.push_back(V);
        j += 2;
        continue;
      }
    }
    kept.push_back(a.p);
    j = t;
  }
  if (j == n) kept.push_back(at(n).p);

  LVector& list = enodelist[e];
  const int n1 = take_joint_node(e, edge.start);
  table.interpolate({kept.front().x, kept.front().y, 0});
  nodescale[n1] = table.spacing();
  nodekind[n1] = EntityKind::Joint;
  nbdid[n1] = edge.start;
  list.push(n1);
  const int M = static_cast<int>(kept.size());
  for (int i = 2; i <= M - 1; ++i) {
    DPoint3 p = kept[i - 1];
    p.z = table.interpolate({p.x, p.y, 0});
    const int node = new_node(p, e);
    list.push(node);
    nodekind[node] = EntityKind::Edge;
    nodescale[node] = 1.4 * table.spacing();
  }
  const int n2 = take_joint_node(e, edge.end);
  table.interpolate({kept.back().x, kept.back().y, 0});
  nodescale[n2] = table.spacing();
  list.push(n2);
}
