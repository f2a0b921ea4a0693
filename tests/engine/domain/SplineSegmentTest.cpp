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

// The line through p against the segment, its own points counted as above it: crossings just
// inside an end count, and an end on the line says which side the curve leaves it to.
TEST(SplineSegment, RayHitsNearAndAtTheEnds) {
  // y = x^3 on [0, 1]; the bow from (0, 0) to (2, 0) dipping to y = -0.25 at x = 1
  // (constant second derivative (0, 0.5) over the length 2).
  SplineSegment bow;
  bow.set(0, 0, 2, 0, 0, 0.5, 0, 0.5, 2);
  const struct {
    const char* name;
    SplineSegment s;
    DPoint2 p;
    int count;
    bool start_below, end_below;
  } cases[] = {
      {"just below the end", cubic(), {2, 1 - 1e-7}, 1, false, false},
      {"just above the start", cubic(), {2, 1e-9}, 1, false, false},
      {"through the end", cubic(), {2, 1}, 0, false, true},
      {"through the start", cubic(), {2, 0}, 0, false, false},
      {"through both ends of a bow", bow, {3, 0}, 0, true, true},
      {"across a bow", bow, {3, -0.1}, 2, false, false},
      {"across a bow, one crossing left", bow, {1, -0.1}, 1, false, false},
      {"below a bow", bow, {3, -0.3}, 0, false, false},
  };
  for (const auto& c : cases) {
    const SplineSegment::RayHits h = c.s.ray_hits(c.p);
    EXPECT_EQ(h.count, c.count) << c.name;
    EXPECT_EQ(h.start_below, c.start_below) << c.name;
    EXPECT_EQ(h.end_below, c.end_below) << c.name;
  }
}

// The box of a segment holds its bulge beyond its ends: the bow reaches y = -0.25, the
// cubic's ends are its extremes.
TEST(SplineSegment, TheBoxHoldsTheBulge) {
  SplineSegment bow;
  bow.set(0, 0, 2, 0, 0, 0.5, 0, 0.5, 2);
  double box[6] = {0, 0, 0, 2, 0, 0};
  bow.bound_box(box);
  EXPECT_EQ(box[0], 0);
  EXPECT_NEAR(box[1], -0.25, 1e-12);
  EXPECT_EQ(box[3], 2);
  EXPECT_EQ(box[4], 0);
  double cubic_box[6] = {0, 0, 0, 1, 1, 0};
  cubic().bound_box(cubic_box);
  EXPECT_EQ(cubic_box[0], 0);
  EXPECT_EQ(cubic_box[1], 0);
  EXPECT_EQ(cubic_box[3], 1);
  EXPECT_EQ(cubic_box[4], 1);
}

}  // namespace
