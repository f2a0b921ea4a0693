// Float box: membership, growth by boxes, space points and plane points, print.
#include "geometry/SRect3.h"

#include <limits>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

// Grows one box by a plane point, a space point and another box, each step building on the last,
// then checks membership and the printed text.
TEST(SRect3, IncludeOfAPlanePointLeavesZ) {
  SRect3 r{0, 0, 0, 1, 1, 1};
  r.include(SPoint{5, 6});
  EXPECT_EQ(r.xmin, 0);
  EXPECT_EQ(r.ymin, 0);
  EXPECT_EQ(r.zmin, 0);
  EXPECT_EQ(r.xmax, 5);
  EXPECT_EQ(r.ymax, 6);
  EXPECT_EQ(r.zmax, 1);
  r.include(SPoint3{-1, 2, -3});
  EXPECT_EQ(r.xmin, -1);
  EXPECT_EQ(r.zmin, -3);
  // The three minima come before the maxima, so this box spans -9 to 0 in y and 0 to 9 in z.
  r.include(SRect3{0, -9, 0, 0, 0, 9});
  EXPECT_EQ(r.ymin, -9);
  EXPECT_EQ(r.zmax, 9);
}

TEST(SRect3, ContainsIsInclusiveAndFalseForNaN) {
  const SRect3 r{0, 0, 0, 1, 2, 3};
  const float q = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(r.contains(1, 2, 3));
  EXPECT_TRUE(r.contains(SPoint3{0, 0, 0}));
  EXPECT_FALSE(r.contains(0.5f, 1, 3.5f));
  // NaN fails any ordered comparison, so it must count as outside.
  EXPECT_FALSE(r.contains(q, 1, 1));
  EXPECT_FALSE(r.contains(0.5f, 1, q));
}

TEST(SRect3, PrintLayout) {
  EXPECT_EQ(captured([](FILE* f) { SRect3{0, -1, 2, 2.5f, 3, 4}.print(f, "S"); }),
            "S ( 0.000000,-1.000000, 2.000000) ( 2.500000, 3.000000, 4.000000)\n");
}
