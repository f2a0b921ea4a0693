// Double rectangle: membership, growth and the segment clip with its outcome codes, each
// clip case run into separate records and in place.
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

TEST(DRect2, ContainsIsInclusiveAndFalseForNaN) {
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{0.5, 0.5, true}, {0, 0, true},    {1, 1, true},  {1, 0.5, true},
               {1.0000001, 0.5, false}, {0.5, -1e-300, false}, {not_a_number, 0.5, false},
               {0.5, not_a_number, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(unit_square.contains(k.x, k.y), k.in) << k.x << "," << k.y;
    EXPECT_EQ(unit_square.contains(DPoint2{k.x, k.y}), k.in);
    EXPECT_EQ(unit_square.contains(DPoint3{k.x, k.y, 1e10}), k.in);  // z is not tested
  }
}

struct ClipCase {
  const char* what;
  DPoint2 a, b;
  int code;
  DPoint2 ra, rb;  // ends after the clip (checked for codes 0 to 3)
};

const ClipCase clip_cases[] = {
    {"inside", {0.25, 0.5}, {0.75, 0.25}, 0, {0.25, 0.5}, {0.75, 0.25}},
    {"on the boundary counts as inside", {0, 0}, {1, 1}, 0, {0, 0}, {1, 1}},
    {"first end left", {-1, 0.5}, {0.5, 0.5}, 1, {0, 0.5}, {0.5, 0.5}},
    {"second end right", {0.5, 0.5}, {3, 0.5}, 2, {0.5, 0.5}, {1, 0.5}},
    {"through in x", {-1, 0.5}, {2, 0.5}, 3, {0, 0.5}, {1, 0.5}},
    {"first end below", {0.5, -1}, {0.5, 0.5}, 1, {0.5, 0}, {0.5, 0.5}},
    {"through in y", {0.5, 2}, {0.5, -2}, 3, {0.5, 1}, {0.5, 0}},
    {"both left", {-1, 0.5}, {-0.5, 0.75}, 4, {}, {}},
    {"both above", {0.25, 1.5}, {0.75, 3}, 4, {}, {}},
    {"both right, one above", {2, 0.5}, {3, 3}, 4, {}, {}},
    {"outside the upper-left corner", {-1, 0.5}, {0.5, 2}, 4, {}, {}},
    {"outside the lower-left corner", {-0.5, 0.25}, {0.25, -0.5}, 4, {}, {}},
    {"corner cut", {-0.25, 0.5}, {0.5, -0.25}, 3, {0, 0.25}, {0.25, 0}},
    {"diagonal through both corners", {-1, -1}, {2, 2}, 3, {0, 0}, {1, 1}},
};

TEST(DRect2, ClipCasesIntoSeparateRecords) {
  for (const ClipCase& k : clip_cases) {
    DPoint2 oa{9, 9}, ob{9, 9};
    const DPoint2 a = k.a, b = k.b;
    EXPECT_EQ(unit_square.clip(oa, ob, a, b), k.code) << k.what;
    EXPECT_EQ(a, k.a) << k.what;  // inputs untouched
    EXPECT_EQ(b, k.b) << k.what;
    if (k.code == 4) continue;
    EXPECT_EQ(oa, k.ra) << k.what << ": " << oa.x << "," << oa.y;
    EXPECT_EQ(ob, k.rb) << k.what << ": " << ob.x << "," << ob.y;
  }
}

TEST(DRect2, ClipInPlaceGivesTheSameResult) {
  for (const ClipCase& k : clip_cases) {
    DPoint2 sa, sb;
    const int separate = unit_square.clip(sa, sb, k.a, k.b);
    DPoint2 a = k.a, b = k.b;
    EXPECT_EQ(unit_square.clip(a, b, a, b), separate) << k.what;
    EXPECT_EQ(a, sa) << k.what;  // also the partly moved ends of a miss
    EXPECT_EQ(b, sb) << k.what;
  }
}

TEST(DRect2, ClipMissStopsAtOnceWhenBothEndsShareASide) {
  DPoint2 oa, ob;
  EXPECT_EQ(unit_square.clip(oa, ob, {-2, 5}, {-1, -5}), 4);
  EXPECT_EQ(oa, (DPoint2{-2, 5}));  // nothing was moved
  EXPECT_EQ(ob, (DPoint2{-1, -5}));
  // The upper-left miss moves the first end to x = 0 before it sees both ends above.
  EXPECT_EQ(unit_square.clip(oa, ob, {-1, 0.5}, {0.5, 2}), 4);
  EXPECT_EQ(oa, (DPoint2{0, 1.5}));
}

TEST(DRect2, ClipEndsLieOnTheOriginalSegment) {
  const DRect2 r{-1, -2, 3, 1.5};
  for (int i = 0; i < 500; ++i) {
    const DPoint2 a{-5 + (i * 37 % 100) / 10.0, -5 + (i * 53 % 100) / 10.0};
    const DPoint2 b{-5 + (i * 71 % 100) / 10.0, -5 + (i * 29 % 100) / 10.0};
    DPoint2 oa, ob;
    const int code = r.clip(oa, ob, a, b);
    if (code == 4) continue;
    for (const DPoint2& p : {oa, ob}) {
      EXPECT_TRUE(p.x >= r.xmin - 1e-12 && p.x <= r.xmax + 1e-12 && p.y >= r.ymin - 1e-12 &&
                  p.y <= r.ymax + 1e-12);
      const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      EXPECT_NEAR(cross, 0, 1e-10);
    }
    EXPECT_EQ((code & 1) == 0, oa == a);
    EXPECT_EQ((code & 2) == 0, ob == b);
  }
}

TEST(DRect2, PrintLayout) {
  EXPECT_EQ(captured([](FILE* f) { DRect2{0, -1, 2.5, 3}.print(f, "R", "T"); }),
            "R ( 0.000000,-1.000000) ( 2.500000, 3.000000)T");
}
