// dnurbcurve: location and clamping, the basis against the recursive Cox-de Boor definition
// (partition of unity, derivatives against central differences), the rational quarter circle,
// per-caller location records and the refused inputs.
#include "numerics/dnurbcurve.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "numerics/NurbWork.h"
#include "base/ThreadTable.h"
#include "support/Raised.h"
#include "support/VectorTestSupport.h"

namespace {

// A pointer to one instance of the helper template, so calls can pass a braced list. The first
// listed value becomes element 1.
constexpr auto make = &vector_test::vector_of<DVector, double>;

// The B-spline N_{i,p} of the curve's knots by the recursive definition (0/0 taken as 0),
// half-open spans; the last span of the knot range also takes its right end.
double cox_de_boor(const dnurbcurve& c, int i, int p, double x) {
  // Degree 0 is the indicator of one span. Taking a <= x < b gives an interior knot to exactly one
  // span, which the partition of unity depends on. At the right end of the range no half-open span
  // would hold x, so span m takes it explicitly.
  if (p == 0) {
    const double a = c.t(i), b = c.t(i + 1);
    // The last span of the knot range also holds its right end.
    if (x == c.t(c.m + 1)) return i == c.m ? 1 : 0;
    return a <= x && x < b ? 1 : 0;
  }
  double v = 0;
  // Repeated knots make a denominator zero. Skipping that term is what takes 0/0 as 0; without the
  // tests a clamped end or a double knot would give NaN.
  const double d1 = c.t(i + p) - c.t(i), d2 = c.t(i + p + 1) - c.t(i + 1);
  if (d1 > 0) v += (x - c.t(i)) / d1 * cox_de_boor(c, i, p - 1, x);
  if (d2 > 0) v += (c.t(i + p + 1) - x) / d2 * cox_de_boor(c, i + 1, p - 1, x);
  return v;
}

// Knot vectors to try: uniform, scaled uniform, non-uniform with a double knot, periodic.
struct KnotCase {
  const char* what;
  std::function<void(dnurbcurve&, int degree)> build;
};

// The list is built once and shared by the tests. Each entry builds a curve for the degree it is
// given, so one entry covers degrees 1 to 3.
const std::vector<KnotCase>& knot_cases() {
  static const std::vector<KnotCase> cases = {
      {"uniform clamped", [](dnurbcurve& c, int p) { c.make_uniform(7, p, false); }},
      {"uniform periodic", [](dnurbcurve& c, int p) { c.make_uniform(7, p, true); }},
      {"step", [](dnurbcurve& c, int p) { c.make_uniform_step(6, p, false, 0.25); }},
      {"non-uniform",
       [](dnurbcurve& c, int p) {
         // The double knot 1.2 makes span 4 empty, since t_4 = t_5. With nine values m is 9 - p,
         // so for degree 3 the range ends at t_7 = 3.5 and for degree 1 at t_9 = 4.1.
         c.set_knots(make({0, 0.3, 0.35, 1.2, 1.2, 2.0, 3.5, 4, 4.1}), p, false);
       }},
      {"non-uniform periodic",
       [](dnurbcurve& c, int p) { c.set_knots(make({0, 0.5, 1.75, 2, 3.25, 4, 5, 6}), p, true); }},
  };
  return cases;
}

TEST(dnurbcurve, LocateClampsAndFlags) {
  dnurbcurve c;
  // The number of knot values sets n, and m = n - degree counts the spans: 4 values of degree 1
  // give spans [0, 1], [1, 2] and [2, 3].
  c.set_knots(make({0, 1, 2, 3}), 1, false);
  ASSERT_EQ(c.n, 4);
  ASSERT_EQ(c.m, 3);
  double x = 1.5;
  NurbBasis N;
  // 1.5 is the middle of span 2, so both linear functions are one half.
  EXPECT_EQ(c.basis_at(N, x), 2);
  EXPECT_EQ(N[0], 0.5);
  EXPECT_EQ(N[1], 0.5);
  // locate moves x into the range through its reference. The record is flagged only when x lies
  // more than half an end span outside: here that is 0.5, so -0.2 is clamped silently while -0.6
  // is clamped and flagged.
  x = -0.2;
  EXPECT_EQ(c.locate(x), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(c.location.out_of_range, 0);
  x = -0.6;
  EXPECT_EQ(c.locate(x), 1);
  EXPECT_EQ(c.location.out_of_range, 1);
  // out_x keeps the value as the caller passed it, since x itself has already been overwritten by
  // the clamped one.
  EXPECT_EQ(c.location.out_x, -0.6);
  x = 3.7;
  EXPECT_EQ(c.locate(x), 3);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(c.location.out_x, 3.7);
  // A later call that is not flagged clears the flag left by 3.7.
  x = 3.4;
  c.locate(x);
  EXPECT_EQ(c.location.out_of_range, 0);  // within half the last span
}

TEST(dnurbcurve, EachCallerKeepsItsOwnLocationRecord) {
  dnurbcurve c;
  c.make_uniform(6, 3, false);
  // A cursor passed to locate takes the place of the curve's own record, so two callers can use
  // one curve without overwriting each other's flags.
  NurbCursor a, b;
  double xa = -5, xb = 2.5;
  c.locate(xa, &a);
  c.locate(xb, &b);
  EXPECT_EQ(a.out_of_range, 1);
  EXPECT_EQ(a.out_x, -5);
  EXPECT_EQ(b.out_of_range, 0);
  EXPECT_EQ(c.location.out_of_range, 0);  // the curve's own record is untouched
  EXPECT_EQ(c.location.hint, 0);
  // A NaN is reported as out of range. Every ordered comparison with NaN is false, so a change to
  // the range check must keep this case in mind.
  double xn = std::nan("");
  c.locate(xn, &b);
  EXPECT_EQ(b.out_of_range, 1);
}

TEST(dnurbcurve, ClampedCubicExtensionKnotsAndEndValues) {
  dnurbcurve c;
  c.make_uniform_step(6, 3, false, 0.5);  // t_1 .. t_4 = 0, 0.5, 1, 1.5
  // Clamping repeats the end knots three times more on each side, which gives a cubic four equal
  // knots at each end. The curve therefore starts at its first control, 3, and ends at its last,
  // 9.
  for (int i = -2; i <= 0; ++i) EXPECT_EQ(c.t(i), 0);
  for (int i = 5; i <= 7; ++i) EXPECT_EQ(c.t(i), 1.5);
  const DVector controls = make({3, -1, 4, 1, 5, 9});
  double x = 0;
  EXPECT_DOUBLE_EQ(c.value(controls, 0, x), 3);
  x = 1.5;
  EXPECT_DOUBLE_EQ(c.value(controls, 0, x), 9);
  // Periodic extensions repeat the end spans.
  dnurbcurve p;
  p.set_knots(make({0, 1, 3, 6, 0, 0}), 2, true);  // n 6, m 4: t_1..t_5 = 0, 1, 3, 6, 0
  EXPECT_EQ(p.t(0), p.t(1) - (p.t(5) - p.t(4)));
  EXPECT_EQ(p.t(6), p.t(5) + (p.t(2) - p.t(1)));
}

TEST(dnurbcurve, BasisMatchesTheRecursiveDefinition) {
  std::mt19937 rng(17);
  for (int p = 1; p <= 3; ++p) {
    for (const KnotCase& kc : knot_cases()) {
      SCOPED_TRACE(std::string(kc.what) + " degree " + std::to_string(p));
      dnurbcurve c;
      kc.build(c, p);
      std::uniform_real_distribution<double> u(c.t(1), c.t(c.m + 1));
      for (int trial = 0; trial < 200; ++trial) {
        // The first two trials pin the exact ends of the range, which random draws would hardly
        // hit; the others are spread over it.
        double x = trial == 0 ? c.t(1) : trial == 1 ? c.t(c.m + 1) : u(rng);
        NurbBasis N, D1, D2;
        // The span s found here must be passed on to the derivative calls, which do not search for
        // it. Since basis_at may also clamp x, it has to run before them.
        const int s = c.basis_at(N, x);
        c.basis_d1(D1, x, s);
        c.basis_d2(D2, x, s);
        double sum = 0, sum1 = 0, sum2 = 0;
        for (int j = 0; j <= p; ++j) {
          // In span s only the functions s - p to s can be nonzero, and entry j of the local array
          // is function s - p + j. For s = 4 and p = 3 the entries are functions 1 to 4.
          EXPECT_NEAR(N[j], cox_de_boor(c, s - p + j, p, x), 1e-13) << "x " << x << " j " << j;
          sum += N[j];
          sum1 += D1[j];
          sum2 += D2[j];
        }
        // The functions sum to 1 everywhere, so their first and second derivatives sum to 0. The
        // tolerance grows with the order because each differentiation divides by knot distances,
        // as small as 0.05 here, and magnifies rounding.
        EXPECT_NEAR(sum, 1, 1e-13);
        EXPECT_NEAR(sum1, 0, 1e-10);
        EXPECT_NEAR(sum2, 0, 1e-8);
        if (p == 1) {
          for (int j = 0; j <= p; ++j) EXPECT_EQ(D2[j], 0);
        }
      }
    }
  }
}

TEST(dnurbcurve, DerivativesMatchCentralDifferences) {
  std::mt19937 rng(23);
  for (int p = 1; p <= 3; ++p) {
    for (const KnotCase& kc : knot_cases()) {
      SCOPED_TRACE(std::string(kc.what) + " degree " + std::to_string(p));
      dnurbcurve c;
      kc.build(c, p);
      int checked = 0;
      for (int s = 1; s <= c.m; ++s) {
        const double a = c.t(s), b = c.t(s + 1);
        // Empty spans, such as the one at the double knot, have no interior to sample.
        if (b - a < 1e-3) continue;
        // The draws stay a tenth of the span away from both knots and h is only 1e-5 of it, so x -
        // h and x + h lie in the same polynomial piece. Across a knot the difference quotient
        // would mix two pieces.
        std::uniform_real_distribution<double> u(a + 0.1 * (b - a), b - 0.1 * (b - a));
        for (int trial = 0; trial < 10; ++trial) {
          const double x = u(rng), h = 1e-5 * (b - a);
          NurbBasis lo, hi, d1lo, d1hi, D1, D2;
          c.basis(lo, x - h, s);
          c.basis(hi, x + h, s);
          c.basis_d1(d1lo, x - h, s);
          c.basis_d1(d1hi, x + h, s);
          c.basis_d1(D1, x, s);
          c.basis_d2(D2, x, s);
          NurbBasisTable all;
          // basis_all fills function j in the first index and derivative order in the second.
          // Orders 1 and 2 must equal the separate calls bit for bit, and order 3 must be 0 for
          // degrees below 3.
          c.basis_all(all, s, 3, x);
          for (int j = 0; j <= p; ++j) {
            // Adding 1 to the magnitude makes the tolerance relative for large derivatives and
            // absolute for those near zero.
            const double scale1 = 1 + std::fabs(D1[j]), scale2 = 1 + std::fabs(D2[j]);
            EXPECT_NEAR(D1[j], (hi[j] - lo[j]) / (2 * h), 1e-6 * scale1);
            EXPECT_NEAR(D2[j], (d1hi[j] - d1lo[j]) / (2 * h), 1e-5 * scale2);
            EXPECT_EQ(all[j][1], D1[j]);
            EXPECT_EQ(all[j][2], D2[j]);
            if (p < 3) {
              EXPECT_EQ(all[j][3], 0);
            }
          }
          ++checked;
        }
      }
      // Guards against the test passing without having compared anything, should every span be
      // skipped.
      EXPECT_GT(checked, 0);
    }
  }
}

TEST(dnurbcurve, WholeBasisFunctionsAgreeWithTheSpanBasis) {
  for (int p = 1; p <= 3; ++p) {
    dnurbcurve c;
    c.set_knots(make({0, 0.5, 1.5, 2, 3, 4.5, 5, 6}), p, false);
    for (double x : {0.0, 0.2, 0.9, 1.7, 2.5, 4.0, 5.9, 6.0}) {  // no interior knots
      NurbBasis N, D1, D2;
      const int s = c.basis_at(N, x);  // x is clamped into the knot range here
      c.basis_d1(D1, x, s);
      c.basis_d2(D2, x, s);
      // N_{s-p+local,p} is basis_function(j) with j = s - p + local + 2 (cubic) or + 1.
      for (int local = 0; local <= p; ++local) {
        // Whole functions are numbered with an offset that depends on the degree. In span 2 the
        // cubic functions are j = 1 to 4, and the linear ones are j = 2 and 3.
        const int j = s - p + local + (p == 3 ? 2 : 1);
        EXPECT_DOUBLE_EQ(c.basis_function(j, x), N[local]) << p << " " << x << " " << j;
        EXPECT_DOUBLE_EQ(c.basis_function_d1(j, x), D1[local]);
        EXPECT_DOUBLE_EQ(c.basis_function_d2(j, x), D2[local]);
      }
      // Outside its support a function is 0.
      const int far = s + 3 + (p == 3 ? 2 : 1);
      EXPECT_EQ(c.basis_function(far, x), 0);
    }
  }
}

TEST(dnurbcurve, CurveEvaluationsAgree) {
  dnurbcurve c;
  // Seven values and degree 3 leave m = 4, so the range is t_1 to t_5, from 0 to 4. The two
  // trailing zeros only bring the list to the number of controls.
  c.set_knots(make({0, 1, 2.5, 3, 4, 0, 0}), 3, false);  // n 7, m 4
  DVector values = make({1, 3, -2, 5, 0.5, 4, 2});
  DPoint2Vector P2;
  DPoint3Vector P3;
  DMatrix M(7, 3);
  for (int i = 1; i <= 7; ++i) {
    // Each control set is a fixed multiple of the scalar values in one coordinate. The curve is
    // linear in its controls, so every form can be checked against the scalar result v.
    P2.push({values[i], 2 * values[i]});
    P3.push({values[i], -values[i], i * 1.0});
    M(i, 1) = values[i];
    M(i, 2) = i;
    M(i, 3) = 1;
  }
  for (int order = 0; order <= 2; ++order) {
    for (double x0 : {0.3, 1.7, 2.9, 3.99}) {
      double x = x0;
      const double v = c.value(values, order, x);
      DPoint2 q2;
      // The evaluations take x by reference and may clamp it. The assignment in the argument
      // yields x itself, reset to x0, so each form starts from the same parameter.
      c.point2(q2, P2, order, x = x0);
      EXPECT_DOUBLE_EQ(q2.x, v);
      EXPECT_DOUBLE_EQ(q2.y, 2 * v);
      DPoint3 q3;
      c.point3(q3, P3, order, x = x0);
      EXPECT_DOUBLE_EQ(q3.y, -v);
      DVector out;
      c.vector(out, M, order, x = x0);
      ASSERT_EQ(out.length, 3);
      EXPECT_DOUBLE_EQ(out[1], v);
      EXPECT_DOUBLE_EQ(c.component(M, 1, order, x = x0), v);
      // Column 3 is all ones: the curve of ones is 1 with zero derivatives.
      EXPECT_NEAR(out[3], order == 0 ? 1 : 0, 1e-12);
    }
  }
}

TEST(dnurbcurve, RationalFormsWithEqualWeightsEqualThePlainCurve) {
  dnurbcurve c;
  c.make_uniform(6, 3, false);
  const DVector values = make({0, 2, -1, 3, 1, 4});
  // Equal weights cancel in the quotient, so the result must not depend on their size; 3.5 would
  // expose a missing division that 1 hides.
  for (double scale : {1.0, 3.5}) {
    DPoint2Vector P;
    DMatrix M(6, 2);
    DPoint3Vector P3;
    DPoint4Vector P4;
    for (int i = 1; i <= 6; ++i) {
      P.push({values[i], scale});
      M(i, 1) = values[i];
      M(i, 2) = scale;
      P3.push({values[i], 2 * values[i], scale});
      P4.push({values[i], 2 * values[i], -values[i], scale});
    }
    for (int order = 0; order <= 2; ++order) {
      for (double x0 : {1.2, 2.5, 3.9}) {
        double x = x0;
        const double plain = c.value(values, order, x);
        EXPECT_NEAR(c.rational_value(P, order, x = x0), plain, 1e-12);
        DVector out;
        // The last column of M holds the weights, so two columns give one output component.
        c.rinterp(out, M, order, x = x0);
        ASSERT_EQ(out.length, 1);
        EXPECT_NEAR(out[1], plain, 1e-12);
        double o2[2], o3[3];
        c.rinterp2(o2, P3, order, x = x0);
        EXPECT_NEAR(o2[1], 2 * plain, 1e-12);
        c.rinterp3(o3, P4, order, x = x0);
        EXPECT_NEAR(o3[2], -plain, 1e-12);
        double wv[2];
        c.weighted_value(wv, P, order, x = x0);
        // The weighted sums come before the division: coordinates are stored unweighted and
        // multiplied by their weight during evaluation. With constant weights the second sum is
        // the weight itself, and its derivatives are 0.
        EXPECT_NEAR(wv[0], scale * plain, 1e-12);
        EXPECT_NEAR(wv[1], order == 0 ? scale : 0, 1e-12);
      }
    }
  }
}

TEST(dnurbcurve, RationalQuadraticIsAnExactQuarterCircle) {
  dnurbcurve c;
  c.set_knots(make({0, 1, 0}), 2, false);  // n 3, m 1: one span on [0, 1], clamped
  DPoint3Vector P;
  const double w = std::sqrt(0.5);
  // Controls (x, y, weight): the corner (1, 1) carries the weight cos(45 degrees).
  P.push({1, 0, 1});
  P.push({1, 1, w});
  P.push({0, 1, 1});
  DMatrix M(3, 3);
  for (int i = 1; i <= 3; ++i) {
    M(i, 1) = P[i].x;
    M(i, 2) = P[i].y;
    M(i, 3) = P[i].z;
  }
  for (int k = 0; k <= 20; ++k) {
    const double u = k / 20.0;
    double x = u, p[2], d1[2], d2[2];
    // At u = 0.5 the basis is 0.25, 0.5, 0.25 and the weight sum is 0.5 + 0.5 * 0.7071 = 0.8536.
    // Then x = (0.25 + 0.3536) / 0.8536 = 0.7071, and y is the same: the point at 45 degrees.
    c.rinterp2(p, P, 0, x);
    c.rinterp2(d1, P, 1, x = u);
    c.rinterp2(d2, P, 2, x = u);
    EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1, 1e-14) << u;
    // The tangent is perpendicular to the radius; differentiating once more,
    // |C'|^2 + C.C'' = 0.
    EXPECT_NEAR(p[0] * d1[0] + p[1] * d1[1], 0, 1e-13) << u;
    EXPECT_NEAR(d1[0] * d1[0] + d1[1] * d1[1] + p[0] * d2[0] + p[1] * d2[1], 0, 1e-12) << u;
    DVector out;
    c.rinterp(out, M, 2, x = u);
    EXPECT_NEAR(out[1], d2[0], 1e-13);
    EXPECT_NEAR(out[2], d2[1], 1e-13);
  }
  double x = 0;
  double p[2];
  c.rinterp2(p, P, 0, x);
  // At the clamped start only the first control contributes, so the point comes out exactly and no
  // tolerance is needed.
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 0);
}

