// dnurbsurface: bilinear table builds, range flags per caller, scalar and component
// evaluations with their mixed derivatives against central differences.
#include "numerics/dnurbsurface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/VectorTestSupport.h"

namespace {

constexpr auto make = &vector_test::vector_of<DVector, double>;

// Data D[i][j] = f(U_i, V_j).
void table(DVector2& D, const DVector& U, const DVector& V,
           const std::function<double(double, double)>& f) {
  // The first index follows U and the second V. The surface builds and evaluations in these tests
  // expect their tables in this order.
  D.Resize(U.length, 0);
  for (int i = 1; i <= U.length; ++i) {
    D[i].resize(V.length, -1);
    for (int j = 1; j <= V.length; ++j) D[i][j] = f(U[i], V[j]);
  }
}

TEST(dnurbsurface, BilinearBuildReproducesTheTable) {
  const DVector U = make({0, 1}), V = make({0, 2});
  DVector2 D;
  // The corner values are 1 at (0, 0), 3 at (0, 2), 5 at (1, 0) and 11 at (1, 2). All differ, so
  // swapped axes would show.
  table(D, U, V, [](double u, double v) { return u == 0 ? (v == 0 ? 1 : 3) : (v == 0 ? 5 : 11); });
  dnurbsurface s;
  s.build(U, V, D, 1, false);
  ASSERT_EQ(s.controls.slices, 2);
  ASSERT_EQ(s.controls.slice_rows, 2);
  // In degree 1 the controls are the data themselves, which is why the tests may also hand the
  // data table to value as its controls.
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b) EXPECT_EQ(s.controls.element(a, b, 1), D[a][b]);
  DVector out(1);
  double u = 0.5, v = 1;
  s.vector(out, u, v, s.controls);
  // At the centre of the cell each corner weighs one quarter: 20 / 4 = 5.
  EXPECT_DOUBLE_EQ(out[1], (1 + 3 + 5 + 11) / 4.0);
  // Bilinear data f = 1 + 2u + 3v + uv are reproduced with their derivatives.
  const DVector U3 = make({0, 0.5, 2}), V3 = make({-1, 0, 1, 3});
  const auto f = [](double a, double b) { return 1 + 2 * a + 3 * b + a * b; };
  DVector2 F;
  table(F, U3, V3, f);
  dnurbsurface t;
  t.build(U3, V3, F, 1, false);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> ru(0, 2), rv(-1, 3);
  for (int n = 0; n < 50; ++n) {
    const double a = ru(rng), b = rv(rng);
    double x = a, y = b;
    EXPECT_NEAR(t.value(x, y, F), f(a, b), 1e-12);
    DMatrix d;
    t.derivatives(d, x = a, y = b, F, 3);  // reduced to the degree, 1
    // Entry (k + 1, l + 1) holds the derivative of order k in u and l in v. With the count reduced
    // to 1 the matrix is 2 by 2.
    ASSERT_EQ(d.I, 2);
    EXPECT_NEAR(d(1, 1), f(a, b), 1e-12);
    // For 1 + 2u + 3v + uv the u derivative is 2 + v, the v derivative 3 + u and the mixed one 1.
    EXPECT_NEAR(d(2, 1), 2 + b, 1e-12);
    EXPECT_NEAR(d(1, 2), 3 + a, 1e-12);
    EXPECT_NEAR(d(2, 2), 1, 1e-12);
  }
}

TEST(dnurbsurface, RangeFlagsPerCaller) {
  const DVector U = make({0, 1, 2}), V = make({0, 1});
  DVector2 D;
  table(D, U, V, [](double u, double v) { return u + v; });
  dnurbsurface s;
  s.build(U, V, D, 1, false);
  // Each cursor receives the flags of the calls it is passed to; calls without one write to the
  // surface's location.
  NurbSurfaceCursor inside, outside;
  double u = 1.2, v = 0.5;
  s.value(u, v, D, &inside);
  EXPECT_EQ(inside.flags, 0);
  u = -0.7;
  v = 5;
  EXPECT_DOUBLE_EQ(s.value(u, v, D, &outside), 0 + 1);  // clamped to (0, 1)
  // The flags add up: 1 stands for u and 2 for v. Here u is 0.7 below a first span of length 1 and
  // v is 4 above the end of its range, both more than half a span, so the result is 3.
  EXPECT_EQ(outside.flags, 3);
  EXPECT_EQ(outside.u_out, -0.7);
  EXPECT_EQ(outside.v_out, 5);
  // The clamped parameters are handed back through the references, while u_out and v_out keep the
  // original ones.
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(s.location.flags, 0);  // the surface's own record untouched
  u = -0.4;  // within half the first span
  v = 0.5;
  s.value(u, v, D);
  EXPECT_EQ(s.location.flags, 0);
  // At -0.6 the distance exceeds half of the first span and only u is flagged. Earlier calls with
  // cursors left this record at 0.
  u = -0.6;
  s.value(u, v, D);
  EXPECT_EQ(s.location.flags, 1);
  EXPECT_EQ(s.location.u_out, -0.6);
}

