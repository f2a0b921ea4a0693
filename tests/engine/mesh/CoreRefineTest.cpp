// Tests of the refinement stand-in: a triangle of a structured mesh split at a node inside it
// into three, with node cell lists and reciprocal neighbours kept; and the bisection of the pair
// of cells across the longest side into a conforming mesh that passes every core check, keeps
// its area, and splits a boundary side only when allowed.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/CoreRefine.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"

namespace {

TEST(CoreRefine, InsertNode2SplitsATriangleIntoThree) {
  TestMesh mesh(nullptr);
  fill_square(mesh, 2);  // 8 cells
  mesh.resolve_nabors2();
  const int cell = 1, a = mesh.nodix(cell, 1), b = mesh.nodix(cell, 2), c = mesh.nodix(cell, 3);
  const DPoint3 centre = (mesh.pos[a] + mesh.pos[b] + mesh.pos[c]) / 3;
  const int P = mesh.new_node(centre, 0);
  CoreRefine::insert_node2(mesh, cell, P);
  ASSERT_EQ(mesh.ncells, 10);
  EXPECT_EQ(mesh.nodecells[P].length, 3);
  double area = 0;
  for (int k = 1; k <= mesh.ncells; ++k) {
    const DPoint3 &p = mesh.pos[mesh.nodix(k, 1)], &q = mesh.pos[mesh.nodix(k, 2)], &r = mesh.pos[mesh.nodix(k, 3)];
    const double t = 0.5 * DPoint::cross(q - p, r - p).z;
    EXPECT_GT(t, 0) << k;
    area += t;
  }
  EXPECT_DOUBLE_EQ(area, 1.0);
  for (int k = 1; k <= mesh.ncells; ++k)
    for (int s = 1; s <= 3; ++s) {
      const int o = mesh.nabor(k, s);
      if (o > 0) {
        EXPECT_NE(mesh.nabor_index(o, k), 0) << k << " " << o;
      }
    }
  // The three parts meet each other at P.
  for (const int k : {cell, 9, 10}) {
    int inner = 0;
    for (int s = 1; s <= 3; ++s) inner += mesh.nabor(k, s) == cell || mesh.nabor(k, s) == 9 || mesh.nabor(k, s) == 10;
    EXPECT_EQ(inner, 2) << k;
  }
  EXPECT_EQ(mesh.nodecells[c].find(cell), 0) << "c left the first part";
}


double total_area(const TestMesh& m) {
  double sum = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &d = m.pos[m.nodix(c, 3)];
    const double area = 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    EXPECT_GT(area, 0) << c;
    sum += area;
  }
  return sum;
}

TEST(CoreRefineTest, BisectionKeepsTheMeshConforming) {
  TestMesh m(nullptr);
  fill_square(m, 2);
  m.resolve_nabors2();
  m.build_side_lists(true);
  LogCapture log(true);
  const int node = CoreRefine::bisect_cell2(m, 3, 1);
  ASSERT_EQ(node, 10);
  EXPECT_EQ(m.ncells, 10);
  EXPECT_EQ(m.nsides, 19);
  EXPECT_EQ(m.check_mesh("BISECT", 0x3f, 0), "");
  EXPECT_DOUBLE_EQ(total_area(m), 1.0);

  // Cell 3 now has a boundary side as its longest: refused unless allowed.
  const int cells = m.ncells;
  EXPECT_EQ(CoreRefine::bisect_cell2(m, 3, 0), 0);
  EXPECT_EQ(m.ncells, cells);
  for (int side = 1; side <= m.nsides; ++side)
    if (m.sidecells(side, 2) == 0) m.sbdid[side] = 5;
  const int boundary_node = CoreRefine::bisect_cell2(m, 3, 1);
  ASSERT_GT(boundary_node, 0);
  EXPECT_EQ(m.ncells, cells + 1);
  EXPECT_EQ(m.nodekind[boundary_node], EntityKind::Edge);
  EXPECT_EQ(m.nbdid[boundary_node], 5);
  EXPECT_EQ(m.check_mesh("BISECT", 0x3f, 0), "");
  EXPECT_DOUBLE_EQ(total_area(m), 1.0);
}

}  // namespace
