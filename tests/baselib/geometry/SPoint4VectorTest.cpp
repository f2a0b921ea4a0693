// Float four-component point vector: the tolerance search over all four components, index
// sort including w, print.
#include "geometry/SPoint4Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

TEST(SPoint4Vector, PushUniqueComparesW) {
  SPoint4Vector v;
  v.push({0, 0, 0, 3});
  EXPECT_EQ(v.push_unique({0, 0, 0, 1}, 0.5f), 2);  // w differs by more than the tolerance
  EXPECT_EQ(v.push_unique({0.5f, -0.5f, 0, 3.5f}, 0.5f), 1);
  EXPECT_EQ(v.length, 2);
}

TEST(SPoint4Vector, SortIndexOnEachAxis) {
  SPoint4Vector v;
  v.push({3, 10, 200, 7}, {1, 30, 100, 9}, {2, 20, 300, 8});
  LVector idx;
  const std::vector<int> expected[] = {{2, 3, 1}, {1, 3, 2}, {2, 1, 3}, {1, 3, 2}};
  for (int axis = 1; axis <= 4; ++axis) {
    v.sort_index(idx, axis);
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), expected[axis - 1]) << axis;
  }
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 5), RTException);
}

TEST(SPoint4Vector, Print) {
  SPoint4Vector v;
  v.push({1.5f, -2, 0.25f, 3});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "S", 4); }),
            "\n        S\n    1 ( 1.50,-2.00, 0.25, 3.00)\n");
}
