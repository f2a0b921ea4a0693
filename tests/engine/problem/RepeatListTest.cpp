// The stack of open REPEAT loops: numbering, the innermost entry, popping and release.
#include "problem/RepeatList.h"

#include <gtest/gtest.h>

namespace {

TEST(RepeatList, EntriesStackWithTheirNumbers) {
  RepeatList loops;
  EXPECT_EQ(loops.push(BString("I"), TextLoc(nullptr, 1, 2, 1, 9), 1, 1, 3), 1);
  EXPECT_EQ(loops.push(BString("J"), TextLoc(nullptr, 2, 2, 2, 9), 5, -2, 1), 2);
  EXPECT_EQ(loops.count(), 2);
  EXPECT_STREQ(loops.last().name.c_str(), "J");
  EXPECT_EQ(loops[2].current, 5);
  EXPECT_EQ(loops[2].step, -2);
  EXPECT_EQ(loops[1].location.end_column, 9);
  loops.pop();
  EXPECT_EQ(loops.count(), 1);
  EXPECT_STREQ(loops.last().name.c_str(), "I");
  loops.release();
  EXPECT_EQ(loops.count(), 0);
  loops.pop();  // harmless when empty
  EXPECT_EQ(loops.count(), 0);
}

}  // namespace
