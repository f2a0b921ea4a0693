// Tetrahedron measures against closed forms, the edge index tie rule, the sign of the
// radii with the corner order, solid angles, and the record array.
#include "geometry/TetraMeasure.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {
const DPoint3 o{0, 0, 0}, ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
}

TEST(TetraMeasure, UnitTetrahedron) {
  TetraMeasure t;
  t.compute(o, ex, ey, ez);
  EXPECT_NEAR(t.volume, 1.0 / 6, 1e-16);
  EXPECT_NEAR(t.Rout, std::sqrt(3.0) / 2, 1e-15);
  EXPECT_NEAR(t.Rin, 1 / (3 + std::sqrt(3.0)), 1e-15);
  EXPECT_NEAR(t.Rin, 0.2113248654, 1e-10);
  EXPECT_NEAR(t.ratio, t.Rout / t.Rin, 0);
  EXPECT_EQ(t.Cout, (DPoint3{0.5, 0.5, 0.5}));
  const double c = t.Rin;  // the incentre of this corner tetrahedron is (r, r, r)
  EXPECT_NEAR(t.Cin.x, c, 1e-15);
  EXPECT_NEAR(t.Cin.y, c, 1e-15);
  EXPECT_NEAR(t.Cin.z, c, 1e-15);
  // Edges 1, 5, 6 are sqrt 2 long and 2, 3, 4 are 1: the first of equals wins.
  EXPECT_EQ(t.longest, 1);
  EXPECT_EQ(t.shortest, 2);
  const double edge2[7] = {0, 2, 1, 1, 1, 2, 2};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(t.edge2[k], edge2[k]) << k;
    EXPECT_EQ(t.edge[k], std::sqrt(edge2[k])) << k;
  }
}

TEST(TetraMeasure, EdgeNumbering) {
  // Distinct squared lengths identify each edge: p1 = 0, p2 = (1,0,0), p3 = (0,2,0), p4 = (0,0,3).
  TetraMeasure t;
  t.compute(o, {1, 0, 0}, {0, 2, 0}, {0, 0, 3});
  const double edge2[7] = {0, 1 + 4, 4, 1, 9, 1 + 9, 4 + 9};  // 2-3, 1-3, 1-2, 1-4, 2-4, 3-4
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.edge2[k], edge2[k]) << k;
  EXPECT_EQ(t.longest, 6);
  EXPECT_EQ(t.shortest, 3);
}

TEST(TetraMeasure, SwappedCornersMakeTheRadiiNegative) {
  TetraMeasure a, b;
  a.compute(o, ex, ey, ez);
  b.compute(o, ex, ez, ey);
  EXPECT_LT(b.Rin, 0);
  EXPECT_LT(b.Rout, 0);
  EXPECT_NEAR(b.Rin, -a.Rin, 1e-16);
  EXPECT_NEAR(b.Rout, -a.Rout, 1e-16);
  EXPECT_NEAR(b.ratio, a.ratio, 1e-14);
  EXPECT_EQ(b.volume, a.volume);
  EXPECT_GT(b.ratio, 0);
}

TEST(TetraMeasure, RegularTetrahedronRatioIsThree) {
  const double s = 1 / std::sqrt(2.0);
  TetraMeasure t;
  t.compute({1, 0, -s}, {-1, 0, -s}, {0, 1, s}, {0, -1, s});
  EXPECT_NEAR(std::fabs(t.ratio), 3, 1e-14);
  EXPECT_NEAR(std::fabs(t.volume), 8 / (6 * std::sqrt(2.0)) , 1e-14);  // edge 2: a^3 / (6 sqrt 2)
}

TEST(TetraMeasure, RandomTetrahedraAgainstClosedForms) {
  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 200; ++i) {
    const DPoint3 p[4] = {{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)},
                          {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
    TetraMeasure t;
    t.compute(p[0], p[1], p[2], p[3]);
    const double six_v = DPoint::dot(p[1] - p[0], DPoint::cross(p[2] - p[0], p[3] - p[0]));
    if (std::fabs(six_v) < 0.05) continue;
    EXPECT_NEAR(t.volume, std::fabs(six_v) / 6, 1e-15);
    // Circumcentre (relative to p1) is equidistant from all corners at |Rout|.
    const DPoint3 cout = p[0] + t.Cout;
    for (const DPoint3& q : p) EXPECT_NEAR(DPoint::length(cout - q), std::fabs(t.Rout), 1e-10);
    // Incentre is |Rin| from every face plane.
    const DPoint3 cin = p[0] + t.Cin;
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& f : faces) {
      DPoint3 n;
      DPoint::normal(n, p[f[0]], p[f[1]], p[f[2]]);
      EXPECT_NEAR(std::fabs(DPoint::dot(cin - p[f[0]], n)) / DPoint::length(n), std::fabs(t.Rin), 1e-10);
    }
    EXPECT_GE(t.ratio, 3 - 1e-9);  // the regular tetrahedron is best
  }
}

