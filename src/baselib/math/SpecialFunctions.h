// Scalar functions the expression language offers beyond the C library: error function,
// angles, cube root, gamma and incomplete gamma, exponential integrals and Bessel functions.
#pragma once

// Complementary error function by the five-term rational fit (absolute error about 1e-7);
// 0 from x = 10 on, 2 - Erfc(|x|) for negative x.
double Erfc(double x);
// erfc(x)/2 with the same fit (coefficients rounded to eight digits), 0 beyond x = 10 and
// 1 below x = -10; the smoothed unit pulse is built on it.
double Half_erfc(double x);

// atan2(y, x) moved into [0, 2*pi).
double Atan2pi(double y, double x);
// Direction of the step from (x1, y1) to (x2, y2) in [0, 2*pi).
double Point_angle(double x1, double y1, double x2, double y2);

// a^(1/3) by Newton steps from start; a start of 0 gives 0. Always terminates: a = 0 gives 0,
// a negative a gives -Cuberoot(-a), and a start that does not lead to convergence falls back
// to the library cube root.
double Cuberoot(double a, double start);

// ln Gamma(x) for x > 0 by the six-term Lanczos series (relative error below 2e-10).
double Gammaln(double x);
// Gamma(x) = exp(Gammaln(x)).
double Gammaf(double x);
// Regularised lower incomplete gamma P(a, x) by its series; g = ln Gamma(a).
double Gamma_series(double a, double x, double g);
// Regularised upper incomplete gamma Q(a, x) by its continued fraction; g = ln Gamma(a).
double Gamma_fraction(double a, double x, double g);
// P(a, x) and Q(a, x) = 1 - P(a, x); a > 0 and x >= 0. The forms ending in 1 take
// g = ln Gamma(a) from the caller.
double Gammap(double a, double x);
double Gammap1(double a, double x, double g);
double Gammaq(double a, double x);
double Gammaq1(double a, double x, double g);
// Upper incomplete gamma Gamma(a, x) = Gamma(a) Q(a, x).
double Gammai(double a, double x);

// Exponential integral E_n(x), 0 <= n <= 65535, x >= 0 (x > 0 for n < 2).
double Expint(int n, double x);
// Exponential integral Ei(x), x > 0.
double Ei(double x);

// Bessel functions of order 0 and 1 by the published rational and asymptotic fits.
double Bessj0(double x);
double Bessj1(double x);
double Bessy0(double x);
double Bessy1(double x);
double Bessi0(double x);
double Bessi1(double x);
double Bessk0(double x);
double Bessk1(double x);
// Bessel functions of integer order n; a negative order gives 0, and Bessy and Bessk give 0
// at x = 0 whatever the order.
double Bessj(int n, double x);
double Bessy(int n, double x);
double Bessi(int n, double x);
double Bessk(int n, double x);
