// The feature build on small domains: the initial table of a straight edge, densification
// against the local size, joint sizes from adjacent edges, the grading passes, the floor,
// the warnings and the located errors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "domain/Face.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"

namespace {

struct Features : ::testing::Test {
  PolygonDomain d;
  // Sets the bounds by hand to the unit square in the plane z = 0, with a largest extent of 1.
  // Sizes derived from the grid are then simply 1 divided by the grid number.
  void square() {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    d.domain.tolerances.bounds.include(0, 0);
    d.domain.tolerances.bounds.include(1, 1);
    d.domain.tolerances.bounds.zmin = d.domain.tolerances.bounds.zmax = 0;
    d.domain.tolerances.bounds.largest = 1;
  }
  // The polygon numbers its edges in drawing order, so edge 1 is the side from (0,0) to (1,0), and
  // distance along it equals x.
  const Edge& bottom() { return d.edges[1]; }
};

TEST_F(Features, AStraightUnitEdgeStartsWithSixteenPoints) {
  square();
  ASSERT_EQ(d.domain.build_features(1, nullptr, 0), 0);
  const Edge& e = bottom();
  ASSERT_EQ(e.feature_D.length, 16);
  EXPECT_EQ(e.feature_D[1], 0);
  EXPECT_NEAR(e.feature_D[2], 1.0 / 15, 1e-15);
  // Sixteen points make 15 steps of 1/15. The last point stops a thousandth of a step before the
  // end of the edge instead of on it.
  EXPECT_DOUBLE_EQ(e.feature_D[16], 1 - 0.001 / 15);
  EXPECT_EQ(e.feature_S[8], 1);
  EXPECT_EQ(d.domain.maxfeature, 1);
  EXPECT_EQ(d.joints[1].feature_size, 1);
}

TEST_F(Features, DensificationStopsAtATenthOfTheSizeOrHalfTheSmallestFeature) {
  square();
  d.domain.build_features(10, nullptr, 0);
  const Edge& e = bottom();
  // With a grid number of 10 and an extent of 1, the size is 1/10 everywhere, and so is the
  // smallest feature.
  EXPECT_EQ(d.domain.minfeature, 0.1);
  EXPECT_EQ(e.feature_D.length, 31);  // 16, then 31 points: chords of 1/30 < 0.5 minfeature
  for (int i = 1; i < e.feature_D.length; ++i) {
    const double chord = e.feature_D[i + 1] - e.feature_D[i];
    const double ratio = chord / (0.5 * (e.feature_S[i] + e.feature_S[i + 1]));
    // Either rule is enough for an interval. Here the chords of 1/30 are a third of the size 0.1,
    // well over a tenth, so it is the second rule that stops the halving: 0.033 is below 0.05.
    EXPECT_TRUE(ratio <= 0.1 || chord <= 0.5 * d.domain.minfeature) << i;
  }
  EXPECT_NEAR(e.feature_S[15], 0.1, 1e-15);
  // A coarser grid with a small feature elsewhere densifies further.
  PolygonDomain p;
  p.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  p.domain.tolerances.bounds.include(0, 0);
  p.domain.tolerances.bounds.include(1, 1);
  p.domain.tolerances.bounds.largest = 1;
  // The short segment stands for a small feature elsewhere. Half of the smallest feature is now
  // too little to end the halving at 31 points.
  p.domain.tolerances.shortseg = 0.01;
  p.domain.build_features(10, nullptr, 0);
  // Each halving turns n points into 2n - 1. At 61 points a chord is 1/60, or 0.167 of the size
  // 0.1; at 121 it is 1/120, or 0.083, which is under a tenth and ends the halving.
  EXPECT_EQ(p.edges[1].feature_D.length, 121);  // 16, 31, 61, then 121 points
}

TEST_F(Features, AJointWithOneEdgeTakesHalfItsLength) {
  const int r = d.polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  d.inner_line(1, 2, 3, 2, r);
  d.domain.tolerances.bounds.include(0, 0);
  d.domain.tolerances.bounds.include(4, 4);
  d.domain.tolerances.bounds.largest = 4;
  d.domain.build_features(1, nullptr, 0);
  // Asking for a joint at the same coordinates gives back the line's own end. The line is 2 long,
  // so half of it is 1, while the grid alone would allow a size of 4.
  const Joint& end = d.joints[d.joint(1, 2)];
  EXPECT_LE(end.feature_size, 1);
  EXPECT_LE(end.feature_size, 2 * d.domain.selectors.ASPECT);
  EXPECT_GT(end.feature_size, 0.5);
}

TEST_F(Features, GradingPassesSpreadASmallFeatureAndInductionZeroRunsNone) {
  auto middle_size = [](int passes) {
    PolygonDomain p;
    // The extra point at (0.05,1) makes a side of length 0.05 on the top, far from the bottom edge
    // that is measured. Its small size reaches that edge only through the grading passes.
    p.polygon({{0, 0}, {1, 0}, {1, 1}, {0.05, 1}, {0, 1}});
    p.domain.tolerances.bounds.include(0, 0);
    p.domain.tolerances.bounds.include(1, 1);
    p.domain.tolerances.bounds.largest = 1;
    p.domain.selectors.FEATURE_INDUCTION = passes;
    p.domain.build_features(1, nullptr, 0);
    EXPECT_EQ(p.domain.featurepasses, passes);
    const Edge& e = p.edges[1];
    return e.feature_S[(e.feature_S.length + 1) / 2];
  };
  EXPECT_EQ(middle_size(0), 1);
  EXPECT_LT(middle_size(2), 0.5);
}

TEST_F(Features, TheMinimumFeatureFloor) {
  square();
  // The grid of 10 alone would give sizes of 0.1, so values of at least 0.5 can come only from the
  // floor, on the edge and at its joints.
  d.domain.selectors.MIN_FEATURE = 0.5;
  d.domain.build_features(10, nullptr, 0);
  for (int i = 1; i <= bottom().feature_S.length; ++i) EXPECT_GE(bottom().feature_S[i], 0.5);
  EXPECT_GE(d.joints[1].feature_size, 0.5);
}

TEST_F(Features, ANearMissIsAWarningThatQuietRunsRaise) {
  const int r = d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The line starts 1e-5 above the bottom side without touching it, which makes the two neighbours
  // at almost no distance.
  d.inner_line(0.5, 1e-5, 0.5, 0.5, r);
  d.domain.tolerances.bounds.include(0, 0);
  d.domain.tolerances.bounds.include(1, 1);
  d.domain.tolerances.bounds.largest = 1;
  const std::string text =
      "A near-miss boundary proximity at (0.5, 0)\nDemands extremely dense meshing\nand may cause "
      "mesh generation failure.\n\nYou can use the MERGEDIST selector to control\nthe merging of "
      "nearby points.";
  PDEData problem;
  problem.quiet = true;
  d.domain.problem = &problem;
  EXPECT_EQ(raised([&] { d.domain.build_features(1, nullptr, 0); }), text);
  problem.quiet = false;  // the user answers continue
  paused_texts().clear();
  d.domain.build_features(1, nullptr, 0);
  ASSERT_FALSE(paused_texts().empty());
  EXPECT_EQ(paused_texts()[0], text);
  // Steps of 1e-5 along a unit edge would take about 100000 points, so the table stops at its
  // limit.
  EXPECT_EQ(d.edges[1].feature_D.length, 2000);  // the step of 1e-5, capped
}

TEST_F(Features, SpacingControlsAndGridDensityErrorsAreLocated) {
  square();
  PDEData problem;
  d.domain.problem = &problem;
  PDEData::MeshControl tiny;
  tiny.value = 1e-8;
  tiny.where.start_line = 12;
  problem.mesh_controls.push_back(tiny);
  d.domain.meshspacing = 1;
  EXPECT_EQ(raised([&] { d.domain.build_features(1, nullptr, 0); }),
            "category 100: Line 12 Col 0: Mesh Control Size is too small!");
  problem.mesh_controls[0].value = 0.05;
  d.domain.build_features(1, nullptr, 0);
  // The grid number 1 would give a size of 1; the control's smaller 0.05 wins along the edge.
  EXPECT_NEAR(bottom().feature_S[5], 0.05, 1e-15);
  EXPECT_EQ(d.domain.user_feature({0.5, 0.5, 0}, 1, 0, nullptr), 0.05);
  // A control of value 0 is evaluated at the point.
  problem.mesh_controls[0].value = 0;
  // At x = 0.25 this gives 0.1 + 0.25 = 0.35, the value expected next.
  problem.mesh_controls[0].expression = [](double x, double, double) { return 0.1 + x; };
  EXPECT_NEAR(d.domain.user_feature({0.25, 0.5, 0}, 1, 0, nullptr), 0.35, 1e-15);
  d.domain.selectors.NGRID_where.start_line = 3;
  EXPECT_EQ(raised([&] { d.domain.build_features(0, nullptr, 0); }),
            "category 100: Line 3 Col 0: NGRID must be at least 1");
}

TEST_F(Features, ShrinkingThinsSmoothTables) {
  square();
  d.domain.build_features(10, nullptr, 0);
  d.domain.shrink_features();
  EXPECT_LT(bottom().feature_S.length, 121);
  EXPECT_GE(bottom().feature_S.length, 2);
  // Thinning may drop points but must not change the sizes read between them: the middle of the
  // square still gives 1/10.
  EXPECT_NEAR(d.domain.space_feature({0.5, 0.5, 0}, 0.25), 0.1, 1e-12);
}

// Faces 1..3 around a joint 1 of edges 1 and 2: edge 1 borders faces 1 and 2, edge 2 faces
// 2 and 3, the joint all three.
TEST(CommonFeatures, FacesCommonToThreeFeatures) {
  PolygonDomain d;
  FaceList faces;
  d.domain.faces = &faces;
  for (int f = 0; f < 3; ++f) faces.add_face(surface_face);
  const int a = d.joint(0, 0), b = d.joint(1, 0), c = d.joint(0, 1);
  const int e1 = d.edges.make_line_edge(a, b, d.domain.tolerances, BString());
  const int e2 = d.edges.make_line_edge(a, c, d.domain.tolerances, BString());
  for (int f : {1, 2}) d.edges[e1].faces.push(f);
  for (int f : {2, 3}) d.edges[e2].faces.push(f);
  for (int f : {1, 2, 3}) d.joints[a].faces.push(f);
  struct Case {
    int k1, n1, k2, n2, k3, n3;
    std::vector<int> faces;
  };
  // Each feature is a pair of kind and number: 1 is a joint, 2 an edge, 3 a face, and kind 0
  // yields no faces. In the first row the joint has {1, 2, 3}, edge 1 has {1, 2} and edge 2 has
  // {2, 3}, which leaves face 2.
  const Case cases[] = {
      {1, a, 2, e1, 2, e2, {2}},
      {1, a, 1, a, 2, e1, {1, 2}},
      {2, e1, 3, 1, 1, a, {1}},
      {2, e1, 3, 3, 1, a, {}},
      {0, a, 2, e1, 2, e2, {}},
  };
  for (const Case& k : cases) {
    const int n = d.domain.common_face(k.k1, k.n1, k.k2, k.n2, k.k3, k.n3);
    std::vector<int> got;
    for (int i = 1; i <= d.domain.commonfaces.length; ++i) got.push_back(d.domain.commonfaces[i]);
    EXPECT_EQ(n, static_cast<int>(k.faces.size()));
    EXPECT_EQ(got, k.faces);
  }
  // Two edges are joined by the face they share, here face 2, and two joints by the edge between
  // them.
  EXPECT_EQ(d.domain.common_feature3(2, e1, 2, e2), 2);
  EXPECT_EQ(d.domain.common_feature(1, a, 1, b), e1);
  d.domain.faces = nullptr;
}

}  // namespace
