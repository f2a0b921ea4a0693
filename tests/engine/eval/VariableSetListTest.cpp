// Variable-set tables: bit access and search, growth, bad calls and the column dump.
#include "eval/VariableSetList.h"

#include <gtest/gtest.h>

#include "support/PrintCapture.h"
#include "support/Raised.h"

// next(row, v) gives the first set variable after v, or 0 when none is left, so a row is walked by
// passing each result back in: 0 gives 3, 3 gives 40, 40 gives 0.
TEST(VariableSetListTest, NextFindsTheSetBitsInOrder) {
  VariableSetList t(2, 40, 0);
  EXPECT_EQ(t.next(1, 0), 0);
  EXPECT_EQ(t.any(1), 0);
  t.set(1, 3);
  t.set(1, 40);
  EXPECT_EQ(t.next(1, 0), 3);
  EXPECT_EQ(t.next(1, 3), 40);
  EXPECT_EQ(t.next(1, 40), 0);
  EXPECT_TRUE(t.test(1, 40));
  EXPECT_FALSE(t.test(1, 39));
  EXPECT_EQ(t.any(1), 1);
  EXPECT_EQ(t.next(2, 0), 0);
  // A bit at nbits is found; the bits above nbits in the last word never are.
  VariableSetList u(1, 33, 0);
  u.set(1, 33);
  EXPECT_EQ(u.next(1, 0), 33);
  // Variable 63 shares the second 32-bit word with variable 33, so testing words alone would find
  // it; next also has to stop at nbits.
  reinterpret_cast<uint32_t*>(&u.bits(1, 1))[1] |= 0x1u;  // variable 63, above nbits
  EXPECT_EQ(u.next(1, 33), 0);
}

TEST(VariableSetListTest, BadSetsAreRefused) {
  VariableSetList t(3, 10, 0);
  // Each pair steps just outside one limit: rows run from 1 to 3 and variables from 0 to 10, both
  // ends included.
  for (auto [row, v] : {std::pair{0, 1}, {4, 1}, {1, 11}, {1, -1}})
    EXPECT_EQ(raised([&, row = row, v = v] { t.set(row, v); }), "Bad call to VariableSetList::set") << row << " " << v;
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(t.any(r), 0);
  t.set(3, 0);
  t.set(3, 10);
  EXPECT_TRUE(t.test(3, 10));
}

TEST(VariableSetListTest, PushGrowsByTheVectorRule) {
  VariableSetList t;
  EXPECT_EQ(t.push(5), 1);
  EXPECT_EQ(t.capacity, 8);
  VariableSetList u(40, 4, 40);
  u.set(40, 2);
  EXPECT_EQ(u.push(7), 41);
  // A full table of 40 rows grows to 58, and the empty one above to 8; both fit old + old/4 + 8.
  EXPECT_EQ(u.capacity, 58);
  EXPECT_TRUE(u.test(40, 2)) << "rows survive the growth";
  EXPECT_EQ(u.any(41), 0);
  EXPECT_EQ(u.keys[41], 7);
  EXPECT_EQ(u.find_or_push(7), 41);
  EXPECT_EQ(u.count, 41);
  EXPECT_EQ(u.find_or_push(8), 42);
  // Resetting does two things: each key becomes its row number, so row 41 loses key 7, and the
  // bits go, so row 40 loses variable 2.
  u.reset_identity();
  EXPECT_EQ(u.keys[41], 41);
  EXPECT_EQ(u.any(40), 0);
  // Widening keeps the rows' earlier words.
  u.set(1, 3);
  // Variables up to 70 need three words a row where one was enough, so rows have to move to a
  // wider spacing without mixing their bits.
  u.resize(42, 70, 0);
  EXPECT_TRUE(u.test(1, 3));
  EXPECT_EQ(u.next(1, 3), 0);
}

TEST(VariableSetListTest, PrintInColumns) {
  VariableSetList t(7, 3, "Sets");
  for (int r = 1; r <= 7; ++r) t.keys[r] = 10 * r;
  t.set(1, 1);
  t.set(1, 3);
  t.set(5, 2);
  // Entries run down the columns first: seven rows in three columns take three lines, so the first
  // line shows keys 10, 40 and 70. The last argument appears as DB=1 in the heading.
  const std::string text = captured([&](FILE* f) { t.print(f, t.label, 3, 1); });
  EXPECT_EQ(text,
            "Sets DB=1\n"
            "     10 ( 1 3)  \t|     40 ()      \t|     70 ()      \t\n"
            "     20 ()      \t|     50 ( 2)    \t\n"
            "     30 ()      \t|     60 ()      \t\n");
}
