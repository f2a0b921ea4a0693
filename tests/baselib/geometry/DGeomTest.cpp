// Plane and line geometry kernels: crossings with their strict margins and parallel
// tolerances, distances and closest points, planes, plane lines, faces and the arrays.
#include "geometry/DGeom.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {

// Compares coordinate by coordinate with an absolute tolerance, not by the distance between the
// points. The default of 1e-14 suits the small coordinates used here; larger ones need a wider
// tol, because rounding grows with magnitude. A failure carries no case label unless the caller
// adds one.
void expect_near(const DPoint3& a, const DPoint3& b, double tol = 1e-14) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// ---- plane segments ----

TEST(DGeom, SegmentCrossMarginsAreStrict) {
  // The margin is a fraction of segment length, and the crossing parameter must lie strictly
  // between margin and 1 - margin. With margin -0.1 the crossing at t = 1.05 passes because it is
  // below 1.1. The two nearly parallel rows have a squared sine just under 1e-10 and about 4e-10,
  // so the limit applies to the squared sine; the sines themselves, 1e-5 and 2e-5, are both far
  // above 1e-10.
  struct Case {
    const char* what;
    DPoint2 a, b, c, d;
    double margin;
    int result;
    DPoint2 point;
  } cases[] = {
      {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 0, 1, {1, 1}},
      {"diagonals, margin 0.5: t = 0.5 is not inside", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.5, 0, {}},
      {"diagonals, margin 0.49", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.49, 1, {1, 1}},
      {"shared end point", {0, 0}, {1, 0}, {0, 0}, {0, 1}, 0, 0, {}},
      {"T junction: end on the other segment", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0, 0, {}},
      {"crossing beyond an end", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 0, 0, {}},
      {"negative margin reaches past the ends", {0, 0}, {1, 0}, {1.05, -1}, {1.05, 1}, -0.1, 1, {1.05, 0}},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, -10, 0, {}},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, -10, 0, {}},
      {"zero length", {0.5, -1}, {0.5, -1}, {0, 0}, {1, 0}, -10, 0, {}},
      {"nearly parallel within 1e-10", {0, 0}, {1, 0}, {0, -0.5e-5}, {1, 0.5e-5}, 0, 0, {}},
      {"nearly parallel beyond 1e-10", {0, 0}, {1, 0}, {0, -1e-5}, {1, 1e-5}, 0, 1, {0.5, 0}},
  };
  for (const Case& k : cases) {
    // Reset for each case to a value that no row expects, so a write on a miss shows up.
    DPoint2 point{-7, -7};
    EXPECT_EQ(DGeom::segment_cross(k.a, k.b, k.c, k.d, point, k.margin), k.result) << k.what;
    if (k.result) {
      EXPECT_NEAR(point.x, k.point.x, 1e-15) << k.what;
      EXPECT_NEAR(point.y, k.point.y, 1e-15) << k.what;
    } else {
      EXPECT_EQ(point, (DPoint2{-7, -7})) << k.what << ": a miss writes nothing";
    }
  }
}

// Here the second pair is a point and a direction, not two end points. The values are exact in
// binary, which is why plain equality is used throughout.
TEST(DGeom, SegmentLineCrossTestsOnlyTheSegmentParameter) {
  DPoint2 point{-7, -7};
  double t = -7, s = -7;
  // The line through (5, 1) along (2, 0) meets a -> b at t = 0.25; s = -2.25 is not tested.
  EXPECT_EQ(DGeom::segment_line_cross({0.5, 0}, {0.5, 4}, {5, 1}, {2, 0}, point, t, 0, s), 1);
  // The segment runs from y = 0 to y = 4 at x = 0.5 and the line lies at y = 1, so t = 1/4. On the
  // line, 5 + 2s = 0.5 gives s = -2.25.
  EXPECT_EQ(t, 0.25);
  EXPECT_EQ(s, -2.25);
  EXPECT_EQ(point, (DPoint2{0.5, 1}));
  // Outside the margins all three are still written.
  EXPECT_EQ(DGeom::segment_line_cross({0.5, 0}, {0.5, 4}, {5, 1}, {2, 0}, point, t, 0.25, s), 0);
  // With margin 0.25 the same t = 0.25 sits on the bound, and the strict test rejects it.
  EXPECT_EQ(t, 0.25);
  EXPECT_EQ(DGeom::segment_line_cross({0.5, 0}, {0.5, 4}, {5, 6}, {2, 0}, point, t, 0, s), 0);
  // At y = 6 the parameter is 6/4 = 1.5, so the point written lies on the segment's extension, not
  // on the segment. Callers must check the result before treating it as a crossing.
  EXPECT_EQ(t, 1.5);
  EXPECT_EQ(point, (DPoint2{0.5, 6}));
  // Parallel: nothing written.
  point = {-7, -7};
  // The margin of -1 in the next call would admit t from -1 to 2, so the rejection has to come
  // from the parallel test alone.
  t = s = -7;
  EXPECT_EQ(DGeom::segment_line_cross({0, 0}, {0, 4}, {5, 6}, {0, -3}, point, t, -1, s), 0);
  EXPECT_EQ(point, (DPoint2{-7, -7}));
  EXPECT_EQ(t, -7);
  EXPECT_EQ(s, -7);
}