TEST(dnurbsurface, CubicDerivativesMatchCentralDifferences) {
  dnurbsurface s;
  s.u_knots.make_uniform(6, 3, false);
  // Seven values of degree 3 give 7 controls and four spans from 0 to 4, so the control table is 6
  // by 7.
  s.v_knots.set_knots(make({0, 0.5, 2, 2.5, 4, 0, 0}), 3, false);
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> r(-1, 1);
  DVector2 C;
  C.Resize(6, 0);
  DTensor3 T;
  T.Create(6, 7, 2, 6);
  for (int a = 1; a <= 6; ++a) {
    C[a].resize(7, -1);
    for (int b = 1; b <= 7; ++b) {
      C[a][b] = r(rng);
      T.element(a, b, 1) = C[a][b];
      // The second component is twice the first, so the component forms can be checked against the
      // scalar ones for every derivative.
      T.element(a, b, 2) = 2 * C[a][b];
    }
  }
  const double h = 1e-5;
  // The parameters are taken by value, so a clamp inside the evaluation cannot change u and v
  // between the terms of a difference.
  auto f = [&](double a, double b) { return s.value(a, b, C); };
  for (const auto& p : {std::pair{1.3, 0.7}, std::pair{2.9, 3.1}, std::pair{1.1, 2.2}}) {
    double u = p.first, v = p.second;
    DMatrix d;
    s.derivatives(d, u, v, C, 2);
    ASSERT_EQ(d.I, 3);
    EXPECT_NEAR(d(1, 1), f(u, v), 1e-14);
    EXPECT_NEAR(d(2, 1), (f(u + h, v) - f(u - h, v)) / (2 * h), 1e-7);
    EXPECT_NEAR(d(1, 2), (f(u, v + h) - f(u, v - h)) / (2 * h), 1e-7);
    // Second differences divide by h * h = 1e-10, which magnifies rounding near 1e-16 to about
    // 1e-6. That is why these two tolerances are far wider than those of the first derivatives.
    EXPECT_NEAR(d(2, 2), (f(u + h, v + h) - f(u + h, v - h) - f(u - h, v + h) + f(u - h, v - h)) / (4 * h * h), 1e-4);
    EXPECT_NEAR(d(3, 1), (f(u + h, v) - 2 * f(u, v) + f(u - h, v)) / (h * h), 1e-3);
    DTensor3 vd;
    s.vector_derivatives(vd, u, v, T, 2);
    ASSERT_EQ(vd.slices, 3);
    for (int k = 1; k <= 3; ++k)
      for (int l = 1; l <= 3; ++l) {
        // All nine combinations are compared, including those where both orders are 2, so the two
        // functions must agree on the whole table.
        EXPECT_NEAR(vd.element(k, l, 1), d(k, l), 1e-12);
        EXPECT_NEAR(vd.element(k, l, 2), 2 * d(k, l), 1e-12);
      }
    DVector out(2);
    s.vector(out, u, v, T);
    EXPECT_NEAR(out[1], d(1, 1), 1e-14);
    EXPECT_NEAR(out[2], 2 * d(1, 1), 1e-14);
  }
}

TEST(dnurbsurface, RefusedBuildsAndShortControls) {
  const DVector U = make({0, 1}), V = make({0, 1});
  DVector2 D;
  table(D, U, V, [](double u, double v) { return u * v; });
  dnurbsurface s;
  // The surface build takes degrees 1 and 3 in these tests and refuses 2, although a curve accepts
  // degree 2 when its knots are given directly.
  EXPECT_EQ(raised([&] { s.build(U, V, D, 2, false); }), "Unimplemented Nurb Degree");
  EXPECT_EQ(raised([&] { s.build(U, V, D, 4, false); }), "Unimplemented Nurb Degree");
  s.build(U, V, D, 1, false);
  DVector2 short_controls;
  short_controls.Resize(1, 0);
  short_controls[1].resize(2, -1);
  double u = 0.5, v = 0.5;
  // One row of controls is offered where the surface has two controls along u; the message gives
  // the found count first.
  EXPECT_EQ(raised([&] { s.value(u, v, short_controls); }),
            "Length Error 1:2 in dnurbsurface::value");
}