TEST(dnurbcurve, RinterpKeepsItsSumsInTheThreadWorkRecord) {
  ThreadRecord* record = find_thread_record(-1);
  // Work left in this thread's record by earlier evaluations is released first, so the byte count
  // taken next is a clean baseline.
  release_current_nurb_work();
  const int64_t before = record->bytes_in_use;
  dnurbcurve c;
  c.make_uniform(4, 1, false);
  DMatrix M(4, 3);
  M.Fill(1.0);
  DVector out;
  double x = 2.5;
  c.rinterp(out, M, 1, x);
  ASSERT_NE(record->work[nurb_work_slot], nullptr);
  // The sums hold one entry per column, two coordinates and the weight, while the derivative array
  // leaves the weight out.
  EXPECT_EQ(nurb_work(record).sums.length, 3);
  EXPECT_EQ(nurb_work(record).derivative1.length, 2);
  release_current_nurb_work();
  EXPECT_EQ(record->work[nurb_work_slot], nullptr);
  // The matrix, the output and the curve's arrays were all allocated after the baseline, so they
  // have to go before the byte counts can be compared.
  out.release();
  M.Release();
  c.knots.release();
  c.inv1.release();
  EXPECT_EQ(record->bytes_in_use, before);
  // One column: nothing to write.
  DMatrix one(4, 1);
  c.make_uniform(4, 1, false);
  c.rinterp(out, one, 0, x = 2.5);
  EXPECT_EQ(out.length, 0);
}

