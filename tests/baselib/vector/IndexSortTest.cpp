// Index sorts: ascending order for all three, stability of the insertion sort, the
// permutation's resizing, and the sign function.
#include "vector/IndexSort.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vector/LVector.h"

namespace {

// Items 1..n ordered by key; keys[0] unused.
class ByKey : public IndexOrder {
public:
  explicit ByKey(std::vector<int> keys) : keys(std::move(keys)) {}
  bool before(int a, int b) const override {
    ++calls;
    return keys[a] < keys[b];
  }
  std::vector<int> keys;
  mutable long calls = 0;
};

using Sort = void (*)(const IndexOrder&, LVector&, int);
struct Named {
  const char* name;
  Sort sort;
};
const Named sorts[] = {{"exchange", index_exchange_sort},
                       {"insertion", index_insertion_sort},
                       {"heap", index_heap_sort}};

std::vector<int> as_vector(const LVector& v) { return std::vector<int>(v.begin(), v.end()); }

}  // namespace

TEST(IndexSort, EverySortOrdersRandomItems) {
  std::mt19937 random(12345);
  for (int n : {1, 2, 3, 7, 64, 257}) {
    std::vector<int> keys(n + 1);
    for (int i = 1; i <= n; ++i) keys[i] = static_cast<int>(random() % 50);
    for (const Named& s : sorts) {
      ByKey order(keys);
      LVector perm;
      s.sort(order, perm, n);
      ASSERT_EQ(perm.length, n) << s.name;
      std::vector<int> items = as_vector(perm);
      std::vector<int> sorted_items = items;
      std::sort(sorted_items.begin(), sorted_items.end());
      std::vector<int> identity(n);
      std::iota(identity.begin(), identity.end(), 1);
      EXPECT_EQ(sorted_items, identity) << s.name << " is not a permutation, n = " << n;
      for (int i = 2; i <= n; ++i)
        EXPECT_LE(keys[perm[i - 1]], keys[perm[i]]) << s.name << " n = " << n << " at " << i;
    }
  }
}

TEST(IndexSort, InsertionSortIsStable) {
  std::mt19937 random(777);
  const int n = 200;
  std::vector<int> keys(n + 1);
  for (int i = 1; i <= n; ++i) keys[i] = static_cast<int>(random() % 7);
  ByKey order(keys);
  LVector perm;
  index_insertion_sort(order, perm, n);
  std::vector<int> expected(n);
  std::iota(expected.begin(), expected.end(), 1);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](int a, int b) { return keys[a] < keys[b]; });
  EXPECT_EQ(as_vector(perm), expected);
}

TEST(IndexSort, ExchangeSortMayReorderEqualKeys) {
  // keys (2, 1, 2, 1): the exchange passes bring item 3 ahead of item 1.
  ByKey order({0, 2, 1, 2, 1});
  LVector perm;
  index_exchange_sort(order, perm, 4);
  EXPECT_EQ(as_vector(perm), (std::vector<int>{2, 4, 3, 1}));
  index_insertion_sort(order, perm, 4);
  EXPECT_EQ(as_vector(perm), (std::vector<int>{2, 4, 1, 3}));
}

TEST(IndexSort, PermutationIsResizedAndEmptyInputReturns) {
  ByKey order({0, 3, 1, 2});
  LVector perm(10);
  for (const Named& s : sorts) {
    s.sort(order, perm, 3);
    EXPECT_EQ(as_vector(perm), (std::vector<int>{2, 3, 1})) << s.name;
    EXPECT_EQ(perm.length, 3);
    s.sort(order, perm, 0);
    EXPECT_EQ(perm.length, 0) << s.name;
    s.sort(order, perm, -4);
    EXPECT_EQ(perm.length, 0) << s.name;
  }
  LVector fresh;
  index_heap_sort(order, fresh, 3);
  EXPECT_EQ(fresh.limit(), 3);
}

TEST(IndexSort, SignOf) {
  EXPECT_EQ(sign_of(-2.5), -1.0);
  EXPECT_EQ(sign_of(0.0), 1.0);
  EXPECT_EQ(sign_of(-0.0), 1.0);
  EXPECT_EQ(sign_of(3.0), 1.0);
}
