// LDVector sparse rows: ordered insertion, reuse of cleared entries, the forward search with
// a hint, seek and bracket, value order and the row sums.
#include "vector/LDVector.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

// Builds a row whose value is ten times its column, so row({4, 6}) holds 40 and 60. The columns
// are pushed in the order given, so tests that search the row must list them ascending.
LDVector row(std::initializer_list<int> columns) {
  LDVector v;
  for (int c : columns) v.push(c, c * 10.0);
  return v;
}

// Entries are numbered from 1, so the copy starts one past the array's beginning and leaves entry
// 0 out.
std::vector<int> columns(const LDVector& v) { return std::vector<int>(v.keys + 1, v.keys + 1 + v.length); }
std::vector<double> values_of(const LDVector& v) {
  return std::vector<double>(v.values + 1, v.values + 1 + v.length);
}

}  // namespace

TEST(LDVector, SetKeepsColumnsAscending) {
  LDVector v;
  // set returns the position where the column ends up. Column 2 goes in front of 5 and gets 1,
  // then 3 lands between them at 2. Setting 5 again finds it at 3 and replaces its value without
  // adding an entry.
  EXPECT_EQ(v.set(5, 1.0), 1);
  EXPECT_EQ(v.set(2, 2.0), 1);
  EXPECT_EQ(v.set(3, 3.0), 2);
  EXPECT_EQ(columns(v), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(v.set(5, 9.0), 3);
  EXPECT_EQ(v.length, 3);
  EXPECT_EQ(values_of(v), (std::vector<double>{2, 3, 9}));
  EXPECT_EQ(v.set(8, 4.0), 4);
  // Growth through the ordered insertion of a full row.
  LDVector full;
  // Descending columns put each new entry in front of all the stored ones, so every insertion
  // shifts the whole row.
  for (int c = 16; c >= 1; --c) full.set(c, c);
  EXPECT_EQ(full.length, 16);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(full.keys[i], i);
}

TEST(LDVector, PutReusesAClearedEntry) {
  LDVector v = row({4, 6});
  EXPECT_EQ(v.put(6, 1.0), 2);
  EXPECT_EQ(v.values[2], 60.0);  // value unchanged
  // Key 0 marks an entry as free. put fills it before it appends, so 9 takes position 1 ahead of 6
  // and the row is no longer ascending. With no free entry left, 3 goes to the end.
  v.keys[1] = 0;
  EXPECT_EQ(v.put(9, 5.0), 1);
  EXPECT_EQ(columns(v), (std::vector<int>{9, 6}));
  EXPECT_EQ(v.put(3, 7.0), 3);
  v.remove(9);
  EXPECT_EQ(columns(v), (std::vector<int>{6, 3}));
  // Taking a row from itself must leave it intact; the following take into w still finds 6 and 3,
  // and only then is v empty.
  v.take(v);
  LDVector w;
  w.take(v);
  EXPECT_EQ(v.length, 0);
  EXPECT_EQ(columns(w), (std::vector<int>{6, 3}));
}

TEST(LDVector, LocateMovesForwardFromTheHint) {
  const LDVector v = row({2, 5, 9});
  const struct {
    int column;
    bool found;
    int hint;
  } steps[] = {{5, true, 2}, {7, false, 2}, {10, false, 3}};
  // One hint runs through all the steps. A miss leaves it on the last column not above the key: 7
  // stops at position 2 (column 5), and 10 stops at 3 (column 9).
  int hint = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(v.locate(s.column, hint), s.found) << s.column;
    EXPECT_EQ(hint, s.hint) << s.column;
  }
  hint = 0;
  EXPECT_FALSE(v.locate(1, hint));
  EXPECT_EQ(hint, 0);
  hint = 3;  // a hint past the key starts again from the beginning
  EXPECT_TRUE(v.locate(2, hint));
  EXPECT_EQ(hint, 1);
  LDVector empty;
  // A stale hint of 4 on an empty row must come back as 0.
  hint = 4;
  EXPECT_FALSE(empty.locate(3, hint));
  EXPECT_EQ(hint, 0);
}

TEST(LDVector, LocateAgreesOnLongRowsBeyondTheLinearSpan) {
  LDVector v;
  // The columns are 3, 6, up to 180, so the last one not above a key is at key / 3, capped at 60.
  // Key 100 gives 33, which holds 99, and is reported as not found.
  for (int c = 1; c <= 60; ++c) v.push(3 * c, c);
  for (int start : {0, 1, 5, 30}) {
    for (int key = 0; key <= 185; ++key) {
      int hint = start;
      if (start > 0 && v.keys[start] > key) continue;  // callers share hints in ascending order
      const bool found = v.locate(key, hint);
      const int expected = std::min(key / 3, 60);
      EXPECT_EQ(hint, expected) << start << " " << key;
      EXPECT_EQ(found, key % 3 == 0 && key >= 3 && key <= 180) << start << " " << key;
    }
  }
}

