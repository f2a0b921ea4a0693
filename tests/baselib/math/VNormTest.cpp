// Norm accumulator: powers and roots for every selector, overflow guard, maximum and its
// location, merging, and the refused selectors.
#include "math/VNorm.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/LogCapture.h"

TEST(VNorm, PowersAndRootsOfEverySelector) {
  for (int p = 1; p <= 16; ++p) {
    VNorm n(p);
    // The limit is the p-th root of 1e300, so a value at the limit has a power of about 1e300; for
    // p = 2 it is 1e150.
    const double limit = p == 1 ? 1e300 : std::pow(1e300, 1.0 / p);
    EXPECT_NEAR(n.limit, limit, 1e-13 * limit) << p;
    for (double x : {0.5, 1.7, -3.25}) {
      const double want = std::pow(std::fabs(x), p);
      EXPECT_NEAR(n.power(x), want, 1e-14 * want) << p << " " << x;
      EXPECT_NEAR(VNorm::root(p, want), std::fabs(x), 1e-13) << p << " " << x;
    }
    EXPECT_EQ(VNorm::root(p, 0), 0.0) << p;
  }
}

TEST(VNorm, RootMeanPowerWithLocationOfMaximum) {
  VNorm n(2);
  n.add(7, 1, 3);
  n.add(9, 2, -4);
  n.add(11, 3, 4);  // a tie: the first occurrence keeps the location
  EXPECT_EQ(n.count, 3);
  // The squares are 9 + 16 + 16 = 41 over three values. The sign of -4 drops out of both the power
  // and the maximum.
  EXPECT_DOUBLE_EQ(n.result(), std::sqrt(41.0 / 3));
  EXPECT_DOUBLE_EQ(n.mean(), 41.0 / 3);
  EXPECT_EQ(n.max, 4);
  EXPECT_EQ(n.where1, 9);
  EXPECT_EQ(n.where2, 2);

  VNorm m(2);
  m.add(1, 1, 3);
  m.add(1, 2, 4);
  EXPECT_DOUBLE_EQ(m.result(), std::sqrt(12.5));

  VNorm cube(3);
  for (double x : {1.0, 2.0, 3.0}) cube.add(0, 0, x);
  // The cubes give (1 + 8 + 27) / 3 = 12.
  EXPECT_NEAR(cube.result(), std::cbrt(12.0), 1e-9);
}

TEST(VNorm, OverflowSetsTheSumToBig) {
  VNorm n(2);
  n.add(0, 0, 1e151);
  EXPECT_EQ(n.sum, 1e300);
  n.add(0, 0, 2);
  // 1e300 + 4 rounds back to 1e300 in double precision, so this shows that a small value added
  // after the overflow leaves the sum finite and in place.
  EXPECT_EQ(n.sum, 1e300 + 4);
  EXPECT_EQ(n.power(-1e151), 1e300);
  EXPECT_EQ(n.max, 1e151);
}

TEST(VNorm, EmptyResetAndMerge) {
  VNorm n(4);
  EXPECT_EQ(n.result(), 0);
  EXPECT_EQ(n.mean(), 0);
  n.add(1, 1, 2);
  VNorm other(4);
  other.add(5, 5, 10);
  other.add(5, 6, 1);
  n.merge(other);
  EXPECT_EQ(n.count, 3);
  // With p = 4 the three values contribute 2^4, 10^4 and 1^4; merging adds the sums and the
  // counts.
  EXPECT_EQ(n.sum, 16 + 10000 + 1);
  EXPECT_EQ(n.max, 2);  // the other's maximum is not taken over
  EXPECT_EQ(n.where1, 1);
  const double limit = n.limit;
  n.reset();
  EXPECT_EQ(n.count, 0);
  EXPECT_EQ(n.sum, 0);
  EXPECT_EQ(n.max, 0);
  EXPECT_EQ(n.p, 4);
  EXPECT_EQ(n.limit, limit);
}

TEST(VNorm, BadSelectorRefusedAtFirstValueWithinLimit) {
  LogCapture log(true);
  for (int p : {0, 17, -2}) {
    VNorm n(p);  // accepted
    if (p == 17) {
      n.add(0, 0, 1e20);  // above its limit: no power is formed
      // The limit is tested before the selector, so a large value passes even with a selector that
      // is refused below.
      EXPECT_EQ(n.sum, 1e300);
    }
    try {
      n.add(0, 0, 1.5);
      // Reached only if add returned normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << p;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Bad Norm Selector");
    }
  }
}
