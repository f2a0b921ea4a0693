// Tests of the computational mesh's entity slots: coefficients follow their entities through
// appends, deletions, copies and compaction; relinking data exists only when asked for; side
// images and the node lists outside the mesh are renumbered by a compaction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/Domain.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshFixtures.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

double f(const DPoint3& p) { return 1 + 2 * p.x - 3 * p.y + p.x * p.y + 0.5 * p.x * p.x; }

// Check 0x100 passes and every live coefficient holds f at its entity.
void expect_consistent(NumberedSquare& s, const char* step) {
  SCOPED_TRACE(step);
  LogCapture log(true);
  EXPECT_EQ(s.mesh.check_mesh("TEST", 0x100 | 0x11, 0), "");
  EXPECT_EQ(log.text().find("COEFFICIENT"), std::string::npos) << log.text();
  EXPECT_EQ(s.u.length, s.mesh.meshdof);
  for (int c = 1; c <= s.mesh.meshdof; ++c) {
    if (s.mesh.ucofindex[c] > 0) {
      EXPECT_NEAR(s.u[c], f(s.entity_point(c)), 1e-14) << c;
    }
  }
}

// The new coefficients (above `from`) take f.
void fill_from(NumberedSquare& s, int from) {
  for (int c = from + 1; c <= s.mesh.meshdof; ++c) s.u[c] = f(s.entity_point(c));
}

TEST(CompMeshStorageTest, CoefficientsFollowTheirEntities) {
  NumberedSquare s(3, 2);
  CompMesh& m = s.mesh;
  s.fill(f);
  expect_consistent(s, "numbered");

  // Appends: one bisection of an inner cell with its neighbour.
  int before = m.meshdof;
  const int cells = m.ncells;
  const int split_side = CoreRefine::choose_split_side(m, 8, 0, 1);
  ASSERT_GT(CoreRefine::bisect_cell2(m, 8, 1), 0);
  EXPECT_EQ(m.ncells, cells + 2);
  EXPECT_EQ(m.meshdof, before + 1 + 3);  // the new node and three new sides
  fill_from(s, before);
  // The split side keeps its number as the first half: its entity moved, so its value too.
  const int half = m.sidecoflist[1][m.sidix(8, split_side)];
  EXPECT_LE(half, before);
  s.u[half] = f(s.entity_point(half));
  expect_consistent(s, "appended");

  // Deletions: the two cells of the corner square go with their orphans.
  const int dead_before = m.deadnodes;
  m.expunge(1);
  m.expunge(2);
  EXPECT_EQ(m.deadnodes, dead_before + 1);
  EXPECT_EQ(m.ucofindex[m.nodecoflist[1][1]], 0);
  EXPECT_EQ(m.ucofflags[m.nodecoflist[1][1]], 0);
  expect_consistent(s, "deleted");

  // Copies: a live side moves into a dead side's slot; the source's entries become 0.
  int dead_side = 0;
  for (int d = 1; d <= m.nsides && !dead_side; ++d)
    if (!m.side_live(d)) dead_side = d;
  ASSERT_GT(dead_side, 0);
  const int moved = m.nsides;
  const int coefficient = m.sidecoflist[1][moved];
  m.copy_side(dead_side, moved);
  EXPECT_EQ(m.sidecoflist[1][dead_side], coefficient);
  EXPECT_EQ(m.sidecoflist[1][moved], 0);
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k)
      if (m.sidix(c, k) == moved) m.sidix(c, k) = dead_side;
  m.delete_side(moved);
  EXPECT_EQ(m.ucofindex[coefficient], dead_side);
  expect_consistent(s, "copied");

  // Compaction with the verbose flag.
  LogCapture log(true);
  m.mesh_compress(0, 1);
  EXPECT_NE(log.text().find("MESH COMPRESS\n"), std::string::npos);
  int live_nodes = 0, live_sides = 0;
  for (int n = 1; n <= m.nnodes; ++n) live_nodes += m.node_live(n);
  for (int d = 1; d <= m.nsides; ++d) live_sides += m.side_live(d);
  EXPECT_EQ(m.meshdof, live_nodes + live_sides);
  EXPECT_EQ(live_nodes, m.nnodes);
  expect_consistent(s, "compressed");
  for (int c = 1; c <= m.meshdof; ++c) EXPECT_GT(m.ucofflags[c], 0);
}

