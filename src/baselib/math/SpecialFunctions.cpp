// Scalar special functions: error function, angles, cube root, gamma family, exponential
// integrals and Bessel functions, with the published approximations and their limits.
#include "math/SpecialFunctions.h"

#include <cmath>
#include <cstdint>

#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Evaluates each function by choosing, from the size of the argument, between forms such as a
// fitted polynomial, a series, a continued fraction or a recurrence. The normalised incomplete
// gamma functions meet in incomplete_gamma, which checks the arguments and picks Gamma_series or
// Gamma_fraction; the value g they pass along is the logarithm of gamma at a. The Bessel functions
// of order n rest on those of orders 0 and 1. Iterations are capped: when the steps run out, some
// raise an error through uncle, Gamma_fraction returns what it has, and Cuberoot falls back on
// std::cbrt. No state is kept between calls.
constexpr double two_pi = 6.283185307179586;
constexpr double euler_gamma = 0.5772156649;
// Relative accuracy at which the series and continued fractions stop.
constexpr double accuracy = 1e-9;
// The tiny and huge guards of the continued fractions are single-precision constants.
constexpr double float_tiny = static_cast<double>(1e-37f);
constexpr double float_huge = static_cast<double>(1e37f);
// Renormalisation of the downward Bessel recurrences.
constexpr double big_number = 1e10;
constexpr double big_inverse = 1e-10;
// Start-order factor of the downward recurrences: the start lies sqrt(40 n) above n.
constexpr double start_factor = 40.0;

// erfc(x) for 0 <= x < 10 by the five-term fit with the given coefficients.
double erfc_fit(double x, double a1, double a2, double a3, double a4, double a5) {
  // At x = 0, t is 1 and the result is simply the sum of the coefficients, 0.999999999 for the set
  // used by Erfc.
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  return t * (a1 + t * (a2 + t * (a3 + t * (a4 + t * a5)))) * std::exp(-x * x);
}

// Newton steps for a^(1/3) from b, a > 0 and b > 0; false when they do not settle.
bool cube_root_newton(double a, double& b) {
  constexpr int max_steps = 2000;
  for (int step = 0; step < max_steps; ++step) {
    // This is the Newton step for b^3 = a. With a = 8 and b = 1, e is 7/3 and b becomes 3.33, then
    // 2.46, and so on down to 2.
    const double e = (a / (b * b) - b) * (1.0 / 3.0);
    b = b + e;
    // A very small start can make b * b underflow and the step infinite; giving up here lets the
    // caller use another method.
    if (!std::isfinite(b) || b <= 0) return false;
    if (std::fabs(e) <= 1e-9 * b) return true;
  }
  return false;
}

}  // namespace

double Erfc(double x) {
  if (x >= 10) return 0;
  // The reflection erfc(-x) = 2 - erfc(x) keeps the fit on non-negative x, and makes the result
  // exactly 2 from -10 downwards.
  if (x < 0) return 2 - Erfc(-x);
  return erfc_fit(x, 0.254829592, -0.284496736, 1.421413741, -1.453152027, 1.061405429);
}

double Half_erfc(double x) {
  const double ax = std::fabs(x);
  // These coefficients are shorter than those in Erfc, so twice this result need not match Erfc to
  // the last digits: at 0 their sum is 0.999999952.
  const double b = ax > 10 ? 0.0 : erfc_fit(ax, 0.254829592, -0.28449674, 1.4214137, -1.453152,
                                            1.0614054);
  return x >= 0 ? b / 2 : (2 - b) / 2;
}

double Atan2pi(double y, double x) {
  const double angle = std::atan2(y, x);
  // Moves the angles of the lower half plane up by a full turn: the direction (0, -1) gives -pi/2
  // from atan2 and 3 pi/2 here.
  return angle < 0 ? angle + two_pi : angle;
}

double Point_angle(double x1, double y1, double x2, double y2) {
  // The direction in which the second point is seen from the first; from (0, 0) to (0, 1) it is
  // pi/2, and for coinciding finite points it is 0.
  return Atan2pi(y2 - y1, x2 - x1);
}

