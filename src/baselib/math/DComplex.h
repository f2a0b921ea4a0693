// DComplex: a complex number as two doubles (real part first), the element of the complex
// vector family, with the plain complex arithmetic that family computes in.
#pragma once

#include <cmath>

// No conjugation anywhere and no scaling: the product is (ac - bd) + i(ad + bc), the quotient
// ((ac + bd) + i(bc - ad)) / (c*c + d*d) with no test of the divisor, the modulus
// sqrt(a*a + b*b). Division by zero and overflow give IEEE infinities and NaNs.
struct DComplex {
  double re = 0;
  double im = 0;

  DComplex& operator+=(const DComplex& y) {
    re += y.re;
    im += y.im;
    return *this;
  }
};

inline DComplex operator+(const DComplex& x, const DComplex& y) {
  return {x.re + y.re, x.im + y.im};
}
inline DComplex operator-(const DComplex& x, const DComplex& y) {
  return {x.re - y.re, x.im - y.im};
}
// Both signs flipped, so 0 becomes -0 in each part.
inline DComplex operator-(const DComplex& x) { return {-x.re, -x.im}; }
inline DComplex operator*(const DComplex& x, const DComplex& y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
inline DComplex operator/(const DComplex& x, const DComplex& y) {
  const double d = y.re * y.re + y.im * y.im;
  return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}
// Identical values: equal real parts and equal imaginary parts.
inline bool operator==(const DComplex& x, const DComplex& y) {
  return x.re == y.re && x.im == y.im;
}

// x*x = (a*a - b*b) + i(2ab).
inline DComplex square(const DComplex& x) { return {x.re * x.re - x.im * x.im, 2 * x.re * x.im}; }
// sqrt(a*a + b*b), unscaled.
inline double modulus(const DComplex& x) { return std::sqrt(x.re * x.re + x.im * x.im); }
// a*a + b*b: the square of the modulus, what x times its conjugate gives.
inline double modulus_squared(const DComplex& x) { return x.re * x.re + x.im * x.im; }
// conj(x) * y = (ac + bd) + i(ad - bc).
inline DComplex conj_times(const DComplex& x, const DComplex& y) {
  return {x.re * y.re + x.im * y.im, x.re * y.im - x.im * y.re};
}
