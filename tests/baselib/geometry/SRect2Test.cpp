// Float rectangle: growth with its keep-or-take rule, print and the single-precision steps of
// the clip (the cases it shares with the double rectangle are in SegmentClipTest.cpp).
#include "geometry/SRect2.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

TEST(SRect2, IncludeKeepsOrTakesEachBound) {
  SRect2 r{1, 1, 1, 1};  // first bounds set by the caller
  r.include(SPoint{-2, 3});
  EXPECT_EQ(r.xmin, -2);
  EXPECT_EQ(r.ymin, 1);
  EXPECT_EQ(r.xmax, 1);
  EXPECT_EQ(r.ymax, 3);
  r.include(SRect2{0, -1, 5, 2});
  EXPECT_EQ(r.xmin, -2);
  EXPECT_EQ(r.ymin, -1);
  EXPECT_EQ(r.xmax, 5);
  EXPECT_EQ(r.ymax, 3);
}

TEST(SRect2, PrintLayout) {
  EXPECT_EQ(captured([](FILE* f) { SRect2{0, -1, 2.5f, 3}.print(f, "S"); }),
            "S ( 0.000000,-1.000000) ( 2.500000, 3.000000)\n");
}

TEST(SRect2, ClipArithmeticIsSinglePrecision) {
  // The moved coordinate is ((b.y - a.y) * (X - a.x)) / (b.x - a.x) + a.y, each step a float.
  const SRect2 r{0.1f, 0, 10, 10};
  const SPoint a{-0.3f, 0.7f}, b{3.3f, 9.1f};
  SPoint oa, ob;
  ASSERT_EQ(r.clip(oa, ob, a, b), 1);
  const float delta = b.y - a.y, offset = r.xmin - a.x, den = b.x - a.x;
  const float product = delta * offset;
  const float quotient = product / den;
  const float expected = quotient + a.y;
  EXPECT_EQ(oa.y, expected);
  EXPECT_EQ(oa.x, 0.1f);
  // The double form of the same clip, rounded to float, need not agree in the last bit;
  // the float form is what the page exports write.
  EXPECT_NEAR(oa.y, 0.7 + (9.1 - 0.7) * 0.4 / 3.6, 1e-6);
}
