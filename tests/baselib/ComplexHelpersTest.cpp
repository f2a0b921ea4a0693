// Complex helpers: the square root of the modulus.
#include "ComplexHelpers.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(ComplexHelpers, RootAbsIsTheSquareRootOfTheModulus) {
  const struct {
    // The root is taken of the modulus, so (0, -81) gives 81 and then 9.
    double re, im, expected;
  } cases[] = {{3, 4, std::sqrt(5.0)}, {-3, 4, std::sqrt(5.0)}, {0, 0, 0}, {16, 0, 4}, {0, -81, 9}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(Complex_root_abs(c.re, c.im), c.expected) << c.re << "," << c.im;
  // A NaN real part must reach the result.
  EXPECT_TRUE(std::isnan(Complex_root_abs(std::nan(""), 1)));
}
