// Special functions against published values and the C++ library's own special functions,
// their symmetry and edge rules, and their error texts.
#include "math/SpecialFunctions.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

// Checks the special functions in several ways: single published values, a sweep against the
// standard library, and exact results at the edges. Further tests cover identities such as
// symmetry in x and P + Q = 1, and the joins where a function changes its method of calculation.
// Cuberoot is run from extreme starting values, and bad arguments must raise the expected texts.
// Most tests walk a local table of cases whose name or input is printed on failure.
constexpr double pi = 3.141592653589793;

}  // namespace

// The functions run while the table is being built, so one that throws ends the test before a
// single comparison is made.
TEST(SpecialFunctions, PublishedValues) {
  struct Case {
    const char* name;
    double value;
    double expected;
    double tolerance;  // relative
  };
  // Several expected values are closed forms. P(2, 1) is 1 - (1 + 1)/e, and Q(3, 5) is (1 + 5 +
  // 25/2) e^-5, which gives the 18.5. Gamma(1, 2) is the unnormalised upper integral, e^-2. For
  // Ei(1e-40) the series terms after the logarithm and Euler's constant are too small to matter.
  const Case cases[] = {
      {"J0(1)", Bessj0(1), 0.7651976866, 1e-8},
      {"J1(1)", Bessj1(1), 0.4400505857, 1e-8},
      {"Y0(1)", Bessy0(1), 0.0882569642, 1e-7},
      {"Y1(1)", Bessy1(1), -0.7812128213, 1e-8},
      {"I0(1)", Bessi0(1), 1.2660658778, 1e-7},
      {"I1(1)", Bessi1(1), 0.5651591040, 1e-7},
      {"K0(1)", Bessk0(1), 0.4210244382, 1e-7},
      {"K1(1)", Bessk1(1), 0.6019072302, 1e-7},
      {"J2(1)", Bessj(2, 1), 0.1149034849, 1e-7},
      {"J3(1)", Bessj(3, 1), 0.0195633540, 1e-7},
      {"Y2(1)", Bessy(2, 1), -1.6506826068, 1e-7},
      {"I2(1)", Bessi(2, 1), 0.1357476698, 1e-6},
      {"K2(1)", Bessk(2, 1), 1.6248388986, 1e-7},
      {"J5(10)", Bessj(5, 10), -0.2340615282, 1e-7},
      {"Gamma(5)", Gammaf(5), 24, 1e-10},
      {"Gamma(1/2)", Gammaf(0.5), std::sqrt(pi), 1e-10},
      {"lnGamma(10)", Gammaln(10), std::log(362880.0), 1e-10},
      {"P(2,1)", Gammap(2, 1), 1 - 2 / std::exp(1.0), 1e-9},
      {"Q(3,5)", Gammaq(3, 5), 18.5 * std::exp(-5.0), 1e-9},
      {"Gamma(1,2)", Gammai(1, 2), std::exp(-2.0), 1e-9},
      {"E1(1)", Expint(1, 1), 0.2193839344, 1e-9},
      {"E2(1)", Expint(2, 1), 0.1484955068, 1e-9},
      {"E1(0.5)", Expint(1, 0.5), 0.5597735948, 1e-9},
      {"E3(2)", Expint(3, 2), 0.0301333798, 1e-8},
      {"E0(2)", Expint(0, 2), std::exp(-2.0) / 2, 1e-15},
      {"Ei(1)", Ei(1), 1.8951178164, 1e-9},
      {"Ei(1e-40)", Ei(1e-40), std::log(1e-40) + 0.5772156649, 1e-15},
      {"erfc(0.5)", Erfc(0.5), 0.4795001222, 5e-7},
      {"erfc(-1)", Erfc(-1), 1.8427007929, 1e-7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.value, c.expected, c.tolerance * std::fabs(c.expected)) << c.name;
}

// The fits hold their published accuracy over the whole range, not only at 1.
TEST(SpecialFunctions, AgreeWithLibraryOverRange) {
  // std::function lets one table hold both plain functions and lambdas; the lambdas fix the order
  // n so that x is the one argument left.
  struct Case {
    const char* name;
    std::function<double(double)> ours;
    std::function<double(double)> library;
    double lo, hi, tolerance;  // absolute, scaled by max(1, |library value|)
  };
  // The Y and K ranges start above 0 because those functions diverge there, and Ei starts above 0
  // because of its logarithm. The Ei range runs to 60, so it covers both the power series and the
  // asymptotic form.
  const Case cases[] = {
      {"J0", Bessj0, [](double x) { return std::cyl_bessel_j(0.0, x); }, 0, 40, 2e-8},
      {"J1", Bessj1, [](double x) { return std::cyl_bessel_j(1.0, x); }, 0, 40, 2e-8},
      {"Y0", Bessy0, [](double x) { return std::cyl_neumann(0.0, x); }, 0.05, 40, 2e-8},
      {"Y1", Bessy1, [](double x) { return std::cyl_neumann(1.0, x); }, 0.05, 40, 2e-8},
      {"I0", Bessi0, [](double x) { return std::cyl_bessel_i(0.0, x); }, 0, 20, 2e-7},
      {"I1", Bessi1, [](double x) { return std::cyl_bessel_i(1.0, x); }, 0, 20, 2e-7},
      {"K0", Bessk0, [](double x) { return std::cyl_bessel_k(0.0, x); }, 0.05, 20, 2e-7},
      {"K1", Bessk1, [](double x) { return std::cyl_bessel_k(1.0, x); }, 0.05, 20, 2e-7},
      {"J4", [](double x) { return Bessj(4, x); }, [](double x) { return std::cyl_bessel_j(4.0, x); },
       0.05, 30, 1e-7},
      {"Y3", [](double x) { return Bessy(3, x); }, [](double x) { return std::cyl_neumann(3.0, x); },
       0.5, 30, 1e-7},
      {"I3", [](double x) { return Bessi(3, x); }, [](double x) { return std::cyl_bessel_i(3.0, x); },
       0.05, 20, 3e-7},
      {"K3", [](double x) { return Bessk(3, x); }, [](double x) { return std::cyl_bessel_k(3.0, x); },
       0.5, 20, 3e-7},
      {"erfc", Erfc, [](double x) { return std::erfc(x); }, -6, 12, 2e-7},
      {"erfc/2", Half_erfc, [](double x) { return std::erfc(x) / 2; }, -12, 12, 2e-7},
      {"Gamma", Gammaf, [](double x) { return std::tgamma(x); }, 0.1, 30, 1e-9},
      {"Ei", Ei, [](double x) { return std::expint(x); }, 0.01, 60, 1e-8},
  };
  for (const Case& c : cases) {
    // 401 evenly spaced points, both ends included; a range of 0 to 40 is sampled every 0.1.
    for (int k = 0; k <= 400; ++k) {
      const double x = c.lo + (c.hi - c.lo) * k / 400;
      const double want = c.library(x);
      // The factor max(1, |want|) keeps the check absolute near the zeros of J and Y, where a
      // relative error would blow up, and makes it relative for large values such as I0(20), about
      // 4.4e7. The assertion ends the whole test at the first bad point.
      ASSERT_NEAR(c.ours(x), want, c.tolerance * std::max(1.0, std::fabs(want)))
          << c.name << " at " << x;
    }
  }
}

TEST(SpecialFunctions, IncompleteGammaBothSidesOfTheSwitch) {
  // P(1, x) = 1 - e^-x; x = a + 1 = 2 separates the series from the continued fraction.
  for (double x : {0.0, 0.3, 1.5, 1.999, 2.0, 3.0, 10.0, 40.0}) {
    EXPECT_NEAR(Gammap(1, x), 1 - std::exp(-x), 1e-9) << x;
    EXPECT_NEAR(Gammaq(1, x), std::exp(-x), 1e-9) << x;
    // The sum is held to 1e-12, tighter than the 1e-9 allowed for either part against the
    // exponential.
    EXPECT_NEAR(Gammap1(1, x, 0) + Gammaq1(1, x, 0), 1.0, 1e-12) << x;
  }
  // P(a, x) of a half-integer order is erf(sqrt(x)) for a = 1/2.
  for (double x : {0.2, 1.0, 2.5, 7.0}) EXPECT_NEAR(Gammap(0.5, x), std::erf(std::sqrt(x)), 1e-9);
}

TEST(SpecialFunctions, EdgeRules) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  // These are fixed conventions, compared exactly. Erfc(0) is the fit's own value, not 1. Atan2pi
  // takes y first and gives an angle from 0 upwards, so straight down is 1.5 pi and not -pi/2.
  // Point_angle is the direction from the first point to the second: (1, 1) to (0, 0) is 1.25 pi.
  // Negative Bessel orders give 0, and so does Bessy(0, 0), although Bessy0(0) is minus infinity.
  // Expint(n, 0) is 1 / (n - 1) for n above 1, hence 0.25 for 5.
  const Case cases[] = {
      {"Erfc(0)", Erfc(0), 0.999999999},
      {"Erfc(10)", Erfc(10), 0},
      {"Erfc(-10)", Erfc(-10), 2},
      {"Half_erfc(-11)", Half_erfc(-11), 1},
      {"Half_erfc(11)", Half_erfc(11), 0},
      {"Atan2pi(-1,0)", Atan2pi(-1, 0), 1.5 * pi},
      {"Atan2pi(0,1)", Atan2pi(0, 1), 0},
      {"Point_angle down-left", Point_angle(1, 1, 0, 0), 1.25 * pi},
      {"Cuberoot(8,0)", Cuberoot(8, 0), 0},
      {"Bessj(-1,2)", Bessj(-1, 2), 0},
      {"Bessy(-2,2)", Bessy(-2, 2), 0},
      {"Bessi(-3,2)", Bessi(-3, 2), 0},
      {"Bessk(-1,2)", Bessk(-1, 2), 0},
      {"Bessy(0,0)", Bessy(0, 0), 0},
      {"Bessy(3,0)", Bessy(3, 0), 0},
      {"Bessk(0,0)", Bessk(0, 0), 0},
      {"Bessj(0,0)", Bessj(0, 0), Bessj0(0)},
      {"Bessj(2,0)", Bessj(2, 0), 0},
      {"Bessi(2,0)", Bessi(2, 0), 0},
      {"Bessy0(0)", Bessy0(0), -inf},
      {"Expint(2,0)", Expint(2, 0), 1},
      {"Expint(5,0)", Expint(5, 0), 0.25},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
  EXPECT_NEAR(Bessj(0, 0), 1.0, 1e-8);
  // Just either side of 0 the two values must still add up to 2, even though Erfc(0) itself is
  // slightly below 1.
  EXPECT_NEAR(Erfc(1e-12) + Erfc(-1e-12), 2.0, 1e-15);
}

// Odd orders change sign with x and even orders do not. The Bessel checks are exact, so both signs
// of x must give the same magnitude to the last bit; the Erfc identities involve a rounded sum or
// difference and get a few units of slack.
TEST(SpecialFunctions, SymmetryInX) {
  for (double x : {0.3, 1.0, 2.5, 7.9, 8.1, 15.0}) {
    EXPECT_EQ(Bessj(3, -x), -Bessj(3, x)) << x;
    EXPECT_EQ(Bessj(4, -x), Bessj(4, x)) << x;
    EXPECT_EQ(Bessj0(-x), Bessj0(x)) << x;
    EXPECT_EQ(Bessj1(-x), -Bessj1(x)) << x;
    EXPECT_EQ(Bessi(3, -x), -Bessi(3, x)) << x;
    EXPECT_EQ(Bessi1(-x), -Bessi1(x)) << x;
    EXPECT_DOUBLE_EQ(Erfc(-x), 2 - Erfc(x)) << x;
    EXPECT_DOUBLE_EQ(Half_erfc(-x) + Half_erfc(x), 1.0) << x;
  }
}

// Checks both sides of the change of method, then x = 21. Asymptotic term k is the previous one
// times k / x, so the terms shrink until k reaches x; at x = 21 the ratio is exactly 1 for k = 21,
// and a stopping test has to cope with that tie.
TEST(SpecialFunctions, EiSeriesMeetsAsymptoticForm) {
  const double below = Ei(20.72326583694641);  // last argument of the power series
  const double above = Ei(20.8);               // first of the asymptotic form
  EXPECT_NEAR(below, std::expint(20.72326583694641), 1e-8 * below);
  EXPECT_NEAR(above, std::expint(20.8), 1e-8 * above);
  // At x = 21 two neighbouring asymptotic terms are equal; the series must stop there once.
  EXPECT_NEAR(Ei(21), std::expint(21.0), 1e-8 * Ei(21));
}

TEST(SpecialFunctions, CuberootTerminatesForEveryInput) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, start, expected;
  };
  // The start affects the path and not the answer: a start of the wrong sign, far too large,
  // infinite or NaN still leads to the real root, with the sign of a. 1e-310 is below the normal
  // double range, so it also tests the loss of precision there.
  const Case cases[] = {
      {27, 5, 3},          {27, std::sqrt(27.0), 3},  {0, 1, 0},
      {0, 1e-300, 0},      {-27, 5, -3},              {27, -5, 3},
      {1e-300, 1e300, 1e-100}, {1e300, 1e-300, 1e100}, {8, inf, 2},
      {8, nan, 2},         {1e-310, 1e-155, std::cbrt(1e-310)},
  };
  for (const Case& c : cases) {
    const double r = Cuberoot(c.a, c.start);
    // For a = 0 the tolerance is 0 too, so the root must be exactly zero.
    EXPECT_NEAR(r, c.expected, 1e-9 * std::fabs(c.expected)) << c.a << " from " << c.start;
  }
  // Infinity and NaN are kept out of the table because a tolerance scaled by them would be
  // meaningless. A NaN start is recovered from, but a NaN in a has to reach the result.
  EXPECT_EQ(Cuberoot(inf, 1), inf);
  EXPECT_TRUE(std::isnan(Cuberoot(nan, 1)));
}

