// Tick and level choice: the known cases of linear and log scales, the 64-level limit and the
// degenerate inputs that must end with one level.
#include "draw/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Copies the levels so that a whole list compares with one expected vector and both print on a
// mismatch. Direct subscripts into a DVector count from 1, so the last level is L[L.length].
std::vector<double> values(const DVector& v) { return std::vector<double>(v.begin(), v.end()); }

// Ticks lie at i * m * p for i from first to last, with p = 10^k, and stay inside the range. For
// 0..20 the step is 3 * 1, so last is 6 (18), because 21 would pass the end. Equal ends such as
// 3..3 still give one tick, 1 * 3 * 1.
TEST(Levels, TickScaleKnownCases) {
  const struct { double lo, hi; double m, p; int k, first, last, minor; } cases[] = {
      {0, 1000, 1, 100, 2, 0, 10, 5},
      {0, 10000, 1, 1000, 3, 0, 10, 5},
      {3, 3, 3, 1, 0, 1, 1, 1},
      {0, 1, 1, 0.1, -1, 0, 10, 5},
      {-2.5, 7.5, 1, 1, 0, -2, 7, 5},
      {0, 20, 3, 1, 0, 0, 6, 3},
  };
  for (const auto& c : cases) {
    TickScale r;
    tick_scale(5, r, c.lo, c.hi, 0.01);
    EXPECT_DOUBLE_EQ(r.m, c.m) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(r.p, c.p) << c.lo << ".." << c.hi;
    EXPECT_EQ(r.k, c.k) << c.lo << ".." << c.hi;
    EXPECT_EQ(r.first, c.first) << c.lo << ".." << c.hi;
    EXPECT_EQ(r.last, c.last) << c.lo << ".." << c.hi;
    EXPECT_EQ(r.minor, c.minor) << c.lo << ".." << c.hi;
  }
}

// The requested number is a target, not a count that is kept: 4 asked over 0..100 gives step 20
// and six levels. In the second case the uneven ends 0.3 and 9.7 stay as the outer levels around
// the whole numbers 1 to 9.
TEST(Levels, NiceLevelsKnownCases) {
  DVector L;
  EXPECT_EQ(nice_levels(4, L, true, false, 0, 100), 6);
  EXPECT_EQ(values(L), (std::vector<double>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(nice_levels(5, L, true, true, 0.3, 9.7), 11);
  EXPECT_EQ(values(L), (std::vector<double>{0.3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9.7}));
}

TEST(Levels, NiceLevelsNeverExceedSixtyFour) {
  DVector L;
  const int n = nice_levels(1000, L, true, false, 0, 1);
  EXPECT_LE(n, 64);
  // The lower bound shows that an excessive request is met with a coarser step and does not fall
  // back to the single level of degenerate input.
  EXPECT_GT(n, 30);
  EXPECT_EQ(L.length, n);
}

TEST(Levels, DegenerateInputsGiveOneLevel) {
  DVector L;
  const struct { int n; double lo, hi; } cases[] = {
      {0, 1, 2}, {-3, 1, 2}, {5, 0, HUGE_VAL}, {5, -HUGE_VAL, 1}, {5, NAN, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(nice_levels(c.n, L, true, true, c.lo, c.hi), 1) << c.n << " " << c.lo << " " << c.hi;
    EXPECT_EQ(L.length, 1);
  }
  // One level with snap: no neighbour to compare, nothing read past the list.
  EXPECT_EQ(nice_levels(5, L, false, true, 2, 2), 1);
  EXPECT_EQ(L[1], 2);
  EXPECT_EQ(nice_levels_log(10, L, false, 1, HUGE_VAL), 1);
  // A range wholly below zero has no logarithm, so it ends with one level as well.
  EXPECT_EQ(nice_levels_log(10, L, true, -5, -1), 1);
}

TEST(Levels, LogDecadesDensity) {
  const struct { double hi; int density, first, last; } cases[] = {
      {1e12, 1, 0, 12}, {1000, 3, 0, 3}, {100, 4, 0, 2}};
  for (const auto& c : cases) {
    TickScale r;
    // The ends go in as natural logarithms, while first and last come back as powers of ten: 1e12
    // gives last = 12. The fewer decades there are, the higher the density, from 1 at twelve
    // decades to 4 at two.
    log_decades(10, r, std::log(1.0), std::log(c.hi));
    EXPECT_EQ(r.density, c.density) << c.hi;
    EXPECT_EQ(r.first, c.first) << c.hi;
    EXPECT_EQ(r.last, c.last) << c.hi;
  }
}

TEST(Levels, LogLevelsAreExactWholeMultipliers) {
  DVector L;
  nice_levels_log(10, L, false, 1, 1000);
  // Three decades take the multipliers 1, 2, 4 and 8, while two decades have room for 1 to 9. The
  // comparison is exact, so a level that is off by a rounding error fails.
  EXPECT_EQ(values(L), (std::vector<double>{1, 2, 4, 8, 10, 20, 40, 80, 100, 200, 400, 800, 1000}));
  nice_levels_log(10, L, false, 1, 100);
  std::vector<double> expected;
  for (int d : {1, 10}) for (int j = 1; j <= 9; ++j) expected.push_back(d * j);
  expected.push_back(100);
  EXPECT_EQ(values(L), expected);
  // With the ends: the last candidate below lo first, the first above hi last.
  nice_levels_log(10, L, true, 3.5, 450);
  EXPECT_EQ(L[1], 3);
  EXPECT_EQ(L[2], 4);
  EXPECT_EQ(L[L.length], 500);
}

TEST(Levels, DecadeExponentAndRounding) {
  // Small and large values give the floor of their decimal logarithm, but 500 gives 0, not 2. Zero
  // has no logarithm and gives 0 too.
  EXPECT_EQ(decade_exponent(0.05), -2);
  EXPECT_EQ(decade_exponent(5000), 3);
  EXPECT_EQ(decade_exponent(500), 0);
  EXPECT_EQ(decade_exponent(0), 0);
  EXPECT_EQ(round_sig3(2.0000002), 2);
  EXPECT_EQ(round_sig3(1234567), 1230000);
  EXPECT_EQ(round_sig3(-0.0012345), -0.00123);
  EXPECT_EQ(round_sig3(0), 0);
}

}  // namespace