TEST(dnurbsurface, BicubicOfLinearDataIsLinear) {
  const DVector U = make({0, 1, 2}), V = make({0, 1, 2});
  DVector2 D;
  table(D, U, V, [](double u, double v) { return u + v; });
  dnurbsurface s;
  s.build(U, V, D, 3, false);
  // Each axis of three values gains two controls in degree 3, one for each natural end, which
  // gives 5 by 5.
  EXPECT_EQ(s.controls.slices, 5);
  EXPECT_EQ(s.controls.slice_rows, 5);
  EXPECT_EQ(s.system.I, 0);  // released after the build
  DVector out(1);
  for (double u0 : {0.0, 0.5, 1.0, 1.5, 2.0})
    for (double v0 : {0.0, 0.5, 1.0, 1.5, 2.0}) {
      double u = u0, v = v0;
      s.vector(out, u, v, s.controls);
      // u + v has zero second derivatives, so the natural end conditions cost nothing and the sum
      // is met between the data points too.
      EXPECT_NEAR(out[1], u0 + v0, 1e-12) << u0 << "," << v0;
    }
  // The corner controls equal the corner data.
  EXPECT_NEAR(s.controls.element(1, 1, 1), 0, 1e-14);
  // The far corner is the data value at (2, 2), which is 2 + 2 = 4.
  EXPECT_NEAR(s.controls.element(5, 5, 1), 4, 1e-13);
}

// The natural bicubic interpolant of g(u) h(v) is the product of the natural cubic splines of
// g and h: both satisfy every equation of the system, which has one solution.
TEST(dnurbsurface, BicubicOfAProductIsTheProductOfTheSplines) {
  const DVector U = make({0, 0.4, 1.1, 1.5, 2.6, 3.0}), V = make({-1, 0, 0.3, 1.7, 2});
  const auto g = [](double u) { return std::sin(u); };
  const auto h = [](double v) { return std::exp(v) + v * v * v; };
  DVector2 D;
  table(D, U, V, [&](double u, double v) { return g(u) * h(v); });
  dnurbsurface s;
  s.build(U, V, D, 3, false);
  dnurbcurve cu, cv;
  DMatrix du(U.length, 1), dv(V.length, 1), Cu, Cv;
  for (int i = 1; i <= U.length; ++i) du(i, 1) = g(U[i]);
  for (int j = 1; j <= V.length; ++j) dv(j, 1) = h(V[j]);
  // One curve is interpolated per axis from the factor alone, with the same degree and natural
  // ends as the surface, so products of the two give an independent reference.
  cu.interpolate(Cu, U, du, 3, false);
  cv.interpolate(Cv, V, dv, 3, false);
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> ru(0, 3), rv(-1, 2);
  DTensor3 d;
  for (int n = 0; n < 100; ++n) {
    const double u0 = ru(rng), v0 = rv(rng);
    double u = u0, v = v0;
    s.vector_derivatives(d, u, v, s.controls, 2);
    for (int k = 0; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l) {
        // The curve evaluations may clamp their parameter, so they work on fresh copies for each
        // pair of orders.
        double a = u0, b = v0;
        // Since the surface is a product, its derivative of order k in u and l in v is the product
        // of the two curve derivatives of those orders.
        const double expected = cu.component(Cu, 1, k, a) * cv.component(Cv, 1, l, b);
        EXPECT_NEAR(d.element(k + 1, l + 1, 1), expected, 1e-10 * (1 + std::fabs(expected)));
      }
  }
  // Through every data point; zero second derivative across the u borders.
  DVector out(1);
  for (int i = 1; i <= U.length; ++i)
    for (int j = 1; j <= V.length; ++j) {
      double u = U[i], v = V[j];
      s.vector(out, u, v, s.controls);
      EXPECT_NEAR(out[1], D[i][j], 1e-12);
    }
  for (double v0 : {-0.5, 0.9}) {
    double u = 0, v = v0;
    s.vector_derivatives(d, u, v, s.controls, 2);
    // Entry (3, 1) is the second u derivative without any v derivative, taken at the border u = 0.
    EXPECT_NEAR(d.element(3, 1, 1), 0, 1e-11);
  }
}

