// Tests of the integer pair list: the insertion rule, the growth steps, lookups and the print.
#include <gtest/gtest.h>

#include <string>

#include "domain/PairList.h"

namespace {

// Checks a list of integer pairs whose positions count from 1, so 0 can mean "not found". This
// helper captures a print in memory; the stream must be closed before text and size are read,
// since closing brings both up to date, and the buffer is freed after the copy.
std::string printed(const PairList& list, const char* title) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  list.print(f, title);
  fclose(f);
  std::string out(text, size);
  free(text);
  return out;
}

TEST(PairList, InsertKeepsOnePairAndFillsAnOpenKey) {
  PairList list;
  EXPECT_EQ(list.insert(5, 7), 1);
  EXPECT_EQ(list.insert(5, 7), 1) << "the same pair is not added again";
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.insert(3, 0), 2);
  EXPECT_EQ(list.insert(3, 9), 2) << "an open (key, 0) pair takes the value";
  // Key 3 already holds 9, so a different value opens a third pair; lookup still returns the first
  // match, 9 at position 2.
  EXPECT_EQ(list.insert(3, 4), 3);
  int at = -1;
  EXPECT_EQ(list.lookup(3, &at), 9);
  EXPECT_EQ(at, 2);
  // A miss returns 0 and also resets the position, so the old 2 does not linger.
  EXPECT_EQ(list.lookup(8, &at), 0);
  EXPECT_EQ(at, 0);
  // This search goes the other way, from value 4 to its key 3.
  EXPECT_EQ(list.find_key(4), 3);
  EXPECT_EQ(list.find_key(6), 0);
}

TEST(PairList, GrowthSteps) {
  PairList list;
  EXPECT_EQ(list.capacity, 0);
  list.insert(1, 1);
  EXPECT_EQ(list.capacity, 100);
  // The 101st pair is the first that does not fit in 100 places and moves the capacity to 225.
  for (int i = 2; i <= 101; ++i) list.insert(i, i);
  EXPECT_EQ(list.capacity, 225);
  EXPECT_EQ(list.value(1), 1) << "pairs keep their places";
  EXPECT_EQ(list.key(101), 101);
  PairList sized(3, 2);
  // A list made with a size already counts its pairs, and they start at zero.
  EXPECT_EQ(sized.count, 3);
  EXPECT_EQ(sized.capacity, 3);
  EXPECT_EQ(sized.value(3), 0);
}

TEST(PairList, PrintTenToALine) {
  PairList list;
  EXPECT_EQ(printed(list, "Jointpairs "), "Jointpairs  \n");
  EXPECT_EQ(printed(list, nullptr), "");
  for (int i = 1; i <= 10; ++i) list.insert(i, i + 1);
  const std::string ten = "(1,2)(2,3)(3,4)(4,5)(5,6)(6,7)(7,8)(8,9)(9,10)(10,11)\n";
  EXPECT_EQ(printed(list, "E"), "E " + ten);
  list.insert(11, 0);
  // With a title the last, partly filled row is closed by a newline; without one it stays open,
  // and a full row of ten gets its newline either way.
  EXPECT_EQ(printed(list, "E"), "E " + ten + "(11,0)\n");
  EXPECT_EQ(printed(list, nullptr), ten + "(11,0)");
}

}  // namespace