// All four measures come from the same dot and cross products of b - a with p - a. For p = (2, -3)
// the dot is 2, the cross -8 and the squared length 4: param 2/4 = 0.5, offset -8/4 = -2, tangent
// -8/2 = -4, distance -8/2 = -4. Offset is thus in units of the segment's length, while distance
// is a true length.
TEST(DGeom, SegmentCoordinatesAndAngles) {
  const DPoint2 a{1, 1}, b{3, 1};
  struct Case {
    DPoint2 p;
    double param, offset, tangent, distance;
  } cases[] = {
      {{2, 2}, 0.5, 0.5, 1, 1},     // left of a -> b: positive
      {{2, -3}, 0.5, -2, -4, -4},   // right: negative
      {{5, 1}, 2, 0, 0, 0},
      {{0, 2}, -0.5, 0.5, -1, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(DGeom::segment_param(k.p, a, b), k.param);
    EXPECT_EQ(DGeom::segment_offset(k.p, a, b), k.offset);
    EXPECT_EQ(DGeom::angle_tangent(k.p, a, b), k.tangent);
    EXPECT_EQ(DGeom::line_distance(k.p, a, b), k.distance);
    // The combined call must agree exactly with the two single ones: parameter first, offset
    // second.
    double out[2];
    DGeom::segment_coords(out, k.p, a, b);
    EXPECT_EQ(out[0], k.param);
    EXPECT_EQ(out[1], k.offset);
    // Space points: only x and y count.
    const DPoint3 p3{k.p.x, k.p.y, 5}, a3{a.x, a.y, -2}, b3{b.x, b.y, 9};
    EXPECT_EQ(DGeom::segment_param(p3, a3, b3), k.param);
    EXPECT_EQ(DGeom::segment_offset(p3, a3, b3), k.offset);
    EXPECT_EQ(DGeom::angle_tangent(p3, a3, b3), k.tangent);
    EXPECT_EQ(DGeom::line_distance(p3, a3, b3), k.distance);
  }
  // Coincident ends: the distance from a.
  EXPECT_EQ(DGeom::line_distance(DPoint2{4, 5}, DPoint2{1, 1}, DPoint2{1, 1}), 5);
}

TEST(DGeom, LineThroughHoldsBothPointsWithTheNormalOnTheRight) {
  DPoint3 l;
  DGeom::line_through(l, {1, 1}, {4, 5});
  EXPECT_NEAR(l.x * 1 + l.y * 1 + l.z, 0, 1e-15);
  EXPECT_NEAR(l.x * 4 + l.y * 5 + l.z, 0, 1e-15);
  EXPECT_NEAR(l.x * l.x + l.y * l.y, 1, 1e-15);
  EXPECT_EQ(l.x, 0.8);  // direction (3, 4): right normal (0.8, -0.6)
  EXPECT_EQ(l.y, -0.6);
}

TEST(DGeom, PointToSegment) {
  // The foot's parameter along a -> b is clamped to 0..1. A zero length segment has no such
  // parameter, so the distance is taken to its single point, and no division by zero may reach the
  // result.
  struct Case {
    DPoint3 p, a, b;
    double distance;
    DPoint3 point;
  } cases[] = {
      {{3, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2, {1, 0, 0}},    // beyond b
      {{-2, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2, {0, 0, 0}},   // before a
      {{0.5, 3, 4}, {0, 0, 0}, {1, 0, 0}, 5, {0.5, 0, 0}},
      {{1, 2, 2}, {0, 0, 0}, {1, 0, 0}, 2 * std::sqrt(2.0), {1, 0, 0}},  // h = 1 exactly
      {{3, 0, 4}, {0, 0, 0}, {0, 0, 0}, 5, {0, 0, 0}},    // zero length
      {{3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 3, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    DPoint3 point;
    // Exact equality is intended: the form that returns the closest point and the one that does
    // not must give identical values.
    EXPECT_EQ(DGeom::segment_distance(point, k.p, k.a, k.b), k.distance);
    EXPECT_EQ(point, k.point);
    EXPECT_EQ(DGeom::segment_distance(k.p, k.a, k.b), k.distance);
    DPoint2 q;
    const DPoint2 p2{k.p.x, k.p.y}, a2{k.a.x, k.a.y}, b2{k.b.x, k.b.y};
    // The 2 in the name means plane points, not a squared result: the first row gives 2, the same
    // as the space form with z = 0. Dropping z changes some rows, for example (0.5, 3, 4) becomes
    // (0.5, 3) at distance 3 instead of 5.
    const double d2 = DGeom::segment_distance2(q, p2, a2, b2);
    EXPECT_EQ(d2, DGeom::segment_distance2(p2, a2, b2));
    DPoint3 q3;
    EXPECT_EQ(d2, DGeom::segment_distance(q3, {k.p.x, k.p.y, 0}, {k.a.x, k.a.y, 0}, {k.b.x, k.b.y, 0}));
    EXPECT_EQ(q, (DPoint2{q3.x, q3.y}));
  }
}

// ---- space segments ----

TEST(DGeom, SegmentSegmentKnownCases) {
  // Parallel segments have no unique closest pair, so the rows fix the choice: the middle of the
  // shared stretch. For x in 0..4 and 2..6 the stretch is 2..4, which gives x = 3 on both,
  // whichever way the second one runs. Without a shared stretch the facing ends are taken.
  struct Case {
    const char* what;
    DPoint3 a1, b1, a2, b2;
    double distance;
    DPoint3 q1, q2;
  } cases[] = {
      {"perpendicular, crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 2, 0}, 0, {0, 0, 0}, {0, 0, 0}},
      {"skew, interior", {-1, 0, 0}, {1, 0, 0}, {0, -1, 3}, {0, 1, 3}, 3, {0, 0, 0}, {0, 0, 3}},
      {"skew, first clamped at its start", {2, 0, 0}, {3, 0, 0}, {0, -1, 1}, {0, 1, 1}, std::sqrt(5.0), {2, 0, 0}, {0, 0, 1}},
      {"skew, second clamped at its end", {-1, 0, 0}, {1, 0, 0}, {0, 2, 1}, {0, 5, 1}, std::sqrt(5.0), {0, 0, 0}, {0, 2, 1}},
      {"parallel, overlapping", {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {6, 1, 0}, 1, {3, 0, 0}, {3, 1, 0}},
      {"parallel, second beyond", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}, std::sqrt(5.0), {1, 0, 0}, {3, 1, 0}},
      {"parallel, second before", {3, 0, 0}, {5, 0, 0}, {0, 1, 0}, {1, 1, 0}, std::sqrt(5.0), {3, 0, 0}, {1, 1, 0}},
      {"antiparallel, overlapping", {0, 0, 0}, {4, 0, 0}, {6, 1, 0}, {2, 1, 0}, 1, {3, 0, 0}, {3, 1, 0}},
      {"antiparallel, second beyond", {0, 0, 0}, {1, 0, 0}, {5, 1, 0}, {3, 1, 0}, std::sqrt(5.0), {1, 0, 0}, {3, 1, 0}},
      {"first is a point", {0, 0, 5}, {0, 0, 5}, {-1, 0, 0}, {1, 0, 0}, 5, {0, 0, 5}, {0, 0, 0}},
      {"second is a point", {-1, 0, 0}, {1, 0, 0}, {3, 4, 0}, {3, 4, 0}, std::sqrt(20.0), {1, 0, 0}, {3, 4, 0}},
      {"both points", {1, 2, 3}, {1, 2, 3}, {1, 2, 7}, {1, 2, 7}, 4, {1, 2, 3}, {1, 2, 7}},
  };
  for (const Case& k : cases) {
    DPoint3 q1, q2;
    const double d = DGeom::segment_segment_distance(q1, k.a1, k.b1, q2, k.a2, k.b2);
    EXPECT_NEAR(d, k.distance, 1e-14) << k.what;
    expect_near(q1, k.q1);
    expect_near(q2, k.q2);
    // The distance must equal the length between the returned points to the last bit, not just
    // within a tolerance.
    EXPECT_EQ(d, DPoint::length(q1 - q2)) << k.what;
    EXPECT_EQ(DGeom::segment_segment_distance(k.a1, k.b1, k.a2, k.b2), d) << k.what;
  }
}

TEST(DGeom, SegmentSegmentPointsLieOnTheSegmentsAndNeverUndercut) {
  // The fixed seed makes each run use the same segments, so a failure can be reproduced.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 300; ++i) {
    const DPoint3 a1{u(rng), u(rng), u(rng)}, b1{u(rng), u(rng), u(rng)};
    const DPoint3 a2{u(rng), u(rng), u(rng)}, b2{u(rng), u(rng), u(rng)};
    DPoint3 q1, q2;
    const double d = DGeom::segment_segment_distance(q1, a1, b1, q2, a2, b2);
    EXPECT_NEAR(DGeom::segment_distance(q1, a1, b1), 0, 1e-12);
    EXPECT_NEAR(DGeom::segment_distance(q2, a2, b2), 0, 1e-12);
    EXPECT_EQ(d, DPoint::length(q1 - q2));
    // Never below the true minimum (sampled finely).
    double best = 1e300;
    // Walks the first segment in 200 steps and measures exactly to the second. Coordinates lie in
    // -1..1, so a segment is at most 2 * sqrt(3) = 3.47 long and a sample is within 0.0087 of the
    // best point. The sampled minimum therefore exceeds the true one by less than the 1e-2 allowed
    // below; fewer steps would need a wider allowance.
    for (int s = 0; s <= 200; ++s) {
      const DPoint3 p = a1 + (s / 200.0) * (b1 - a1);
      const double e = DGeom::segment_distance(p, a2, b2);
      if (e < best) best = e;
    }
    EXPECT_GE(d, best - 1e-2);
  }
}

// The first argument is the vertex, and the other two are points on the arms, not directions. In
// the first check the arms are (2, 0, 0) and (0, 0, 4), whose dot product is 0.
TEST(DGeom, AngleCosine) {
  EXPECT_EQ(DGeom::angle_cosine({1, 1, 1}, {3, 1, 1}, {1, 1, 5}), 0);
  EXPECT_EQ(DGeom::angle_cosine({0, 0, 0}, {2, 0, 0}, {-3, 0, 0}), -1);
  EXPECT_NEAR(DGeom::angle_cosine({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), std::sqrt(0.5), 1e-15);
}

// ---- lines and planes ----

TEST(DGeom, Line3Set) {
  DLine3 l;
  EXPECT_EQ(l.set({1, 2, 3}, {1, 2, 7}), 1);
  EXPECT_EQ(l.direction, (DPoint3{0, 0, 1}));
  // The offset is the first point's coordinate along the direction: (1, 2, 3) dot (0, 0, 1) = 3.
  // The second point would give 7.
  EXPECT_EQ(l.offset, 3);
  // A marker value, to tell an untouched offset from one that was reset to 0 along with the
  // direction.
  l.offset = 99;
  EXPECT_EQ(l.set({1, 2, 3}, {1, 2, 3}), 0);
  EXPECT_EQ(l.direction, (DPoint3{0, 0, 0}));
  EXPECT_EQ(l.offset, 99);  // not written
}

TEST(DGeom, Ray3Set) {
  DRay3 r;
  // The difference (3, 4, 0) has length 5, which is stored apart from the unit direction (0.6,
  // 0.8, 0).
  r.set({1, 1, 1}, {4, 5, 1});
  EXPECT_EQ(r.length, 5);
  EXPECT_EQ(r.origin, (DPoint3{1, 1, 1}));
  EXPECT_EQ(r.direction, (DPoint3{0.6, 0.8, 0}));
  DSegment3 s;
  s.set({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(s.start, (DPoint3{1, 2, 3}));
  EXPECT_EQ(s.end, (DPoint3{4, 5, 6}));
}

// N follows the right-hand rule on the order of the points, so swapping two of them flips the sign
// of the distances. D0 is N dot a point of the plane, and distance is N dot p - D0: 7 - 2 = 5
// above, -1 - 2 = -3 below.
TEST(DGeom, PlaneSetDistanceAndProjection) {
  DPlane p;
  EXPECT_EQ(p.set({0, 0, 2}, {3, 0, 2}, {0, 4, 2}), 1);
  EXPECT_EQ(p.N, (DPoint3{0, 0, 1}));
  EXPECT_EQ(p.D0, 2);
  // The length of the cross product (3, 0, 0) x (0, 4, 0), which is twice the triangle's area of
  // 6.
  EXPECT_EQ(p.A, 12);
  EXPECT_EQ(p.valid, 1);
  EXPECT_EQ(p.distance({5, 5, 7}), 5);
  EXPECT_EQ(p.distance({5, 5, -1}), -3);
  DPoint3 foot;
  p.project(foot, {5, -5, 7});
  EXPECT_EQ(foot, (DPoint3{5, -5, 2}));
  DPoint2 foot2;
  p.project_xy(foot2, {5, -5, 7});
  EXPECT_EQ(foot2, (DPoint2{5, -5}));
  EXPECT_EQ(DGeom::plane_distance({0, 0, 2}, {3, 0, 2}, {0, 4, 2}, {1, 1, 0}), -2);
  EXPECT_EQ(DGeom::normal_dot({0, 0, 3}, {0, 0, 2}, {3, 0, 2}, {0, 4, 2}), -3);
  // The sine is measured from the normal, not from the plane: a direction in the plane gives 1 and
  // the normal itself 0. For (0.6, 0, 0.8) the cosine is 0.8 and the sine 0.6.
  EXPECT_EQ(DGeom::plane_sine({1, 0, 0}, {0, 0, 2}, {3, 0, 2}, {0, 4, 2}), 1);
  EXPECT_EQ(p.sine({0, 0, 1}), 0);
  EXPECT_NEAR(p.sine({0.6, 0, 0.8}), 0.6, 1e-15);
  EXPECT_EQ(captured([&](FILE* f) { p.print(f, "PL"); }), "PL N=(0,0,1) D0=2 A=12\n");
}

TEST(DGeom, PlaneSineOfTheNormalIsZeroDespiteRounding) {
  // A unit vector whose dot with the normal rounds above 1 still has sine 0, not NaN.
  DPlane p;
  p.set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // The next double above 1. Its square exceeds 1, so sqrt(1 - dot * dot) would take the root of a
  // negative number unless clamped.
  const double big = 1.0000000000000002;
  EXPECT_EQ(p.sine({0, 0, big}), 0);
}

TEST(DGeom, DegeneratePlanes) {
  // Collinear points, three equal points and two equal points. The coordinates are small integers,
  // so each cross product is exactly zero and the fields can be compared exactly.
  struct Case {
    DPoint3 a, b, c;
  } cases[] = {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
               {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}}};
  for (const Case& k : cases) {
    DPlane p;
    // Set beforehand so that the check proves set() clears the flag rather than finding it already
    // 0.
    p.valid = 1;
    EXPECT_EQ(p.set(k.a, k.b, k.c), 0);
    EXPECT_EQ(p.valid, 0);
    EXPECT_EQ(p.N, (DPoint3{0, 0, 0}));
    EXPECT_EQ(p.A, 0);
    EXPECT_EQ(p.D0, 0);
  }
}

TEST(DGeom, PlaneSegmentHit) {
  DPlane p;
  p.set({0, 0, 1}, {1, 0, 1}, {0, 1, 1});  // z = 1
  // Unlike segment_cross, both ends count as hits. A miss still writes the point: the crossing
  // with the extended line when the segment stops short, or 1e37 in each coordinate when it runs
  // parallel off the plane. A segment lying in the plane reports its start.
  struct Case {
    const char* what;
    DPoint3 a, b;
    int result;
    DPoint3 point;
  } cases[] = {
      {"crossing", {2, 3, 0}, {2, 3, 4}, 1, {2, 3, 1}},
      {"at the start", {2, 3, 1}, {2, 3, 4}, 1, {2, 3, 1}},
      {"at the end", {2, 3, -1}, {2, 3, 1}, 1, {2, 3, 1}},
      {"beyond the end", {0, 0, 2}, {0, 0, 4}, 0, {0, 0, 1}},
      {"parallel off the plane", {0, 0, 2}, {5, 0, 2}, 0, {1e37, 1e37, 1e37}},
      {"in the plane", {3, 0, 1}, {5, 0, 1}, 1, {3, 0, 1}},
  };
  for (const Case& k : cases) {
    DPoint3 point;
    EXPECT_EQ(p.segment_hit(point, k.a, k.b), k.result) << k.what;
    EXPECT_EQ(point, k.point) << k.what;
  }
}

TEST(DGeom, PlaneLineOfTwoPlanes) {
  DPlane floor, wall, tilted, parallel;
  floor.set({0, 0, 2}, {1, 0, 2}, {0, 1, 2});   // z = 2, N = +z
  wall.set({3, 0, 0}, {3, 0, 1}, {3, 1, 0});    // x = 3, N = -x
  parallel.set({0, 0, 5}, {0, 1, 5}, {1, 0, 5});
  DPlaneLine line;
  // Marker values, to show that set() fills in only the line's position and direction, not its
  // interval.
  line.lo = -11;
  line.hi = 11;
  ASSERT_EQ(line.set(floor, wall), 1);
  // N_floor x N_wall = (0, 0, 1) x (-1, 0, 0) = (0, -1, 0), which is then turned round. The
  // direction therefore does not show the order in which the planes were given.
  EXPECT_EQ(line.direction, (DPoint3{0, 1, 0}));  // chosen component y, made positive
  EXPECT_EQ(line.point, (DPoint3{3, 0, 2}));      // y = 0 on the line
  EXPECT_EQ(line.lo, -11);                        // left for the caller
  EXPECT_EQ(line.hi, 11);
  // The third plane's point order gives it N = -z, so opposite normals count as parallel too.
  EXPECT_EQ(line.set(floor, parallel), 0);
  // A general pair: the point lies on both planes and the direction in both.
  tilted.set({0, 0, 0}, {1, 2, 3}, {-2, 1, 1});
  // ASSERT rather than EXPECT, because the checks below read the line that this call fills in.
  ASSERT_EQ(line.set(floor, tilted), 1);
  EXPECT_NEAR(floor.distance(line.point), 0, 1e-14);
  EXPECT_NEAR(tilted.distance(line.point), 0, 1e-14);
  EXPECT_NEAR(DPoint::dot(line.direction, floor.N), 0, 1e-15);
  EXPECT_NEAR(DPoint::dot(line.direction, tilted.N), 0, 1e-15);
  EXPECT_NEAR(DPoint::length(line.direction), 1, 1e-15);
}

TEST(DGeom, PlaneLineClipEdge) {
  DPlaneLine line;
  line.point = {0, 0, 0};
  line.direction = {1, 0, 0};
  // An empty interval, with lo above hi, so the first crossing sets both bounds and later ones can
  // only widen them. The rows share this one line, and their order matters for the checks after
  // the loop.
  line.lo = 1e37;
  line.hi = -1e37;
  struct Case {
    const char* what;
    DPoint3 p, q;
    double tolerance;
    int result;
    double u;
  } cases[] = {
      {"crossing in the middle", {2, -1, 0}, {4, 1, 0}, 0, 1, 3},
      {"crossing at the end", {-1, -2, 0}, {-1, 0, 0}, 0, 1, -1},
      {"just beyond the end within the tolerance", {5, -2, 0}, {5, -1e-10, 0}, 1e-9, 1, 5},
      {"beyond the end", {7, -2, 0}, {7, -1, 0}, 1e-9, 0, 0},
      {"crossing in z-free form", {0, 0, -1}, {0, 0, 1}, 0, 1, 0},
  };
  for (const Case& k : cases) {
    // Kept from before the call, because a miss must leave the last crossing parameter unchanged.
    const double last = line.last;
    EXPECT_EQ(line.clip_edge(k.p, k.q, k.tolerance), k.result) << k.what;
    if (k.result)
      EXPECT_NEAR(line.last, k.u, 1e-9) << k.what;
    else
      EXPECT_EQ(line.last, last) << k.what;
  }
  // The hits at 3, -1, 5 and 0 widen the interval to -1..5. The edge that would cross at 7 ends a
  // full unit short of the line, so it adds nothing.
  EXPECT_EQ(line.lo, -1);
  EXPECT_NEAR(line.hi, 5, 1e-9);
  // An edge along the line is parallel.
  EXPECT_EQ(line.clip_edge({1, 0, 0}, {2, 0, 0}, 1), 0);
  // A parallel edge has no crossing, and hit is set to 1e300 in each coordinate so that no earlier
  // point remains in it.
  EXPECT_EQ(line.hit, (DPoint3{1e300, 1e300, 1e300}));
}

TEST(DGeom, TrianglesCross) {
  // Triangle 1 in z = 0; triangle 2 stands in y = 0.5 and pierces it along x in [0.25, 0.5].
  const DPoint3 a1{0, 0, 0}, b1{1, 0, 0}, c1{0, 1, 0};
  // In the plane y = 0.5, the side a2-c2 meets z = 0 at x = 0.25, and b2-c2, halfway between 0.75
  // and 0.25, at x = 0.5.
  const DPoint3 a2{0.25, 0.5, -1}, b2{0.75, 0.5, -1}, c2{0.25, 0.5, 1};
  // Triangle 2 crosses z = 0 along x in [0.25, 0.5]; triangle 1 covers x in [0, 0.5] at y = 0.5.
  struct Case {
    // The overlap the triangles must reach along the common line of their planes. Theirs is 0.25
    // long, so 0.25 - 1e-12 is still a crossing and 0.3 is not.
    double length;
    int result;
  } cases[] = {{0.1, 1}, {0.25 - 1e-12, 1}, {0.3, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(DGeom::triangles_cross(a1, b1, c1, a2, b2, c2, k.length), k.result) << k.length;
  // Parallel planes never cross.
  EXPECT_EQ(DGeom::triangles_cross(a1, b1, c1, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, 0), 0);
  // Planes meet, but the triangles lie apart along the line.
  EXPECT_EQ(DGeom::triangles_cross(a1, b1, c1, {2.25, 0.5, -1}, {2.75, 0.5, -1}, {2.25, 0.5, 1}, 0), 0);
}

// ---- faces ----

TEST(DGeom, FaceNearestPoint) {
  DFacePlane f;
  ASSERT_EQ(f.set({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), 1);
  // With inside set, the foot on the plane counts only if it falls in the triangle; if it does
  // not, fallback decides between searching the edges and returning 1e300. Without the fallback,
  // dst still receives the plane foot, so only the distance tells a miss. For (2, 2, 1) the
  // nearest edge point is (1, 1, 0), at sqrt(1 + 1 + 1).
  struct Case {
    const char* what;
    DPoint3 src;
    bool inside, fallback;
    double distance;
    DPoint3 dst;
  } cases[] = {
      {"above the inside", {0.5, 0.5, 3}, true, true, 3, {0.5, 0.5, 0}},
      {"below the inside", {0.5, 0.5, -2}, true, false, 2, {0.5, 0.5, 0}},
      {"beyond an edge, no inside test", {3, 3, 1}, false, false, 1, {3, 3, 0}},
      {"beyond an edge, no fallback", {3, 3, 1}, true, false, 1e300, {3, 3, 0}},
      {"beyond the hypotenuse, fallback", {2, 2, 1}, true, true, std::sqrt(3.0), {1, 1, 0}},
      {"beyond a corner, fallback", {-1, -1, 0}, true, true, std::sqrt(2.0), {0, 0, 0}},
      {"on an edge counts as inside", {1, 0, 4}, true, false, 4, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    DPoint3 dst;
    EXPECT_NEAR(f.nearest_point(dst, k.src, k.inside, k.fallback), k.distance, 1e-15) << k.what;
    expect_near(dst, k.dst);
  }
  DPoint3 dst;
  EXPECT_EQ(DGeom::triangle_nearest_point(dst, {0.5, 0.5, 3}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, true, false), 3);
  f.nearest_point(dst, {0.5, 0.25, 9}, true, false);
  // Weights in the order of the corners: the foot (0.5, 0.25) is 0.25 * (2, 0) + 0.125 * (0, 2),
  // and the first corner takes the rest, 0.625. The height 9 has no influence.
  expect_near(f.weights, {0.625, 0.25, 0.125});
}

// Without a plane there is no foot to measure: the source is copied to dst and 1e300 returned.
// With the fallback the edges still serve, and the distance to the x axis is sqrt(3 * 3 + 4 * 4) =
// 5, even though inside is false.
TEST(DGeom, DegenerateFaceFallsBackOrGivesBig) {
  DFacePlane f;
  EXPECT_EQ(f.set({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0);
  DPoint3 dst;
  EXPECT_EQ(f.nearest_point(dst, {0.5, 3, 4}, false, false), 1e300);
  EXPECT_EQ(dst, (DPoint3{0.5, 3, 4}));
  EXPECT_EQ(f.nearest_point(dst, {0.5, 3, 4}, false, true), 5);
  EXPECT_EQ(dst, (DPoint3{0.5, 0, 0}));
}

TEST(DGeom, FaceRayHit) {
  DFacePlane f;
  f.set({0, 0, 0}, {2, 0, 0}, {0, 2, 0});  // N = +z
  // A hit returns the signed distance along d and a miss returns L, so callers test for a result
  // below L. Two-sided rays accept hits behind the start, hence -2. The tolerance applies to the
  // corner weights, not to lengths: (1.5, 0.52) has weights -0.01, 0.75 and 0.26 and passes with
  // 0.02, while (2.5, 0) has a first weight of -0.25.
  struct Case {
    const char* what;
    DPoint3 p, d;
    bool one_sided;
    double L, tolerance, result;
  } cases[] = {
      {"down onto the inside", {0.5, 0.5, 2}, {0, 0, -1}, true, 10, 0, 2},
      {"outside the face", {3, 3, 2}, {0, 0, -1}, true, 10, 0, 10},
      {"outside but within the tolerance", {1.5, 0.52, 2}, {0, 0, -1}, false, 10, 0.02, 2},
      {"beyond the limit", {0.5, 0.5, 20}, {0, 0, -1}, false, 10, 0, 10},
      {"from below, one-sided", {0.5, 0.5, -2}, {0, 0, 1}, true, 10, 0, 10},
      {"from below, two-sided", {0.5, 0.5, -2}, {0, 0, 1}, false, 10, 0, 2},
      {"backwards, two-sided", {0.5, 0.5, 2}, {0, 0, 1}, false, 10, 0, -2},
      {"backwards, one-sided", {0.5, 0.5, 2}, {0, 0, 1}, true, 10, 0, 10},
      {"parallel", {0.5, 0.5, 2}, {1, 0, 0}, false, 10, 0, 10},
      {"too close for one-sided", {0.5, 0.5, 5e-6}, {0, 0, -1}, true, 10, 0, 10},
      {"hit exactly at the limit is no hit", {0.5, 0.5, 10}, {0, 0, -1}, false, 10, 0, 10},
      {"weights exactly at minus the tolerance", {2.5, 0, 2}, {0, 0, -1}, false, 10, 0.25, 2},
      {"weights just beyond the tolerance", {2.5, 0, 2}, {0, 0, -1}, false, 10, 0.2499, 10},
  };
  for (const Case& k : cases)
    EXPECT_EQ(f.ray_hit(k.p, k.d, k.one_sided, k.L, k.tolerance), k.result) << k.what;
  // Repeated because the loop's later cases ran on the same face; hit holds the point of the
  // latest call.
  f.ray_hit({0.5, 0.5, 2}, {0, 0, -1}, true, 10, 0);
  EXPECT_EQ(f.hit, (DPoint3{0.5, 0.5, 0}));
}

TEST(DGeom, FaceForwardHit) {
  DFacePlane f;
  f.set({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
  // The direction need not have unit length, which is why the lower bound on u scales with |d|.
  // The result is a flag, not a distance. In the last row x = -0.01 over a side of 2 gives a
  // weight of -0.005, inside the tolerance of 0.01.
  struct Case {
    const char* what;
    DPoint3 p, d;
    double tolerance;
    int result;
  } cases[] = {
      {"ahead and inside", {0.5, 0.5, -3}, {0, 0, 2}, 0, 1},
      {"ahead, outside", {3, 0.5, -3}, {0, 0, 2}, 0, 0},
      {"behind", {0.5, 0.5, 3}, {0, 0, 2}, 0, 0},
      {"parallel", {0.5, 0.5, 3}, {1, 0, 0}, 0, 0},
      {"on the face: u = 0 is below 1e-6 |d|", {0.5, 0.5, 0}, {0, 0, 1}, 0, 0},
      {"just outside within tolerance", {-0.01, 0.5, -3}, {0, 0, 2}, 0.01, 1},
  };
  for (const Case& k : cases) EXPECT_EQ(f.forward_hit(k.p, k.d, k.tolerance), k.result) << k.what;
}

TEST(DGeom, DihedralAngleThresholds) {
  DFacePlane up;
  up.set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  // Close to flat or folded, the angle snaps to exactly pi or 0. At cosine 0.9999995 the arc
  // cosine is about 0.001, so an unsnapped angle would miss pi by that much. At 0.999998, where it
  // is 0.002, the angle must still be computed.
  struct Case {
    double cosine;
    bool exactly_pi, exactly_zero;
  } cases[] = {{0.9999995, true, false}, {0.999998, false, false}, {-0.999998, false, false},
               {-1 + 1e-13, false, true}};
  for (const Case& k : cases) {
    DFacePlane f = up;
    const double s = std::sqrt(1 - k.cosine * k.cosine);
    // Only N is replaced; the corners and the other plane values remain those of the face `up`.
    // The sine keeps N at unit length.
    f.N = {0, -s, k.cosine};  // normal at the given cosine from +z, N x N_f along +x
    const double angle = up.dihedral_angle(f, {1, 0, 0});
    if (k.exactly_pi)
      EXPECT_EQ(angle, DGeom::pi) << k.cosine;
    else if (k.exactly_zero)
      EXPECT_EQ(angle, 0) << k.cosine;
    else
      EXPECT_NEAR(angle, DGeom::pi - std::acos(k.cosine), 1e-12) << k.cosine;
  }
}

// The result runs from 0 to 2 pi: pi for equal normals, 0 for opposite ones. In between, the
// reference direction decides which side of pi the angle falls on, so reversing it turns an angle
// x into 2 pi - x, as 0.75 pi becomes 1.25 pi below.
TEST(DGeom, DihedralAngle) {
  DFacePlane up, same, down, wall;
  up.set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});         // N = +z
  // Shifted off the first face on purpose: the angle depends on the normals, not on where the
  // faces lie.
  same.set({5, 5, 1}, {6, 5, 1}, {5, 6, 1});
  down.set({0, 0, 0}, {0, 1, 0}, {1, 0, 0});       // N = -z
  wall.set({0, 0, 0}, {0, 1, 0}, {0, 0, 1});       // N = +x
  const double pi = DGeom::pi;
  EXPECT_EQ(up.dihedral_angle(same, {1, 0, 0}), pi);
  EXPECT_EQ(up.dihedral_angle(down, {1, 0, 0}), 0);
  // N_up x N_wall = +y: along the reference gives pi - pi/2, against it pi + pi/2.
  EXPECT_NEAR(up.dihedral_angle(wall, {0, 1, 0}), pi / 2, 1e-15);
  EXPECT_NEAR(up.dihedral_angle(wall, {0, -1, 0}), 3 * pi / 2, 1e-15);
  DFacePlane tilt;
  tilt.set({0, 0, 0}, {1, 0, 0}, {0, 1, 1});  // N = (0, -1, 1)/sqrt 2: 45 degrees from up
  // N_up x N_tilt points along +x.
  EXPECT_NEAR(up.dihedral_angle(tilt, {1, 0, 0}), 0.75 * pi, 1e-15);
  EXPECT_NEAR(up.dihedral_angle(tilt, {-1, 0, 0}), 1.25 * pi, 1e-15);
}

// ---- arrays ----

TEST(DGeom, PlaneArrays) {
  DPlaneVector v;
  // The arguments are length and limit; a limit below the length is raised to it, here from 0 to
  // 3.
  v.resize(3, 0);
  EXPECT_EQ(v.length(), 3);
  EXPECT_EQ(v.limit(), 3);
  // Elements count from 1, yet slot 0 exists as well, so indices 0 to limit() can be read, and
  // they start out cleared.
  for (int i = 0; i <= 3; ++i) {
    EXPECT_EQ(v[i].N, (DPoint3{0, 0, 0}));
    EXPECT_EQ(v[i].valid, 0);
  }
  v[2].set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  v.resize(1, 2);  // never shrinks
  EXPECT_EQ(v.length(), 1);
  EXPECT_EQ(v.limit(), 3);
  v.resize(5, 8);
  EXPECT_EQ(v.limit(), 8);
  EXPECT_EQ(v.length(), 5);
  // Element 2 lay beyond the length of 1 when the array grew, so growth has to copy up to the old
  // limit, not just the old length.
  EXPECT_EQ(v[2].valid, 1);  // old records carried over
  EXPECT_EQ(v[8].valid, 0);
  v.release();
  EXPECT_EQ(v.length(), 0);
  EXPECT_EQ(v.limit(), 0);
  // A second release on an already empty vector must be harmless.
  v.release();

  DFacePlaneVector f;
  // Reserves room without adding elements: records up to the limit exist and are cleared while the
  // length is still 0.
  f.resize(0, 2);
  EXPECT_EQ(f.length(), 0);
  EXPECT_EQ(f.limit(), 2);
  EXPECT_EQ(f[2].P3, (DPoint3{0, 0, 0}));
}
