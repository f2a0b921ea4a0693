// Tests of the separation of a 3D front at a face meshed from both sides: the box
// [0, 2] x [0, 1]^2 whose wall x = 1 is activated twice, once for each side. Cloning gives
// every wall node a second front node (the two cubes become two closed fronts over one set
// of target nodes and grow into one conforming mesh); removing the pair leaves the box's
// shell; a wall cell facing two cells is an error; two cubes touching along a feature edge
// get a node of their own on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/RTException.h"
#include "domain/DomainRecords.h"
#include "domain/Edge.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/CubeShells.h"

namespace {

constexpr int wall = 20;  // the wall's face number

// The box's outer sides (the left cube's five, then the right cube's five) and the wall,
// activated `walls` times with alternating orientation: first into the left cube.
struct WalledBox {
  PDEData pde;
  CompMesh target{&pde};
  std::unique_ptr<NodeFront3d> mesher;
  explicit WalledBox(int walls, int n = 2) {
    pde.quiet = true;
    target.set_dim_order(3, 1, 1);
    target.keepscale = 1;
    target.keeptags = 1;
    mesher = std::make_unique<NodeFront3d>(pde, &target, nullptr, 1.0 / n, 4.0);
    for (int side = 1; side <= 6; ++side)
      if (side != 2) mesher->activate_face(*cube_face(pde, side, n), 0, side, 0);
    for (int side = 1; side <= 6; ++side)
      if (side != 1) mesher->activate_face(*cube_face(pde, side, n, 1), 0, side + 6, 0);
    for (int k = 0; k < walls; ++k) mesher->activate_face(*cube_face(pde, 2, n), 0, wall, k % 2);
    mesher->front->resolve_nabors2();
  }
  int live_front_nodes() const {
    int k = 0;
    for (int a = 1; a <= mesher->front->nnodes; ++a) k += mesher->front->node_live(a) ? 1 : 0;
    return k;
  }
};

void expect_filled_box(WalledBox& s) {
  ASSERT_TRUE(s.mesher->growfront3("BOX", 1, 1));
  CompMesh& m = s.target;
  m.mesh_compress(319, 0);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  tag_edge_legs(m);
  expect_sound_tets(m, 2.0);
}

TEST(NodeFront3dBifurcateTest, WallNodesAreClonedOncePerSide) {
  WalledBox s(2);
  FrontMesh& f = *s.mesher->front;
  // Two cubes of 26 nodes sharing the 9 wall nodes.
  ASSERT_EQ(f.nnodes, 43);
  EXPECT_EQ(s.mesher->bifurcate(false), 9);
  EXPECT_EQ(f.nnodes, 52);
  // Each front node now has one closed fan: its cells' edges from it are each met once as
  // an outgoing and once as an incoming edge.
  for (int g = 1; g <= f.nnodes; ++g) {
    const LVector& cells = f.nodecells[g];
    for (int i = 1; i <= cells.length; ++i) {
      int next = 0;
      for (int k = 1; k <= 3; ++k)
        if (f.nodix(cells[i], k) == g) next = f.nodix(cells[i], k % 3 + 1);
      int incoming = 0;
      for (int j = 1; j <= cells.length; ++j) incoming += f.side_of_nodes(cells[j], next, g) > 0 ? 1 : 0;
      EXPECT_EQ(incoming, 1) << "node " << g << " cell " << cells[i];
    }
  }
  // The clones stand for the same target nodes: the wall stays shared.
  EXPECT_EQ(s.target.nnodes, 43);
  f.resolve_nabors2();
  expect_filled_box(s);
}

TEST(NodeFront3dBifurcateTest, PairsOnTheSecondSheetAreRemoved) {
  WalledBox s(2);
  FrontMesh& f = *s.mesher->front;
  f.sheettag[1] = wall;
  const int cells_before = f.ncells;
  EXPECT_EQ(s.mesher->bifurcate(true), 0);
  f.resolve_nabors2();
  int live_cells = 0;
  for (int c = 1; c <= f.ncells; ++c) live_cells += f.cell_live(c) ? 1 : 0;
  EXPECT_EQ(live_cells, cells_before - 2 * 8);
  // Only the wall's centre node lay on no other face: it dies with its parent; the rim's
  // nodes keep theirs.
  EXPECT_EQ(s.live_front_nodes(), 42);
  EXPECT_EQ(live_count(s.target, 0), 42);
  expect_filled_box(s);
}

TEST(NodeFront3dBifurcateTest, ACellFacingTwoCellsIsAnError) {
  WalledBox s(3);
  // The first wall's cells (81..88) are matched with the second's (89..96); the second's
  // first cell then faces the third wall's first cell (97) as well.
  try {
    s.mesher->bifurcate(false);
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), 100);
    EXPECT_EQ(std::string(e.message()), "Error Bifurcating Cell 89 Match 81\nand Cell 97 Match 0");
  }
}

