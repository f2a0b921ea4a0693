// Tests of the 2D front's data and spacing: the capped target spacing, the curvature limit on
// a paraboloid, the march of one spacing, the vertex data at corners and straight pieces, the
// lens test at its rim and the report of unlinked sides at interior nodes.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/FrontFixture.h"
#include "support/Raised.h"

namespace {

using front_fixture::add_loop;

struct Front2d : ::testing::Test {
  PDEData pde;
  CompMesh mesh{&pde};
  std::unique_ptr<NodeFront2d> m;
  void SetUp() override {
    mesh.set_dim_order(2, 1, 1);
    mesh.default_spacing = 1;
    m = std::make_unique<NodeFront2d>(pde, &mesh, nullptr, 1, 1);
    m->region = 1;
  }
  // One border node of region 1 at p with spacing s.
  void border(double x, double y, double s) {
    if (mesh.borders.length < 1) mesh.borders.Resize(1, 1);
    mesh.borders[1].push(mesh.new_node({x, y, 0}, 0), s);
    m->border_changed();
  }
};

TEST_F(Front2d, ConstructionDefaults) {
  EXPECT_EQ(m->lens_factor, 1.0);
  EXPECT_EQ(m->spacing_cap, 100.0);
  EXPECT_EQ(m->largest_border_spacing, static_cast<double>(1e37f));
  EXPECT_EQ(m->curvature_limit, 0);
  EXPECT_EQ(m->progress_display, 0);
  EXPECT_EQ(m->n.z, 1.0);
  EXPECT_EQ(m->mapped_point({3, 4, 5}).x, 3.0);
  EXPECT_EQ(m->mapped_point({3, 4, 5}).y, 4.0);
}

TEST_F(Front2d, SpacingNeverExceedsTheCapOfTheLargestBorderSpacing) {
  mesh.default_spacing = 1e6;
  border(0, 0, 0.1);
  m->largest_border_spacing = 0.1;
  double s = 0;
  ASSERT_TRUE(m->fspace_feature2(s, {1000, 0, 0}, nullptr));
  EXPECT_EQ(s, 10.0) << "0.25 * 1000 + 0.1 capped at 100 * 0.1";
  ASSERT_TRUE(m->fspace_feature2(s, {4, 0, 0}, nullptr));
  EXPECT_DOUBLE_EQ(s, 1.1) << "below the cap the border growth holds";
  mesh.default_spacing = 0;
  EXPECT_FALSE(m->fspace_feature2(s, {4, 0, 0}, nullptr)) << "a zero spacing cannot be used";
}

TEST_F(Front2d, MarchOfOneUniformSpacing) {
  for (double s : {0.3, 1.0, 7.5}) {
    mesh.default_spacing = s;
    DPoint3 end;
    const double d = m->integrate_scale({1, 2, 0}, {0, 1, 0}, end, nullptr, s);
    EXPECT_GE(d, s);
    EXPECT_LE(d, 1.05 * s);
    EXPECT_EQ(end.x, 1.0);
    EXPECT_NEAR(end.y, 2 + d, 1e-12);
  }
}

TEST_F(Front2d, AMarchWithoutUsableSpacingEndsWithTheSpacingError) {
  mesh.default_spacing = 0;
  DPoint3 end;
  EXPECT_EQ(raised([&] { m->integrate_scale({0, 0, 0}, {1, 0, 0}, end, nullptr, 0.5); }),
            "Error: Mesh spacing 0 is not positive at (0,0,0)\n");
  mesh.default_spacing = 1;
  EXPECT_EQ(raised([&] { m->integrate_scale({0, 0, 0}, {1, 0, 0}, end, nullptr, 0.0); }),
            "Error: Mesh spacing 0 is not positive at (0,0,0)\n");
  EXPECT_NE(raised([&] { m->integrate_scale({0, 0, 0}, {1, 0, 0}, end, nullptr, std::nan("")); }), "");
}

// The surface z = a (x^2 + y^2) as the sheet function F = z - a (x^2 + y^2) and its gradient.
struct Paraboloid : Front2d {
  PointEvaluator ev;
  Domain domain;
  Tree* F = nullptr;
  Tree* G = nullptr;
  void make(double a) {
    using namespace tb;
    F = sub(coord(3), mul(num(a), add(mul(coord(1), coord(1)), mul(coord(2), coord(2)))));
    G = Tree::make(mul(num(-2 * a), coord(1)), mul(num(-2 * a), coord(2)), num(1));
    m->domain = &domain;
    m->sheetreg = F;
    m->gradsheet = G;
  }
  void TearDown() override {
    Free_Tree(&F);
    Free_Tree(&G);
  }
};

TEST_F(Paraboloid, TheCurvatureLimitHoldsTheArcPerSpacing) {
  make(0.5);  // curvature 2a = 1 at the apex
  double s = 1;
  ASSERT_TRUE(m->local_curvature_limit(s, {0, 0, 0}, &ev));
  const double alpha = 25 * std::numbers::pi / 180;
  EXPECT_NEAR(s, alpha / 1.0, 1e-6) << "GRIDARC 25 degrees over curvature 1";
  s = 0.1;
  ASSERT_TRUE(m->local_curvature_limit(s, {0, 0, 0}, &ev));
  EXPECT_EQ(s, 0.1) << "a spacing already below the limit stays";
  domain.selectors.GRIDARC = 10;
  s = 1;
  ASSERT_TRUE(m->local_curvature_limit(s, {0, 0, 0}, &ev));
  EXPECT_NEAR(s, 10 * std::numbers::pi / 180, 1e-6);
}

TEST_F(Paraboloid, TheLimitAppliesOnlyAwayFromTheBorder) {
  make(0.5);
  m->curvature_limit = 1;
  mesh.default_spacing = 1;
  border(0, 0, 1);
  border(0.2, 0, 1);
  double s = 0;
  // At the apex the two nearest border nodes are 0 and 0.2 away: d = 0.1 < 0.55 s.
  ASSERT_TRUE(m->fspace_feature2(s, {0, 0, 0}, &ev));
  EXPECT_EQ(s, 1.0);
  // At (0, 1), d > 0.55 s: the section along x, curvature 1 seen at a tilt of 45 degrees,
  // limits the spacing to the arc angle over 1/sqrt 2.
  ASSERT_TRUE(m->fspace_feature2(s, {0, 1, 0}, &ev));
  EXPECT_NEAR(s, 25 * std::numbers::pi / 180 * std::sqrt(2.0), 1e-9);
  // A surface that cannot be evaluated: false with the border spacing.
  using namespace tb;
  Tree* bad = bin(treeop::powerop, num(-1), num(0.5));
  m->sheetreg = bad;
  EXPECT_FALSE(m->fspace_feature2(s, {0, 1, 0}, &ev));
  EXPECT_EQ(s, 1.0);
  m->sheetreg = F;
  Free_Tree(&bad);
}

TEST_F(Front2d, VertexDataAtCornersAndStraightPieces) {
  // A square with a notch: corners of 90 degrees, a straight piece and a 270-degree corner.
  const auto nodes = add_loop(*m, {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, 1);
  for (int a : nodes) m->vertex_data(a, nullptr);
  EXPECT_NEAR(m->vcosine[nodes[0]], 0, 1e-15);
  EXPECT_NEAR(m->protodir[nodes[0]].x, std::sqrt(0.5), 1e-15) << "the inner bisector";
  EXPECT_NEAR(m->protodir[nodes[0]].y, std::sqrt(0.5), 1e-15);
  EXPECT_EQ(m->linkable[nodes[0]], 1);
  EXPECT_EQ(m->vcosine[nodes[1]], -1.0) << "straight";
  EXPECT_NEAR(m->protodir[nodes[1]].x, 0, 1e-15);
  EXPECT_EQ(m->protodir[nodes[1]].y, 1.0) << "the normal into the region";
  EXPECT_EQ(m->vcosine[nodes[5]], -2.0) << "the reflex corner";
  EXPECT_EQ(m->linkable[nodes[5]], 0);
  EXPECT_EQ(m->vscale[nodes[0]], 1.0);
  // Periodic neighbours: cosine -1 and nothing else changes.
  m->front->set_image_pair(nodes[6], nodes[1]);
  m->vscale[nodes[0]] = 42;
  m->vertex_data(nodes[0], nullptr);
  EXPECT_EQ(m->vcosine[nodes[0]], -1.0);
  EXPECT_EQ(m->vscale[nodes[0]], 42.0);
  EXPECT_NEAR(m->protodir[nodes[0]].x, std::sqrt(0.5), 1e-15);
}

TEST_F(Front2d, TheLensAndItsRim) {
  add_loop(*m, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
  const DPoint3 a{2, 2, 0}, b{4, 2, 0};
  struct Case {
    double lens;
    double x0, y0, x1, y1;  // a blocking candidate
    bool valid;
  } cases[] = {
      {1.0, 3, 2.5, 3, 5, false},      // crosses the circle on a-b
      {1.0, 3, 2.999, 3, 5, true},     // just outside the rim (the rim is 0.999 L wide)
      {1.0, 3, 3.5, 3, 5, true},       // well outside
      {0.5, 3, 2.4, 3, 5, false},      // inside the narrow lens
      {0.5, 3, 2.6, 3, 5, true},       // outside the narrow lens, inside the circle
      {0.5, 2.2, 2.45, 2.2, 5, true},  // beside the narrow lens near an end
  };
  for (const Case& c : cases) {
    m->lens_factor = c.lens;
    const int p = m->front->new_node({c.x0, c.y0, 0}, 0), q = m->front->new_node({c.x1, c.y1, 0}, 0);
    const int s = m->front->new_frontcell();
    m->front->nodix(s, 1) = p;
    m->front->nodix(s, 2) = q;
    EXPECT_EQ(m->validate(a, b, 0, 0, 0, 0), c.valid) << c.lens << " " << c.y0;
    EXPECT_TRUE(m->validate(a, b, s, 0, 0, 0)) << "an ignored segment never blocks";
    m->front->cellflags[s] = 0;
  }
  // The rim exactly: the lowest point above the middle whose focal distances (as the test
  // computes them) add up to 0.999 L does not block; the point just below it does.
  m->lens_factor = 1;
  const double t = 0.5 - std::sqrt(0.25001 - 0.25);
  const DPoint3 f1 = (1 - t) * a + t * b, f2 = t * a + (1 - t) * b;
  auto sum = [&](double y) {
    const DPoint3 c{3, y, 0};
    return DPoint::length(c - f1) + DPoint::length(c - f2);
  };
  double lo = 2.99, y = 3.01;  // sum(lo) below the rim, sum(y) above it
  while (std::nextafter(lo, 10.0) < y) {
    const double mid = 0.5 * (lo + y);
    (sum(mid) < 0.999 * 2 ? lo : y) = mid;
  }
  for (const auto& [at, valid] : {std::pair{y, true}, std::pair{std::nextafter(y, 0.0), false}}) {
    const int p = m->front->new_node({3, at, 0}, 0), q = m->front->new_node({3, at + 1, 0}, 0);
    const int s = m->front->new_frontcell();
    m->front->nodix(s, 1) = p;
    m->front->nodix(s, 2) = q;
    EXPECT_EQ(m->validate(a, b, 0, 0, 0, 0), valid) << at;
    m->front->cellflags[s] = 0;
  }
}

TEST_F(Front2d, BadLinkOnlyWhereAnEndIsInterior) {
  pde.quiet = false;
  paused_texts().clear();
  // Two triangles sharing a side; the outer sides have no neighbour.
  const int n1 = mesh.new_node({0, 0, 0}, 0), n2 = mesh.new_node({1, 0, 0}, 0), n3 = mesh.new_node({0, 1, 0}, 0),
            n4 = mesh.new_node({1, 1, 0}, 0);
  for (int k : {n1, n2, n3}) mesh.nodekind[k] = EntityKind::Edge;
  mesh.nodekind[n4] = EntityKind::Interior;
  mesh.make_triangle(n1, n2, n4, 1);
  mesh.make_triangle(n1, n4, n3, 1);
  mesh.resolve_nabors2();
  m->check_nabors();
  ASSERT_EQ(paused_texts().size(), 2u) << "the two outer sides at the interior node";
  EXPECT_NE(paused_texts()[0].find("Bad Link at (1,0.5,0)"), std::string::npos) << paused_texts()[0];
  EXPECT_NE(paused_texts()[1].find("Bad Link at (0.5,1,0)"), std::string::npos) << paused_texts()[1];
  mesh.nodekind[n4] = EntityKind::Edge;
  paused_texts().clear();
  m->check_nabors();
  EXPECT_TRUE(paused_texts().empty());
}

}  // namespace