TEST(dnurbcurve, ChordLengthKnots) {
  dnurbcurve c;
  DPoint2Vector P;
  P.push({0, 0});
  P.push({3, 4});
  P.push({3, 5});
  c.make_chord_length2(P, 1, false);
  // The knots are running distances between the points: 5 from (0, 0) to (3, 4), then 1 more to
  // (3, 5).
  EXPECT_EQ(c.t(1), 0);
  EXPECT_EQ(c.t(2), 5);
  EXPECT_EQ(c.t(3), 6);
  // A degree-1 curve through the points by chord length passes through them.
  double x = 5;
  DPoint2 q;
  c.point2(q, P, 0, x);
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 4);
  DPoint3Vector S;
  S.push({0, 0, 0});
  S.push({1, 2, 2});
  S.push({1, 2, 3});
  S.push({1, 2, 5});
  c.make_chord_length3(S, 3, false);
  // Four controls of degree 3 leave a single span, from 0 to the first chord length, sqrt(1 + 4 +
  // 4) = 3.
  EXPECT_EQ(c.m, 1);
  EXPECT_EQ(c.t(2), 3);
}

TEST(dnurbcurve, RefusedInputs) {
  dnurbcurve c;
  c.make_uniform(4, 3, false);
  const DVector short_controls = make({1, 2, 3});
  const DVector controls = make({1, 2, 3, 4});
  double x = 1.5;
  NurbBasis N;
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {[&] { c.value(controls, 3, x); }, "Derivative order not supported"},
      {[&] { c.value(controls, -1, x); }, "Derivative order not supported"},
      {[&] { c.basis_order(N, x, 3); }, "Derivative order not supported"},
      {[&] { c.value(short_controls, 0, x); }, "Length Error 3:4 in dnurbcurve::value"},
      {[&] { dnurbcurve d; d.set_size(5, 0); }, dnurbcurve::bad_degree},
      {[&] { dnurbcurve d; d.set_size(5, 4); }, dnurbcurve::bad_degree},
      {[&] { dnurbcurve d; d.make_uniform(3, 3, false); }, dnurbcurve::too_few_controls},
      {[&] { dnurbcurve d; d.set_interpolation_knots(controls, 2, false); },
       dnurbcurve::no_degree2_interpolation},
  };
  // Each body runs on its own and must raise exactly its message. The degree cases fix the
  // accepted range at 1 to 3, and a cubic needs at least four controls. Length errors read as
  // found:needed, so 3:4 is three controls where the curve has four.
  for (const auto& k : cases) EXPECT_EQ(raised(k.body), k.message);
}

