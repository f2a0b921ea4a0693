// Point operations: signed and unsigned areas, normals, barycentric weights, direction
// cosines, distances and the single-point prints.
#include "geometry/DPoint.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

// Checks the static point functions and the prints against values worked out by hand, then against
// seeded random points. Results are compared exactly where the inputs leave nothing to round, and
// within a tolerance where a division does. The area, normal and weight tests depend on each
// other: the normal is the cross product of the two edges from the first point, its length is
// twice the area, and the weights lose their meaning when it vanishes.
TEST(DPoint, Area2SignFollowsOrientation) {
  struct Case {
    DPoint2 a, b, c;
    double area;
  } cases[] = {
      {{0, 0}, {1, 0}, {0, 1}, 0.5},     // counter-clockwise
      {{0, 0}, {0, 1}, {1, 0}, -0.5},    // clockwise
      {{0, 0}, {1, 1}, {2, 2}, 0.0},     // collinear
      {{1, 1}, {1, 1}, {1, 1}, 0.0},     // coincident
      {{2, 3}, {6, 3}, {2, 8}, 10.0},
  };
  for (const Case& k : cases) {
    // For the last case the edges from a are (4, 0) and (0, 5), so the signed area is 4 * 5 / 2 =
    // 10.
    EXPECT_EQ(DPoint::area2(k.a, k.b, k.c), k.area);
    const DPoint3 a{k.a.x, k.a.y, 7}, b{k.b.x, k.b.y, -3}, c{k.c.x, k.c.y, 11};
    EXPECT_EQ(DPoint::area_xy(a, b, c), k.area);  // z plays no part
  }
}

TEST(DPoint, SpaceAreaNormalAndAreaAlong) {
  const DPoint3 a{0, 0, 0}, b{2, 0, 0}, c{0, 3, 0};
  DPoint3 n;
  DPoint::normal(n, a, b, c);
  EXPECT_EQ(n, (DPoint3{0, 0, 6}));  // not normalised: twice the area
  EXPECT_EQ(DPoint::area3(a, b, c), 3.0);
  EXPECT_EQ(DPoint::area3(a, c, b), 3.0);  // unsigned
  // The normal (0, 0, 6) dotted with (0, 0, 2) gives 12. Swapping b and c below flips the normal,
  // and with it the sign.
  EXPECT_EQ(DPoint::area_along(a, b, c, {0, 0, 2}), 12.0);  // no 0.5, dir not normalised
  EXPECT_EQ(DPoint::area_along(a, c, b, {0, 0, 1}), -6.0);
  EXPECT_EQ(DPoint::area3(a, b, {4, 0, 0}), 0.0);
}

TEST(DPoint, WeightsOfKnownPoints) {
  const DPoint3 a{1, 0, 0}, b{0, 2, 0}, c{0, 0, 3};
  struct Case {
    DPoint3 p, w;
  } cases[] = {
      {a, {1, 0, 0}},
      {b, {0, 1, 0}},
      {c, {0, 0, 1}},
      {(a + b + c) / 3, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
      {(b + c) / 2, {0, 0.5, 0.5}},
      {b + c - a, {-1, 1, 1}},  // beyond the edge opposite a
  };
  // Weights that sum to one but include a negative entry still describe a point of the plane, only
  // outside the triangle, so nothing may be clamped to 0..1.
  for (const Case& k : cases) {
    DPoint3 w;
    DPoint::weights(w, k.p, a, b, c);
    EXPECT_NEAR(w.x, k.w.x, 1e-15);
    EXPECT_NEAR(w.y, k.w.y, 1e-15);
    EXPECT_NEAR(w.z, k.w.z, 1e-15);
  }
}

TEST(DPoint, WeightsAreThoseOfTheProjectionAndSumToOne) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 200; ++i) {
    const DPoint3 a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)}, c{u(rng), u(rng), u(rng)};
    DPoint3 n;
    DPoint::normal(n, a, b, c);
    // The length is twice the area, so triangles below area 0.05 are skipped: rounding errors in
    // the weights grow as the triangle flattens and would exceed the tolerances.
    if (DPoint::length(n) < 0.1) continue;
    const double wa = u(rng), wb = u(rng), wc = 1 - wa - wb;
    const DPoint3 in_plane = wa * a + wb * b + wc * c;
    // Dividing by the length makes the normal a unit vector, so the point moves at most 1 off the
    // plane. A move along the normal must not change the weights.
    const DPoint3 lifted = in_plane + (u(rng) / DPoint::length(n)) * n;
    DPoint3 w;
    DPoint::weights(w, lifted, a, b, c);
    EXPECT_NEAR(w.x + w.y + w.z, 1.0, 1e-12);
    EXPECT_NEAR(w.x, wa, 1e-11);
    EXPECT_NEAR(w.y, wb, 1e-11);
    EXPECT_NEAR(w.z, wc, 1e-11);
  }
}