TEST(TetraMeasure, SolidAngles) {
  const double r = 1 / std::sqrt(2.0);
  struct Case {
    const char* what;
    DPoint3 p1, p2, p3, p4;
    double fraction, tolerance;
  } cases[] = {
      {"cube corner", o, ex, ey, ez, 0.125, 1e-15},
      {"cube corner, other order", o, ez, ey, ex, 0.125, 1e-15},
      {"cube corner, long edges", {1, 1, 1}, {5, 1, 1}, {1, 3, 1}, {1, 1, 9}, 0.125, 1e-15},
      {"regular tetrahedron vertex", {1, 0, -r}, {-1, 0, -r}, {0, 1, r}, {0, -1, r},
       (3 * std::acos(1.0 / 3) - 3.141592653589793) / (4 * 3.141592653589793), 1e-14},
      {"two edges nearly parallel", o, ex, {1, 1e-4, 0}, ez, 0, 0},
      {"flat corner spanning more than a half turn: a half space", o, ex, ey, {-1, -1, 0}, 0.5, 1e-15},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(TetraMeasure::solid_angle(k.p1, k.p2, k.p3, k.p4), k.fraction, k.tolerance) << k.what;
  EXPECT_NEAR(TetraMeasure::solid_angle({1, 0, -r}, {-1, 0, -r}, {0, 1, r}, {0, -1, r}), 0.0438699, 1e-7);
}

TEST(TetraMeasure, SolidAngleParallelThreshold) {
  // The edge to p3 at cosine c from the edge to p2.
  for (double c : {0.9999995, 0.999998}) {
    const DPoint3 p3{c, std::sqrt(1 - c * c), 0};
    const double w = TetraMeasure::solid_angle(o, ex, p3, ez);
    if (c > 0.999999)
      EXPECT_EQ(w, 0) << c;
    else
      EXPECT_NEAR(w, std::acos(c) / (4 * 3.141592653589793), 1e-12) << c;  // a wedge of angle acos c
  }
}

TEST(TetraMeasure, SolidAnglesOfTheCornersOfASplitCubeFillTheSphere) {
  // The eight octants around the origin, each the cone over three axis directions.
  double sum = 0;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) sum += TetraMeasure::solid_angle(o, {double(sx), 0, 0}, {0, double(sy), 0}, {0, 0, double(sz)});
  EXPECT_NEAR(sum, 1, 1e-14);
}

TEST(TetraMeasure, AssignPrintAndArrays) {
  TetraMeasure a, b;
  a.compute(o, {1, 0, 0}, {0, 2, 0}, {0, 0, 3});
  b.compute(o, ex, ey, ez);
  b.assign(a);
  EXPECT_EQ(b.Rin, a.Rin);
  EXPECT_EQ(b.Rout, a.Rout);
  EXPECT_EQ(b.ratio, a.ratio);
  EXPECT_EQ(b.volume, a.volume);
  EXPECT_EQ(b.Cin, a.Cin);
  EXPECT_EQ(b.Cout, a.Cout);
  EXPECT_EQ(b.longest, 1);  // edges and indices stay
  EXPECT_EQ(b.edge2[6], 2);

  TetraMeasure p;
  p.Rin = 0.5, p.Rout = 1.5, p.ratio = 3, p.volume = 0.25;
  p.Cin = {1, 2, 3};
  p.Cout = {4, 5, 6};
  EXPECT_EQ(captured([&](FILE* f) { p.print(f, 7); }),
            "7 Rin=0.5 Rout=1.5 Ratio=3 Vol=0.25 Cin=(1,2,3) Cout=4,5,6)\n");

  TetraMeasureVector v;
  static const char spheres[] = "spheres";
  v.resize(2, 5, spheres);
  EXPECT_EQ(v.name(), spheres);
  EXPECT_EQ(v.length(), 2);
  EXPECT_EQ(v.limit(), 5);
  v[1] = a;
  v[2] = b;
  TetraMeasureVector w(0, 1);
  w[1].compute(o, ex, ey, ez);
  w.copy(v);
  EXPECT_EQ(w.length(), 2);
  EXPECT_EQ(w.limit(), 5);
  EXPECT_EQ(w[1].ratio, a.ratio);
  EXPECT_EQ(w[1].longest, 1);   // only the measures are copied
  EXPECT_EQ(w[1].edge2[1], 2);  // the unit tetrahedron's edges stay
  EXPECT_EQ(w[2].volume, a.volume);
  EXPECT_EQ(w[2].longest, 0);   // a record never computed
}
