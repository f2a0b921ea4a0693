// Boundary-path cells of hand-made meshes: in 3D a tetrahedron is taken by a leg along a
// path edge, by an edge node of a path edge or by the joint node of a joint where a path
// edge ends, and adds its third-to-fourth node distance to the path length; tetrahedra that
// only touch another edge's nodes, or none, are left; a leg counts with either sign of the
// listed edge, an edge node only as listed. A path that selects nothing is refused at its
// first edge. In 2D, an interface path walked through the cells left of its travel lays one
// segment per side with its side recorded, so a jump side there reads the cell across.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "domain/Domain.h"
#include "expr/TreeVector.h"
#include "mesh/MeshTables.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"
#include "support/DomainRecords.h"
#include "support/MeshFixtures.h"
#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "vector/DVector2.h"

namespace {

// Path edge 1 from joint 1 (0,0,0) to joint 2 (1,0,0), in loop 1; edge 2 from joint 2 to
// joint 3 (1,1,0) is in no loop of the path. The mesh holds the two path joints' nodes, an
// edge node of each edge and free nodes, in tetrahedra chosen one per way of being taken.
struct TetPath {
  PDEData problem;
  DomainRecords records;
  TestMesh mesh{&problem};
  PlotBase base{&problem, 1};
  int joint1 = 0, path_edge = 0, joint2 = 0, other_edge_node = 0;
  std::vector<int> free;

  // `travel` -1 lists the path edge reversed in the loop.
  explicit TetPath(int travel = 1) {
    Domain& d = records.domain;
    const int j1 = records.joints.add_joint(DPoint3{0, 0, 0}, 0);
    const int j2 = records.joints.add_joint(DPoint3{1, 0, 0}, 0);
    const int j3 = records.joints.add_joint(DPoint3{1, 1, 0}, 0);
    const int e1 = records.edges.new_edge(j1, j2, BString("path"));
    const int e2 = records.edges.new_edge(j2, j3, BString("other"));
    records.joints[j1].edges.push(e1);
    records.joints[j2].edges.push(e1);
    records.joints[j2].edges.push(e2);
    records.joints[j3].edges.push(e2);
    const int loop = records.loops.new_loop();
    records.loops.add_edge(loop, travel * e1);
    mesh.domain = &d;
    mesh.set_dim_order(3, 1, 1);
    const DPoint3 box{0.1, 0.1, 0.1};
    joint1 = mesh.make_joint_node(DPoint3{0, 0, 0}, j1, box, 0);
    path_edge = mesh.make_edge_node(DPoint3{0.5, 0, 0}, e1, box, 0);
    joint2 = mesh.make_joint_node(DPoint3{1, 0, 0}, j2, box, 0);
    other_edge_node = mesh.make_edge_node(DPoint3{1, 0.5, 0}, e2, box, 0);
    for (const DPoint3& p : {DPoint3{0, 1, 0}, DPoint3{0, 0, 1}, DPoint3{0.5, 1, 0}, DPoint3{0.5, 0, 1},
                             DPoint3{2, 0, 0}, DPoint3{2, 0, 1}, DPoint3{1.5, 0.5, 1}, DPoint3{5, 5, 5},
                             DPoint3{6, 5, 5}, DPoint3{5, 6, 5}, DPoint3{5, 5, 6}})
      free.push_back(mesh.new_node(p, 0));
    base.onloop = loop;
    base.refmesh = &mesh;
  }
  // A tetrahedron of the four nodes (orientation does not matter to the marking).
  int tet(int a, int b, int c, int d) { return mesh.make_tet(a, b, c, d, 1); }
  double length(int a, int b) const { return DPoint::distance(mesh.pos[a], mesh.pos[b]); }
};

TEST(PlotBaseLoop, TetrahedraAreTakenByALegAnEdgeNodeOrAJointNode) {
  TetPath t;
  const std::vector<int>& f = t.free;
  struct Case {
    const char* what;
    int cell;
    bool taken;
  } cases[] = {
      {"a leg from the first joint to the edge's own node", t.tet(t.joint1, t.path_edge, f[0], f[1]), true},
      {"the path edge's node alone", t.tet(f[2], f[3], t.path_edge, f[0]), true},
      {"the end joint's node alone (its joint holds the path edge)", t.tet(f[4], f[5], t.joint2, f[6]), true},
      {"the other edge's node alone", t.tet(f[4], t.other_edge_node, f[5], f[6]), false},
      {"no boundary node", t.tet(f[7], f[8], f[9], f[10]), false},
  };
  const int marked = t.base.map_loop_cells(t.mesh);
  double eleng = 0;
  int taken = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(t.base.cellmark.test(c.cell), c.taken) << c.what;
    if (c.taken) {
      for (int k = 1; k <= 4; ++k) EXPECT_TRUE(t.base.nodemark.test(t.mesh.nodix(c.cell, k))) << c.what << " node " << k;
      eleng += t.length(t.mesh.nodix(c.cell, 3), t.mesh.nodix(c.cell, 4));
      ++taken;
    }
  }
  EXPECT_EQ(marked, taken);
  EXPECT_DOUBLE_EQ(t.base.eleng, eleng);
  EXPECT_EQ(t.base.pathedges.length, 1);
  EXPECT_EQ(t.base.pathedges[1], 1);
  // The far tetrahedron's nodes stay unmarked.
  for (int k = 7; k <= 10; ++k) EXPECT_FALSE(t.base.nodemark.test(f[static_cast<size_t>(k)])) << k;
}

