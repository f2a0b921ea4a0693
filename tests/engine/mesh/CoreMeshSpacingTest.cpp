// Tests of the spacing queries: graded points along a segment, the controls gathered by node
// kind, the border scan with its growth and mean distance, the boxed query against the scan,
// the border boxes and the errors of interior nodes and bad control spacings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "support/DomainRecords.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"

namespace {

// The text an execution error carries.
std::string error_text(const std::string& message) { return "Error: " + message + "\n"; }

TEST(CoreMeshSpacing, SpreadoutCases) {
  TestMesh m(nullptr);
  DVector dist, scal;
  const double h[3] = {0.5, 0.5, 0.5};
  m.spreadout(dist, scal, h, 1, 0, 1.2);
  ASSERT_EQ(dist.length, 1);
  EXPECT_EQ(dist[1], 0);
  EXPECT_EQ(scal[1], 0);
  // Equal spacings: round(L / h) equal steps.
  m.spreadout(dist, scal, h, 1, 3.1, 1.2);
  ASSERT_EQ(dist.length, 7);
  for (int k = 1; k <= 7; ++k) EXPECT_NEAR(dist[k], (k - 1) * 3.1 / 6, 1e-12);
  EXPECT_LE(scal[1], dist[2] - dist[1]);
  // Shorter than every spacing: the two end points only.
  m.spreadout(dist, scal, h, 1, 0.2, 1.2);
  ASSERT_EQ(dist.length, 2);
  EXPECT_EQ(dist[2], 0.2);
  EXPECT_LE(scal[1], 0.2);
  // Fine ends growing slowly toward a coarse middle: steps grow then shrink, the caps hold.
  const double graded[3] = {0.01, 0.5, 0.01};
  m.spreadout(dist, scal, graded, 1, 4, 0.2);
  const int n = dist.length - 1;
  ASSERT_GT(n, 10);
  EXPECT_LT(dist[2] - dist[1], dist[n / 2 + 1] - dist[n / 2]);
  EXPECT_NEAR(dist[2] - dist[1], dist[n + 1] - dist[n], 1e-9);
  EXPECT_LE(scal[1], dist[2] - dist[1]);
  EXPECT_LE(scal[n + 1], dist[n + 1] - dist[n]);
  for (int k = 1; k <= n + 1; ++k) EXPECT_LE(scal[k], 0.5);
  const double bad[3] = {0, 0, 0};
  EXPECT_EQ(raised([&] { m.spreadout(dist, scal, bad, 1, 1, 1.2); }), error_text(CoreMesh::bad_spread_spacing));
}

struct Spacing : ::testing::Test, DomainRecords {
  PDEData pde;
  TestMesh m{&pde};
  void SetUp() override {
    m.domain = &domain;
    m.set_dim_order(2, 1, 1);
    m.default_spacing = 1;
    // Controls 1..4: constants 0.9, 0.8, 0.7 and a spacing that grows with x.
    for (double v : {0.9, 0.8, 0.7, 0.0}) {
      PDEData::MeshControl control;
      control.value = v;
      pde.mesh_controls.push_back(control);
    }
    pde.mesh_controls[3].expression = [](double x, double, double) { return 0.1 + x; };
    regions.add_region(includereg, 0, 0);
    regions.add_region(includereg, 0, 0);
    regions[1].spaces.push(1);
    regions[2].spaces.push(2);
    joints.add_joint({0, 0, 0}, 0);
    joints.add_joint({1, 0, 0}, 0);
    edges.new_edge(1, 2, BString("e"));
    edges[1].spaces.push(4);
    edges[1].regions.push(1);
    faces.add_face(surface_face);
    faces[1].fspaces.push(3);
    faces[1].regions[0] = 2;
    joints[1].regions.push(2);
    joints[1].edges.push(1);
  }
  int node(const DPoint3& p, int kind, int id) {
    const int n = m.new_node(p, id);
    m.nodekind[n] = static_cast<uint8_t>(kind);
    m.nbdid[n] = id;
    return n;
  }
};

TEST_F(Spacing, ControlsGatheredByNodeKind) {
  EXPECT_DOUBLE_EQ(m.border_feature(node({0.2, 0, 0}, EntityKind::Edge, 1), nullptr), 0.3) << "edge expression";
  EXPECT_DOUBLE_EQ(m.border_feature(node({2, 0, 0}, EntityKind::Edge, 1), nullptr), 0.9) << "its region";
  edges[1].faces.push(1);
  EXPECT_DOUBLE_EQ(m.border_feature(node({2, 0, 0}, EntityKind::Edge, 1), nullptr), 0.7) << "its faces";
  EXPECT_DOUBLE_EQ(m.border_feature(node({5, 0, 0}, EntityKind::Face, 1), nullptr), 0.7);
  EXPECT_DOUBLE_EQ(m.border_feature(node({5, 0, 0}, EntityKind::Joint, 1), nullptr), 0.8) << "region 2 and the edge";
  EXPECT_EQ(raised([&] { m.border_feature(node({0, 0, 0}, EntityKind::Interior, 0), nullptr); }),
            error_text(CoreMesh::interior_border_node));
  // A control whose spacing is not positive stops the query, naming the point.
  pde.mesh_controls[3].expression = [](double x, double, double) { return x - 1; };
  EXPECT_EQ(raised([&] { m.border_feature(node({0.5, 0, 0}, EntityKind::Edge, 1), nullptr); }),
            error_text("Mesh spacing -0.5 is not positive at (0.5,0,0)"));
}

TEST_F(Spacing, BorderScanGrowthAndControls) {
  LDVector border;
  NVector controls;
  pde.GROW2D = 0.5;
  m.default_spacing = 10;
  EXPECT_EQ(m.bspace_feature({0, 0, 0}, border, controls, nullptr), 10.0) << "nothing: the default";
  border.push(node({3, 4, 0}, EntityKind::Joint, 1), 0.25);
  double mean = 0;
  EXPECT_DOUBLE_EQ(m.bspace_feature({0, 0, 0}, border, controls, nullptr, &mean), 0.5 * 5 + 0.25);
  border.push(node({0, 1, 0}, EntityKind::Joint, 2), 0.125);
  border.push(0, 0.0);  // an empty entry
  EXPECT_DOUBLE_EQ(m.bspace_feature({0, 0, 0}, border, controls, nullptr, &mean), 0.625);
  EXPECT_DOUBLE_EQ(mean, 3.0);
  controls.push(2);
  pde.GROW2D = 0;
  EXPECT_DOUBLE_EQ(m.bspace_feature({9, 9, 0}, border, controls, nullptr), 0.125) << "growth 0";
  pde.GROW2D = 10;
  EXPECT_DOUBLE_EQ(m.bspace_feature({9, 9, 0}, border, controls, nullptr), 0.8) << "the control lowers it";
}

TEST_F(Spacing, BoxedQueriesAgreeWithTheScan) {
  pde.GROW3D = 0.3;
  m.set_dim_order(3, 1, 1);
  m.default_spacing = 0.5;
  m.borders.Resize(2, 2);
  LDVector& border = m.borders[2];
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 300; ++i) border.push(m.new_node({u(rng), u(rng), u(rng)}, 0), 0.02 + 0.05 * u(rng));
  EXPECT_EQ(m.build_border_boxes(1), 0.0) << "a region without entries";
  EXPECT_EQ(m.boxgrids.count, 0);
  const double delta = m.build_border_boxes(2);
  ASSERT_GT(delta, 0);
  EXPECT_EQ(m.borders_ready, 1);
  EXPECT_DOUBLE_EQ(regions[2].box[3], [&] {
    double x = -1e300;
    for (int i = 1; i <= border.length; ++i) x = std::max(x, m.pos[border.keys[i]].x);
    return x;
  }());
  NVector controls;
  for (int q = 0; q < 500; ++q) {
    const DPoint3 p{u(rng), u(rng), u(rng)};
    double scan = m.default_spacing;
    for (int i = 1; i <= border.length; ++i) {
      const DPoint3& n = m.pos[border.keys[i]];
      scan = std::min(scan, 0.3 * std::sqrt((n.x - p.x) * (n.x - p.x) + (n.y - p.y) * (n.y - p.y) + (n.z - p.z) * (n.z - p.z)) + border.values[i]);
    }
    ASSERT_DOUBLE_EQ(m.boxed_bspace_feature(p, border, m.boxgrids[2], controls, nullptr), scan);
  }
  // The full scan on request keeps the 3D growth.
  pde.DOFULLBORDER = 1;
  pde.GROW2D = 99;
  const DPoint3 p{0.5, 0.5, 0.5};
  const double boxed = m.boxed_bspace_feature(p, border, m.boxgrids[2], controls, nullptr);
  pde.DOFULLBORDER = 0;
  EXPECT_DOUBLE_EQ(boxed, m.boxed_bspace_feature(p, border, m.boxgrids[2], controls, nullptr));
  // An empty grid falls back to the 2D scan.
  BoxGrid empty;
  pde.GROW2D = 0.3;
  EXPECT_DOUBLE_EQ(m.boxed_bspace_feature(p, border, empty, controls, nullptr), boxed);
}

// The boxed query reads the point's own box only: a grid laid to gather the boxes around it
// as well is refused, wherever the point lies.
TEST_F(Spacing, ABoxGridReachingNeighbourBoxesIsRefused) {
  m.set_dim_order(3, 1, 1);
  m.default_spacing = 0.5;
  LDVector border;
  for (int i = 0; i < 8; ++i) border.push(m.new_node({0.1 * i, 0.1 * i, 0.1 * i}, 0), 0.05);
  NVector controls;
  BoxGrid grid;
  grid.setup({0, 0, 0, 0.7, 0.7, 0.7}, 1, 0.1);
  ASSERT_GT(grid.nx, 2);
  for (const DPoint3& p : {DPoint3{0.35, 0.35, 0.35}, DPoint3{0, 0, 0}, DPoint3{0.7, 0.7, 0.7}, DPoint3{5, -5, 5}})
    EXPECT_EQ(raised([&] { m.boxed_bspace_feature(p, border, grid, controls, nullptr); }),
              error_text(CoreMesh::too_many_border_boxes))
        << p.x << "," << p.y << "," << p.z;
}

}  // namespace