TEST(dnurbsurface, BicubicPassesThroughArbitraryData) {
  const DVector U = make({0, 1, 2, 4}), V = make({0, 0.5, 1, 3, 3.5});
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> r(-2, 2);
  DVector2 D;
  table(D, U, V, [&](double, double) { return r(rng); });
  dnurbsurface s;
  s.build(U, V, D, 3, false);
  DVector out(1);
  for (int i = 1; i <= U.length; ++i)
    for (int j = 1; j <= V.length; ++j) {
      double u = U[i], v = V[j];
      s.vector(out, u, v, s.controls);
      EXPECT_NEAR(out[1], D[i][j], 1e-12);
    }
  // The corner controls equal the corner data for any values. Four and five data points give 6 by
  // 7 controls, so the far corner is element (6, 7).
  EXPECT_NEAR(s.controls.element(1, 1, 1), D[1][1], 1e-14);
  EXPECT_NEAR(s.controls.element(6, 7, 1), D[4][5], 1e-14);
}

TEST(dnurbsurface, SolvingOneAxisAtATimeGivesTheSameControls) {
  // Uneven axes of 30 and 40 values and arbitrary data: the whole band system and the two
  // curve systems agree to rounding.
  DVector U, V;
  U.resize(30, 30);
  V.resize(40, 40);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> step(0.2, 1.5), r(-3, 3);
  // Every step is at least 0.2, so the axes increase strictly, as the build requires, while
  // staying uneven.
  for (int i = 1; i <= 30; ++i) U[i] = i == 1 ? 0 : U[i - 1] + step(rng);
  for (int j = 1; j <= 40; ++j) V[j] = j == 1 ? -2 : V[j - 1] + step(rng);
  DVector2 D;
  table(D, U, V, [&](double, double) { return r(rng); });
  DVector2 rows;  // rows[j][i] = D[i][j]
  rows.Resize(40, 40);
  for (int j = 1; j <= 40; ++j) {
    rows[j].resize(30, 30);
    for (int i = 1; i <= 30; ++i) rows[j][i] = D[i][j];
  }
  dnurbsurface whole, axes;
  whole.interpolate(U, V, D, false);
  // This form wants its data with the v index outside, hence the transposed table; the resulting
  // controls are still laid out like those of the other surface, u first.
  axes.interpolate_axes(U, V, rows);
  ASSERT_EQ(axes.controls.slices, whole.controls.slices);
  ASSERT_EQ(axes.controls.slice_rows, whole.controls.slice_rows);
  double largest = 0;
  // The bounds are the data counts plus the two controls added on each axis: 32 and 42.
  for (int a = 1; a <= 32; ++a)
    for (int b = 1; b <= 42; ++b)
      largest = std::max(largest, std::fabs(axes.controls.element(a, b, 1) - whole.controls.element(a, b, 1)));
  EXPECT_LT(largest, 1e-11);
  DVector out(1);
  // The coarse steps sample the rows 1, 8, 15, 22, 29 and the columns 1, 10, 19, 28, 37. The loop
  // over all controls has already compared the two solutions in full.
  for (int i = 1; i <= 30; i += 7)
    for (int j = 1; j <= 40; j += 9) {
      double u = U[i], v = V[j];
      axes.vector(out, u, v, axes.controls);
      EXPECT_NEAR(out[1], D[i][j], 1e-12);
    }
}

TEST(dnurbsurface, BuildRefusesMalformedAxes) {
  DVector2 D;
  table(D, make({0, 1}), make({0, 1}), [](double u, double v) { return u + v; });
  dnurbsurface s;
  // Two equal axis values leave an interval of length zero, and the next case has a single value
  // and therefore no interval at all. Both are refused as a bad axis.
  EXPECT_EQ(raised([&] { s.build(make({0, 0}), make({0, 1}), D, 3, false); }),
            dnurbsurface::bad_axis);
  EXPECT_EQ(raised([&] { s.build(make({0}), make({0, 1}), D, 1, false); }),
            dnurbsurface::bad_axis);
  // The axis is valid here, but the table has two rows for three u values, so the length check
  // reports 2:3.
  EXPECT_EQ(raised([&] { s.build(make({0, 1, 2}), make({0, 1}), D, 3, false); }),
            "Length Error 2:3 in dnurbsurface::build");
}

