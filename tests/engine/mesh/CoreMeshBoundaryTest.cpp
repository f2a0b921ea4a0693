// Tests of the boundary identifiers without a domain and of the save tables that carry side,
// leg and neighbour links across a local rebuild.
#include <gtest/gtest.h>

#include "support/MeshFixtures.h"

namespace {

TEST(CoreMeshBoundaryTest, CommonEdgeWithoutDomain) {
  TestMesh m(nullptr);
  m.set_dim_order(2, 1, 1);
  const int a = m.make_edge_node({0, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int b = m.make_edge_node({1, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int j = m.make_joint_node({2, 0, 0}, 4, {0.1, 0.1, 0.1}, 0);
  const int c = m.make_edge_node({3, 0, 0}, 5, {0.1, 0.1, 0.1}, 0);
  EXPECT_EQ(m.common_edge(a, b), 4);
  EXPECT_EQ(m.common_edge(a, j), 0);
  EXPECT_EQ(m.common_edge(a, c), 0);
  EXPECT_EQ(m.common_edge(a, 99), 0);
  EXPECT_EQ(m.common_face(a, b), 0);
}

TEST(CoreMeshBoundaryTest, SaveTablesKeyFacesByRotationAndLegsUnordered) {
  TestMesh m(nullptr);
  // A table that was never reset still takes rows.
  EXPECT_EQ(m.save_face(9, 2, 5, 11, 3, 0), 1);
  EXPECT_EQ(m.save_face(5, 9, 2, 12, 4, 0), 0) << "the same face in the same orientation";
  EXPECT_EQ(m.save_face(5, 2, 9, 12, 4, 0), 2) << "the reverse orientation is another face";
  EXPECT_EQ(m.find_saved_face(2, 5, 9), 1);
  EXPECT_EQ(m.save_leg(3, 8, 21, 1), 1);
  EXPECT_EQ(m.find_saved_leg(8, 3), 1);
  EXPECT_EQ(m.save_leg(8, 3, 22, 0), 0);
  m.reset_face_saves(1);
  EXPECT_EQ(m.sbdidsave.I, 0);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(m.save_face(i, i + 100, i + 200, i, 0, 0), i);
  EXPECT_EQ(m.sbdidsave(40, 4), 40);
  EXPECT_EQ(m.sbdidsave(1, 1), 1) << "rows survive the doubling";
}

TEST(CoreMeshBoundaryTest, RestoreSideLinksAfterARebuild) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  int c = 0, f = 0;
  for (int cell = 1; cell <= m.ncells && !c; ++cell)
    for (int k = 1; k <= 4; ++k)
      if (m.nabor(cell, k) > 0) {
        c = cell;
        f = k;
        break;
      }
  ASSERT_GT(c, 0);
  const int side = m.sidix(c, f), other = m.nabor(c, f);
  int legs[7];
  for (int l = 1; l <= 6; ++l) legs[l] = m.legix(c, l);
  m.reset_face_saves(1);
  m.reset_leg_saves(1);
  m.save_face_bdids(c, f);
  // What a rebuild leaves: fresh numbers everywhere, the cell unlisted by its legs.
  for (int k = 1; k <= 4; ++k) {
    m.sidix(c, k) = 77;
    m.nabor(c, k) = 88;
  }
  for (int l = 1; l <= 6; ++l) {
    m.legcells[m.legix(c, l)].remove_ordered(c);
    m.legix(c, l) = 0;
  }
  m.nabor(other, m.nabor_index(other, c)) = 0;
  LVector cells, marks;
  cells.push(c);
  marks.push(0);
  m.restore_side_links(cells, &marks);
  EXPECT_EQ(m.sidix(c, f), side);
  EXPECT_EQ(m.nabor(c, f), other);
  EXPECT_GT(m.nabor_index(other, c), 0) << "the neighbour links back";
  for (int k = 1; k <= 4; ++k)
    if (k != f) {
      EXPECT_EQ(m.sidix(c, k), 77) << "an unsaved face keeps what the rebuild gave it";
      EXPECT_EQ(m.nabor(c, k), 88);
    }
  int restored = 0;
  for (int l = 1; l <= 6; ++l)
    if (m.legix(c, l) != 0) {
      ++restored;
      EXPECT_EQ(m.legix(c, l), legs[l]);
      EXPECT_GT(m.legcells[legs[l]].find(c), 0);
    }
  EXPECT_EQ(restored, 3) << "the three legs of the saved face";
  EXPECT_EQ(marks[1], 0);
}

TEST(CoreMeshBoundaryTest, RestoreCellTags) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.keeptags = 1;
  m.more_cells(0, 0);
  m.resolve_nabors3(0);
  for (int k = 1; k <= 4; ++k) m.sbdid_tags(1, k) = static_cast<uint16_t>(10 + k);
  LVector cells;
  cells.push(1);
  m.save_cell_faces(cells);
  int outer = 0;
  for (int k = 1; k <= 4; ++k) outer += m.nabor(1, k) == 0 || !cells.find(m.nabor(1, k));
  EXPECT_EQ(m.sbdidsave.I, outer);
  for (int k = 1; k <= 4; ++k) m.sbdid_tags(1, k) = 0;
  m.restore_cell_tags(cells);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.sbdid_tags(1, k), 10 + k);
}

}  // namespace
