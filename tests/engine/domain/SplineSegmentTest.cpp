// Spline segments: the cubic through its ends, its exact tangent, nearest points, the cached
// normal, curvature and crossings of horizontal lines.
#include "domain/SplineSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The cubic y = x^3 on [0, 1] parametrised nearly by x: M0 = (0, 0), M1 = (0, 6).
SplineSegment cubic() {
  SplineSegment s;
  s.set(0, 0, 1, 1, 0, 0, 0, 6, 1);
  return s;
}

TEST(SplineSegment, PassesThroughItsEndsWithTheExactTangent) {
  const SplineSegment s = cubic();
  EXPECT_EQ(s.point_at(0).x, 0);
  EXPECT_EQ(s.point_at(0).y, 0);
  EXPECT_NEAR(s.point_at(1).x, 1, 1e-15);
  EXPECT_NEAR(s.point_at(1).y, 1, 1e-15);
  for (double t : {0.5, 0.3}) {
    EXPECT_NEAR(s.point_at(t).y, t * t * t, 1e-15);  // (1/6)(t^3 - t) 6 + t
    const double d = 1e-6;
    const DPoint2 a = s.point_at(t - d), b = s.point_at(t + d), g = s.tangent_at(t);
    EXPECT_NEAR(g.x, (b.x - a.x) / (2 * d), 1e-8);
    EXPECT_NEAR(g.y, (b.y - a.y) / (2 * d), 1e-8);
  }
}

TEST(SplineSegment, NearestPointSignedDistanceAndTheCachedNormal) {
  SplineSegment s;
  s.set(0, 0, 4, 0, 0, 0, 0, 0, 4);  // the straight segment (0,0)-(4,0)
  EXPECT_NEAR(s.nearest_param({1.5, 2}), 1.5, 1e-4);
  EXPECT_EQ(s.nearest_param({-3, 1}), 0);
  EXPECT_EQ(s.nearest_param({9, 1}), 4);
  EXPECT_NEAR(s.signed_distance({1, 2}), 2, 1e-8);    // left of the travel
  EXPECT_NEAR(s.signed_distance({1, -2}), -2, 1e-8);  // right of it
  DPoint3 n;
  s.normal({1, -2}, n);  // the cached query
  EXPECT_NEAR(n.x, 0, 1e-12);
  EXPECT_NEAR(n.y, -1, 1e-12);
  DPoint2 out;
  EXPECT_NEAR(s.distance({2, 3}, out), 3, 1e-8);
  EXPECT_NEAR(out.x, 2, 1e-4);
  EXPECT_EQ(s.radius_at({2, 1}), static_cast<double>(1e37f));
}

TEST(SplineSegment, CurvatureRadiusIsOneOverTheSecondDerivative) {
  SplineSegment s;
  s.set(0, 0, 1, 0, 0, 2, 0, 2, 1);  // constant second derivative (0, 2)
  EXPECT_NEAR(s.radius_at({0.5, -1}), 0.5, 1e-12);
}

TEST(SplineSegment, CrossingsOfAHorizontalLineLeftOfThePoint) {
  const SplineSegment s = cubic();
  EXPECT_EQ(s.y_crossings({2, 0.125}), 1);    // crosses at x = 0.5
  EXPECT_EQ(s.y_crossings({0.25, 0.125}), 0); // the crossing is to the right
  EXPECT_EQ(s.y_crossings({2, 2}), 0);        // above the segment
}

}  // namespace