TEST(dnurbcurve, InterpolationThroughSquaresHasNaturalEnds) {
  dnurbcurve c;
  const DVector params = make({0, 1, 2, 3});
  DMatrix D(4, 2), C;
  for (int i = 1; i <= 4; ++i) {
    // Squares have the second derivative 2, which natural ends force to 0. The spline therefore
    // meets this column only at the parameters and is not compared with x^2 between them.
    D(i, 1) = (i - 1) * (i - 1);
    D(i, 2) = 5 - i;  // linear data: reproduced exactly
  }
  c.interpolate(C, params, D, 3, false);
  // A cubic through L points has L + 2 controls: L equations come from the data and two from the
  // zero second derivatives at the ends. The first and last controls are the end data, 0 and 9.
  ASSERT_EQ(C.I, 6);
  ASSERT_EQ(C.J, 2);
  EXPECT_DOUBLE_EQ(C(1, 1), 0);
  EXPECT_DOUBLE_EQ(C(6, 1), 9);
  for (int i = 1; i <= 4; ++i) {
    double x = params[i];
    EXPECT_NEAR(c.component(C, 1, 0, x), D(i, 1), 1e-13);
    EXPECT_NEAR(c.component(C, 2, 0, x = params[i]), D(i, 2), 1e-13);
  }
  for (double end : {0.0, 3.0}) {
    double x = end;
    EXPECT_NEAR(c.component(C, 1, 2, x), 0, 1e-12);
  }
  for (double x0 : {0.4, 1.5, 2.7}) {
    double x = x0;
    // The second column is 5 - i at x = i - 1, that is 4 - x. A straight line already meets the
    // natural end conditions, so it is reproduced between the points as well.
    EXPECT_NEAR(c.component(C, 2, 0, x), 4 - x0, 1e-13);
    EXPECT_NEAR(c.component(C, 2, 1, x = x0), -1, 1e-13);
  }
}

