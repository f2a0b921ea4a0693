// Float space point vector: index sort on three axes and the print.
#include "geometry/SPoint3Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

// Sorts three points whose order differs on each axis, so that a mix-up of axes shows, and
// compares the printed text exactly.
TEST(SPoint3Vector, SortIndexOnEachAxis) {
  SPoint3Vector v;
  v.push({3, 10, 200}, {1, 30, 100}, {2, 20, 300});
  LVector idx;
  const std::vector<int> expected[] = {{2, 3, 1}, {1, 3, 2}, {2, 1, 3}};
  for (int axis = 1; axis <= 3; ++axis) {
    v.sort_index(idx, axis);
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), expected[axis - 1]) << axis;
  }
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 7), RTException);
}

TEST(SPoint3Vector, Print) {
  SPoint3Vector v;
  v.push({1.5f, -2, 0.25f});
  // Asking for 4 digits gives 2 decimals, and 1.50 gets a blank where -2.00 has its sign.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "S", 4); }), "\n        S\n    1 ( 1.50,-2.00, 0.25)\n");
}
