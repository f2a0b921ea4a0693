// Tests of contact boundary splitting on meshes the grid drivers make from scripts: the
// region grouping rule, one clone per split node with the second group's cells moved to it,
// mutual image links and image sides, separate coefficients on the two sides, the joints
// where a jump ends inside the domain, the refusal of intersecting contact boundaries, and in
// 3D the face legs cloned once each on small record-made meshes; quadratic and cubic (side
// reference nodes kept) 2D meshes.
#include "mesh/CompMesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/Joint.h"
#include "job/JobState.h"
#include "mesh/MeshTables.h"
#include "support/DomainRecords.h"
#include "support/GriddedScript.h"
#include "support/Raised.h"

namespace {

// Two unit squares side by side (regions 1 and 2) sharing the edge x = 1; the shared edge
// carries the condition given, written once in region 2's path.
std::string two_squares(const std::string& shared) {
  return "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
         "REGION 1 START(1,0) LINE TO (1,1) NATURAL(u)=0 LINE TO (0,1) VALUE(u)=0 LINE TO (0,0)"
         " NATURAL(u)=0 LINE TO CLOSE\n"
         "REGION 2 START(1,0) NATURAL(u)=0 LINE TO (2,0) VALUE(u)=1 LINE TO (2,1) NATURAL(u)=0 LINE TO (1,1) " +
         shared + " LINE TO CLOSE\nEND\n";
}

// The live nodes within 1e-9 of x = 1.
int nodes_at_interface(const CompMesh& m) {
  int n = 0;
  for (int i = 1; i <= m.nnodes; ++i) n += m.node_live(i) && std::fabs(m.pos[i].x - 1) < 1e-9;
  return n;
}

// Every image link is mutual, every side's image points back and has its boundary id and kind.
void expect_sound_images(const CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= m.dim + 1; ++k) {
      const int o = m.nabor(c, k);
      if (o >= 0) continue;
      EXPECT_NE(m.nabor_index(-o, -c), 0) << "cell " << c << " slot " << k;
      const int s = m.sidix(c, k), t = m.sidix(-o, m.nabor_index(-o, -c));
      EXPECT_NE(s, t);
      EXPECT_EQ(m.sideimage[s], t);
      EXPECT_EQ(m.sideimage[t], s);
      EXPECT_EQ(m.sbdid[s], m.sbdid[t]);
      EXPECT_EQ(m.sidekind[s], m.sidekind[t]);
      EXPECT_EQ(m.sidecells(s, 1), c);
      EXPECT_EQ(m.sidecells(s, 2), 0);
    }
  }
}

// The script's mesh as the grid driver makes it, passing the check of the given flags.
void make_mesh(GriddedScript& g, int flags) {
  ASSERT_EQ(g.parse, "");
  ASSERT_EQ(g.grid(), PDEGridded);
  EXPECT_EQ(g.mesh->check_mesh("CONTACT", flags, 0), "");
}

}  // namespace

TEST(CompMeshContact, AssignGroupsJoinsRegionsLinkedByOrdinaryEdges) {
  const struct {
    std::vector<int> regions, first, second, groups;
  } cases[] = {
      {{1, 2}, {}, {}, {1, 2}},
      {{1, 2, 3}, {1}, {2}, {1, 1, 2}},
      {{1, 2, 3}, {3}, {2}, {1, 2, 2}},
      // Joined through a later region: still one group.
      {{1, 2, 3}, {3, 1}, {2, 3}, {1, 1, 1}},
      {{1, 2, 3, 4}, {4, 2}, {1, 4}, {1, 1, 2, 1}},
      {{4}, {}, {}, {1}},
  };
  PDEData p;
  CompMesh m(&p);
  for (const auto& c : cases) {
    LVector regions, first, second, groupix;
    for (int r : c.regions) regions.push(r);
    for (int r : c.first) first.push(r);
    for (int r : c.second) second.push(r);
    int most = 0;
    for (int g : c.groups) most = std::max(most, g);
    EXPECT_EQ(m.assign_groups(regions, groupix, first, second, first.length), most);
    ASSERT_EQ(groupix.length, static_cast<int>(c.groups.size()));
    for (int k = 1; k <= groupix.length; ++k) EXPECT_EQ(groupix[k], c.groups[k - 1]) << k;
  }
}

class JumpEdge : public ::testing::TestWithParam<int> {};

// Quadratic and cubic (side reference nodes kept) meshes.
INSTANTIATE_TEST_SUITE_P(Orders, JumpEdge, ::testing::Values(2, 3));

