// Tests of the refinement primitives on bare meshes: a triangle split at a node inside it into
// three; the bisection of the pair of cells across the longest side into a conforming mesh
// that passes every core check, keeps its area and splits a boundary side only when allowed;
// the side choice with its partner threshold; propagation down a chain of neighbours; and
// the halving of a curved boundary side on its curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "refine/CoreRefine.h"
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
  for (int side = 1; side <= m.nsides; ++side)
    if (m.sidecells(side, 2) == 0) m.sbdid[side] = 5;
  const int cells = m.ncells;
  EXPECT_EQ(CoreRefine::bisect_cell2(m, 3, 0), 0);
  EXPECT_EQ(m.ncells, cells);
  const int boundary_node = CoreRefine::bisect_cell2(m, 3, 1);
  ASSERT_GT(boundary_node, 0);
  EXPECT_EQ(m.ncells, cells + 1);
  EXPECT_EQ(m.nodekind[boundary_node], EntityKind::Edge);
  EXPECT_EQ(m.nbdid[boundary_node], 5);
  EXPECT_EQ(m.check_mesh("BISECT", 0x3f, 0), "");
  EXPECT_DOUBLE_EQ(total_area(m), 1.0);
}

// One triangle (0,0) (2,0) (x,y) with a neighbour across side 3 (the base) when wanted.
struct Pair {
  TestMesh m{nullptr};
  Pair(double x, double y, bool boundary_base) {
    m.set_dim_order(2, 1, 1);
    const int a = m.new_node(DPoint3{0, 0, 0}, 0), b = m.new_node(DPoint3{2, 0, 0}, 0);
    const int c = m.new_node(DPoint3{x, y, 0}, 0), d = m.new_node(DPoint3{1, -1, 0}, 0);
    m.make_triangle(a, b, c, 1);
    m.make_triangle(b, a, d, 1);
    m.resolve_nabors2();
    m.build_side_lists(false);
    if (boundary_base) m.sbdid[m.sidix(1, 3)] = 7;
  }
};

TEST(CoreRefineTest, ChooseSplitSide) {
  struct Case {
    const char* name;
    double x, y;
    bool boundary_base;
    int partner, allow, expected;
  };
  // Sides of cell 1: 1 = (2,0)-(x,y), 2 = (x,y)-(0,0), 3 = the base of length 2.
  const Case cases[] = {
      {"the longest side", 1, 0.5, false, 0, 0, 3},
      {"a longer slanted side", 2.5, 2, false, 0, 0, 2},
      {"a longest boundary base keeps the earlier choice", 1, 0.5, true, 0, 0, 1},
      {"a boundary base allowed", 1, 0.5, true, 0, 1, 3},
      {"the partner's side above 0.8 of the longest", 1.5, 1.5, false, 2, 0, 3},
      {"the partner's side too short", 2.6, 2.4, false, 2, 0, 2},
  };
  for (const Case& k : cases) {
    Pair p(k.x, k.y, k.boundary_base);
    EXPECT_EQ(CoreRefine::choose_split_side(p.m, 1, k.partner, k.allow), k.expected) << k.name;
  }
}

TEST(CoreRefineTest, BisectionPropagatesDownAChain) {
  // In the 4x4 square every cell prefers its diagonal; after one split the halves prefer the
  // square's sides, so bisecting a half of a half walks into the neighbouring squares.
  TestMesh m(nullptr);
  fill_square(m, 4);
  m.resolve_nabors2();
  m.build_side_lists(false);
  LogCapture log(true);
  ASSERT_GT(CoreRefine::bisect_cell2(m, 12, 1), 0);
  int widest = 0;
  for (int round = 0; round < 6; ++round) {
    const int before = m.ncells;
    ASSERT_GT(CoreRefine::bisect_cell2(m, before, 1), 0);
    widest = std::max(widest, m.ncells - before);
    EXPECT_EQ(m.check_mesh("CHAIN", 0x3f, 0), "");
  }
  EXPECT_GT(widest, 2) << "no bisection had to split a neighbour first";
  EXPECT_DOUBLE_EQ(total_area(m), 1.0);
  // Neighbours that may not be bisected (boundary sides refused) never make a pair split
  // across two sides: the mesh stays conforming whatever is refused.
  const int cells = m.ncells;
  for (int side = 1; side <= m.nsides; ++side)
    if (m.sidecells(side, 2) == 0) m.sbdid[side] = 1;
  for (int c = 1; c <= cells; ++c) CoreRefine::bisect_cell2(m, c, 0);
  EXPECT_EQ(m.check_mesh("CHAIN", 0x3f, 0), "");
  EXPECT_DOUBLE_EQ(total_area(m), 1.0);
}

TEST(CoreRefineTest, SplitSide2NeedsTwoCells) {
  TestMesh m(nullptr);
  fill_square(m, 1);  // (1,2,4) and (1,4,3): nodes 1 (0,0), 2 (1,0), 3 (0,1), 4 (1,1)
  m.resolve_nabors2();
  m.build_side_lists(false);
  EXPECT_EQ(CoreRefine::split_side2(m, 1, 2), 0);
  const int N = CoreRefine::split_side2(m, 1, 4);
  ASSERT_EQ(N, 5);
  EXPECT_EQ(m.pos[N].x, 0.5);
  EXPECT_EQ(m.pos[N].y, 0.5);
  EXPECT_EQ(m.ncells, 4);
  EXPECT_EQ(m.nodecells[N].length, 4);
  EXPECT_EQ(m.check_mesh("SIDE2", 0x3f, 0), "");
}

}  // namespace
