// Test helper for the 2D front mesher: hand-built fronts (closed loops of target nodes with
// their front nodes and segments) and the checks every front rule must leave true: one
// segment in and one out per live node, agreeing next/previous links, positive triangles.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"

namespace front_fixture {

// Appends a closed loop through the points (counter-clockwise around the region to mesh)
// to the mesher's front: target nodes of kind Edge with spacing s, their front nodes and the
// segments between them. Returns the front node numbers in loop order.
inline std::vector<int> add_loop(NodeFront2d& m, const std::vector<std::pair<double, double>>& points, double s) {
  FrontMesh& f = *m.front;
  CompMesh& t = *m.target;
  std::vector<int> nodes;
  for (const auto& [x, y] : points) {
    const int tn = t.new_node({x, y, 0}, 0);
    t.nodekind[tn] = EntityKind::Edge;
    t.nodescale[tn] = s;
    const int fn = f.new_node({x, y, 0}, 0);
    m.node_resize();
    f.parent[fn] = tn;
    f.nodescale[fn] = s;
    nodes.push_back(fn);
  }
  const int n = static_cast<int>(nodes.size());
  for (int i = 0; i < n; ++i) {
    const int c = f.new_frontcell();
    f.nodix(c, 1) = nodes[i];
    f.nodix(c, 2) = nodes[(i + 1) % n];
    f.new_nodecell(nodes[i], c);
    f.new_nodecell(nodes[(i + 1) % n], c);
  }
  f.resolve_nabors1();
  return nodes;
}

// Points along the polygon's sides, about s apart, from each corner.
inline std::vector<std::pair<double, double>> sample(const std::vector<std::pair<double, double>>& corners, double s) {
  std::vector<std::pair<double, double>> out;
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    const auto [x0, y0] = corners[i];
    const auto [x1, y1] = corners[(i + 1) % n];
    const int k = std::max(1, static_cast<int>(std::lround(std::hypot(x1 - x0, y1 - y0) / s)));
    for (int j = 0; j < k; ++j) out.push_back({x0 + (x1 - x0) * j / k, y0 + (y1 - y0) * j / k});
  }
  return out;
}

// Empty when the front is well formed and every live target triangle is positive.
inline std::string front_problem(const NodeFront2d& m) {
  const FrontMesh& f = *m.front;
  for (int a = 1; a <= f.nnodes; ++a) {
    if (!f.node_live(a)) continue;
    int in = 0, out = 0;
    const LVector& cells = f.nodecells[a];
    for (int i = 1; i <= cells.length; ++i) {
      const int s = cells[i];
      if (!f.cell_live(s)) return "node " + std::to_string(a) + " lists a dead segment";
      if (f.nodix(s, 2) == a) ++in;
      if (f.nodix(s, 1) == a) ++out;
    }
    if (in != 1 || out != 1 || cells.length != 2) return "node " + std::to_string(a) + " has not one segment in and one out";
  }
  for (int s = 1; s <= f.ncells; ++s) {
    if (!f.cell_live(s)) continue;
    const int a = f.nodix(s, 1), b = f.nodix(s, 2);
    if (!f.node_live(a) || !f.node_live(b)) return "segment " + std::to_string(s) + " ends at a dead node";
    const int nx = f.nabor(s, 1), pv = f.nabor(s, 2);
    if (!f.cell_live(nx) || f.nodix(nx, 1) != b || f.nabor(nx, 2) != s)
      return "segment " + std::to_string(s) + " disagrees with its next";
    if (!f.cell_live(pv) || f.nodix(pv, 2) != a || f.nabor(pv, 1) != s)
      return "segment " + std::to_string(s) + " disagrees with its previous";
  }
  const CompMesh& t = *m.target;
  for (int c = 1; c <= t.ncells; ++c) {
    if (!t.cell_live(c)) continue;
    const DPoint3 &p = t.pos[t.nodix(c, 1)], &q = t.pos[t.nodix(c, 2)], &r = t.pos[t.nodix(c, 3)];
    if (!(DPoint::cross(q - p, r - p).z > 0)) return "triangle " + std::to_string(c) + " is not positive";
  }
  return "";
}

inline int live_nodes(const FrontMesh& f) {
  int k = 0;
  for (int a = 1; a <= f.nnodes; ++a) k += f.node_live(a) ? 1 : 0;
  return k;
}

}  // namespace front_fixture