TEST(DPoint, DegenerateTriangleGivesNonFiniteWeightsWithoutRaising) {
  DPoint3 w;
  DPoint::weights(w, {0.5, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_FALSE(std::isfinite(w.x));
}

TEST(DPoint, DirectionCosineAndNegatedDot) {
  // The points differ by (3, 4, 0), length 5, so the x component is 3 / 5. With the direction (0,
  // 2, 0) below it becomes 2 * 4 / 5 = 1.6.
  EXPECT_EQ(DPoint::direction_cosine({1, 0, 0}, {1, 1, 1}, {4, 5, 1}), 0.6);
  EXPECT_EQ(DPoint::direction_cosine({0, 2, 0}, {0, 0, 0}, {3, 4, 0}), 1.6);  // dir not normalised
  EXPECT_EQ(DPoint::negated_dot({1, 2, 3}, {4, -5, 6}), -12.0);
}

TEST(DPoint, DistancesOfKnownPoints) {
  struct Case {
    DPoint3 a, b;
    double distance;
  } cases[] = {
      {{0, 0, 0}, {3, 4, 12}, 13},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{-1, -2, -2}, {0, 0, 0}, 3},
      {{0.5, 0, 0}, {0.5, 0, 2.5}, 2.5},
      {{2, 6, -1}, {-1, 2, 11}, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DPoint::distance(c.a, c.b), c.distance);
    EXPECT_EQ(DPoint::distance(c.b, c.a), c.distance);
  }
  EXPECT_EQ(DPoint::distance(DPoint2{1, 1}, DPoint2{4, 5}), 5.0);
  EXPECT_EQ(DPoint::distance(DPoint2{-3, 0}, DPoint2{0, 4}), 5.0);
}

// The callers that used to write the sum out compare against fuzz values: the shared form
// must round exactly as the written-out one, in either order of the points.
TEST(DPoint, DistanceRoundsAsTheWrittenOutSum) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int k = 0; k < 200; ++k) {
    const DPoint3 a{u(gen), u(gen), u(gen)}, b{u(gen), u(gen), u(gen)};
    // Floating-point addition is not associative, so the order x, y, z matters for exact equality.
    // Swapping the points only changes signs that squaring removes.
    const double written = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    EXPECT_EQ(DPoint::distance(a, b), written);
    EXPECT_EQ(DPoint::distance(b, a), written);
  }
}

TEST(DPoint, PrintLayouts) {
  const DPoint3 p{1.5, -2, 0.25};
  struct Case {
    int count;
    const char* text;
  } counts[] = {{0, "P( 1.50)T"},
                {1, "P( 1.50)T"},
                {2, "P( 1.50,-2.00)T"},
                {3, "P( 1.50,-2.00, 0.25)T"},
                {7, "P( 1.50,-2.00, 0.25)T"}};
  // A count of 0 prints as 1 and a count of 7 as 3.
  for (const Case& k : counts)
    EXPECT_EQ(captured([&](FILE* f) { p.print(f, "P", "T", 4, k.count); }), k.text) << k.count;
  EXPECT_EQ(captured([](FILE* f) { DPoint2{1.5, -2}.print(f, "P", "T", 4); }), "P( 1.50,-2.00) T");
  EXPECT_EQ(captured([](FILE* f) { DPoint4{1.5, -2, 0.25, 1e9}.print(f, "Q", "\n", 4); }),
            "Q( 1.50,-2.00, 0.25, 1.e+9) \n");
  // Null texts print as nothing, but the space after the bracket stays.
  EXPECT_EQ(captured([](FILE* f) { DPoint2{}.print(f, nullptr, nullptr, 3); }), "( 0.0, 0.0) ");
}
