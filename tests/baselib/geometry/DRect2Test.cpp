// Double rectangle: growth, the membership of a space point and the print (the clip and the
// plane membership it shares with the float rectangle are tested in SegmentClipTest.cpp).
#include "geometry/DRect2.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {
const DRect2 unit_square{0, 0, 1, 1};
const double not_a_number = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(DRect2, ClearedBoxTakesTheFirstPointThenWidens) {
  DRect2 r{5, 5, 6, 6};
  r.clear();
  EXPECT_EQ(r.xmin, BIG);
  EXPECT_EQ(r.ymin, BIG);
  EXPECT_EQ(r.xmax, -1e300);
  EXPECT_EQ(r.ymax, -1e300);
  r.include(DPoint2{2, 3});
  EXPECT_EQ(r.xmin, 2);
  EXPECT_EQ(r.ymin, 3);
  EXPECT_EQ(r.xmax, 2);
  EXPECT_EQ(r.ymax, 3);
  r.include(DPoint2{-1, 5});
  EXPECT_EQ(r.xmin, -1);
  EXPECT_EQ(r.ymin, 3);
  EXPECT_EQ(r.xmax, 2);
  EXPECT_EQ(r.ymax, 5);
  r.include(DRect2{0, -4, 9, 4});
  EXPECT_EQ(r.xmin, -1);
  EXPECT_EQ(r.ymin, -4);
  EXPECT_EQ(r.xmax, 9);
  EXPECT_EQ(r.ymax, 5);
}

TEST(DRect2, ContainsIgnoresTheZOfASpacePoint) {
  EXPECT_TRUE(unit_square.contains(DPoint3{0.5, 0.5, 1e10}));
  EXPECT_FALSE(unit_square.contains(DPoint3{not_a_number, 0.5, 0}));
}

TEST(DRect2, PrintLayout) {
  EXPECT_EQ(captured([](FILE* f) { DRect2{0, -1, 2.5, 3}.print(f, "R", "T"); }),
            "R ( 0.000000,-1.000000) ( 2.500000, 3.000000)T");
}
