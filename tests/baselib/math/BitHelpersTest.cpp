// Word-level bit helpers: the most-significant-first order, masks, fields and the next-bit search.
#include "math/BitHelpers.h"

#include <gtest/gtest.h>

// Checks the bit helpers on small word arrays against masks worked out by hand. Bit t sits in word
// t / 32, t % 32 places below the top bit, so bit 33 is 0x40000000 of word 1.
TEST(BitHelpers, BitOrderIsMostSignificantFirst) {
  uint32_t words[3] = {};
  bit_set(words, 0);
  bit_set(words, 31);
  bit_set(words, 33);
  EXPECT_EQ(words[0], 0x80000001u);
  EXPECT_EQ(words[1], 0x40000000u);
  EXPECT_TRUE(bit_test(words, 33));
  EXPECT_FALSE(bit_test(words, 32));
  bit_clear(words, 0);
  EXPECT_EQ(words[0], 0x00000001u);
}

TEST(BitHelpers, MasksAndFields) {
  struct Case {
    int i, j;
    uint32_t mask;
  };
  // Both ends are inclusive and counted from the top bit, so i = j gives a single bit.
  const Case cases[] = {{0, 31, 0xFFFFFFFFu}, {0, 0, 0x80000000u}, {31, 31, 1u},
                        {4, 7, 0x0F000000u},  {28, 31, 0xFu}};
  for (const Case& c : cases) EXPECT_EQ(bits_mask(c.i, c.j), c.mask) << c.i << "," << c.j;
  EXPECT_EQ(bits_field(0xABCD1234u, 0, 3), 0xAu);
  EXPECT_EQ(bits_field(0xABCD1234u, 4, 15), 0xBCDu);
  EXPECT_EQ(bits_field(0xABCD1234u, 28, 31), 0x4u);
}

TEST(BitHelpers, NextSetBit) {
  uint32_t words[4] = {};
  for (int t : {0, 5, 31, 100}) bit_set(words, t);
  struct Case {
    int after, limit, expected;
  };
  // The search starts just past after and includes limit: (4, 5) finds 5, while (31, 99) stops
  // short of bit 100 and gives -1.
  const Case cases[] = {
      {-1, 127, 0},  {0, 127, 5},  {5, 127, 31}, {31, 127, 100},  // across a zero word
      {100, 127, -1}, {31, 99, -1}, {-1, -1, -1}, {4, 5, 5}, {5, 30, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(bits_next(words, c.after, c.limit), c.expected) << c.after << "," << c.limit;
}