// With the path edge listed reversed, a lone edge node no longer takes its cell (the node's
// edge must be listed as it is), but a leg between two of its edge nodes still does (a leg
// counts with either sign), and so does its joints' node.
TEST(PlotBaseLoop, AReversedEdgeTakesCellsByLegsAndJoints) {
  TetPath t(-1);
  const std::vector<int>& f = t.free;
  const int second = t.mesh.make_edge_node(DPoint3{0.75, 0, 0}, 1, DPoint3{0.1, 0.1, 0.1}, 0);
  struct Case {
    const char* what;
    int cell;
    bool taken;
  } cases[] = {
      {"a leg between two edge nodes", t.tet(f[2], t.path_edge, second, f[3]), true},
      {"one edge node", t.tet(f[2], f[3], t.path_edge, f[0]), false},
      {"the start joint's node", t.tet(f[0], f[1], t.joint1, f[2]), true},
  };
  t.base.map_loop_cells(t.mesh);
  EXPECT_EQ(t.base.pathedges[1], -1);
  for (const Case& c : cases) EXPECT_EQ(t.base.cellmark.test(c.cell), c.taken) << c.what;
}

TEST(PlotBaseLoop, APathSelectingNoTetrahedronIsRefusedAtItsFirstEdge) {
  TetPath t;
  const std::vector<int>& f = t.free;
  t.tet(f[7], f[8], f[9], f[10]);
  const std::string message = raised([&] { t.base.map_loop_cells(t.mesh); });
  EXPECT_NE(message.find("Plot path selects no cells!\nDid you mean to use a FEATURE?"), std::string::npos)
      << message;
}

