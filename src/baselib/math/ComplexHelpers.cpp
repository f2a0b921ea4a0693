// Complex-number helpers on (re, im) pairs of doubles.
#include "math/ComplexHelpers.h"

#include <cmath>

#include "base/BString.h"

// Computes on complex values held as two doubles; the in-place product and quotient keep the new
// real part in a local until the imaginary part has used the old one.
double Complex_root_abs(double re, double im) { return std::sqrt(std::sqrt(re * re + im * im)); }

void Complex_mul_by(double* z, double a, double b) {
  const double re = z[0] * a - z[1] * b;
  z[1] = z[0] * b + z[1] * a;
  z[0] = re;
}

void Complex_div_by(double* z, double a, double b) {
  const double d = a * a + b * b;
  const double re = (z[0] * a + z[1] * b) / d;
  z[1] = (z[1] * a - z[0] * b) / d;
  z[0] = re;
}

// The operands arrive by value, so z may be the very storage they were read from.
void Complex_set_product(double* z, double a, double b, double c, double d) {
  z[0] = a * c - b * d;
  z[1] = a * d + b * c;
}

void Complex_set_quotient(double* z, double a, double b, double c, double d) {
  const double m = c * c + d * d;
  z[0] = (a * c + b * d) / m;
  z[1] = (b * c - a * d) / m;
}

void Complex_log(double* z, double x, double y) {
  z[0] = std::log(std::sqrt(x * x + y * y));
  z[1] = std::atan2(y, x);
}

void Complex_exp(double* z, double r, double theta) {
  const double m = std::exp(r);
  z[0] = m * std::cos(theta);
  z[1] = m * std::sin(theta);
}

void Complex_sqrt(double* z, double a, double b) {
  // With m the modulus, the parts of the root square to (m + a) / 2 and (m - a) / 2. For 3 + 4i, m
  // is 5, the squares are 4 and 1, and the root is 2 + i.
  const double m = std::sqrt(a * a + b * b);
  // Rounding can leave m - |a| a hair below zero; such a part is zero (NaN stays NaN).
  const double re2 = (m + a) / 2, im2 = (m - a) / 2;
  z[0] = std::sqrt(re2 < 0 ? 0.0 : re2);
  const double im = std::sqrt(im2 < 0 ? 0.0 : im2);
  // Twice the product of the two parts must equal b, and the real part is never negative, so the
  // imaginary part takes the sign of b.
  z[1] = b < 0 ? -im : im;
}

void Complex_print(const double* z, FILE* file, int digits) {
  BString re, im;
  format_significant(re, digits, false, false, z[0]);
  format_significant(im, digits, false, false, z[1]);
  fprintf(file, "(%s,%s)", re.c_str(), im.c_str());
}
