// LClist: the ring that overwrites its oldest value.
#include "vector/LClist.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

TEST(LClist, OverwritesTheOldestValue) {
  // The capacity is 3, so the fourth push drops 1 and leaves 2 3 4. Positions count from the
  // oldest value, starting at 1: 2 is found at 1, 4 at 3, and the lost 1 gives 0.
  LClist ring(3);
  ring.push(1, 2, 3);
  ring.push(4);
  EXPECT_EQ(ring.length(), 3);
  EXPECT_EQ(ring.find(2), 1);
  EXPECT_EQ(ring.find(4), 3);
  EXPECT_EQ(ring.find(1), 0);
  EXPECT_EQ(captured([&](FILE* f) { ring.print(f, "ring", 3); }), "\n        ring\n  2  3  4");
  // take removes from the oldest end; the last 0 is what an emptied ring returns.
  const int taken[] = {2, 3, 4, 0};
  for (int expected : taken) EXPECT_EQ(ring.take(), expected);
  EXPECT_EQ(ring.length(), 0);
}

TEST(LClist, PopTakesTheNewest) {
  LClist ring(2);
  EXPECT_EQ(ring.pop(), 0);
  // With room for two, 5 is already lost when the pops start, so they give 7, 6 and then 0.
  ring.push(5, 6, 7);
  EXPECT_EQ(ring.pop(), 7);
  EXPECT_EQ(ring.pop(), 6);
  EXPECT_EQ(ring.pop(), 0);
  ring.push(8);
  EXPECT_EQ(ring.take(), 8);
}

TEST(LClist, AppendResetAndRelease) {
  LClist a(4), b(2);
  a.push(1);
  b.push(2, 3);
  a.append(b);
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(a.length(), 3);
  EXPECT_EQ(a.find(3), 3);
  // reset empties the ring even when the capacity stays the same.
  a.reset(4);
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a.capacity(), 4);
  a.reset(1);
  EXPECT_EQ(a.capacity(), 1);
  a.release();
  // A released ring refuses a push with the same error as one built with capacity 0.
  EXPECT_EQ(raised([&] { a.push(1); }), "Illegal LClist Not Allocated");
  LClist none(0);
  EXPECT_EQ(raised([&] { none.push(1); }), "Illegal LClist Not Allocated");
}
