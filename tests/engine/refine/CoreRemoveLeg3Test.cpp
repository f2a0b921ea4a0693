// Tests of short-leg removal: a ring of three cells becomes two, four stay four, ten are left
// alone; the mesh stays sound with its volume and a linear field; a leg removed before blocks
// a triangulation that would bring it back; a ring that is not closed is refused unchanged; a
// ring whose first and last cells share no node raises.
#include <gtest/gtest.h>

#include "refine/CoreRefine.h"
#include "support/CompMeshTets.h"
#include "support/Raised.h"

namespace {

double linear(const DPoint3& p) { return 1 + 2 * p.x - 3 * p.y + 0.5 * p.z; }

// n cells around a short leg (0,0,-0.3)-(0,0,0.3), node scales 1.
std::function<void(CoreMesh&)> short_ring(int n) {
  return [n](CoreMesh& m) {
    fill_leg_ring(m, n);
    m.pos[1].z = -0.3;
    m.pos[2].z = 0.3;
  };
}

void give_scales(CompMesh& m) {
  m.keepscale = 1;
  m.nodescale.resize(m.nnodes, m.nnodes);
  for (int i = 1; i <= m.nnodes; ++i) m.nodescale[i] = 1;
}

TEST(CoreRemoveLeg3Test, RingsBecomeTwoCellsPerTriangle) {
  struct Case {
    int n;
    bool removed;
    int cells_after;
  } cases[] = {{3, true, 2}, {4, true, 4}, {5, true, 6}, {6, true, 8}, {10, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ring of " + std::to_string(c.n));
    NumberedTets s(short_ring(c.n), 1);
    CompMesh& m = s.mesh;
    give_scales(m);
    s.represent(linear);
    const double volume = mesh_volume(m);
    const int legs = live_count(m, 1);
    EXPECT_EQ(CoreRefine::remove_leg3(m, 1, 2, 3.0, 0.2), c.removed);
    EXPECT_EQ(m.splitnest.depth, 0);
    EXPECT_EQ(live_count(m, 3), c.cells_after);
    if (c.removed) {
      EXPECT_EQ(live_count(m, 1), legs - 1 + (c.n - 3));
      EXPECT_EQ(m.common_cell(1, 2), 0);
      EXPECT_EQ(m.removedleg1.length, 1);
    }
    expect_sound_tets(m, volume);
    EXPECT_LT(s.field_error(linear), 1e-12);
  }
}

TEST(CoreRemoveLeg3Test, ARemovedLegBlocksAndOpenRingsAreRefused) {
  // Each pair of ring nodes in the record in turn: the ones the triangulation would use as a
  // triangle side block it, and a blocked removal leaves the mesh as it was.
  int blocked = 0;
  for (int p = 3; p <= 6; ++p)
    for (int q = p + 1; q <= 6; ++q) {
      NumberedTets s(short_ring(4), 1);
      CompMesh& m = s.mesh;
      give_scales(m);
      m.removedleg1.push(p);
      m.removedleg2.push(q);
      const auto before = cell_set(m);
      if (!CoreRefine::remove_leg3(m, 1, 2, 3.0, 0.2)) {
        ++blocked;
        EXPECT_EQ(cell_set(m), before);
      }
    }
  EXPECT_GT(blocked, 0);
  EXPECT_LT(blocked, 6);

  // The leg from the axis end to a ring node lies on an open chain.
  NumberedTets s(short_ring(4), 1);
  give_scales(s.mesh);
  const auto before = cell_set(s.mesh);
  EXPECT_FALSE(CoreRefine::remove_leg3(s.mesh, 1, 3, 3.0, 0.2));
  EXPECT_EQ(cell_set(s.mesh), before);
  // A too-strict ratio or volume refuses as well.
  EXPECT_FALSE(CoreRefine::remove_leg3(s.mesh, 1, 2, 0.5, 0.2));
  EXPECT_FALSE(CoreRefine::remove_leg3(s.mesh, 1, 2, 3.0, 50));
  EXPECT_EQ(cell_set(s.mesh), before);
}

TEST(CoreRemoveLeg3Test, NodeRingOfALegAndBrokenRings) {
  NumberedTets s(short_ring(5), 1);
  CompMesh& m = s.mesh;
  CellEnvironment& E = CoreRefine::push_splitnest(m, 0);
  CoreRefine::leg_environment(m, 1, 2, E);
  LVector ring;
  EXPECT_EQ(CoreRefine::leg_node_ring(m, ring, 1, 2, E.kcells, E.llegs), 5);
  std::set<int> nodes(ring.begin(), ring.end());
  EXPECT_EQ(nodes, (std::set<int>{3, 4, 5, 6, 7}));
  E.kcells[3] = E.kcells[1];  // a ring that jumps
  EXPECT_EQ(raised([&] { CoreRefine::leg_node_ring(m, ring, 1, 2, E.kcells, E.llegs); }).substr(0, 24),
            "Error: Broken Node Ring!");
  E.llegs[1] = E.llegs[1] % 6 + 1;
  const std::string bad = raised([&] { CoreRefine::leg_node_ring(m, ring, 1, 2, E.kcells, E.llegs); });
  EXPECT_TRUE(bad.rfind("Error: Bad Node Ring", 0) == 0 || bad.rfind("Error: Broken Node Ring!", 0) == 0) << bad;
  CoreRefine::pop_splitnest(m);
}

TEST(CoreRemoveLeg3Test, ARingWhoseEndCellsShareNoNodeCannotBeOriented) {
  // Five cells around the leg, linked in a closed ring, but the cells next to the first one
  // hold copies of its ring nodes: whichever way the walk goes, its last cell shares neither.
  NumberedTets s(short_ring(5), 1);
  CompMesh& m = s.mesh;
  give_scales(m);
  for (int c = 1; c <= 5; ++c) ASSERT_TRUE(m.vertex_index(c, 1) && m.vertex_index(c, 2));
  const int n3 = m.new_node(m.pos[3], 0), n4 = m.new_node(m.pos[4], 0);
  give_scales(m);
  ASSERT_GT(m.replace_vertex(5, 3, n3), 0);  // cell 5 is (7, 3), cell 2 is (4, 5)
  ASSERT_GT(m.replace_vertex(2, 4, n4), 0);
  const std::string text = raised([&] { CoreRefine::remove_leg3(m, 1, 2, 3.0, 0.2); });
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: Can't Orient Node Ring!");
  EXPECT_EQ(m.splitnest.depth, 0);
}

}  // namespace