double Cuberoot(double a, double start) {
  // A zero start is answered before a is looked at, so the result is 0 for any a.
  if (start == 0) return 0;
  // The plain iteration never ends for a = 0 (each step shrinks b by a third), and its
  // relative stopping test needs a positive b; negative input is reflected.
  if (a == 0) return 0;
  // Infinities and NaN cannot settle in the Newton loop, so they go straight to the library.
  if (!std::isfinite(a)) return std::cbrt(a);
  if (a < 0) return -Cuberoot(-a, start);
  double b = std::fabs(start);
  if (std::isfinite(b) && cube_root_newton(a, b)) return b;
  return std::cbrt(a);
}

double Gammaln(double x) {
  static constexpr double c[6] = {76.1800917294715,     -86.5053203294168,
                                  24.0140982408309,     -1.23173957245015,
                                  0.00120865097386618, -5.395239384953e-06};
  double s = 1.000000000190015;
  double y = x;
  // y is raised before each division, so the denominators are x + 1 to x + 6.
  for (double cj : c) s += cj / ++y;
  const double t = x + 5.5;
  // Dividing by x steps down from gamma(x + 1) to gamma(x). Staying in logarithms keeps large x
  // finite; x has to be positive, and at 0 the result is infinite.
  return (x + 0.5) * std::log(t) - t + std::log(2.506628274631 * s / x);
}

// The exponential overflows to infinity from about x = 171.6, where Gammaln itself is still an
// ordinary number.
double Gammaf(double x) { return std::exp(Gammaln(x)); }

double Gamma_series(double a, double x, double g) {
  TRACE_ROUTINE("Gamma_series");
  if (x < 0) uncle("Gammap: X < 0");
  if (x == 0) return 0;
  // The terms are 1/a, x/(a(a+1)), x^2/(a(a+1)(a+2)) and so on. For a = 1, x = 1, g = 0 they sum
  // to e - 1, and the factor 1/e on return gives 0.632.
  double sum = 1.0 / a;
  double del = sum;
  double ap = a;
  for (int n = 1; n <= 100; ++n) {
    ap += 1;
    del *= x / ap;
    sum += del;
    // The three exponents are added before exp is taken, because x^a and gamma(a) can each
    // overflow on their own while their quotient is moderate.
    if (std::fabs(del) < std::fabs(sum) * accuracy)
      return sum * std::exp(a * std::log(x) - x - g);
  }
  uncle("Gammap: Iteration failure");
}

double Gamma_fraction(double a, double x, double g) {
  // Modified Lentz evaluation; when the terms run out the value so far is returned.
  double b = x + 1 - a;
  double c = float_huge;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i <= 101; ++i) {
    // For a whole number a this factor reaches 0 at i = a, which makes del 1 and ends the loop.
    // With a = 1 that is the first pass: h is 1/x and the result is e^-x.
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    // Replacing a vanishing denominator with a tiny one keeps the reciprocal below finite; c gets
    // the same treatment because the next pass divides by it.
    if (std::fabs(d) < float_tiny) d = float_tiny;
    c = b + an / c;
    if (std::fabs(c) < float_tiny) c = float_tiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < accuracy) break;
  }
  return h * std::exp(a * std::log(x) - x - g);
}

namespace {

// P(a, x) or Q(a, x): the series below x = a + 1, the continued fraction above.
double incomplete_gamma(double a, double x, double g, bool lower, const char* illegal) {
  // Written as a negated condition so that a NaN in either argument is refused too.
  if (!(x >= 0 && a > 0)) uncle(illegal);
  if (x < a + 1) {
    const double p = Gamma_series(a, x, g);
    return lower ? p : 1 - p;
  }
  // Here x is at least a + 1, so the fraction starts from b = x + 1 - a of 2 or more. For a = 1, x
  // = 3 it gives q = 0.0498, and the lower function returns 0.9502.
  const double q = Gamma_fraction(a, x, g);
  return lower ? 1 - q : q;
}

}  // namespace

double Gammap(double a, double x) {
  TRACE_ROUTINE("Gammap");
  return incomplete_gamma(a, x, Gammaln(a), true, "Gammap: Illegal argument");
}

