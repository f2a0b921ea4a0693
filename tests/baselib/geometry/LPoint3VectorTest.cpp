// Integer triple vector: the exact search, the index sort on three axes, the print.
#include "geometry/LPoint3Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

// Searches integer triples for an exact match, sorts an index over them and prints them. Positions
// count from 1, and a match returns the existing position without growing the vector.
TEST(LPoint3Vector, PushUniqueIsExact) {
  LPoint3Vector v;
  v.push({0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(v.push_unique({1, 2, 3}), 2);
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v.push_unique({1, 2, 4}), 3);
  EXPECT_EQ(v.length, 3);
}

TEST(LPoint3Vector, SortIndexOnEachAxis) {
  LPoint3Vector v;
  v.push({3, 10, 200}, {1, 30, 100}, {2, 20, 300});
  LVector idx;
  // On axis 1 the keys are 3, 1, 2, so ascending order visits elements 2, 3, 1. The vector itself
  // is not reordered.
  const std::vector<int> expected[] = {{2, 3, 1}, {1, 3, 2}, {2, 1, 3}};
  for (int axis = 1; axis <= 3; ++axis) {
    v.sort_index(idx, axis);
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), expected[axis - 1]) << axis;
  }
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 4), RTException);
}

TEST(LPoint3Vector, PrintAtWidth) {
  LPoint3Vector v;
  v.push({1, -22, 333});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "F", 3); }), "\n        F\n    1 (  1,-22,333)\n");
}