TEST(CompMeshStorageTest, CompactionWithoutDeadEntitiesKeepsEveryNumber) {
  NumberedSquare s(2, 2);
  s.fill(f);
  const int dof = s.mesh.meshdof;
  LVector before;
  before.copy(s.mesh.sidecoflist[1]);
  s.mesh.mesh_compress(0, 0);
  EXPECT_EQ(s.mesh.meshdof, dof);
  for (int d = 1; d <= s.mesh.nsides; ++d) EXPECT_EQ(s.mesh.sidecoflist[1][d], before[d]);
  expect_consistent(s, "unchanged");
}

TEST(CompMeshStorageTest, RelinkingDataOnlyWhenAsked) {
  NumberedSquare off(2, 1);
  off.mesh.new_cell(1);
  off.mesh.copy_cell(1, 2);
  EXPECT_EQ(off.mesh.refarea.length, 0);
  EXPECT_EQ(off.mesh.circles.length(), 0);
  EXPECT_EQ(off.mesh.xcircles.length(), 0);
  EXPECT_EQ(off.mesh.spheres.length(), 0);
  EXPECT_EQ(off.mesh.revalcells.length, 0);
  EXPECT_EQ(off.mesh.revalnodes.length, 0);
  EXPECT_EQ(off.mesh.measure.length, off.mesh.ncells);
  EXPECT_EQ(off.mesh.splitnode.length, off.mesh.ncells);
  NVector& split = off.mesh.splitnode[3];
  split.resize(2, 2);
  split[1] = 7;
  split[2] = 9;
  off.mesh.measure[3] = 0.5;
  off.mesh.copy_cell(4, 3);
  ASSERT_EQ(off.mesh.splitnode[4].length, 2);
  EXPECT_EQ(off.mesh.splitnode[4][2], 9);
  EXPECT_EQ(off.mesh.measure[4], 0.5);
  off.mesh.delete_cell(3);
  EXPECT_FALSE(off.mesh.splitnode[3].holds_storage());

  NumberedSquare on(2, 1);
  on.mesh.relinking = 1;
  const int c = on.mesh.new_cell(1);
  EXPECT_EQ(on.mesh.refarea.length, c);
  EXPECT_EQ(on.mesh.circles.length(), c);
  EXPECT_EQ(on.mesh.relinkedcells.length, c);
  EXPECT_EQ(on.mesh.spheres.length(), 0);  // 3D only
  on.mesh.refarea[2] = 0.125;
  on.mesh.copy_cell(c, 2);
  EXPECT_EQ(on.mesh.refarea[c], 0.125);
  EXPECT_EQ(on.mesh.refarea[2], 0);
}

TEST(CompMeshStorageTest, SideImagesAreRenumberedAndALostImageRaises) {
  NumberedSquare s(2, 1);
  CompMesh& m = s.mesh;
  ASSERT_EQ(m.sideimage.length, m.nsides);
  const int last = m.nsides;
  m.sideimage[1] = last;
  m.sideimage[last] = 1;
  m.delete_side(2);
  m.side_compress(0, 0);
  EXPECT_EQ(m.sideimage[1], last - 1);
  EXPECT_EQ(m.sideimage[last - 1], 1);

  m.delete_side(1);
  std::string log;
  EXPECT_EQ(raised([&] { m.side_compress(0, 0); }, &log), "Error: Corrupt Periodic Image  Map\n");
  EXPECT_NE(log.find("COMPRESSED SIDE " + std::to_string(last - 2) + " IMAGE WAS 1 IS 0\n"), std::string::npos)
      << log;
}

TEST(CompMeshStorageTest, NodeCompactionRenumbersTheFreeJointNodes) {
  NumberedSquare s(2, 1);
  Domain domain;
  s.mesh.domain = &domain;
  for (int n : {1, 4, 9}) domain.free_joint_nodes.push(n);
  s.mesh.delete_node(4);
  s.mesh.node_compress(0, 0);
  ASSERT_EQ(domain.free_joint_nodes.length, 2);
  EXPECT_EQ(domain.free_joint_nodes[1], 1);
  EXPECT_EQ(domain.free_joint_nodes[2], 8);
  s.mesh.domain = nullptr;
}

}  // namespace
