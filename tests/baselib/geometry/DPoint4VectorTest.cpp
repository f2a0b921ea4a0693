// Four-coordinate point vector: index sort including w, interpolation of all four
// coordinates, print.
#include "geometry/DPoint4Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

TEST(DPoint4Vector, SortIndexOnEachAxis) {
  DPoint4Vector v;
  v.push({3, 10, 200, 7}, {1, 30, 100, 9}, {2, 20, 300, 8});
  LVector idx;
  // Element numbers count from 1, one row per axis. On axis 4 the keys are 7, 9 and 8, which gives
  // the order 1, 3, 2.
  const std::vector<int> expected[] = {{2, 3, 1}, {1, 3, 2}, {2, 1, 3}, {1, 3, 2}};
  for (int axis = 1; axis <= 4; ++axis) {
    v.sort_index(idx, axis);
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), expected[axis - 1]) << axis;
  }
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 5), RTException);
}

TEST(DPoint4Vector, InterpolateIncludesTheWeight) {
  DPoint4Vector v;
  v.push({0, 0, 0, 1}, {4, 8, 12, 3});
  DVector t;
  t.push(1, 2);
  int hint = 0;
  // 1.25 lies a quarter of the way from 1 to 2, so w is 1 + 0.25 * 2 = 1.5. It is blended like the
  // other coordinates, which are not divided by it.
  EXPECT_EQ(v.interpolate(t, hint, 1.25), (DPoint4{1, 2, 3, 1.5}));
  // Parameters outside the table give the end points exactly, without extrapolation.
  EXPECT_EQ(v.interpolate(t, hint, 0), (DPoint4{0, 0, 0, 1}));
  EXPECT_EQ(v.interpolate(t, hint, 9), (DPoint4{4, 8, 12, 3}));
}

TEST(DPoint4Vector, Print) {
  DPoint4Vector v;
  v.push({1.5, -2, 0.25, 3});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "W", 4); }),
            "\n        W\n    1 ( 1.50,-2.00, 0.25, 3.00)\n");
}