// Takes the logarithm of gamma(a) ready made, which saves recomputing it when a stays fixed over
// many x. g is not checked against a.
double Gammap1(double a, double x, double g) {
  TRACE_ROUTINE("Gammap1");
  return incomplete_gamma(a, x, g, true, "Gammap1: Illegal argument");
}

double Gammaq(double a, double x) {
  TRACE_ROUTINE("Gammaq");
  return incomplete_gamma(a, x, Gammaln(a), false, "Gammaq: Illegal argument");
}

double Gammaq1(double a, double x, double g) {
  TRACE_ROUTINE("Gammaq1");
  return incomplete_gamma(a, x, g, false, "Gammaq1: Illegal argument");
}

double Gammai(double a, double x) {
  TRACE_ROUTINE("Gammai");
  const double g = Gammaln(a);
  // Multiplying by gamma(a) removes the normalisation and leaves the upper integral itself. An
  // illegal argument is therefore reported with the message of Gammaq1.
  return std::exp(g) * Gammaq1(a, x, g);
}

double Expint(int n, double x) {
  TRACE_ROUTINE("Expint");
  // The order is a 16-bit unsigned number; a negative order is refused rather than wrapped.
  if (n < 0 || n > 65535 || x < 0 || (x == 0 && n < 2)) uncle("Expint: Bad Arguments");
  if (n == 0) return std::exp(-x) / x;
  const int nm1 = n - 1;
  // The argument check has already refused n below 2 for x = 0, so nm1 is at least 1 here.
  if (x == 0) return 1.0 / nm1;
  if (x > 1) {
    double b = x + n;
    double c = 1e37;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= 99; ++i) {
      const double an = -static_cast<double>(i) * (nm1 + i);
      b += 2;
      d = 1.0 / (an * d + b);
      c = b + an / c;
      const double del = c * d;
      h *= del;
      if (std::fabs(del - 1) < accuracy) return h * std::exp(-x);
    }
    uncle("Expint: Continued Fraction failed");
  }
  // The constant term would be 1/0 for order 1, where a logarithm takes its place.
  double sum = nm1 != 0 ? 1.0 / nm1 : -std::log(x) - euler_gamma;
  double fact = 1;
  for (int i = 1; i <= 99; ++i) {
    fact *= -x / i;
    double del;
    // The ordinary term would divide by zero at i = n - 1, so that one carries the logarithm
    // instead. For n = 3 this happens at i = 2, with psi = 1 + 1/2 - euler_gamma. For n = 1 it
    // never happens, as i starts at 1.
    if (i != nm1) {
      del = -fact / (i - nm1);
    } else {
      double psi = -euler_gamma;
      for (int k = 1; k <= nm1; ++k) psi += 1.0 / k;
      del = fact * (-std::log(x) + psi);
    }
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * accuracy) return sum;
  }
  uncle("Expint: Series failed");
}

double Ei(double x) {
  TRACE_ROUTINE("Ei");
  // The negated test refuses NaN along with zero and negative x.
  if (!(x > 0)) uncle("Ei: Bad Argument");
  // The series would add only about x to this sum, far below the precision of a double.
  if (x < float_tiny) return std::log(x) + euler_gamma;
  if (x <= 20.72326583694641) {  // -ln(accuracy): the power series
    double sum = 0;
    double fact = 1;
    for (int k = 1; k <= 99; ++k) {
      fact *= x / k;
      const double term = fact / k;
      sum += term;
      // With x positive, the terms are too, so the stopping test needs no absolute values.
      if (term < accuracy * sum) return sum + std::log(x) + euler_gamma;
    }
    uncle("Ei: Series failed");
  }
  // Asymptotic series, cut where its terms stop falling.
  double sum = 0;
  double term = 1;
  for (int k = 1; k <= 99; ++k) {
    const double previous = term;
    term *= k / x;
    // Each term is the last one times k/x, so they fall only while k < x. For x = 20.8 the
    // smallest is about 1.1e-8 at k = 20, still above accuracy, and the growing term at k = 21
    // ends the sum.
    if (term < previous) {
      sum += term;
      if (term < accuracy) return (1 + sum) * std::exp(x) / x;
    } else {
      // Takes back the smallest term, which the previous pass had already added.
      sum -= previous;
      return (1 + sum) * std::exp(x) / x;
    }
  }
  uncle("Ei: Series diverges");
}

