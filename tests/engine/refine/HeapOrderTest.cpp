// Tests of the heap order: positions read from the top, in any pattern, and the full order
// must equal the vectors' own index sort, ties included (the tie order of the heap sort is
// what the refinement's split order rests on). A heap built on a team gives the same order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "refine/HeapOrder.h"

namespace {

DVector keys_of(const std::vector<double>& values) {
  DVector keys;
  keys.resize(static_cast<int>(values.size()), static_cast<int>(values.size()));
  for (int i = 1; i <= keys.length; ++i) keys[i] = values[i - 1];
  return keys;
}

std::vector<int> sorted_reference(const DVector& keys) {
  LVector index;
  keys.sort_index(index);
  std::vector<int> out;
  for (int p = 1; p <= index.length; ++p) out.push_back(index[p]);
  return out;
}

// Reads every position from the top down, as the split pass does.
std::vector<int> read_down(const DVector& keys, ServiceThreadVector* team = nullptr) {
  HeapOrder order;
  order.start(keys, team);
  std::vector<int> out(static_cast<size_t>(keys.length));
  for (int p = keys.length; p >= 1; --p) out[static_cast<size_t>(p - 1)] = order.at(p);
  return out;
}

TEST(HeapOrder, KnownOrdersOfEqualKeys) {
  struct Case {
    std::vector<double> keys;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{5.0}, {1}},
      {{1.0, 1.0}, {2, 1}},
      {{1.0, 1.0, 1.0}, {2, 3, 1}},
      {{3.0, 1.0, 2.0}, {2, 3, 1}},
      {{2.0, 2.0, 1.0, 1.0}, {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    const DVector keys = keys_of(c.keys);
    EXPECT_EQ(read_down(keys), c.order);
    EXPECT_EQ(sorted_reference(keys), c.order);
  }
}

TEST(HeapOrder, TopDownReadsMatchTheIndexSort) {
  std::mt19937 random(7);
  for (int n : {2, 3, 4, 5, 7, 8, 16, 31, 64, 100, 257, 1000, 4099}) {
    for (int levels : {1, 2, 3, 10, 1000000}) {
      std::uniform_int_distribution<int> pick(0, levels - 1);
      std::vector<double> values(static_cast<size_t>(n));
      for (double& v : values) v = 0.25 * pick(random);
      const DVector keys = keys_of(values);
      EXPECT_EQ(read_down(keys), sorted_reference(keys)) << "n=" << n << " levels=" << levels;
    }
  }
}

// Sizes about the team threshold and about whole subtree bands, keys with few and many ties,
// teams of one (the serial build) to eight workers.
TEST(HeapOrder, TeamBuildGivesTheSerialOrder) {
  std::mt19937 random(13);
  const int t = HeapOrder::team_size;
  for (int workers : {1, 2, 3, 8}) {
    ServiceThreadVector team(workers, stdout, stdout);
    for (int n : {t - 1, t, t + 1, 8191, 8192, 8193, 20011}) {
      for (int levels : {1, 3, 50, 1000000}) {
        std::uniform_int_distribution<int> pick(0, levels - 1);
        std::vector<double> values(static_cast<size_t>(n));
        for (double& v : values) v = 0.5 * pick(random);
        const DVector keys = keys_of(values);
        EXPECT_EQ(read_down(keys, &team), sorted_reference(keys))
            << "workers=" << workers << " n=" << n << " levels=" << levels;
      }
    }
  }
}

TEST(HeapOrder, PartialReadsThenTheBottomGiveTheSameOrder) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, 5);
  std::vector<double> values(500);
  for (double& v : values) v = pick(random);
  const DVector keys = keys_of(values);
  const std::vector<int> reference = sorted_reference(keys);
  HeapOrder order;
  order.start(keys);
  EXPECT_EQ(order.final_from(), 501);
  EXPECT_EQ(order.at(500), reference[499]);
  EXPECT_EQ(order.final_from(), 500);
  EXPECT_EQ(order.at(480), reference[479]);
  EXPECT_EQ(order.final_from(), 480);
  // A position already extracted is not moved by later reads.
  EXPECT_EQ(order.at(499), reference[498]);
  EXPECT_EQ(order.at(1), reference[0]);
  EXPECT_EQ(order.final_from(), 1);
  for (int p = 1; p <= 500; ++p) EXPECT_EQ(order.at(p), reference[static_cast<size_t>(p - 1)]) << p;
}

TEST(HeapOrder, RestartsOnNewKeys) {
  HeapOrder order;
  const DVector first = keys_of({4.0, 3.0, 2.0, 1.0});
  order.start(first);
  EXPECT_EQ(order.at(4), 1);
  const DVector second = keys_of({1.0, 2.0});
  order.start(second);
  EXPECT_EQ(order.size(), 2);
  EXPECT_EQ(order.at(2), 2);
  EXPECT_EQ(order.at(1), 1);
  const DVector none;
  order.start(none);
  EXPECT_EQ(order.size(), 0);
  EXPECT_EQ(order.final_from(), 1);
}

}  // namespace