// The unit square in 8 triangles, region 1 left of x = 0.5 and region 2 right of it, with the
// interface edge 1 from joint 1 (0.5,0) up to joint 2 (0.5,1) as loop 1 (node 5 at (0.5,0.5)
// its edge node). Without ON REGION the path takes the cells on its left (region 1); with
// no resolution asked each of its two sides is one segment, abscissas 0, 0.5, 1, each
// segment recording its cell's side on the edge. With those sides made jump sides, the
// lineout's second evaluator stands in the region 2 cell across each one.
TEST(PlotBaseLoop, AnInterfacePathWalksItsLeftCellsAndItsJumpSidesReadTheFarCell) {
  PlotSquare sq(2);
  CoreMesh& mesh = sq.mesh;
  DomainRecords records;
  const int j1 = records.joints.add_joint(DPoint3{0.5, 0, 0}, 0);
  const int j2 = records.joints.add_joint(DPoint3{0.5, 1, 0}, 0);
  const int e = records.edges.new_edge(j1, j2, BString("iface"));
  records.edges[e].left_region = 1;
  records.edges[e].right_region = 2;
  records.edges[e].regions.push(1);
  records.edges[e].regions.push(2);
  records.joints[j1].edges.push(e);
  records.joints[j2].edges.push(e);
  records.loops.add_edge(records.loops.new_loop(), e);
  mesh.domain = &records.domain;
  // Nodes (i/2, j/2) are numbered 3j + i + 1: 2, 5 and 8 lie on x = 0.5.
  for (const auto& [node, kind, id] : {std::tuple{2, EntityKind::Joint, j1}, std::tuple{5, EntityKind::Edge, e},
                                       std::tuple{8, EntityKind::Joint, j2}}) {
    mesh.nodekind[node] = static_cast<uint8_t>(kind);
    mesh.nbdid[node] = id;
  }
  for (int c = 1; c <= mesh.ncells; ++c) {
    double x = 0;
    for (int k = 1; k <= 3; ++k) x += mesh.pos[mesh.nodix(c, k)].x / 3;
    mesh.cellreg[c] = x < 0.5 ? 1 : 2;
  }
  auto on_edge = [&](int c, int k) {
    return mesh.pos[mesh.nodix(c, k % 3 + 1)].x == 0.5 && mesh.pos[mesh.nodix(c, (k + 1) % 3 + 1)].x == 0.5;
  };
  for (int c = 1; c <= mesh.ncells; ++c)
    for (int k = 1; k <= 3; ++k)
      if (on_edge(c, k)) mesh.set_side_bdid(c, k, e);
  sq.base.onloop = 1;
  sq.base.npointx = 0;
  ASSERT_EQ(sq.base.trace_loop(mesh, &sq.ev), 3);
  EXPECT_EQ(sq.base.rightnormal, 1);  // an interface has no empty side to turn it
  PlotMesh& pm = *sq.base.pmesh;
  ASSERT_EQ(pm.ncells, 2);
  std::vector<int> far_cells;
  for (int c = 1; c <= pm.ncells; ++c) {
    const int cell = pm.refcell[c], side = pm.refside[c];
    ASSERT_GT(cell, 0) << c;
    EXPECT_EQ(mesh.cellreg[cell], 1) << "segment " << c;
    ASSERT_TRUE(side >= 1 && side <= 3 && on_edge(cell, side)) << "segment " << c;
    EXPECT_EQ(mesh.side_bdid(cell, side), e);
    EXPECT_NEAR(pm.pos[pm.nodix(c, 2)].x - pm.pos[pm.nodix(c, 1)].x, 0.5, 1e-12) << "segment " << c;
    // The side becomes a jump: the neighbour across is listed negated.
    const int other = mesh.nabor(cell, side);
    ASSERT_GT(other, 0);
    far_cells.push_back(other);
    mesh.nabor(cell, side) = -other;
    for (int k = 1; k <= 3; ++k)
      if (mesh.nabor(other, k) == cell) mesh.nabor(other, k) = -cell;
    mesh.sideflags[mesh.sidix(cell, side)] |= SideFlag::JBC;
  }
  EXPECT_NEAR(pm.pos[pm.nodix(pm.ncells, 2)].x, 1, 1e-12);
  Evaluator far;
  far.bind(&sq.slot);
  far.set_mesh(mesh);
  treeVECTOR list;
  list.push(tb::coord(2));
  treeVECTOR2 rows;
  DVector2 values;
  ValueRange range;
  ASSERT_TRUE(sq.base.build_lineout_data(mesh, values, range, rows, &sq.ev, &far, &list));
  EXPECT_EQ(mesh.cellreg[far.cell->cell], 2);
  EXPECT_NE(std::find(far_cells.begin(), far_cells.end(), far.cell->cell), far_cells.end());
  for (int n = 1; n <= pm.nnodes; ++n) EXPECT_NEAR(values[1][n], pm.pos[n].x, 1e-12) << n;  // y = distance
}

}  // namespace