TEST(dnurbcurve, InterpolationOfSineConvergesAtFourthOrder) {
  // Natural ends are exact for sin on [0, pi]: its second derivative vanishes there.
  std::vector<double> errors;
  // These counts give 5, 10, 20 and 40 intervals, so each step halves the spacing.
  for (int L : {6, 11, 21, 41}) {
    dnurbcurve c;
    DVector params;
    DMatrix D(L, 1), C;
    for (int i = 1; i <= L; ++i) {
      params.push(std::numbers::pi * (i - 1) / (L - 1));
      D(i, 1) = std::sin(params[i]);
    }
    c.interpolate(C, params, D, 3, false);
    double worst = 0;
    for (int k = 0; k <= 1000; ++k) {
      double x = std::numbers::pi * k / 1000;
      const double exact = std::sin(x);
      worst = std::max(worst, std::fabs(c.component(C, 1, 0, x) - exact));
    }
    errors.push_back(worst);
  }
  for (size_t k = 1; k < errors.size(); ++k) {
    // Halving the spacing of a fourth-order method divides the error by about 16, and log2(16) =
    // 4. The upper bound also catches an error that falls faster than the theory allows.
    const double order = std::log2(errors[k - 1] / errors[k]);
    EXPECT_GT(order, 3.7) << k;
    EXPECT_LT(order, 4.3) << k;
  }
  EXPECT_LT(errors.back(), 1e-6);
}

TEST(dnurbcurve, InterpolationRefusals) {
  dnurbcurve c;
  DMatrix D(3, 1), C;
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {[&] { c.interpolate(C, make({0, 1, 2}), D, 1, false); }, dnurbcurve::interpolation_degree},
      {[&] { DMatrix one(1, 1); c.interpolate(C, make({0}), one, 3, false); },
       dnurbcurve::too_few_parameters},
      {[&] { c.interpolate(C, make({0, 1, 1}), D, 3, false); }, dnurbcurve::unordered_parameters},
      {[&] { c.interpolate(C, make({0, 2, 1}), D, 3, false); }, dnurbcurve::unordered_parameters},
      {[&] { c.interpolate(C, make({0, 1}), D, 3, false); },
       "Length Error 3:2 in dnurbcurve::interpolate"},
  };
  // Only degree 3 gets past the degree check among these cases, parameters must increase strictly,
  // so both the equal pair and the falling pair are refused, and a single point is too few. The
  // length error gives the data rows first, then the parameters, 3:2.
  for (const auto& k : cases) EXPECT_EQ(raised(k.body), k.message);
}

}  // namespace
