// Bounding record: widening by points and boxes, the derived ranges with their floor, the
// centre, and that nothing is recomputed when no corner moves.
#include "geometry/Bounds.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"

namespace {
// Compares the six corners exactly, the three minima first in r and then the three maxima. The
// derived fields are left out, so tests that care about them check them separately.
void expect_corners(const Bounds& b, DRect3 r) {
  EXPECT_EQ(b.xmin, r.xmin);
  EXPECT_EQ(b.ymin, r.ymin);
  EXPECT_EQ(b.zmin, r.zmin);
  EXPECT_EQ(b.xmax, r.xmax);
  EXPECT_EQ(b.ymax, r.ymax);
  EXPECT_EQ(b.zmax, r.zmax);
}
}  // namespace

TEST(Bounds, ResetIsEmptyWithZeroDerivedFields) {
  Bounds b;
  b.include3(1, 2, 3);
  b.reset();
  // The empty record is inside out, minima at BIG and maxima at -BIG, so the first point included
  // replaces both.
  expect_corners(b, {BIG, BIG, BIG, -BIG, -BIG, -BIG});
  EXPECT_EQ(b.range, (DPoint3{0, 0, 0}));
  EXPECT_EQ(b.centre, (DPoint3{0, 0, 0}));
  EXPECT_EQ(b.largest, 0);
  // Six corners, range and centre with three values each, and largest make 13; an added field or
  // padding stops the build.
  static_assert(sizeof(Bounds) == 13 * sizeof(double));
}

TEST(Bounds, UpdateRules) {
  struct Case {
    const char* what;
    DRect3 box;
    DPoint3 range;
    double largest;
    DPoint3 centre;
  } cases[] = {
      {"one point", {1, 2, 3, 1, 2, 3}, {0, 0, 0}, 0, {1, 2, 3}},
      {"flat y", {0, 5, -1, 4, 5, 1}, {4, 0.004, 2}, 4, {2, 5, 0}},
      {"largest z", {0, 0, 0, 1, 2, 8}, {1, 2, 8}, 8, {0.5, 1, 4}},
      {"y beats x", {0, 0, 0, 1, 3, 0}, {1, 3, 0.001 * 3}, 3, {0.5, 1.5, 0}},
      {"empty", {BIG, BIG, BIG, -BIG, -BIG, -BIG}, {-2e300, -2e300, -2e300}, -2e300, {0, 0, 0}},
  };
  // The corners are set directly so that update alone is tested. A flat axis gets a thousandth of
  // the largest range: with a largest of 4, y becomes 0.004. A single point keeps zeros, as its
  // largest range is 0, and the negative ranges of the empty box are not raised.
  for (const Case& k : cases) {
    Bounds b;
    b.xmin = k.box.xmin, b.ymin = k.box.ymin, b.zmin = k.box.zmin;
    b.xmax = k.box.xmax, b.ymax = k.box.ymax, b.zmax = k.box.zmax;
    b.update();
    EXPECT_EQ(b.range, k.range) << k.what << ": " << b.range.x << " " << b.range.y << " " << b.range.z;
    EXPECT_EQ(b.largest, k.largest) << k.what;
    EXPECT_EQ(b.centre, k.centre) << k.what;
  }
}

