// Complex helpers: the square root of the modulus, in-place arithmetic against std::complex,
// the square root's branch, and the print.
#include "math/ComplexHelpers.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// Checks the complex helpers, which take a number as separate real and imaginary parts and write
// results into a double[2]. Arithmetic, log, exp and square root are compared with std::complex
// over a set of samples, then the branch cut, zero and NaN are pinned down one by one. The print
// is read back from a temporary file.
TEST(ComplexHelpers, RootAbsIsTheSquareRootOfTheModulus) {
  const struct {
    double re, im, expected;
  } cases[] = {{3, 4, std::sqrt(5.0)}, {-3, 4, std::sqrt(5.0)}, {0, 0, 0}, {16, 0, 4}, {0, -81, 9}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(Complex_root_abs(c.re, c.im), c.expected) << c.re << "," << c.im;
  EXPECT_TRUE(std::isnan(Complex_root_abs(std::nan(""), 1)));
}

namespace {
using Complex = std::complex<double>;
// z as a complex number.
Complex value(const double* z) { return {z[0], z[1]}; }
}  // namespace

TEST(ComplexHelpers, ArithmeticAgreesWithTheLibrary) {
  // No sample is zero, since w / u and log(w) need a nonzero value. (-7, 0) lies on the branch cut
  // of the log and the square root.
  const Complex samples[] = {{3, 4}, {-1.5, 0.25}, {0, -2}, {-7, 0}, {1e-3, 1e3}, {-2, -3}};
  for (Complex w : samples) {
    for (Complex u : samples) {
      double z[2] = {w.real(), w.imag()};
      Complex_mul_by(z, u.real(), u.imag());
      EXPECT_NEAR(std::abs(value(z) - w * u), 0, 1e-12 * std::abs(w * u));
      // The in-place product has overwritten z, so w is loaded again before the division.
      z[0] = w.real(), z[1] = w.imag();
      Complex_div_by(z, u.real(), u.imag());
      EXPECT_NEAR(std::abs(value(z) - w / u), 0, 1e-12 * std::abs(w / u));
      Complex_set_product(z, w.real(), w.imag(), u.real(), u.imag());
      EXPECT_NEAR(std::abs(value(z) - w * u), 0, 1e-12 * std::abs(w * u));
      Complex_set_quotient(z, w.real(), w.imag(), u.real(), u.imag());
      EXPECT_NEAR(std::abs(value(z) - w / u), 0, 1e-12 * std::abs(w / u));
    }
    double z[2];
    Complex_log(z, w.real(), w.imag());
    // The tolerance is absolute here, unlike the relative ones around it, because a logarithm can
    // be near zero for a w of ordinary size.
    EXPECT_NEAR(std::abs(value(z) - std::log(w)), 0, 1e-12) << w;
    Complex_exp(z, w.real(), w.imag());
    EXPECT_NEAR(std::abs(value(z) - std::exp(w)), 0, 1e-12 * std::abs(std::exp(w))) << w;
    Complex_sqrt(z, w.real(), w.imag());
    EXPECT_NEAR(std::abs(value(z) - std::sqrt(w)), 0, 1e-12 * std::abs(std::sqrt(w))) << w;
  }
}

TEST(ComplexHelpers, SquareRootBranchAndEdges) {
  double z[2];
  Complex_sqrt(z, -4, 0);
  EXPECT_EQ(value(z), Complex(0, 2));
  Complex_sqrt(z, -4, -1e-300);  // just below the cut: the lower half
  // The root's real part is mathematically about 2.5e-301, yet exact zero is expected; the sign of
  // the tiny imaginary part still has to select -2 over 2.
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[1], -2);
  Complex_sqrt(z, 9, 0);
  EXPECT_EQ(value(z), Complex(3, 0));
  Complex_sqrt(z, 0, 0);
  EXPECT_EQ(value(z), Complex(0, 0));
  Complex_sqrt(z, std::nan(""), 1);
  EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1]));
  // Division by zero follows the arithmetic: no scaling, no error.
  double q[2] = {1, 1};
  Complex_div_by(q, 0, 0);
  EXPECT_TRUE(std::isnan(q[0]) || std::isinf(q[0]));
}

TEST(ComplexHelpers, PrintWritesBothPartsInParentheses) {
  FILE* f = tmpfile();
  const double z[2] = {1.5, -2};
  Complex_print(z, f, 6);
  fflush(f);
  // The write position after printing is the byte count, so it must be read before rewind moves it
  // back to 0.
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  ASSERT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  EXPECT_EQ(out, "( 1.5000,-2.0000)");  // six characters after the sign column
}