// Controls of a cubic surface: scalar values, plane points (value, 2 value), (value, weight)
// pairs and space points with weights, as 1-based arrays of point lists.
struct PointControls {
  static constexpr int nu = 6, nv = 5;
  DVector2 scalar;
  // The arrays have one element more than nu because the rows are addressed from 1; element 0
  // stays empty.
  DPoint2Vector plane[nu + 1], weighted[nu + 1];
  DPoint3Vector space[nu + 1];
  DPoint4Vector homogeneous[nu + 1];
  PointControls(double weight, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(-1, 1);
    scalar.Resize(nu, 0);
    for (int a = 1; a <= nu; ++a) {
      scalar[a].resize(nv, -1);
      for (int b = 1; b <= nv; ++b) {
        // One draw per control feeds every form, so each coordinate is a known multiple of the
        // scalar surface. The weight is stored beside the coordinates and is not multiplied into
        // them.
        const double x = r(rng);
        scalar[a][b] = x;
        plane[a].push({x, 2 * x});
        weighted[a].push({x, weight});
        space[a].push({x, -x, weight});
        homogeneous[a].push({x, 2 * x, 3 * x, weight});
      }
    }
  }
};

void cubic_knots(dnurbsurface& s) {
  s.u_knots.make_uniform(PointControls::nu, 3, false);
  // The number of v values must equal nv. Five values of degree 3 leave two spans, 0 to 0.5 and
  // 0.5 to 2, and the trailing zeros only make up the count.
  s.v_knots.set_knots(make({0, 0.5, 2, 0, 0}), 3, false);
}

TEST(dnurbsurface, PointFormsAgreeWithTheScalarSurface) {
  dnurbsurface s;
  cubic_knots(s);
  const PointControls P(1.0, 21);
  for (const auto& q : {std::pair{1.4, 0.3}, std::pair{2.7, 1.9}}) {
    double u = q.first, v = q.second;
    const double f = s.value(u, v, P.scalar);
    DPoint2 p2;
    s.point2(p2, u = q.first, v = q.second, P.plane);
    EXPECT_NEAR(p2.x, f, 1e-14);
    EXPECT_NEAR(p2.y, 2 * f, 1e-14);
    DPoint3 p3;
    s.point3(p3, u = q.first, v = q.second, P.space);
    EXPECT_NEAR(p3.y, -f, 1e-14);
    // The non-rational form treats the third coordinate like any other, without dividing by it.
    EXPECT_NEAR(p3.z, 1, 1e-14);  // the weights, all 1, sum to 1
    DMatrix d;
    s.derivatives(d, u = q.first, v = q.second, P.scalar, 3);
    DPoint2Matrix d2;
    s.derivatives2(d2, u = q.first, v = q.second, P.plane, 3);
    DPoint3Matrix d3;
    s.derivatives3(d3, u = q.first, v = q.second, P.space, 3);
    // A count of 3 gives orders 0 to 3 on each axis, which makes a 4 by 4 matrix.
    ASSERT_EQ(d2.I, 4);
    for (int k = 1; k <= 4; ++k)
      for (int l = 1; l <= 4; ++l) {
        EXPECT_NEAR(d2(k, l).x, d(k, l), 1e-12);
        EXPECT_NEAR(d2(k, l).y, 2 * d(k, l), 1e-12);
        EXPECT_NEAR(d3(k, l).y, -d(k, l), 1e-12);
      }
  }
}

