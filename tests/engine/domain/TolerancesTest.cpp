// Tolerance reset and fitting to the domain's size.
#include "domain/Tolerances.h"

#include <gtest/gtest.h>

namespace {

// The order matters: reset() zeroes the fuzz, so a starting value must be set after it. The box is
// size by size/2 and flat in z, and fit_to_size() reads it last.
Tolerances fitted(double size, double fuzz = 0) {
  Tolerances t;
  t.reset();
  t.fuzz = fuzz;
  t.bounds.reset();
  t.bounds.include3(0, 0, 0);
  t.bounds.include3(size, size / 2, 0);
  t.fit_to_size();
  return t;
}

TEST(Tolerances, ResetClearsDistancesAndSetsAngleAndShortSegment) {
  Tolerances t;
  t.fuzz = t.minfuzz = t.gridlock = t.mergedist = 3;
  t.jointx = t.xmergedist = t.zmergedist = 4;
  t.reset();
  EXPECT_EQ(t.afuzz, 0.001);
  EXPECT_EQ(t.shortseg, 1e300);
  for (double v : {t.fuzz, t.minfuzz, t.gridlock, t.mergedist, t.jointx, t.jointy, t.jointz,
                   t.xmergedist, t.ymergedist, t.zmergedist})
    EXPECT_EQ(v, 0);
}

TEST(Tolerances, FuzzIsAPowerOfTenBetweenTenthAndOneMillionthOfTheSize) {
  // The fuzz runs from 1e-7 to 1e-6 of the size: 1 gives 1e-6, 1e6 gives 0.1 and 0.02 gives 1e-8,
  // a ratio of 5e-7.
  struct Case { double size, fuzz; } cases[] = {{1, 1e-6}, {1e6, 0.1}, {1e3, 1e-4}, {0.02, 1e-8}};
  for (const Case& c : cases) {
    const Tolerances t = fitted(c.size);
    EXPECT_NEAR(t.fuzz, c.fuzz, 1e-12 * c.fuzz) << c.size;
    EXPECT_EQ(t.gridlock, t.fuzz);
    EXPECT_EQ(t.jointx, t.fuzz);
    EXPECT_EQ(t.jointz, t.fuzz);
  }
  // A starting fuzz keeps its mantissa.
  EXPECT_NEAR(fitted(1, 3e-3).fuzz, 3e-7, 1e-18);
}

TEST(Tolerances, EmptyBoundsKeepTheFuzz) {
  Tolerances t;
  t.reset();
  t.fuzz = 0.5;
  // No point is included after the reset, so there is no size to scale by and 0.5 must survive.
  t.bounds.reset();
  t.fit_to_size();
  EXPECT_EQ(t.fuzz, 0.5);
}

TEST(Tolerances, FuzzDistFloorAndExplicitMergeDistances) {
  Tolerances t;
  t.reset();
  // A box of size 1 alone would give 1e-6; the floor of 0.01 wins and reaches the joint distances
  // too.
  t.minfuzz = 0.01;
  t.bounds.reset();
  t.bounds.include3(0, 0, 0);
  t.bounds.include3(1, 1, 1);
  t.fit_to_size();
  EXPECT_EQ(t.fuzz, 0.01);
  EXPECT_EQ(t.jointy, 0.01);
  // A nonzero mergedist replaces the fuzz in gridlock and the joints, and an axis's own distance
  // overrides it for that axis alone: y gets 0.05, x and z keep 0.2.
  t.mergedist = 0.2;
  t.ymergedist = 0.05;
  t.fit_to_size();
  EXPECT_EQ(t.gridlock, 0.2);
  EXPECT_EQ(t.jointx, 0.2);
  EXPECT_EQ(t.jointy, 0.05);
  EXPECT_EQ(t.jointz, 0.2);
}

}  // namespace
