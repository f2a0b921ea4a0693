// Tests of the boundary nodes of a data-table surface: one node at a grid vertex the edge
// passes through, the spacings of joint and interior nodes, the heights from the table and the
// refusal of a table with one grid line.
#include <gtest/gtest.h>

#include <cmath>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "numerics/DLinearTable.h"
#include "problem/PDEData.h"

namespace {

struct Table : ::testing::Test {
  Domain domain;
  JointList joints;
  EdgeList edges;
  PDEData pde;
  CompMesh mesh{&pde};
  DLinearTable table;

  void SetUp() override {
    domain.joints = &joints;
    domain.edges = &edges;
    domain.tablesurface.resize(1, -1);
    domain.tablesurface[1] = 1;
    domain.surface_table = &table;
    joints.domain = &domain;
    edges.joint_list = &joints;
    mesh.domain = &domain;
    mesh.set_dim_order(2, 1, 1);
    // Grid 0, 1, 2 on both axes, height x + y.
    for (int i = 0; i <= 2; ++i) {
      table.X.push(i);
      table.Y.push(i);
    }
    table.dimension = 2;
    table.resize_data(3, 3, 0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) table.F2[j][i] = (i - 1) + (j - 1);
  }
  int line(DPoint3 p, DPoint3 q) {
    joints.add_joint(p, 0);
    joints.add_joint(q, 0);
    const int e = edges.new_edge(1, 2, BString("e"));
    edges[e].joints = &joints;
    edges[e].regions.push(1);
    edges[e].length = std::hypot(q.x - p.x, q.y - p.y);
    mesh.assign_joint_nodes();
    return e;
  }
};

TEST_F(Table, AGridVertexOnTheEdgeGivesOneNode) {
  const int e = line({0.5, 0.5, 0}, {1.5, 1.5, 0});
  mesh.edge_table(e);
  const LVector& list = mesh.enodelist[e];
  ASSERT_EQ(list.length, 3);
  const int n = list[2];
  EXPECT_EQ(mesh.pos[n].x, 1.0);
  EXPECT_EQ(mesh.pos[n].y, 1.0);
  EXPECT_EQ(mesh.pos[n].z, 2.0);
  EXPECT_DOUBLE_EQ(mesh.nodescale[n], 1.4);
  EXPECT_EQ(mesh.nodekind[n], EntityKind::Edge);
  EXPECT_EQ(mesh.nodescale[list[1]], 1.0);
  EXPECT_EQ(mesh.nodescale[list[3]], 1.0);
  EXPECT_EQ(mesh.nodekind[list[1]], EntityKind::Joint);
  EXPECT_EQ(domain.free_joint_nodes.length, 0);
}

TEST_F(Table, CrossingsInArcLengthOrder) {
  // From (0.2, 0.4) to (1.8, 1.8): y = 1 is crossed at x = 0.2 + 1.6 * 3/7, then x = 1 at
  // y = 1.1; too far apart to meet at the vertex (1, 1).
  const int e = line({0.2, 0.4, 0}, {1.8, 1.8, 0});
  mesh.edge_table(e);
  const LVector& list = mesh.enodelist[e];
  ASSERT_EQ(list.length, 4);
  EXPECT_DOUBLE_EQ(mesh.pos[list[2]].y, 1.0);
  EXPECT_DOUBLE_EQ(mesh.pos[list[2]].x, 0.2 + 1.6 * 3 / 7);
  EXPECT_DOUBLE_EQ(mesh.pos[list[3]].x, 1.0);
  EXPECT_DOUBLE_EQ(mesh.pos[list[3]].y, 1.1);
  EXPECT_DOUBLE_EQ(mesh.pos[list[3]].z, 2.1);
}

TEST_F(Table, AnEdgeCrossingNoLineGetsItsJointsAndAOneLineTableIsRefused) {
  const int e = line({0.2, 0.2, 0}, {0.8, 0.6, 0});
  mesh.edge_table(e);
  EXPECT_EQ(mesh.enodelist[e].length, 2);
  table.Y.length = 1;
  mesh.enodelist[e].length = 0;
  for (int j = 1; j <= 2; ++j) domain.free_joint_nodes.push(mesh.jnodelist[j][1]);
  try {
    mesh.edge_table(e);
    FAIL() << "a one-line table";
  } catch (const RTException& x) {
    EXPECT_EQ(x.message(), std::string(DLinearTableTraits::short_axis));
  }
}

}  // namespace
