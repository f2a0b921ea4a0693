// Float rectangle: membership, growth with its keep-or-take rule, print and the clip in
// single precision.
#include "geometry/SRect2.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {
const SRect2 unit{0, 0, 1, 1};
}

TEST(SRect2, ContainsAndInclude) {
  const float q = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(unit.contains(1, 0));
  EXPECT_TRUE(unit.contains(SPoint{0.5f, 1}));
  EXPECT_FALSE(unit.contains(1.0000001f, 0.5f));
  EXPECT_FALSE(unit.contains(q, 0.5f));
  EXPECT_FALSE(unit.contains(0.5f, q));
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

struct SClipCase {
  const char* what;
  SPoint a, b;
  int code;
  SPoint ra, rb;
};

const SClipCase sclip_cases[] = {
    {"inside", {0.25f, 0.5f}, {0.75f, 0.25f}, 0, {0.25f, 0.5f}, {0.75f, 0.25f}},
    {"first end left", {-1, 0.5f}, {0.5f, 0.5f}, 1, {0, 0.5f}, {0.5f, 0.5f}},
    {"through in x", {-1, 0.5f}, {2, 0.5f}, 3, {0, 0.5f}, {1, 0.5f}},
    {"both left", {-1, 0.5f}, {-0.5f, 0.75f}, 4, {}, {}},
    {"outside the upper-left corner", {-1, 0.5f}, {0.5f, 2}, 4, {}, {}},
    {"outside the lower-left corner", {-0.5f, 0.25f}, {0.25f, -0.5f}, 4, {}, {}},
    {"corner cut", {-0.25f, 0.5f}, {0.5f, -0.25f}, 3, {0, 0.25f}, {0.25f, 0}},
};

TEST(SRect2, ClipCasesInPlaceAndIntoSeparateRecords) {
  for (const SClipCase& k : sclip_cases) {
    SPoint oa, ob;
    EXPECT_EQ(unit.clip(oa, ob, k.a, k.b), k.code) << k.what;
    SPoint a = k.a, b = k.b;
    EXPECT_EQ(unit.clip(a, b, a, b), k.code) << k.what;
    EXPECT_EQ(a, oa) << k.what;
    EXPECT_EQ(b, ob) << k.what;
    if (k.code == 4) continue;
    EXPECT_EQ(oa, k.ra) << k.what;
    EXPECT_EQ(ob, k.rb) << k.what;
  }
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
