// Integer rectangle: membership, growth, print and the clip with truncating interpolation,
// including device coordinates far beyond 32-bit products.
#include "geometry/LRect2.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

// Tests an integer rectangle whose edges count as inside, its growth by points and rectangles, and
// its clipping of segments. The clip tests check the returned code and the end points together,
// both with separate outputs and in place, because callers may pass the same records as input and
// output.
TEST(LRect2, ContainsAndInclude) {
  LRect2 r{0, 0, 8, 8};
  EXPECT_TRUE(r.contains(0, 8));
  EXPECT_TRUE(r.contains(LPoint{8, 0}));
  EXPECT_FALSE(r.contains(9, 4));
  EXPECT_FALSE(r.contains(4, -1));
  r.include(LPoint{-3, 12});
  EXPECT_EQ(r.xmin, -3);
  EXPECT_EQ(r.ymax, 12);
  r.include(LRect2{1, -5, 20, 2});
  EXPECT_EQ(r.xmin, -3);
  EXPECT_EQ(r.ymin, -5);
  EXPECT_EQ(r.xmax, 20);
  EXPECT_EQ(r.ymax, 12);
}

TEST(LRect2, Prints) {
  EXPECT_EQ(captured([](FILE* f) { LRect2{0, -1, 8, 9}.print(f, "R"); }), "R (0,-1)(8,9)\n");
  EXPECT_EQ(captured([](FILE* f) { LPoint{7, -2}.print(f, "P", 3); }), "P(  7, -2)");
  EXPECT_EQ(captured([](FILE* f) { LPoint3{1, 22, -333}.print(f, "Q", 4); }), "Q(   1,  22,-333)");
  EXPECT_EQ(captured([](FILE* f) { LPoint4{1, 2, 3, 4}.print(f, "W", 1); }), "W(1,2,3,4)");
}

// Code 0 means both ends were kept, 1 that the first moved, 3 that both moved, and 4 that nothing
// lies inside. With code 4 the expected points are not used.
struct LClipCase {
  const char* what;
  LRect2 r;
  LPoint a, b;
  int code;
  LPoint ra, rb;
};

const int32_t big = 2000000000;

// From (-1, 8) to (2, 7), the cut at x = 0 gives y = 8 + (-1 * 1) / 3. The quotient truncates to
// 0, leaving 8; rounding down would give 7. The segment from (-2, 4) to (4, -2) is cut on two
// sides, at (0, 2) and (2, 0).
const LClipCase lclip_cases[] = {
    {"inside", {0, 0, 8, 8}, {1, 1}, {7, 2}, 0, {1, 1}, {7, 2}},
    {"through in x", {0, 0, 8, 8}, {-10, 5}, {10, 5}, 3, {0, 5}, {8, 5}},
    {"truncated toward zero", {0, 0, 8, 8}, {-1, 0}, {2, 1}, 1, {0, 0}, {2, 1}},
    {"negative quotient truncated toward zero", {0, 0, 8, 8}, {-1, 8}, {2, 7}, 1, {0, 8}, {2, 7}},
    {"both left", {0, 0, 8, 8}, {-5, 1}, {-1, 7}, 4, {}, {}},
    {"corner cut", {0, 0, 8, 8}, {-2, 4}, {4, -2}, 3, {0, 2}, {2, 0}},
    {"outside a corner", {0, 0, 8, 8}, {-4, 2}, {2, -4}, 4, {}, {}},
    // Differences near 2^32 whose products need more than 64 bits.
    {"far-off device points", {0, 0, 1000, 1000}, {-big, 500}, {big, 500}, 3, {0, 500}, {1000, 500}},
    {"far-off diagonal", {-10, -10, 10, 10}, {-big, -big}, {big, big}, 3, {-10, -10}, {10, 10}},
    {"far-off slanted", {0, 0, 100, 100}, {-big, -big / 2}, {big, big / 2 + 100}, 3, {0, 50}, {100, 100}},
};

TEST(LRect2, ClipCases) {
  for (const LClipCase& k : lclip_cases) {
    LPoint oa, ob;
    EXPECT_EQ(k.r.clip(oa, ob, k.a, k.b), k.code) << k.what;
    LPoint a = k.a, b = k.b;
    EXPECT_EQ(k.r.clip(a, b, a, b), k.code) << k.what;
    EXPECT_EQ(a, oa) << k.what;  // in place as into separate records
    EXPECT_EQ(b, ob) << k.what;
    if (k.code == 4) continue;
    EXPECT_EQ(oa, k.ra) << k.what << ": " << oa.x << "," << oa.y;
    EXPECT_EQ(ob, k.rb) << k.what << ": " << ob.x << "," << ob.y;
  }
}

TEST(LRect2, ClipOfExtremeCoordinatesStaysOnTheSegment) {
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const LRect2 r{-1000, -1000, 1000, 1000};
  LPoint a{lo, lo}, b{hi, hi};
  // The coordinate difference is 2^32 - 1, which does not fit in 32 bits, so it must be widened
  // before subtracting.
  EXPECT_EQ(r.clip(a, b, a, b), 3);
  EXPECT_EQ(a, (LPoint{-1000, -1000}));
  EXPECT_EQ(b, (LPoint{1000, 1000}));
  a = {lo, 0};
  b = {hi, 1};
  EXPECT_EQ(r.clip(a, b, a, b), 3);
  EXPECT_EQ(a, (LPoint{-1000, 0}));  // 1000 * 1 / 2^32 truncates to 0
  EXPECT_EQ(b, (LPoint{1000, 0}));
  // Products of two differences near 2^32 exceed even 64 bits.
  const LRect2 edge{hi - 1, lo, hi - 1, hi};
  a = {lo, lo};
  b = {hi, hi};
  // The rectangle is a single column at hi - 1. Reaching it from lo multiplies 2^32 - 2 by 2^32 -
  // 1, about 1.8e19, twice the largest signed 64-bit value.
  EXPECT_EQ(edge.clip(a, b, a, b), 3);
  EXPECT_EQ(a, (LPoint{hi - 1, hi - 1}));
  EXPECT_EQ(b, (LPoint{hi - 1, hi - 1}));
}
