// Plane point vector: the strict tolerance search, the index sort by x or y with its tie
// order and axis check, and the two prints.
#include "geometry/DPoint2Vector.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"

namespace {
std::vector<int> indices(const LVector& idx) {
  return std::vector<int>(idx.begin(), idx.end());
}
}  // namespace

TEST(DPoint2Vector, PushUniqueIsStrictAndTakesTheFirstMatch) {
  DPoint2Vector v;
  v.push({0, 0}, {1, 1}, {1.05, 1});
  struct Case {
    DPoint2 p;
    double tol;
    int index, length;
  } cases[] = {
      {{1, 1}, 0, 4, 4},         // tolerance 0 never matches: appended
      {{1.04, 1}, 0.1, 2, 4},    // first match, although element 3 is closer
      {{0.5, 0}, 0.5, 5, 5},     // a difference equal to the tolerance does not match
      {{0.25, -0.25}, 0.5, 1, 5},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(v.push_unique(k.p, k.tol), k.index) << k.p.x << "," << k.p.y;
    EXPECT_EQ(v.length, k.length);
  }
  EXPECT_EQ(v[5], (DPoint2{0.5, 0}));
}

TEST(DPoint2Vector, SortIndexByEitherAxis) {
  DPoint2Vector v;
  v.push({3, 10}, {1, 30}, {2, 20}, {5, 0});
  LVector idx;
  v.sort_index(idx, 1);
  EXPECT_EQ(indices(idx), (std::vector<int>{2, 3, 1, 4}));
  v.sort_index(idx, 2);
  EXPECT_EQ(indices(idx), (std::vector<int>{4, 1, 3, 2}));
  // Equal keys: the heap sort's own order.
  DPoint2Vector ties;
  ties.push({1, 5}, {1, 3});
  ties.sort_index(idx, 1);
  EXPECT_EQ(indices(idx), (std::vector<int>{2, 1}));
  ties.push({1, 4});
  ties.sort_index(idx, 1);
  EXPECT_EQ(indices(idx), (std::vector<int>{2, 3, 1}));
  // An empty vector only sizes the index vector.
  DPoint2Vector empty;
  empty.sort_index(idx, 1);
  EXPECT_EQ(idx.length, 0);
}

TEST(DPoint2Vector, SortIndexOnAMissingAxisIsACallerError) {
  DPoint2Vector v;
  v.push({1, 2});
  LVector idx;
  for (int axis : {0, 3, 4, -1}) {
    LogCapture log;
    try {
      v.sort_index(idx, axis);
      ADD_FAILURE() << "axis " << axis << " accepted";
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), "Index Error [" + std::to_string(axis) +
                                               "] of 2 in DPoint2Vector::sort_index (null)");
    }
  }
}

TEST(DPoint2Vector, Prints) {
  DPoint2Vector v;
  v.push({1.5, -2}, {12, 0.25});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "P", 4); }),
            "\n        P\n"
            "    1 ( 1.50,-2.00)\n"
            "    2 ( 12.0, 0.25)\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_counted(f, "P", 4); }),
            "        P [2]\n"
            "    1 ( 1.50,-2.00)\n"
            "    2 ( 12.0, 0.25)\n");
  DPoint2Vector empty;
  EXPECT_EQ(captured([&](FILE* f) { empty.print(f, "E", 4); }), "\n        E\n");
}