TEST(LDVector, BracketAndSeek) {
  const LDVector v = row({10, 20, 30, 40});
  // low and high limit the positions searched, and 0 leaves that side open. Column 35 with high 2
  // stops at 2, and 12 with low 3 stays at 3 although it belongs after position 1. Columns outside
  // the row give the nearest end, 1 or 4.
  const struct {
    int column, low, high, expected;
  } brackets[] = {{5, 0, 0, 1},  {10, 0, 0, 1}, {15, 0, 0, 1}, {20, 0, 0, 2}, {25, 0, 0, 2},
                  {40, 0, 0, 4}, {45, 0, 0, 4}, {35, 2, 0, 3},  {35, 0, 2, 2}, {12, 3, 4, 3}};
  for (const auto& c : brackets)
    EXPECT_EQ(v.bracket(c.column, c.low, c.high), c.expected) << c.column << " " << c.low << " " << c.high;
  // An empty row has no position to give, so the result is 0 rather than 1.
  EXPECT_EQ(LDVector().bracket(3, 0, 0), 0);

  // Hints outside the row, such as 0 and 9, still lead to the right position, and seek writes its
  // result back into the hint. From hint 2, column 31 is above the 30 at position 3 and so moves
  // on to 3.
  const struct {
    int hint, column, expected;
  } seeks[] = {
      {0, 25, 2},  {2, 30, 2},  // not above the column at h+1: h at once (bracket gives 3)
      {2, 31, 3},  {3, 15, 1},  {4, 50, 4}, {4, 35, 3}, {9, 22, 2},
  };
  for (const auto& s : seeks) {
    int hint = s.hint;
    EXPECT_EQ(v.seek(s.column, &hint), s.expected) << s.hint << " " << s.column;
    EXPECT_EQ(hint, s.expected);
  }
  EXPECT_EQ(v.bracket(30, 0, 0), 3);
  EXPECT_EQ(v.seek(30), 3);
}

TEST(LDVector, ValueOrder) {
  LDVector v;
  // The values end up as 1, 5, 5, 7. The second 7 returns the last position without being stored,
  // while the second 5 is stored behind the first, since only equality with the last value blocks
  // an insertion.
  EXPECT_EQ(v.insert_by_value(1, 5.0), 1);
  EXPECT_EQ(v.insert_by_value(2, 7.0), 2);
  EXPECT_EQ(v.insert_by_value(3, 7.0), 2);  // equal to the last: not inserted
  EXPECT_EQ(v.insert_by_value(4, 5.0), 2);  // after the equal ones
  EXPECT_EQ(v.insert_by_value(5, 1.0), 1);
  EXPECT_EQ(columns(v), (std::vector<int>{5, 1, 4, 2}));
  LDVector w = row({1, 2, 3});
  // Two equal values expose the tie order: the index sort lists position 3 before 1, while
  // sort_by_value leaves column 1 before 3.
  w.values[1] = 3;
  w.values[2] = -1;
  w.values[3] = 3;
  LVector index;
  w.sort_index(index);
  EXPECT_EQ(values(index), (std::vector<int32_t>{2, 3, 1}));
  w.sort_by_value();
  EXPECT_EQ(columns(w), (std::vector<int>{2, 1, 3}));
}

TEST(LDVector, SumsScalingAndSign) {
  LDVector v;
  v.push(1, 3.0);
  v.push(2, -4.0);
  EXPECT_EQ(v.total(), -1.0);
  EXPECT_EQ(v.sum_abs(), 7.0);
  EXPECT_EQ(v.norm(), 5.0);
  LDVector big;
  // In plain double arithmetic 1e16 + 1 rounds back to 1e16 and the total would be 0.
  big.push(1, 1e16);
  big.push(2, 1.0);
  big.push(3, -1e16);
  EXPECT_EQ(big.total(), 1.0);  // extended accumulation
  EXPECT_EQ(LDVector().norm(), 0.0);
  LDVector w;
  w.copy_scaled(v, 2.0);
  EXPECT_EQ(values_of(w), (std::vector<double>{6, -8}));
  w.push(3, 0.0);
  w.negate();
  EXPECT_EQ(values_of(w), (std::vector<double>{-6, 8, 0}));
  // Negative zero compares equal to 0, so the comparison above passes either way; only the sign
  // bit shows that negate turned 0 into -0.
  EXPECT_TRUE(std::signbit(w.values[3]));
}