double Bessj0(double x) {
  const double ax = std::fabs(x);
  // Near zero a quotient of polynomials in x^2 is used; from 8 on, a damped cosine with
  // corrections in 8/|x|. Both depend only on |x|, as the function is even.
  if (ax < 8.0) {
    const double y = x * x;
    const double p = 57568490574.0 +
                     y * (-13362590354.0 +
                          y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * -184.9052456))));
    const double q = 57568490411.0 +
                     y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
    return p / q;
  }
  const double z = 8.0 / ax;
  const double y = z * z;
  const double xx = ax - 0.785398164;
  const double p = 1.0 + y * (-0.1098628627e-2 +
                              y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  const double q = -0.1562499995e-1 +
                   y * (0.1430488765e-3 +
                        y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
  return std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
}

// The function is odd. The quotient for small x gets its sign from the factor x, while the form
// for large x works on |x| and has the sign put back at the end.
double Bessj1(double x) {
  const double ax = std::fabs(x);
  if (ax < 8.0) {
    const double y = x * x;
    const double p =
        x * (72362614232.0 +
             y * (-7895059235.0 +
                  y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * -30.16036606)))));
    const double q = 144725228442.0 +
                     y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
    return p / q;
  }
  const double z = 8.0 / ax;
  const double y = z * z;
  const double xx = ax - 2.356194491;
  const double p = 1.0 + y * (0.183105e-2 +
                              y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
  const double q = 0.04687499995 +
                   y * (-0.2002690873e-3 +
                        y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  const double r = std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
  return x < 0 ? -r : r;
}

double Bessy0(double x) {
  // x has to be positive: the logarithm in this branch makes the result minus infinity at 0 and
  // NaN below it.
  if (x < 8.0) {
    const double y = x * x;
    const double p = -2957821389.0 +
                     y * (7062834065.0 +
                          y * (-512359803.6 + y * (10879881.29 + y * (-86327.92757 + y * 228.4622733))));
    const double q = 40076544269.0 +
                     y * (745249964.8 + y * (7189466.438 + y * (47447.26470 + y * (226.1030244 + y))));
    return p / q + 0.636619772 * Bessj0(x) * std::log(x);
  }
  const double z = 8.0 / x;
  const double y = z * z;
  const double xx = x - 0.785398164;
  const double p = 1.0 + y * (-0.1098628627e-2 +
                              y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  const double q = -0.1562499995e-1 +
                   y * (0.1430488765e-3 +
                        y * (-0.6911147651e-5 + y * (0.7621095161e-6 + y * -0.934945152e-7)));
  return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double Bessy1(double x) {
  if (x < 8.0) {
    const double y = x * x;
    const double p =
        x * (-0.4900604943e13 +
             y * (0.1275274390e13 +
                  y * (-0.5153438139e11 +
                       y * (0.7349264551e9 + y * (-0.4237922726e7 + y * 0.8511937935e4)))));
    const double q =
        0.2499580570e14 +
        y * (0.4244419664e12 +
             y * (0.3733650367e10 +
                  y * (0.2245904002e8 + y * (0.1020426050e6 + y * (0.3549632885e3 + y)))));
    // The terms in log(x) and 1/x carry the singular behaviour near zero, which a quotient of
    // polynomials cannot follow; p / q supplies the smooth rest.
    return p / q + 0.636619772 * (Bessj1(x) * std::log(x) - 1.0 / x);
  }
  const double z = 8.0 / x;
  const double y = z * z;
  const double xx = x - 2.356194491;
  const double p = 1.0 + y * (0.183105e-2 +
                              y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
  const double q = 0.04687499995 +
                   y * (-0.2002690873e-3 +
                        y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double Bessi0(double x) {
  const double ax = std::fabs(x);
  // Up to 3.75 a polynomial in (x/3.75)^2 is enough. Beyond that the growth e^|x| / sqrt(|x|) is
  // taken out, and the polynomial in 3.75/|x| only corrects it.
  if (ax < 3.75) {
    double y = x / 3.75;
    y *= y;
    return 1.0 +
           y * (3.5156229 +
                y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2)))));
  }
  const double y = 3.75 / ax;
  return (std::exp(ax) / std::sqrt(ax)) *
         (0.39894228 +
          y * (0.1328592e-1 +
               y * (0.225319e-2 +
                    y * (-0.157565e-2 +
                         y * (0.916281e-2 +
                              y * (-0.2057706e-1 +
                                   y * (0.2635537e-1 + y * (-0.1647633e-1 + y * 0.392377e-2))))))));
}

double Bessi1(double x) {
  const double ax = std::fabs(x);
  double r;
  if (ax < 3.75) {
    double y = x / 3.75;
    y *= y;
    r = ax * (0.5 + y * (0.87890594 +
                         y * (0.51498869 +
                              y * (0.15084934 + y * (0.2658733e-1 + y * (0.301532e-2 + y * 0.32411e-3))))));
  } else {
    const double y = 3.75 / ax;
    // The four innermost coefficients of one long polynomial, evaluated first; the next statement
    // wraps the others around them.
    r = 0.2282967e-1 + y * (-0.2895312e-1 + y * (0.1787654e-1 - y * 0.420059e-2));
    r = 0.39894228 +
        y * (-0.3988024e-1 + y * (-0.362018e-2 + y * (0.163801e-2 + y * (-0.1031555e-1 + y * r))));
    r *= std::exp(ax) / std::sqrt(ax);
  }
  return x < 0 ? -r : r;
}

double Bessk0(double x) {
  // The logarithm requires a positive x. In this range Bessi0 stays in its own small-argument
  // branch.
  if (x <= 2.0) {
    const double y = x * x / 4.0;
    return -std::log(x / 2.0) * Bessi0(x) +
           (-0.57721566 +
            y * (0.42278420 +
                 y * (0.23069756 +
                      y * (0.3488590e-1 + y * (0.262698e-2 + y * (0.10750e-3 + y * 0.74e-5))))));
  }
  const double y = 2.0 / x;
  return (std::exp(-x) / std::sqrt(x)) *
         (1.25331414 +
          y * (-0.7832358e-1 +
               y * (0.2189568e-1 +
                    y * (-0.1062446e-1 + y * (0.587872e-2 + y * (-0.251540e-2 + y * 0.53208e-3))))));
}

double Bessk1(double x) {
  // The 1/x factor carries the pole at zero; above 2 the decay e^-x / sqrt(x) is factored out
  // instead.
  if (x <= 2.0) {
    const double y = x * x / 4.0;
    return std::log(x / 2.0) * Bessi1(x) +
           (1.0 / x) *
               (1.0 + y * (0.15443144 +
                           y * (-0.67278579 +
                                y * (-0.18156897 +
                                     y * (-0.1919402e-1 + y * (-0.110404e-2 + y * -0.4686e-4))))));
  }
  const double y = 2.0 / x;
  return (std::exp(-x) / std::sqrt(x)) *
         (1.25331414 +
          y * (0.23498619 +
               y * (-0.3655620e-1 +
                    y * (0.1504268e-1 + y * (-0.780353e-2 + y * (0.325614e-2 + y * -0.68245e-3))))));
}

double Bessj(int n, double x) {
  if (n < 0) return 0;
  if (n == 0) return Bessj0(x);
  if (n == 1) return Bessj1(x);
  const double ax = std::fabs(x);
  if (ax == 0) return 0;
  double r;
  if (ax > n) {
    // Upward recurrence is stable above the order.
    const double tox = 2.0 / ax;
    // The recurrence runs on |x|, and the sign for odd orders is applied only on return.
    double bjm = Bessj0(ax);
    double bj = Bessj1(ax);
    for (int j = 1; j < n; ++j) {
      // The next order is (2j/x) times the current one minus the previous one, so for n = 2 a
      // single pass gives (2/x) J1 - J0.
      const double bjp = j * tox * bj - bjm;
      bjm = bj;
      bj = bjp;
    }
    r = bj;
  } else {
    // Miller's downward recurrence from an even start order, normalised by
    // J0 + 2 (J2 + J4 + ...) = 1.
    const double tox = 2.0 / ax;
    // Halving in whole numbers and doubling again makes the start even: n = 10 gives 2 * ((10 +
    // 20) / 2) = 30.
    const int64_t m =
        2 * ((n + static_cast<int64_t>(std::sqrt(start_factor * n))) / 2);
    bool even = false;
    // The start values 0 and 1 are arbitrary; they fix the results only up to a common factor,
    // which the final division removes.
    double bjp = 0, sum = 0, bj = 1;
    r = 0;
    for (int64_t j = m; j > 0; --j) {
      const double bjm = static_cast<double>(j) * tox * bj - bjp;
      bjp = bj;
      bj = bjm;
      // All four values must shrink together, because only their ratios count in the end.
      if (std::fabs(bj) > big_number) {
        bj *= big_inverse;
        bjp *= big_inverse;
        r *= big_inverse;
        sum *= big_inverse;
      }
      // bj now holds order j - 1. As the start is even, the first pass yields an odd order and is
      // skipped, and every second pass after it adds an even one, down to order 0.
      if (even) sum += bj;
      even = !even;
      // After the shift bjp holds order j, so this keeps the unscaled value of the wanted order.
      if (j == n) r = bjp;
    }
    // bj ends as order 0, which sum contains once; doubling sum and taking bj off leaves order 0
    // counted once and the other even orders twice.
    sum = 2.0 * sum - bj;
    r /= sum;
  }
  return x < 0 && (n & 1) ? -r : r;
}

double Bessy(int n, double x) {
  // Zero is returned at x = 0 for every order, before the singular formulas are reached.
  if (n < 0 || x == 0) return 0;
  if (n == 0) return Bessy0(x);
  if (n == 1) return Bessy1(x);
  const double tox = 2.0 / x;
  double by = Bessy1(x);
  double bym = Bessy0(x);
  for (int j = 1; j < n; ++j) {
    // Going upwards suits this function because its values grow with the order beyond x, so
    // rounding errors do not overtake them.
    const double byp = j * tox * by - bym;
    bym = by;
    by = byp;
  }
  return by;
}

double Bessi(int n, double x) {
  if (n < 0) return 0;
  if (n == 0) return Bessi0(x);
  if (n == 1) return Bessi1(x);
  if (x == 0) return 0;
  const double tox = 2.0 / std::fabs(x);
  double bip = 0, bi = 1, r = 0;
  // The start lies well above n, at 2 * (10 + 20) = 60 for n = 10. Going upwards instead would let
  // rounding errors grow past the shrinking values.
  const int64_t start = 2 * (n + static_cast<int64_t>(std::sqrt(start_factor * n)));
  for (int64_t j = start; j > 0; --j) {
    const double bim = bip + static_cast<double>(j) * tox * bi;
    bip = bi;
    bi = bim;
    if (std::fabs(bi) > big_number) {
      r *= big_inverse;
      bi *= big_inverse;
      bip *= big_inverse;
    }
    if (j == n) r = bip;
  }
  // bi has come down to order 0, so its ratio to the true value from Bessi0 gives the missing
  // scale factor.
  r *= Bessi0(x) / bi;
  return x < 0 && (n & 1) ? -r : r;
}

double Bessk(int n, double x) {
  if (n < 0 || x == 0) return 0;
  if (n == 0) return Bessk0(x);
  if (n == 1) return Bessk1(x);
  const double tox = 2.0 / x;
  double bkm = Bessk0(x);
  double bk = Bessk1(x);
  for (int j = 1; j < n; ++j) {
    // For positive x both terms are positive, so nothing cancels and the upward direction keeps
    // its accuracy.
    const double bkp = bkm + j * tox * bk;
    bkm = bk;
    bk = bkp;
  }
  return bk;
}