TEST_P(JumpEdge, GivesEachSideItsOwnNodesAndSides) {
  const int order = GetParam();
  GriddedScript g("SELECT ORDER = " + std::to_string(order) + "\n" + two_squares("CONTACT(u)=-JUMP(u)"), order);
  ASSERT_NO_FATAL_FAILURE(make_mesh(g, 0x13f));
  CompMesh& m = *g.mesh;
  EXPECT_EQ(m.validsiderefs, order == 3 ? 1 : 0);
  // Every node of the shared edge (its two joints on the outer boundary included) has one
  // clone, and the clone holds region 2's cells only.
  const int interface = nodes_at_interface(m);
  ASSERT_EQ(m.jumpsource.length * 2, interface);
  for (int k = 1; k <= m.jumpsource.length; ++k) {
    const int a = m.jumpsource[k], b = m.jumpclone[k];
    EXPECT_EQ(m.pos[a].x, m.pos[b].x);
    EXPECT_EQ(m.pos[a].y, m.pos[b].y);
    EXPECT_EQ(m.nodekind[a], m.nodekind[b]);
    EXPECT_EQ(m.nbdid[a], m.nbdid[b]);
    for (int i = 1; i <= m.nodecells[a].length; ++i) EXPECT_EQ(m.cellreg[m.nodecells[a][i]], 1);
    for (int i = 1; i <= m.nodecells[b].length; ++i) EXPECT_EQ(m.cellreg[m.nodecells[b][i]], 2);
    EXPECT_GT(m.nodecells[b].length, 0);
    // Separate coefficients on the two copies.
    EXPECT_NE(m.nodecoflist[1][a], m.nodecoflist[1][b]);
  }
  // No ordinary neighbour across the interface; one image link per interface side.
  int links = 0;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) {
      const int o = m.nabor(c, k);
      if (o > 0) {
        EXPECT_EQ(m.cellreg[o], m.cellreg[c]);
      }
      links += o < 0;
    }
  EXPECT_EQ(links, 2 * (interface / 2 - 1));
  expect_sound_images(m);
  // The quadratic side coefficients of image sides differ too.
  for (int s = 1; s <= m.nsides; ++s)
    if (m.sideimage[s] > 0) {
      EXPECT_NE(m.sidecoflist[1][s], m.sidecoflist[1][m.sideimage[s]]);
    }
  // Both joints of the shared edge list two nodes; the edge's own list runs joint to joint.
  int doubled = 0;
  for (int j = 1; j <= m.jnodelist.length; ++j) doubled += m.jnodelist[j].length == 2;
  EXPECT_EQ(doubled, 2);
}

TEST(CompMeshContact, AnOrdinaryInterfaceIsNotSplit) {
  GriddedScript g(two_squares("NATURAL(u)=0"), 1);
  ASSERT_NO_FATAL_FAILURE(make_mesh(g, 0x13f));
  EXPECT_EQ(g.mesh->jumpsource.length, 0);
  for (int s = 1; s <= g.mesh->nsides; ++s)
    if (g.mesh->imaging) {
      EXPECT_EQ(g.mesh->sideimage[s], 0);
    }
}

TEST(CompMeshContact, AJumpEndingInsideTheDomainLeavesItsInnerEndJoined) {
  // Region 2 is a square inside region 1 touching nothing; a jump on one of its four edges
  // only: the two inner joints of that edge see one jump edge and ordinary edges.
  GriddedScript g(
      "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=0 LINE TO (3,0) TO (3,3) TO (0,3) TO CLOSE\n"
      "REGION 2 START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) CONTACT(u)=-JUMP(u) LINE TO CLOSE\nEND\n",
      1);
  ASSERT_NO_FATAL_FAILURE(make_mesh(g, 0x13f));
  CompMesh& m = *g.mesh;
  // The Edge nodes of the jump edge x = 1 are split; its two end joints are not.
  int edge_nodes = 0;
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n) && std::fabs(m.pos[n].x - 1) < 1e-9 && m.pos[n].y > 1 + 1e-9 && m.pos[n].y < 2 - 1e-9)
      ++edge_nodes;
  ASSERT_GT(edge_nodes, 0);
  EXPECT_EQ(m.jumpsource.length * 2, edge_nodes);
  for (int k = 1; k <= m.jumpsource.length; ++k) EXPECT_EQ(m.nodekind[m.jumpsource[k]], EntityKind::Edge);
  expect_sound_images(m);
}

TEST(CompMeshContact, ThreeRegionsWithJumpsOnEveryEdgeAreRefusedAtTheirJoint) {
  // Three regions meet at (1,1); every edge from it carries a jump.
  GriddedScript g(
      "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) CONTACT(u)=-JUMP(u) LINE TO (1,1) TO (0,1) VALUE(u)=0 LINE TO CLOSE\n"
      "REGION 2 START(1,0) VALUE(u)=0 LINE TO (2,0) TO (2,2) TO (1,2) CONTACT(u)=-JUMP(u) LINE TO (1,1) "
      "VALUE(u)=0 LINE TO CLOSE\n"
      "REGION 3 START(0,1) CONTACT(u)=-JUMP(u) LINE TO (1,1) TO (1,2) VALUE(u)=0 LINE TO (0,2) TO CLOSE\nEND\n",
      1);
  ASSERT_EQ(g.parse, "");
  int state = 0;
  const std::string message = raised([&] { state = g.grid(); });
  EXPECT_NE(message.find(CompMesh::intersecting_contacts), std::string::npos) << message;
}