TEST(SpecialFunctions, ErrorTexts) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // Gamma_series reports under the Gammap name. Its second case has a valid x that is too large
  // for the series to converge within its iteration limit. NaN is treated differently by the two
  // families: Gammap rejects it as an argument, while Expint lets it through to the series, which
  // then fails. Expint at x = 0 is an error for n of 0 and 1, where the integral diverges.
  const Case cases[] = {
      {[] { Gamma_series(1, -1, 0); }, "Gammap: X < 0"},
      {[] { Gamma_series(1, 1000, 0); }, "Gammap: Iteration failure"},
      {[] { Gammap(0, 1); }, "Gammap: Illegal argument"},
      {[] { Gammap(1, -0.5); }, "Gammap: Illegal argument"},
      {[] { Gammap1(-1, 1, 0); }, "Gammap1: Illegal argument"},
      {[] { Gammaq(1, -1); }, "Gammaq: Illegal argument"},
      {[] { Gammaq1(0, 1, 0); }, "Gammaq1: Illegal argument"},
      {[] { Gammap(1, std::nan("")); }, "Gammap: Illegal argument"},
      {[] { Expint(1, 0); }, "Expint: Bad Arguments"},
      {[] { Expint(0, 0); }, "Expint: Bad Arguments"},
      {[] { Expint(2, -1); }, "Expint: Bad Arguments"},
      {[] { Expint(-1, 1); }, "Expint: Bad Arguments"},
      {[] { Expint(1, std::nan("")); }, "Expint: Series failed"},
      {[] { Ei(0); }, "Ei: Bad Argument"},
      {[] { Ei(-2); }, "Ei: Bad Argument"},
  };
  std::string logged;
  for (const Case& c : cases) {
    std::string text;
    // raised returns the message of the error and fills text, which is gathered over all the cases
    // for the check after the loop.
    EXPECT_EQ(raised(c.call, &text), c.message);
    logged += text;
  }
  // The logged form puts a prefix before the message and a newline after it; finding one such line
  // is enough.
  EXPECT_NE(logged.find("UNCLE: Expint: Bad Arguments\n"), std::string::npos) << logged;
}
