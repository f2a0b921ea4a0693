// The segment clip and the membership test shared by the double and float rectangles, as one
// typed test: every clip case into separate records and in place, the early miss, and ends
// that stay on the original segment.
#include "geometry/SegmentClip.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/DRect2.h"
#include "geometry/SRect2.h"

namespace {

// The point type and the tolerances of a rectangle family.
template <class R>
struct Family;
template <>
struct Family<DRect2> {
  using Point = DPoint2;
  using T = double;
  static constexpr double bound_slack = 1e-12;
  static constexpr double cross_slack = 1e-10;
};
// The slacks are wider than for double because each float step rounds far more coarsely.
template <>
struct Family<SRect2> {
  using Point = SPoint;
  using T = float;
  static constexpr double bound_slack = 1e-5;
  static constexpr double cross_slack = 1e-4;
};

// Coordinates in the cases are exact in both precisions.
struct ClipCase {
  const char* what;
  double ax, ay, bx, by;
  // Bit 1 says the first end moved and bit 2 the second, so 3 means both; 4 is a miss.
  int code;
  double rax, ray, rbx, rby;  // ends after the clip (checked for codes 0 to 3)
};

// The corner cut runs along x + y = 0.25, so it meets x = 0 at y = 0.25 and y = 0 at x = 0.25. The
// zeros after a code 4 are fillers that no test compares.
const ClipCase clip_cases[] = {
    {"inside", 0.25, 0.5, 0.75, 0.25, 0, 0.25, 0.5, 0.75, 0.25},
    {"on the boundary counts as inside", 0, 0, 1, 1, 0, 0, 0, 1, 1},
    {"first end left", -1, 0.5, 0.5, 0.5, 1, 0, 0.5, 0.5, 0.5},
    {"second end right", 0.5, 0.5, 3, 0.5, 2, 0.5, 0.5, 1, 0.5},
    {"through in x", -1, 0.5, 2, 0.5, 3, 0, 0.5, 1, 0.5},
    {"first end below", 0.5, -1, 0.5, 0.5, 1, 0.5, 0, 0.5, 0.5},
    {"through in y", 0.5, 2, 0.5, -2, 3, 0.5, 1, 0.5, 0},
    {"both left", -1, 0.5, -0.5, 0.75, 4, 0, 0, 0, 0},
    {"both above", 0.25, 1.5, 0.75, 3, 4, 0, 0, 0, 0},
    {"both right, one above", 2, 0.5, 3, 3, 4, 0, 0, 0, 0},
    {"outside the upper-left corner", -1, 0.5, 0.5, 2, 4, 0, 0, 0, 0},
    {"outside the lower-left corner", -0.5, 0.25, 0.25, -0.5, 4, 0, 0, 0, 0},
    {"corner cut", -0.25, 0.5, 0.5, -0.25, 3, 0, 0.25, 0.25, 0},
    {"diagonal through both corners", -1, -1, 2, 2, 3, 0, 0, 1, 1},
};

template <class R>
class SegmentClip : public ::testing::Test {
protected:
  using Point = typename Family<R>::Point;
  using T = typename Family<R>::T;
  // The casts are needed because braces reject narrowing a double variable to float.
  static Point point(double x, double y) { return Point{static_cast<T>(x), static_cast<T>(y)}; }
  const R unit{0, 0, 1, 1};
};

using Rectangles = ::testing::Types<DRect2, SRect2>;
// Runs each typed test below once per rectangle type.
TYPED_TEST_SUITE(SegmentClip, Rectangles);

TYPED_TEST(SegmentClip, ContainsIsInclusiveAndFalseForNaN) {
  using T = typename TestFixture::T;
  const double q = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y;
    bool in;
  } cases[] = {{0.5, 0.5, true},   {0, 0, true},        {1, 1, true},   {1, 0.5, true},
               {1.001, 0.5, false}, {0.5, -1e-30, false}, {q, 0.5, false}, {0.5, q, false}};
  // The value -1e-30 is still below zero as a float, so it shows that the lower bound has no slack
  // in either precision.
  for (const Case& k : cases) {
    const T x = static_cast<T>(k.x), y = static_cast<T>(k.y);
    EXPECT_EQ(this->unit.contains(x, y), k.in) << k.x << "," << k.y;
    EXPECT_EQ(this->unit.contains(this->point(k.x, k.y)), k.in);
  }
}

