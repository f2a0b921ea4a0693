// Tests of the refinement stand-in's bisection: the pair of cells across the longest side is
// halved into a conforming mesh that passes every core check, keeps its area, and a boundary
// side is split only when allowed.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/CoreRefine.h"
#include "support/LogCapture.h"
#include "support/MeshFixtures.h"

namespace {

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