TEST(dnurbsurface, RationalFormsWithEqualWeightsEqualThePlainSurface) {
  dnurbsurface s;
  cubic_knots(s);
  for (double weight : {1.0, 2.5}) {
    SCOPED_TRACE(weight);
    const PointControls P(weight, 5);
    // The last pair has v at the right end of its range, which must be evaluated in the last span.
    for (const auto& q : {std::pair{0.9, 1.1}, std::pair{3.3, 0.2}, std::pair{5.0, 2.0}}) {
      double u = q.first, v = q.second;
      DMatrix d;
      s.derivatives(d, u, v, P.scalar, 2);
      EXPECT_NEAR(s.rational_value(u = q.first, v = q.second, P.weighted), d(1, 1), 1e-13);
      DMatrix r;
      s.rational_derivatives(r, u = q.first, v = q.second, P.weighted, 3);
      ASSERT_EQ(r.I, 3);  // count reduced to 2
      DPoint2Matrix r2;
      s.rational_derivatives2(r2, u = q.first, v = q.second, P.space, 2);
      DPoint3Matrix r3;
      s.rational_derivatives3(r3, u = q.first, v = q.second, P.homogeneous, 2);
      for (int k = 0; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l) {
          // The rational derivatives are filled only up to a total order of 2, and the entries
          // beyond are 0. With k = 2 and l = 1 the plain surface has a derivative, yet 0 is
          // expected.
          const double expected = k + l <= 2 ? d(k + 1, l + 1) : 0;
          EXPECT_NEAR(r(k + 1, l + 1), expected, 1e-11) << k << "," << l;
          EXPECT_NEAR(r2(k + 1, l + 1).y, -expected, 1e-11);
          EXPECT_NEAR(r3(k + 1, l + 1).z, 3 * expected, 1e-11);
        }
      double p2[2];
      s.rational_point2(p2, u = q.first, v = q.second, P.space);
      EXPECT_NEAR(p2[1], -d(1, 1), 1e-13);
      DPoint3 p3;
      s.rational_point3(p3, u = q.first, v = q.second, P.homogeneous);
      EXPECT_NEAR(p3.y, 2 * d(1, 1), 1e-13);
      // The weighted sums add to what the caller holds.
      double wv[2] = {1, 1};
      s.weighted_value(wv, u = q.first, v = q.second, P.weighted);
      // The sums start from the 1 already stored: the first grows by the weight times the surface
      // value, the second by the weight, because the basis functions sum to 1.
      EXPECT_NEAR(wv[0], 1 + weight * d(1, 1), 1e-13);
      EXPECT_NEAR(wv[1], 1 + weight, 1e-13);
      DPoint4 w4{0, 0, 0, 0};
      s.weighted_point3(w4, u = q.first, v = q.second, P.homogeneous);
      EXPECT_NEAR(w4.w, weight, 1e-13);
      DPoint3Matrix wd;
      s.weighted_derivatives2(wd, u = q.first, v = q.second, P.space, 2);
      // No division takes place here, so the u derivative of the numerator is the constant weight
      // times the plain derivative.
      EXPECT_NEAR(wd(2, 1).x, weight * d(2, 1), 1e-11);
      EXPECT_NEAR(wd(2, 1).z, 0, 1e-11);  // the weight sum is constant
    }
  }
}

// The quarter circle swept along z: a rational quadratic in u times a line in v lies on the
// unit cylinder.
TEST(dnurbsurface, RationalQuarterCylinder) {
  // The three u controls describe the arc and the two v controls the line from z = 0 to z = 2. The
  // weights depend on u only, so they cancel along v and z equals v.
  dnurbsurface s;
  s.u_knots.set_knots(make({0, 1, 0}), 2, false);
  s.v_knots.set_knots(make({0, 2}), 1, false);
  const double w = std::sqrt(0.5);
  const DPoint3 corner[3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}};  // (x, y, weight)
  // Row 0 is unused, since the surface addresses its control rows from 1.
  DPoint4Vector C[4];
  for (int a = 1; a <= 3; ++a)
    for (double z : {0.0, 2.0}) C[a].push({corner[a - 1].x, corner[a - 1].y, z, corner[a - 1].z});
  DPoint3Matrix d;
  for (int k = 0; k <= 10; ++k)
    for (double v0 : {0.0, 0.7, 2.0}) {
      double u = k / 10.0, v = v0;
      DPoint3 p;
      s.rational_point3(p, u, v, C);
      EXPECT_NEAR(p.x * p.x + p.y * p.y, 1, 1e-14);
      EXPECT_NEAR(p.z, v0, 1e-14);
      s.rational_derivatives3(d, u = k / 10.0, v = v0, C, 1);
      const DPoint3 du = d(2, 1), dv = d(1, 2);
      // The circle has a constant radius, so its tangent is perpendicular to (x, y).
      EXPECT_NEAR(p.x * du.x + p.y * du.y, 0, 1e-13);  // tangent along the circle
      EXPECT_NEAR(dv.z, 1, 1e-13);
      // x does not depend on v, so its mixed derivative vanishes, although the weights vary with
      // u.
      EXPECT_NEAR(d(2, 2).x, 0, 1e-13);
    }
}

}  // namespace