TYPED_TEST(SegmentClip, CasesIntoSeparateRecords) {
  using Point = typename TestFixture::Point;
  for (const ClipCase& k : clip_cases) {
    // The 9s lie outside the unit square, so an end that clip failed to write would show, even for
    // code 0, where the inputs must be copied unchanged.
    Point oa = this->point(9, 9), ob = this->point(9, 9);
    const Point a = this->point(k.ax, k.ay), b = this->point(k.bx, k.by);
    EXPECT_EQ(this->unit.clip(oa, ob, a, b), k.code) << k.what;
    EXPECT_EQ(a, this->point(k.ax, k.ay)) << k.what;  // inputs untouched
    EXPECT_EQ(b, this->point(k.bx, k.by)) << k.what;
    if (k.code == segment_clip::missed) continue;
    EXPECT_EQ(oa, this->point(k.rax, k.ray)) << k.what << ": " << oa.x << "," << oa.y;
    EXPECT_EQ(ob, this->point(k.rbx, k.rby)) << k.what << ": " << ob.x << "," << ob.y;
  }
}

TYPED_TEST(SegmentClip, InPlaceGivesTheSameResult) {
  using Point = typename TestFixture::Point;
  for (const ClipCase& k : clip_cases) {
    Point sa, sb;
    const int separate =
        this->unit.clip(sa, sb, this->point(k.ax, k.ay), this->point(k.bx, k.by));
    Point a = this->point(k.ax, k.ay), b = this->point(k.bx, k.by);
    // The outputs are the inputs here, so a clip that overwrote an end and then read it as the
    // original would give another result.
    EXPECT_EQ(this->unit.clip(a, b, a, b), separate) << k.what;
    EXPECT_EQ(a, sa) << k.what;  // also the partly moved ends of a miss
    EXPECT_EQ(b, sb) << k.what;
  }
}

TYPED_TEST(SegmentClip, MissStopsAtOnceWhenBothEndsShareASide) {
  using Point = typename TestFixture::Point;
  Point oa, ob;
  // Both ends are left of x = 0, which decides the miss although one is also above and the other
  // below.
  EXPECT_EQ(this->unit.clip(oa, ob, this->point(-2, 5), this->point(-1, -5)), 4);
  EXPECT_EQ(oa, this->point(-2, 5));  // nothing was moved
  EXPECT_EQ(ob, this->point(-1, -5));
  // The upper-left miss moves the first end to x = 0 before it sees both ends above.
  EXPECT_EQ(this->unit.clip(oa, ob, this->point(-1, 0.5), this->point(0.5, 2)), 4);
  EXPECT_EQ(oa, this->point(0, 1.5));
}

TYPED_TEST(SegmentClip, EndsLieOnTheOriginalSegment) {
  using Point = typename TestFixture::Point;
  using F = Family<TypeParam>;
  const TypeParam r{-1, -2, 3, 1.5};
  for (int i = 0; i < 500; ++i) {
    // The coordinates run from -5 to 4.9 in steps of 0.1 and repeat identically on each run. For i
    // = 1, a is (-1.3, 0.3), left of the rectangle, and b is (2.1, -2.1), below it, so both ends
    // move.
    const Point a = this->point(-5 + (i * 37 % 100) / 10.0, -5 + (i * 53 % 100) / 10.0);
    const Point b = this->point(-5 + (i * 71 % 100) / 10.0, -5 + (i * 29 % 100) / 10.0);
    Point oa, ob;
    const int code = r.clip(oa, ob, a, b);
    // A miss may leave its ends outside the rectangle, so the checks below do not apply to it.
    if (code == segment_clip::missed) continue;
    for (const Point& p : {oa, ob}) {
      EXPECT_TRUE(p.x >= r.xmin - F::bound_slack && p.x <= r.xmax + F::bound_slack &&
                  p.y >= r.ymin - F::bound_slack && p.y <= r.ymax + F::bound_slack);
      // The cross product of b - a and p - a is zero when p is on the line through a and b.
      // Widening to double first keeps the check from adding float rounding of its own.
      const double cross = (double(b.x) - a.x) * (double(p.y) - a.y) -
                           (double(b.y) - a.y) * (double(p.x) - a.x);
      EXPECT_NEAR(cross, 0, F::cross_slack);
    }
    // The comparison is exact in both directions: a clear bit requires an end identical to its
    // input, and a set bit requires one that differs.
    EXPECT_EQ((code & segment_clip::moved_first) == 0, oa == a);
    EXPECT_EQ((code & segment_clip::moved_second) == 0, ob == b);
  }
}

}  // namespace
