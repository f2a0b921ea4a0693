// Triangle measures: sides and their tie rules, radii with the floor for flat triangles,
// signed areas of the plane and space forms, centres, and the record array.
#include "geometry/TriangleMeasure.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {
const double r2 = std::sqrt(2.0);
}

TEST(TriangleMeasure, RightIsoscelesTriangle) {
  TriangleMeasure t;
  t.compute({0, 0}, {1, 0}, {0, 1});
  EXPECT_EQ(t.side[1], r2);
  EXPECT_EQ(t.side[2], 1);
  EXPECT_EQ(t.side[3], 1);
  EXPECT_EQ(t.longest, 1);
  EXPECT_EQ(t.shortest, 2);  // sides 2 and 3 tie: 2 wins
  EXPECT_EQ(t.area, 0.5);
  EXPECT_EQ(t.zarea, 0.5);
  EXPECT_NEAR(t.Rout, r2 / 2, 1e-15);
  EXPECT_NEAR(t.Rin, 1 - r2 / 2, 1e-15);
  EXPECT_NEAR(t.ratio, 1 + r2, 1e-14);
  EXPECT_EQ(t.Cout, (DPoint3{0.5, 0.5, 0}));
  EXPECT_NEAR(t.Cin.x, 1 - r2 / 2, 1e-15);
  EXPECT_NEAR(t.Cin.y, 1 - r2 / 2, 1e-15);
  EXPECT_EQ(t.Cin.z, 0);
}

TEST(TriangleMeasure, OrientationOfThePlaneAndSpaceForms) {
  TriangleMeasure plane, space;
  plane.compute({0, 0}, {0, 1}, {1, 0});  // clockwise
  EXPECT_EQ(plane.area, -0.5);
  EXPECT_EQ(plane.zarea, -0.5);
  space.compute3({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  EXPECT_EQ(space.area, 0.5);  // unsigned in space
  EXPECT_EQ(space.zarea, -0.5);
  EXPECT_EQ(space.ratio, plane.ratio);  // radii do not depend on the order
}

TEST(TriangleMeasure, IndexRules) {
  struct Case {
    DPoint2 p1, p2, p3;
    int longest, shortest;
  } cases[] = {
      // sides (|p2-p3|, |p1-p3|, |p1-p2|)
      {{0, 0}, {3, 0}, {0, 4}, 1, 3},      // (5, 4, 3)
      {{0, 0}, {4, 0}, {0, 3}, 1, 2},      // (5, 3, 4)
      {{0, 0}, {0, 5}, {4, 3}, 2, 1},      // (sqrt 20, 5, 5): side 3 only ties side 2
      {{0, 0}, {2, 0}, {1, 0}, 3, 2},      // (1, 1, 2): equal first sides make 2 the shortest
      {{0, 0}, {1, 0}, {0.5, 5}, 1, 3},    // (s, s, 1): equal first sides, 1 stays longest
      {{0, 0}, {0, 0}, {0, 0}, 1, 2},      // all equal
  };
  for (const Case& k : cases) {
    TriangleMeasure t;
    t.compute(k.p1, k.p2, k.p3);
    EXPECT_EQ(t.longest, k.longest) << t.side[1] << " " << t.side[2] << " " << t.side[3];
    EXPECT_EQ(t.shortest, k.shortest) << t.side[1] << " " << t.side[2] << " " << t.side[3];
  }
}

TEST(TriangleMeasure, EquilateralRatioIsTwo) {
  TriangleMeasure t;
  t.compute({0, 0}, {2, 0}, {1, std::sqrt(3.0)});
  EXPECT_NEAR(t.ratio, 2, 1e-14);
  EXPECT_NEAR(t.Rout, 2 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(t.Cout.x, t.Cin.x, 1e-15);
  EXPECT_NEAR(t.Cout.y, t.Cin.y, 1e-15);
}

TEST(TriangleMeasure, FlatTrianglesGetTheFloor) {
  TriangleMeasure t;
  t.compute({0, 0}, {1, 0}, {2, 0});  // s = 2, K = 0, F = 0.004
  EXPECT_EQ(t.Rin, 0.004 / 2);
  EXPECT_EQ(t.Rout, 0.25 * 1 * 2 * 1 / 0.004);
  EXPECT_TRUE(std::isfinite(t.ratio));
  EXPECT_EQ(t.area, 0);
  // Nearly flat corners whose Heron product rounds below zero still get finite radii.
  t.compute({0, 0}, {1e8, 1}, {2e8, 2.0000000001});
  EXPECT_TRUE(std::isfinite(t.Rin));
  EXPECT_TRUE(std::isfinite(t.Rout));
  EXPECT_GT(t.Rin, 0);
}

TEST(TriangleMeasure, SpaceFormAgainstClosedForms) {
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 200; ++i) {
    const DPoint3 a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)}, c{u(rng), u(rng), u(rng)};
    TriangleMeasure t;
    t.compute3(a, b, c);
    const double area = DPoint::area3(a, b, c);
    if (area < 0.05) continue;
    EXPECT_NEAR(t.area, area, 1e-14);
    // Circumcentre: equidistant from the corners, at distance Rout, in the plane.
    const double da = DPoint::length(t.Cout - a), db = DPoint::length(t.Cout - b),
                 dc = DPoint::length(t.Cout - c);
    EXPECT_NEAR(da, t.Rout, 1e-11);
    EXPECT_NEAR(db, t.Rout, 1e-11);
    EXPECT_NEAR(dc, t.Rout, 1e-11);
    DPoint3 n;
    DPoint::normal(n, a, b, c);
    EXPECT_NEAR(DPoint::dot(t.Cout - a, n), 0, 1e-11);
    // Inradius = area / s; the incentre's distance to each side is Rin.
    EXPECT_NEAR(t.Rin, area / ((t.side[1] + t.side[2] + t.side[3]) / 2), 1e-12);
    const double edges[3] = {DPoint::length(DPoint::cross(t.Cin - b, c - b)) / t.side[1],
                             DPoint::length(DPoint::cross(t.Cin - a, c - a)) / t.side[2],
                             DPoint::length(DPoint::cross(t.Cin - a, b - a)) / t.side[3]};
    for (double e : edges) EXPECT_NEAR(e, t.Rin, 1e-11);
  }
}

TEST(TriangleMeasure, CopyAndArrays) {
  TriangleMeasure a, b;
  a.compute({0, 0}, {1, 0}, {0, 1});
  b.copy(a);
  EXPECT_EQ(b.ratio, a.ratio);
  EXPECT_EQ(b.Cout, a.Cout);
  EXPECT_EQ(b.longest, 1);

  TriangleMeasureVector v(3, 0);
  EXPECT_EQ(v.length(), 3);
  EXPECT_EQ(v.limit(), 3);
  EXPECT_EQ(v.name(), nullptr);
  for (int i = 1; i <= 3; ++i) v[i].compute({0, 0}, {double(i), 0}, {0, 1});
  TriangleMeasureVector w;
  w.copy(v);
  EXPECT_EQ(w.length(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(w[i].side[3], i);
    EXPECT_EQ(w[i].area, v[i].area);
  }
  static const char circles[] = "circles";
  w.resize(10, 4, circles);
  EXPECT_EQ(w.name(), circles);
  EXPECT_EQ(w.limit(), 10);
  EXPECT_EQ(w[2].side[3], 2);  // kept across growth
  EXPECT_EQ(w[9].Cout, (DPoint3{0, 0, 0}));
  w.release();
  EXPECT_EQ(w.length(), 0);
  EXPECT_EQ(w.limit(), 0);
}