TEST(CompMeshContact, AOneDimensionalJumpPointGetsTwoNodes) {
  GriddedScript g("COORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\n"
                  "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT CONTACT(u)=-JUMP(u)\n"
                  "REGION 2 START(1) LINE TO (2) POINT VALUE(u)=1\nEND\n",
                  1);
  ASSERT_NO_FATAL_FAILURE(make_mesh(g, 0x19));
  CompMesh& m = *g.mesh;
  ASSERT_EQ(m.jumpsource.length, 1);
  const int a = m.jumpsource[1], b = m.jumpclone[1];
  EXPECT_EQ(m.pos[a].x, 1.0);
  EXPECT_EQ(m.pos[b].x, 1.0);
  ASSERT_EQ(m.nodecells[a].length, 1);
  ASSERT_EQ(m.nodecells[b].length, 1);
  EXPECT_EQ(m.cellreg[m.nodecells[a][1]], 1);
  EXPECT_EQ(m.cellreg[m.nodecells[b][1]], 2);
  EXPECT_NE(m.nodecoflist[1][a], m.nodecoflist[1][b]);
  expect_sound_images(m);
  // The joint lists both nodes; each edge's node list runs along its own cells.
  const int j = m.nbdid[a];
  ASSERT_EQ(m.jnodelist[j].length, 2);
  for (int e = 1; e <= 2; ++e) {
    const LVector& list = m.enodelist[e];
    ASSERT_GE(list.length, 2) << e;
    for (int k = 2; k <= list.length; ++k) EXPECT_NE(m.common_cell(list[k - 1], list[k]), 0) << e << " " << k;
  }
}

namespace {

// Two tetrahedra on either side of face 1, a jump face between regions 1 and 2: the shared
// triangle's three Face nodes, the apex of region 1 and the apex of region 2.
struct JumpFace : ::testing::Test, DomainRecords {
  PDEData problem;
  CompMesh m{&problem};
  int a = 0, b = 0, c = 0, low = 0, high = 0;
  void SetUp() override {
    faces.add_face(surface_face);
    faces[1].regions[0] = 1;
    faces[1].regions[1] = 2;
    faces[1].jump = 1;
    m.domain = &domain;
    m.set_basis(3, 1, 1);
    a = face_node(0, 0, 0);
    b = face_node(1, 0, 0);
    c = face_node(0, 1, 0);
    low = m.new_node({0.2, 0.2, -1}, 0);
    high = m.new_node({0.2, 0.2, 1}, 0);
    m.make_tet(a, b, c, low, 1);
    m.make_tet(a, c, b, high, 2);
    m.resolve_nabors3(0);
    m.build_side_lists(false);
    m.build_leg_lists(false);
  }
  int face_node(double x, double y, double z) {
    const int n = m.new_node({x, y, z}, 1);
    m.nodekind[n] = EntityKind::Face;
    return n;
  }
};

}  // namespace

TEST_F(JumpFace, TheFaceNodesSidesAndLegsAreDuplicatedForTheSecondRegion) {
  ASSERT_EQ(m.nabor_index(1, 2), 4);
  const int legs = m.nlegs, sides = m.nsides;
  m.split_jumps();
  ASSERT_EQ(m.jumpsource.length, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(m.vertex_index(1, m.jumpsource[k]), k) << "region 1 keeps the face nodes";
    EXPECT_NE(m.vertex_index(2, m.jumpclone[k]), 0) << "region 2 takes their clones";
    EXPECT_EQ(m.vertex_index(2, m.jumpsource[k]), 0);
  }
  EXPECT_EQ(m.nabor(1, 4), -2);
  EXPECT_EQ(m.nabor(2, m.nabor_index(2, -1)), -1);
  EXPECT_EQ(m.nsides, sides + 1);
  expect_sound_images(m);
  // The three legs of the face are cloned once each; no leg is shared by the two cells.
  EXPECT_EQ(m.nlegs, legs + 3);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NE(m.legix(1, i), m.legix(2, j));
  for (int l = 1; l <= m.nlegs; ++l) {
    ASSERT_EQ(m.legcells[l].length, 1) << "leg " << l;
    const int cell = m.legcells[l][1];
    EXPECT_NE(m.leg_index(cell, l), 0) << "leg " << l;
  }
}

TEST_F(JumpFace, ALegOfTwoSplitFacesIsClonedOnce) {
  // A second pair of tetrahedra on the triangle (b, d, c) of the same face: the leg b-c lies
  // in both split faces.
  const int d = face_node(1, 1, 0);
  m.make_tet(b, d, c, low, 1);
  m.make_tet(b, c, d, high, 2);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  const int legs = m.nlegs;
  m.split_jumps();
  ASSERT_EQ(m.jumpsource.length, 4);
  // Five face legs (a-b, b-c, c-a, b-d, d-c), one clone each.
  EXPECT_EQ(m.nlegs, legs + 5);
  expect_sound_images(m);
  for (int x : {1, 3})
    for (int y : {2, 4})
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) EXPECT_NE(m.legix(x, i), m.legix(y, j)) << x << " " << y;
  // The two region-2 cells share the clone of b-c.
  int shared = 0;
  for (int i = 1; i <= 6; ++i) shared += m.leg_index(4, m.legix(2, i)) != 0;
  EXPECT_EQ(shared, 3);
}
