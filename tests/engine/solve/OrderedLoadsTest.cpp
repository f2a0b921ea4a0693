// The range table and the kept terms of the ordered cell-loop loads: the lowest range that
// reaches a row wins whatever order the marks come in, only a thread inside a range of the
// table keeps its terms for rows a lower range owns, and the terms come back range by range in
// the order they were kept.
#include "solve/OrderedLoads.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace {

using Added = std::vector<std::tuple<int, int, double>>;

// Every block in turn, as one thread would add them.
Added replayed(OrderedLoads& loads) {
  Added out;
  for (int b = 1; b <= loads.blocks(); ++b) loads.replay(b, [&](int r, int c, double v) { out.emplace_back(r, c, v); });
  return out;
}

TEST(OrderedLoadsTest, TheLowestRangeThatReachesARowOwnsItWhateverTheOrderOfTheMarks) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> marks;  // (row, range) in the order they are made
    std::vector<int> first;                  // rows 1..4
  };
  const Case cases[] = {
      {"ascending", {{1, 1}, {2, 1}, {2, 2}, {3, 3}}, {1, 1, 3, 0}},
      {"descending", {{2, 3}, {2, 2}, {1, 3}, {1, 1}, {4, 2}}, {1, 2, 0, 2}},
      {"outside rows ignored", {{0, 1}, {5, 1}, {-3, 2}, {4, 3}}, {0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderedLoads loads;
    loads.start(4, 3, 10);
    for (const auto& [r, w] : c.marks) loads.reach(r, w);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(loads.first_range(r), c.first[static_cast<size_t>(r - 1)]) << r;
    EXPECT_EQ(loads.first_range(0), 0);
    EXPECT_EQ(loads.first_range(5), 0);
  }
}

TEST(OrderedLoadsTest, MarksFromManyThreadsAtOnceKeepTheLowestRange) {
  constexpr int rows = 20000, ranges = 8;
  for (int round = 1; round <= 5; ++round) {
    OrderedLoads loads;
    loads.start(rows, ranges, 1);
    std::vector<std::thread> threads;
    // Range w reaches the rows r with r % w == 0 (and every row, from range 8, reversed).
    for (int w = ranges; w >= 1; --w)
      threads.emplace_back([&loads, w] {
        for (int r = 1; r <= rows; ++r)
          if (r % w == 0 || w == ranges) loads.reach(w == ranges ? rows + 1 - r : r, w);
      });
    for (std::thread& t : threads) t.join();
    for (int r = 1; r <= rows; ++r) {
      int lowest = ranges;
      for (int w = 1; w < ranges; ++w)
        if (r % w == 0) {
          lowest = w;
          break;
        }
      ASSERT_EQ(loads.first_range(r), lowest) << "round " << round << " row " << r;
    }
  }
}

TEST(OrderedLoadsTest, OnlyARangeOfTheTableKeepsTermsAndTheyComeBackInRangeOrder) {
  OrderedLoads loads;
  loads.start(3, 3, 9);
  loads.reach(1, 1);
  loads.reach(2, 2);
  loads.reach(2, 3);
  // Row 3 is reached by no range.
  EXPECT_TRUE(loads.ready(3, 3, 9));
  EXPECT_FALSE(loads.ready(3, 2, 9));
  EXPECT_FALSE(loads.ready(4, 3, 9));
  EXPECT_FALSE(loads.ready(3, 3, 8));
  EXPECT_FALSE(loads.kept(1));  // outside every range: every load is direct
  {
    OrderedLoads::RangeScope in(loads, 3);
    EXPECT_TRUE(loads.kept(1));
    EXPECT_TRUE(loads.kept(2));
    EXPECT_TRUE(loads.kept(3));
    loads.keep(2, 7, 3.5);
    loads.keep(1, 1, -1.0);
  }
  {
    OrderedLoads::RangeScope in(loads, 2);
    EXPECT_TRUE(loads.kept(1));
    EXPECT_FALSE(loads.kept(2));
    loads.keep(1, 2, 0.25);
    {
      // A range beyond the table's leaves the thread outside it while the inner scope lasts.
      OrderedLoads::RangeScope beyond(loads, 4);
      EXPECT_FALSE(loads.kept(1));
    }
    EXPECT_TRUE(loads.kept(1));
    loads.keep(3, 0, 2.0);
  }
  {
    OrderedLoads::RangeScope in(loads, 1);
    EXPECT_FALSE(loads.kept(1));
    EXPECT_TRUE(loads.kept(2));
  }
  EXPECT_FALSE(loads.kept(2));
  // Another table never sees this thread's range.
  OrderedLoads other;
  other.start(3, 3, 9);
  {
    OrderedLoads::RangeScope in(loads, 3);
    EXPECT_FALSE(other.kept(1));
  }
  EXPECT_EQ(loads.kept_count(), 4);
  // Three blocks of two rows: rows 1 and 2 (range 2's term, then range 3's in keeping
  // order), then row 3; a block is only its own rows.
  EXPECT_EQ(loads.blocks(), 3);
  {
    Added block;
    loads.replay(2, [&](int r, int c, double v) { block.emplace_back(r, c, v); });
    EXPECT_EQ(block, (Added{{3, 0, 2.0}}));
    loads.replay(0, [&](int r, int c, double v) { block.emplace_back(r, c, v); });
    loads.replay(4, [&](int r, int c, double v) { block.emplace_back(r, c, v); });
    EXPECT_EQ(block.size(), 1u);
  }
  EXPECT_EQ(loads.kept_count(), 3);
  const Added expected = {{1, 2, 0.25}, {2, 7, 3.5}, {1, 1, -1.0}};
  EXPECT_EQ(replayed(loads), expected);
  EXPECT_EQ(loads.kept_count(), 0);
  EXPECT_TRUE(replayed(loads).empty());
  // discard drops the terms; forget drops the table too.
  {
    OrderedLoads::RangeScope in(loads, 2);
    loads.keep(1, 1, 1.0);
  }
  loads.discard();
  EXPECT_TRUE(replayed(loads).empty());
  loads.forget();
  EXPECT_FALSE(loads.ready(3, 3, 9));
  EXPECT_EQ(loads.first_range(1), 0);
  OrderedLoads::RangeScope in(loads, 1);
  EXPECT_FALSE(loads.kept(1));
}

}  // namespace
