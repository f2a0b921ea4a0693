// Test helper: the invariants a triangle mesh of a plane polygon domain must keep (positive
// cells, the boundary polygon's area, Euler's count, reciprocal neighbours, no unlinked
// node, every laid-out boundary segment one side of one cell per include region beside it)
// and its shape measures (angles, cell sizes).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/PolygonMeshing.h"

namespace polygon_meshing {

struct Quality {
  double area = 0, min_angle = 180, max_angle = 0, min_cell = 1e300, max_cell = 0;
  int V = 0, E = 0, T = 0;
  std::string problem;
};

inline Quality measure(const CompMesh& mesh) {
  Quality q;
  std::set<std::pair<int, int>> edges;
  for (int n = 1; n <= mesh.nnodes; ++n) q.V += mesh.node_live(n) ? 1 : 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    ++q.T;
    int v[3];
    DPoint3 p[3];
    for (int k = 0; k < 3; ++k) v[k] = mesh.nodix(c, k + 1), p[k] = mesh.pos[v[k]];
    const double a = 0.5 * DPoint::cross(p[1] - p[0], p[2] - p[0]).z;
    if (!(a > 0) && q.problem.empty()) q.problem = "cell " + std::to_string(c) + " not positive";
    q.area += a;
    q.min_cell = std::min(q.min_cell, a);
    q.max_cell = std::max(q.max_cell, a);
    for (int k = 0; k < 3; ++k) {
      edges.insert({std::min(v[k], v[(k + 1) % 3]), std::max(v[k], v[(k + 1) % 3])});
      const DPoint3 e1 = p[(k + 1) % 3] - p[k], e2 = p[(k + 2) % 3] - p[k];
      const double ang = std::acos(std::clamp(DPoint::dot(e1, e2) / (DPoint::length(e1) * DPoint::length(e2)), -1.0, 1.0)) * 180 / M_PI;
      q.min_angle = std::min(q.min_angle, ang);
      q.max_angle = std::max(q.max_angle, ang);
    }
  }
  q.E = static_cast<int>(edges.size());
  return q;
}

// The invariants every meshed domain must keep.
inline void expect_sound(const Meshing& s, double area, int holes, const char* label) {
  const CompMesh& mesh = *s.mesh;
  const Quality q = measure(mesh);
  EXPECT_EQ(q.problem, "") << label;
  EXPECT_NEAR(q.area, area, 1e-12 * std::max(1.0, area)) << label;
  EXPECT_EQ(q.V - q.E + q.T, 1 - holes) << label;
  // Reciprocal neighbours.
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int o = mesh.nabor(c, k);
      if (o > 0) {
        EXPECT_NE(mesh.nabor_index(o, c), 0) << label << " cell " << c;
      }
    }
  }
  // No unlinked node.
  for (int n = 1; n <= mesh.nnodes; ++n)
    if (mesh.node_live(n)) {
      EXPECT_GT(mesh.nodecells[n].length, 0) << label << " node " << n;
    }
  // Every laid-out boundary segment is a side of one cell per include region beside it (so
  // nothing overlaps the boundary), and every other side lies in two cells.
  std::map<std::pair<int, int>, int> sides;
  for (int c = 1; c <= mesh.ncells; ++c)
    if (mesh.cell_live(c))
      for (int k = 1; k <= 3; ++k) {
        const int a = mesh.nodix(c, k), b = mesh.nodix(c, k % 3 + 1);
        ++sides[{std::min(a, b), std::max(a, b)}];
      }
  auto include = [&](int r) { return r >= 1 && r <= s.d.regions.count && s.d.regions[r].kind == includereg; };
  int boundary = 0;
  for (int e = 1; e <= s.d.edges.count; ++e) {
    const Edge& edge = s.d.edges[e];
    const int want = (include(edge.left_region) ? 1 : 0) + (include(edge.right_region) ? 1 : 0);
    const LVector& list = mesh.enodelist[e];
    int a = 0;
    for (int k = 1; k <= list.length; ++k) {
      const int b = list[k];
      if (!mesh.node_live(b)) continue;
      if (a) {
        const auto it = sides.find({std::min(a, b), std::max(a, b)});
        EXPECT_EQ(it == sides.end() ? 0 : it->second, want) << label << " edge " << e;
        if (want == 1 && it != sides.end()) ++boundary;
      }
      a = b;
    }
  }
  int single = 0;
  for (const auto& [side, count] : sides) {
    EXPECT_LE(count, 2) << label;
    single += count == 1;
  }
  EXPECT_EQ(single, boundary) << label << ": sides in one cell are boundary segments";
}

}  // namespace polygon_meshing
