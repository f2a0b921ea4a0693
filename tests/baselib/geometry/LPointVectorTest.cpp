// Integer point vector: index sort by x or y and the print at a field width.
#include "geometry/LPointVector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

TEST(LPointVector, SortIndexByXOrY) {
  LPointVector v;
  v.push({3, 10}, {1, 30}, {2, 20});
  LVector idx;
  v.sort_index(idx, 1);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), (std::vector<int>{2, 3, 1}));
  v.sort_index(idx, 2);
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), (std::vector<int>{1, 3, 2}));
  LogCapture log;
  EXPECT_THROW(v.sort_index(idx, 3), RTException);  // no z
}

TEST(LPointVector, PrintAtWidth) {
  LPointVector v;
  v.push({12, -3});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "L", 4); }), "\n        L\n    1 (  12,  -3)\n");
}