TEST(Bounds, IncludeWidensAndUpdatesOnlyWhenACornerMoves) {
  Bounds b;
  b.include3(1, 2, 3);
  expect_corners(b, {1, 2, 3, 1, 2, 3});  // the first point sets both corners
  EXPECT_EQ(b.centre, (DPoint3{1, 2, 3}));
  b.include_point({3, -2, 3});
  expect_corners(b, {1, -2, 3, 3, 2, 3});
  // y runs from -2 to 2, which gives 4, and z is flat at 3, so its range is the floor 0.001 * 4.
  EXPECT_EQ(b.range, (DPoint3{2, 4, 0.004}));
  EXPECT_EQ(b.largest, 4);
  // Spoil the derived fields: a point inside must not recompute them.
  b.largest = -7;
  b.include3(2, 0, 3);
  b.include(2, 1);
  // This box touches the edges x = 1 and y = 2 exactly; equality does not count as a move, so the
  // spoiled value must survive.
  b.include_rect({1, -1, 2, 2});
  EXPECT_EQ(b.largest, -7);
  b.include(5, 0);  // x and y only
  expect_corners(b, {1, -2, 3, 5, 2, 3});
  // Moving xmax from 3 to 5 recomputes the derived fields, which replaces the -7 by 4, the range
  // of both x and y.
  EXPECT_EQ(b.largest, 4);
  EXPECT_EQ(b.range.x, 4);
  // Only the two minima move: the upper corner (0, 0) is already inside, and z is untouched by a
  // flat box.
  b.include_rect({-1, -3, 0, 0});
  expect_corners(b, {-1, -3, 3, 5, 2, 3});
}

TEST(Bounds, IncludeBoxTakesBothCorners) {
  Bounds a, b;
  a.include3(0, 0, 0);
  b.include3(-1, 2, 0.5);
  b.include3(1, 3, 4);
  a.include_box(b);
  expect_corners(a, {-1, 0, 0, 1, 3, 4});
  EXPECT_EQ(a.range, (DPoint3{2, 3, 4}));
  EXPECT_EQ(a.centre, (DPoint3{0, 1.5, 2}));
}

TEST(Bounds, IncludeBoxOfAnEmptyRecordChangesNothing) {
  Bounds a;
  a.include3(1, 2, 3);
  a.include3(4, 5, 6);
  a.largest = -7;  // would be overwritten by an update
  // The empty box has corners at BIG and -BIG; taken as ordinary points they would stretch a over
  // the whole range, so they must be passed over.
  a.include_box(Bounds());
  expect_corners(a, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(a.largest, -7);
  // An empty record taking an empty record stays empty.
  Bounds e;
  e.include_box(Bounds());
  expect_corners(e, {BIG, BIG, BIG, -BIG, -BIG, -BIG});
  // An update of an empty record would give -2e300 here, so the 0 shows that none ran.
  EXPECT_EQ(e.largest, 0);
}

TEST(Bounds, IncludeBoxOfAFlatRecordAddsOnlyItsFilledAxes) {
  Bounds flat;  // x and y only: z stays empty
  flat.include(1, 1);
  flat.include(2, 3);
  Bounds a;
  a.include3(0, 0, 5);
  // The x and y axes widen to 2 and 3, while z of flat still holds its empty limits and must leave
  // z of a at 5.
  a.include_box(flat);
  expect_corners(a, {0, 0, 5, 2, 3, 5});
}

TEST(Bounds, CopyTakesAllThirteenValues) {
  Bounds a, b;
  a.include3(1, 2, 3);
  a.include3(2, 4, 8);
  b.copy(a);
  expect_corners(b, {1, 2, 3, 2, 4, 8});
  EXPECT_EQ(b.range, a.range);
  EXPECT_EQ(b.centre, a.centre);
  // The ranges are 1, 2 and 5, the last from z running from 3 to 8.
  EXPECT_EQ(b.largest, 5);
}

TEST(Bounds, PrintLayout) {
  Bounds b;
  b.include3(0, 0, 1);
  b.include3(1, 2, 4);
  // Corners print with six decimals, range and centre with ten, and the largest range without
  // trailing zeros: here z from 1 to 4 gives 3, with its centre at 2.5.
  EXPECT_EQ(captured([&](FILE* f) { b.print(f, "B"); }),
            " B BOUNDS\n"
            "BOX ( 0.000000, 0.000000, 1.000000) ( 1.000000, 2.000000, 4.000000)\n"
            "RANGE( 1.0000000000, 2.0000000000, 3.0000000000)\n"
            "MAX=3\n"
            "REF( 0.5000000000, 1.0000000000, 2.5000000000)\n");
}
