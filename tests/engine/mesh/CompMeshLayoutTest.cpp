// Tests of the boundary node layout of an edge: interval counts, equal spacing on lines and
// arcs, the slope stretch and its floor, and the errors of bad edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/LogCapture.h"

namespace {

// The tests here build an edge with sampled positions, arc lengths and spacings, run edge_layout
// on it and read the node chain back from enodelist. SetUp ties the domain, its joint and edge
// lists and the mesh together by pointers, so they share one state. make_edge then adds the
// joints, the edge and the joint nodes, and line or the test itself adds the samples, before the
// layout runs. Tests that loop over cases release the joints and edges first, because make_edge
// refers to joints 1 and 2 by number.
struct Layout : ::testing::Test {
  Domain domain;
  JointList joints;
  EdgeList edges;
  PDEData pde;
  CompMesh mesh{&pde};
  int e = 0;

  void SetUp() override {
    domain.dimension = 2;
    domain.joints = &joints;
    domain.edges = &edges;
    joints.domain = &domain;
    edges.joint_list = &joints;
    mesh.domain = &domain;
    mesh.set_dim_order(2, 1, 1);
  }
  // Joints at p and q, their nodes in `jnodelist` and the free list, and an edge of region 1.
  void make_edge(const DPoint3& p, const DPoint3& q) {
    joints.add_joint(p, 0);
    joints.add_joint(q, 0);
    e = edges.new_edge(1, 2, BString("e"));
    // An edge with an empty region list is refused by edge_layout, so a usable edge needs this
    // entry.
    edges[e].regions.push(1);
    mesh.jnodelist.Resize(2, 2);
    for (int j = 1; j <= 2; ++j) {
      const int n = mesh.new_node(joints[j].position, 0);
      // The mesh is not reset between the cases of a loop, so this entry may still hold the node
      // of the case before.
      mesh.jnodelist[j].length = 0;
      mesh.jnodelist[j].push(n);
      domain.free_joint_nodes.push(n);
    }
  }
  // K samples of a straight edge from (0,0) to (L,0) with spacing h.
  void line(double L, int K, double h) {
    make_edge({0, 0, 0}, {L, 0, 0});
    for (int i = 1; i <= K; ++i) {
      // K must be at least 2, or the division is by zero. K = 5 and L = 1 give s = 0, 0.25, 0.5,
      // 0.75, 1.
      const double s = L * (i - 1) / (K - 1);
      edges[e].sample_pos.push(DPoint3{s, 0, 0});
      edges[e].sample_s.push(s);
      edges[e].sample_h.push(h);
    }
  }
  const LVector& nodes() { return mesh.enodelist[e]; }
  // Returns the message of a refused layout and an empty string for a layout that succeeds;
  // exceptions of other types pass through.
  std::string error_of_layout() {
    try {
      mesh.edge_layout(e, nullptr);
    } catch (const RTException& x) {
      return x.message();
    }
    return "";
  }
};

TEST_F(Layout, IntervalCountIsNRoundedAtLeastOne) {
  struct Case { double N; int intervals; };
  // The edge has length 1 and spacing 1/N, so it holds N spacings: 1.5 rounds up to 2, 3.49 down
  // to 3, and 0.3 would round to 0 but is raised to 1.
  for (const Case c : {Case{1.2, 1}, Case{1.5, 2}, Case{3.49, 3}, Case{0.3, 1}}) {
    SCOPED_TRACE(c.N);
    domain.free_joint_nodes.length = 0;
    joints.release();
    edges.release();
    if (mesh.enodelist.length >= 1) mesh.enodelist[1].length = 0;
    line(1.0, 5, 1.0 / c.N);
    mesh.edge_layout(e, nullptr);
    EXPECT_EQ(nodes().length, c.intervals + 1);
  }
}

TEST_F(Layout, UniformSpacingOnALineGivesEqualIntervals) {
  line(10.0, 7, 0.7);  // N = 14.29, m = 14
  mesh.edge_layout(e, nullptr);
  const LVector& list = nodes();
  ASSERT_EQ(list.length, 15);
  // The chain begins and ends with the existing joint nodes; no second node is made at a joint.
  EXPECT_EQ(list[1], mesh.jnodelist[1][1]);
  EXPECT_EQ(list[15], mesh.jnodelist[2][1]);
  EXPECT_EQ(mesh.nodekind[list[1]], EntityKind::Joint);
  EXPECT_EQ(mesh.nbdid[list[1]], 1);
  for (int k = 0; k < 15; ++k) {
    const int n = list[k + 1];
    EXPECT_NEAR(mesh.pos[n].x, k * 10.0 / 14, 1e-12) << k;
    EXPECT_EQ(mesh.pos[n].y, 0);
    EXPECT_DOUBLE_EQ(mesh.nodescale[n], 0.7);
    if (k > 0 && k < 14) {
      EXPECT_EQ(mesh.nodekind[n], EntityKind::Edge);
      EXPECT_EQ(mesh.nbdid[n], e);
    }
  }
  EXPECT_EQ(domain.free_joint_nodes.length, 0);
}

TEST_F(Layout, VaryingSpacingHoldsEqualSharesAndInterpolatesScale) {
  // h = 1, 1, 0.5 at s = 0, 1, 2.
  line(2.0, 3, 1.0);
  edges[e].sample_h[3] = 0.5;  // spans: ds 1 with hbar 1, ds 1 with hbar 0.75: N = 1 + 4/3
  mesh.edge_layout(e, nullptr);
  const LVector& list = nodes();
  ASSERT_EQ(list.length, 3);  // t = int(2.83) = 2, each interval holds 7/6 spacings
  const int mid = list[2];
  // target 7/6 lies in the second span at w = (7/6 - 1) / (4/3) = 1/8.
  EXPECT_NEAR(mesh.pos[mid].x, 1.125, 1e-12);
  // Position and scale share the weight w: h falls from 1 to 0.5 over the span, which gives 0.9375
  // at w = 1/8.
  EXPECT_NEAR(mesh.nodescale[mid], 1 - 0.125 * 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(mesh.nodescale[list[3]], 0.5);
}

TEST_F(Layout, ArcNodesLieAtEqualAnglesOnTheCircle) {
  const double R = 2, pi = std::numbers::pi;
  make_edge({3, 1, 0}, {1, 3, 0});
  Edge& edge = edges[e];
  edge.type = arc_edge;
  edge.arc.centre = {1, 1, 0};
  edge.arc.radii = {R, R, 0};
  edge.arc.start_angle = 0;
  edge.arc.sweep = pi / 2;
  edge.length = R * pi / 2;
  for (int i = 0; i <= 8; ++i) {
    const double a = i * pi / 16;
    edge.sample_pos.push(DPoint3{1 + R * std::cos(a), 1 + R * std::sin(a), 0});
    edge.sample_s.push(R * a);
    // Six spacings fit the arc, so nodes fall every pi/12 while samples lie every pi/16. The node
    // at pi/12 is between two samples, and a node placed on their chord would miss the circle by
    // far more than 1e-12.
    edge.sample_h.push(edge.length / 6);
  }
  mesh.edge_layout(e, nullptr);
  const LVector& list = nodes();
  ASSERT_EQ(list.length, 7);
  for (int k = 1; k <= 5; ++k) {
    const DPoint3& p = mesh.pos[list[k + 1]];
    EXPECT_NEAR(std::hypot(p.x - 1, p.y - 1), R, 1e-12);
    EXPECT_NEAR(std::atan2(p.y - 1, p.x - 1), k * pi / 12, 1e-12);
  }
}

TEST_F(Layout, SlopeFactorStretchesTheCountAndLiftsTheNodes) {
  struct Case { double slope; int nodes; };
  // Flat: N = 4. Slope sqrt(3) along the edge: factor 0.5, N = 8. A cliff: the 0.01 floor.
  for (const Case c : {Case{0, 5}, Case{std::sqrt(3.0), 9}, Case{1e4, 401}}) {
    SCOPED_TRACE(c.slope);
    domain.free_joint_nodes.length = 0;
    joints.release();
    edges.release();
    if (mesh.enodelist.length >= 1) mesh.enodelist[1].length = 0;
    const double g = c.slope;
    // The lifted z is the negative of the value returned here, hence the minus sign for nodes
    // expected at z = +g x.
    domain.sheet = [g](int, double x, double) { return -g * x; };
    line(1.0, 5, 0.25);
    mesh.edge_layout(e, nullptr);
    const LVector& list = nodes();
    ASSERT_EQ(list.length, c.nodes);
    const DPoint3& p = mesh.pos[list[2]];
    EXPECT_NEAR(p.z, g * p.x, 1e-9 * (1 + g));
  }
}

TEST_F(Layout, BadEdgesFailNamingTheEdge) {
  line(1.0, 3, 0.25);
  edges[e].regions.length = 0;
  edges[e].left_region = 3;
  edges[e].right_region = 4;
  {
    LogCapture log(true);
    EXPECT_EQ(error_of_layout(), "Error: No Region Attached to Edge\n");
    EXPECT_NE(log.text().find("EDGE 1 LREGION=0 (3,4)\n"), std::string::npos) << log.text();
  }
  // Each fault is repaired before the next is planted, since an earlier error would hide the later
  // one.
  edges[e].regions.push(1);
  edges[e].sample_h[2] = -1;
  edges[e].sample_h[3] = 0;
  EXPECT_EQ(error_of_layout(), "Error: Bad Mesh Spacing on Edge 1\n");
  // NaN compares false with everything, so a plain test for h <= 0 would let it through.
  edges[e].sample_h[2] = NAN;
  EXPECT_EQ(error_of_layout(), "Error: Bad Mesh Spacing on Edge 1\n");
  // These spacings are positive and finite, but the count is near 1e300 and fits no int, so it has
  // to be refused before conversion.
  for (int i = 1; i <= 3; ++i) edges[e].sample_h[i] = 1e-300;
  EXPECT_EQ(error_of_layout(), "Error: Too Many Nodes on Edge 1\n");
  EXPECT_EQ(mesh.nnodes, 2) << "no node made before the failure";
  for (int i = 1; i <= 3; ++i) edges[e].sample_h[i] = 0.25;
  mesh.jnodelist[2].length = 0;
  EXPECT_EQ(error_of_layout(), "Error: Joint Without Mesh Node on Edge 1\n");
}

}  // namespace
