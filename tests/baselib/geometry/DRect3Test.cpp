// Double box: membership, growth by points (space and plane) and boxes, set_xy, print.
#include "geometry/DRect3.h"

#include <limits>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {
// Expected values are listed as three minima, then three maxima, and compared exactly.
void expect_box(const DRect3& r, DRect3 e) {
  EXPECT_EQ(r.xmin, e.xmin);
  EXPECT_EQ(r.ymin, e.ymin);
  EXPECT_EQ(r.zmin, e.zmin);
  EXPECT_EQ(r.xmax, e.xmax);
  EXPECT_EQ(r.ymax, e.ymax);
  EXPECT_EQ(r.zmax, e.zmax);
}
}  // namespace

TEST(DRect3, ClearIncludeAndSetXY) {
  DRect3 r;
  r.clear();
  // The cleared box is inverted, so the first included point lowers every minimum and raises every
  // maximum to itself.
  expect_box(r, {BIG, BIG, BIG, -BIG, -BIG, -BIG});
  r.include(DPoint3{1, 2, 3});
  expect_box(r, {1, 2, 3, 1, 2, 3});
  r.include(DPoint2{-5, 6});  // x and y only
  expect_box(r, {-5, 2, 3, 1, 6, 3});
  r.include(DRect3{0, 0, -1, 0, 0, 9});
  expect_box(r, {-5, 0, -1, 1, 6, 9});
  // Unlike include, this replaces the x and y limits instead of widening them; z keeps -1..9.
  r.set_xy(DRect2{10, 20, 30, 40});
  expect_box(r, {10, 20, -1, 30, 40, 9});
}

TEST(DRect3, ContainsIsInclusiveAndFalseForNaN) {
  const DRect3 r{0, 0, 0, 1, 2, 3};
  // Every comparison with NaN is false, so membership has to be decided by tests that succeed
  // inside, not by tests that fail outside.
  const double q = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DPoint3 p;
    bool in;
  } cases[] = {{{1, 2, 3}, true},  {{0, 0, 0}, true},   {{0.5, 1, 3.0000001}, false},
               {{-0.1, 1, 1}, false}, {{q, 1, 1}, false}, {{0.5, 1, q}, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(r.contains(k.p), k.in);
    EXPECT_EQ(r.contains(k.p.x, k.p.y, k.p.z), k.in);
  }
}

TEST(DRect3, PrintLayout) {
  EXPECT_EQ(captured([](FILE* f) { DRect3{0, -1, 2, 2.5, 3, 4}.print(f, "R", "T"); }),
            "R ( 0.000000,-1.000000, 2.000000) ( 2.500000, 3.000000, 4.000000)T");
}