// The cubes [0, 1]^3 and [1, 2] x [1, 2] x [0, 1] touch along the line x = y = 1, whose
// middle node (an edge node, edge 23 of the cube numbering) the two shells share. Only a
// feature mark on that edge lists the node, and the separation then gives each cube its own
// node there; the corners stay shared.
TEST(NodeFront3dBifurcateTest, ANodeOnAFeatureEdgeIsClonedPerSheet) {
  constexpr int touching = 23;
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked);
    PDEData pde;
    pde.quiet = true;
    DomainRecords records;
    for (int e = 1; e <= touching; ++e) records.edges[records.edges.add()].flags = edge_alive;
    if (marked) records.edges[touching].flags |= edge_feature;
    records.domain.default_spacing = 0.5;
    CompMesh target(&pde);
    target.set_dim_order(3, 1, 1);
    NodeFront3d mesher(pde, &target, &records.domain, 0.5, 4.0);
    for (int cube = 0; cube < 2; ++cube)
      for (int side = 1; side <= 6; ++side) {
        auto M = cube_face(pde, side, 2, cube);
        // The second cube moves by 1 along y too; its points take the numbers of where
        // they now stand.
        for (int v = 1; v <= M->nnodes; ++v) {
          M->pos[v].y += cube;
          int kind = 0, id = 0;
          cube_entity(M->pos[v], kind, id);
          M->nodekind[v] = static_cast<uint8_t>(kind);
          M->nbdid[v] = kind == EntityKind::Face ? side + 6 * cube : id;
        }
        mesher.activate_face(*M, 0, side + 6 * cube, 0);
      }
    FrontMesh& f = *mesher.front;
    // Two cubes of 26 nodes sharing the line's three.
    ASSERT_EQ(f.nnodes, 49);
    ASSERT_EQ(mesher.featurenodes.length, marked ? 1 : 0);
    f.resolve_nabors2();
    EXPECT_EQ(mesher.bifurcate(false), marked ? 1 : 0);
    EXPECT_EQ(f.nnodes, marked ? 50 : 49);
    if (!marked) continue;
    // The listed node and its clone each hold the cells of one cube only.
    const int g = mesher.featurenodes[1];
    EXPECT_EQ(f.pos[g].x, 1.0);
    EXPECT_EQ(f.pos[g].y, 1.0);
    EXPECT_EQ(f.pos[g].z, 0.5);
    for (const int n : {g, 50}) {
      const LVector& cells = f.nodecells[n];
      ASSERT_GT(cells.length, 0) << n;
      auto beyond = [&f](int c) {
        double sum = 0;
        for (int k = 1; k <= 3; ++k) sum += f.pos[f.nodix(c, k)].x + f.pos[f.nodix(c, k)].y;
        return sum > 6;  // a cell of the second cube
      };
      const bool second = beyond(cells[1]);
      for (int i = 1; i <= cells.length; ++i) EXPECT_EQ(beyond(cells[i]), second) << "node " << n;
    }
    EXPECT_EQ(f.parent[50], f.parent[g]);
  }
}

}  // namespace
