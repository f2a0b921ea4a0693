// Float point vector: the inclusive tolerance search, index sort, print.
#include "geometry/SPointVector.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

TEST(SPointVector, PushUniqueToleranceIsInclusive) {
  struct Case {
    SPoint held, p;
    float tol;
    int index, length;
  } cases[] = {
      {{1, 2}, {1, 2}, 0, 1, 1},          // tolerance 0 matches an exact duplicate
      {{1.5f, 2}, {1, 2}, 0.5f, 1, 1},    // a difference equal to the tolerance matches
      {{1.75f, 2}, {1, 2}, 0.5f, 2, 2},
      {{1, 2}, {1, std::numeric_limits<float>::quiet_NaN()}, 1e30f, 2, 2},  // NaN never matches
  };
  for (const Case& k : cases) {
    SPointVector v;
    v.push(k.held);
    EXPECT_EQ(v.push_unique(k.p, k.tol), k.index);
    EXPECT_EQ(v.length, k.length);
  }
}

TEST(SPointVector, SortIndexByXOrY) {
  SPointVector v;
  v.push({3, 10}, {1, 30}, {2, 20});
  LVector idx;
  v.sort_index(idx, 1);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), (std::vector<int>{2, 3, 1}));
  v.sort_index(idx, 2);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), (std::vector<int>{1, 3, 2}));
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 3), RTException);
}

TEST(SPointVector, Print) {
  SPointVector v;
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "S", 4); }), "\n        S\n");  // title only
  v.push({1.5f, -2});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "S", 4); }), "\n        S\n    1 ( 1.50,-2.00)\n");
}
