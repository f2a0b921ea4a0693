// Vertical edges of a layer: the unit square extruded over z = 0, 1 (its four vertical edges
// of length 1), with a Joint node of known spacing on every 3D joint. The spacing tables
// have at least 32 points and grow from the joints; the nodes follow the cumulative count;
// periodic partners end with the same nodes, moved through the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "domain/Edge.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"

namespace {

const char cube[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

const char periodic_cube[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(X+1) LINE TO CLOSE\nEND";

// The first vertical edge of layer 1.
int first_vedge(DomainSpec& s) {
  for (int e : s.vedge[1])
    if (e > 0) return e;
  return 0;
}

}  // namespace

TEST(DomainSpecVedges, TablesHaveAtLeast32PointsAndGrowFromTheJoints) {
  const struct {
    double joint, h, control;
    int points;
  } cases[] = {
      {0.25, 1, 0, 32},        // int(1 / 0.25) + 1 = 5: still 32
      {0.01, 1, 0, 101},       // fine joints: int(1 / 0.01) + 1
      {0.1, 0.15, 0, 32},      // the default spacing caps the middle
      {0.25, 1, 0.05, 32},     // a constant spacing control caps every point
      {1e-12, 1, 0, DomainSpec::vedge_table_limit},  // bounded, not 1e12 points
  };
  for (const auto& c : cases) {
    LayeredBuild b(cube);
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    CompMesh mesh3(&b.problem());
    b.joint_nodes(mesh3, c.joint);
    const int e = first_vedge(s);
    ASSERT_GT(e, 0);
    Edge& E = (*b.d3().edges)[e];
    ASSERT_EQ(E.type, vline_edge);
    ASSERT_DOUBLE_EQ(E.length, 1);
    if (c.control > 0) {
      PDEData::MeshControl control;
      control.value = c.control;
      b.problem().mesh_controls.push_back(control);
      E.spaces.push(static_cast<int>(b.problem().mesh_controls.size()));
    }
    s.vedge_scale(mesh3, e, b.ev.evaluator, c.h);
    ASSERT_EQ(E.feature_S.length, c.points) << c.joint;
    EXPECT_EQ(std::string(E.feature_S.name), "fscale");
    EXPECT_EQ(std::string(E.feature_D.name), "fdist");
    const double g = b.problem().GROW2D;
    for (int i = 1; i <= c.points; i += std::max(1, c.points / 50)) {
      const double d = E.feature_D[i];
      EXPECT_NEAR(d, (i - 1) / (c.points - 1.0), 1e-12);
      double want = std::min({c.h, c.joint + g * d, c.joint + g * (1 - d)});
      if (c.control > 0) want = std::min(want, c.control);
      EXPECT_NEAR(E.feature_S[i], want, 1e-12) << c.joint << " at " << d;
      EXPECT_NEAR(E.feature_points[i].z, d, 1e-12);
    }
  }
}

TEST(DomainSpecVedges, NodesFollowTheCumulativeCountInEdgeOrder) {
  const struct {
    double spacing;
    std::vector<double> z;  // every node of the edge's list, in order
  } cases[] = {
      {0.25, {0, 0.25, 0.5, 0.75, 1}},
      {0.6, {0, 0.5, 1}},  // 1 / 0.6 = 1.67 rounds to 2 intervals
      {1.5, {0, 1}},       // 0.67 rounds to 1: no inner node
      {3, {0, 1}},         // 0.33 rounds to 0: no inner node either
  };
  for (const auto& c : cases) {
    LayeredBuild b(cube);
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    CompMesh mesh3(&b.problem());
    b.joint_nodes(mesh3, c.spacing);
    const int e = first_vedge(s);
    Edge& E = (*b.d3().edges)[e];
    E.feature_D.resize(0, 2);
    E.feature_S.resize(0, 2);
    E.feature_D.push(0);
    E.feature_D.push(1);
    E.feature_S.push(c.spacing);
    E.feature_S.push(c.spacing);
    // The end joint's node listed first: the order comes from the positions.
    LVector& list = mesh3.enodelist[e];
    std::swap(list[1], list[2]);
    s.grid_vedge(mesh3, e);
    ASSERT_EQ(list.length, static_cast<int>(c.z.size())) << c.spacing;
    for (int i = 1; i <= list.length; ++i) {
      EXPECT_NEAR(mesh3.pos[list[i]].z, c.z[static_cast<size_t>(i - 1)], 1e-12) << c.spacing;
      const bool inner = i > 1 && i < list.length;
      EXPECT_EQ(mesh3.nodekind[list[i]], inner ? EntityKind::Edge : EntityKind::Joint);
      if (inner) {
        EXPECT_EQ(mesh3.nbdid[list[i]], e);
      }
    }
  }
}

TEST(DomainSpecVedges, ALayerBalancesItsEdgesThenGridsThem) {
  LayeredBuild b(cube);
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  s.maxfeature = 1;
  CompMesh mesh3(&b.problem());
  b.joint_nodes(mesh3, 0.5);
  // One top corner much finer: the balancing passes carry it to the other edges.
  const int e = first_vedge(s);
  const int top = (*b.d3().edges)[e].end;
  mesh3.nodescale[mesh3.jnodelist[top][1]] = 0.02;
  s.grid_vedges(mesh3, 1, b.ev.evaluator);
  EXPECT_GE(s.vedge_passes, 2);
  EXPECT_LE(s.vedge_passes, s.vedge_mix_passes);
  int edges = 0;
  for (int v : s.vedge[1]) {
    if (v <= 0) continue;
    ++edges;
    const LVector& list = mesh3.enodelist[v];
    ASSERT_GE(list.length, 4) << v;
    for (int i = 2; i <= list.length; ++i) EXPECT_GT(mesh3.pos[list[i]].z, mesh3.pos[list[i - 1]].z) << v;
    EXPECT_DOUBLE_EQ(mesh3.pos[list[1]].z, 0);
    EXPECT_DOUBLE_EQ(mesh3.pos[list[list.length]].z, 1);
    // Every spacing within the growth GROW2D from the fine corner.
    const Edge& V = (*b.d3().edges)[v];
    const DPoint3& P = mesh3.pos[mesh3.jnodelist[top][1]];
    for (int j = 1; j <= V.feature_S.length; ++j) {
      const DPoint3& q = V.feature_points[j];
      const double d = std::sqrt((q.x - P.x) * (q.x - P.x) + (q.y - P.y) * (q.y - P.y) + (q.z - P.z) * (q.z - P.z));
      EXPECT_LE(V.feature_S[j], 0.02 + 0.25 * d + 1e-12) << v;
    }
  }
  EXPECT_EQ(edges, 4);
  // The fine corner's edge has the most nodes.
  for (int v : s.vedge[1])
    if (v > 0 && v != e) {
      EXPECT_GT(mesh3.enodelist[e].length, mesh3.enodelist[v].length);
    }
}

TEST(DomainSpecVedges, BalancingStopsAtItsPassLimitWithALogLine) {
  LayeredBuild b(cube);
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  s.maxfeature = 1;
  s.vedge_mix_passes = 1;
  CompMesh mesh3(&b.problem());
  b.joint_nodes(mesh3, 0.5);
  const int e = first_vedge(s);
  mesh3.nodescale[mesh3.jnodelist[(*b.d3().edges)[e].end][1]] = 0.02;
  std::string log;
  EXPECT_EQ(raised([&] { s.grid_vedges(mesh3, 1, b.ev.evaluator); }, &log), "");
  EXPECT_EQ(s.vedge_passes, 1);
  EXPECT_NE(log.find("Layer 1: vertical edge spacings still changing after 1 passes (largest change "), std::string::npos)
      << log;
  // The edges are gridded all the same.
  for (int v : s.vedge[1])
    if (v > 0) {
      EXPECT_GE(mesh3.enodelist[v].length, 3);
    }
}

TEST(DomainSpecVedges, PeriodicVerticalEdgesTakeTheirPartnersNodes) {
  for (bool mismatch : {false, true}) {
    LayeredBuild b(periodic_cube);
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    s.maxfeature = 1;
    Domain& D3 = b.d3();
    CompMesh mesh3(&b.problem());
    b.joint_nodes(mesh3, 0.2);
    int image = 0;
    for (int v : s.vedge[1])
      if (v > 0 && (*D3.edges)[v].pimage > 0) image = v;
    ASSERT_GT(image, 0) << "no vertical edge has a periodic master";
    const int master = (*D3.edges)[image].pimage;
    // A dead image keeps its two joint nodes while its master is gridded.
    if (mismatch) (*D3.edges)[image].flags &= ~static_cast<uint32_t>(edge_alive);
    std::string text;
    const std::string error = raised([&] { s.grid_vedges(mesh3, 1, b.ev.evaluator); }, &text);
    const LVector &a = mesh3.enodelist[image], &m = mesh3.enodelist[master];
    if (mismatch) {
      EXPECT_EQ(error.rfind("Error: Periodic vertical edge mismatch!\n", 0), 0u) << error;
      char line[100];
      snprintf(line, sizeof line, "Enodelists (%d,%d) Lengths (%d,%d)\n", image, master, 2, m.length);
      EXPECT_NE(text.find(line), std::string::npos) << "[" << text << "] " << line;
      continue;
    }
    EXPECT_EQ(error, "");
    ASSERT_EQ(a.length, m.length);
    ASSERT_GT(a.length, 2);
    for (int i = 1; i <= a.length; ++i) {
      EXPECT_NEAR(mesh3.pos[a[i]].x, mesh3.pos[m[i]].x + 1, 1e-12);
      EXPECT_NEAR(mesh3.pos[a[i]].y, mesh3.pos[m[i]].y, 1e-12);
      EXPECT_NEAR(mesh3.pos[a[i]].z, mesh3.pos[m[i]].z, 1e-12);
    }
  }
}
