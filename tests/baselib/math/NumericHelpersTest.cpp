// Powers, the guarded integer power, the plain-array searches and the byte swaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "math/NumericHelpers.h"
#include "base/RTException.h"

// Checks powers of two and ten, the integer power, the array searches and the byte swaps, mostly
// by exact comparison. The cases concentrate on the ends of the ranges: table limits, counts read
// as unsigned 16-bit, overflow to infinity, and the most negative int. The searches and swaps work
// on small local arrays, with extra elements that show where a count stops.
TEST(PowerOfTwo, TableEndsAndBadPowers) {
  EXPECT_EQ(power_of_two(0), 1u);
  EXPECT_EQ(power_of_two(10), 1024u);
  EXPECT_EQ(power_of_two(31), 2147483648u);
  // n is read as unsigned 16-bit, so -1 is 65535.
  for (int n : {32, 65535, -1, 1000}) {
    try {
      power_of_two(n);
      // Reached when nothing was thrown; it records the failure without leaving the loop, so the
      // remaining powers are still tried.
      ADD_FAILURE() << "no error for " << n;
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), stop_exec);
      EXPECT_STREQ(e.message(), "BAD POWER OF 2");
    }
  }
}

TEST(PowerOfTwoReal, MatchesLdexpAndOverflowsToInfinity) {
  for (int n : {0, 1, 15, 16, 17, 31, 32, 100, 1023})
    EXPECT_EQ(power_of_two_real(n), std::ldexp(1.0, n)) << n;
  // 1023 is the largest exponent a finite double can hold as a power of two, so 1024 is the first
  // to overflow.
  EXPECT_EQ(power_of_two_real(1024), std::numeric_limits<double>::infinity());
  EXPECT_EQ(power_of_two_real(65535), std::numeric_limits<double>::infinity());
  // 65536 wraps to 0 in the unsigned 16-bit reading.
  EXPECT_EQ(power_of_two_real(65536), 1.0);
}

TEST(PowerOfTen, TableRecursionAndNegatives) {
  EXPECT_EQ(power_of_ten(0), 1.0);
  EXPECT_EQ(power_of_ten(9), 1e9);
  EXPECT_EQ(power_of_ten(-3), 1.0 / 1000.0);
  // Above the table the exponent is split in halves: 15 becomes 7 + 8.
  EXPECT_EQ(power_of_ten(15), 1e7 * 1e8);
  EXPECT_EQ(power_of_ten(22), 1e22);  // exact in double and by the halving
  // Rounding builds up over the repeated products, so a large power is compared by ratio instead
  // of exactly.
  EXPECT_NEAR(power_of_ten(300) / 1e300, 1.0, 1e-14);
  EXPECT_EQ(power_of_ten(400), std::numeric_limits<double>::infinity());
  EXPECT_EQ(power_of_ten(-400), 0.0);
  // The most negative int has no positive counterpart in int, so a plain negation of n would
  // overflow.
  EXPECT_EQ(power_of_ten(std::numeric_limits<int>::min()), 0.0);
}

TEST(IntPower, KnownAnswersAndGuardedReciprocal) {
  struct Case {
    int n;
    double x;
    double expected;
  };
  // The exponent comes first, then the base. Zero to the power 0 is 1. A reciprocal is limited to
  // a magnitude of 1e300 and keeps its sign: 1 / -1e-301 would be -1e301 and gives -1e300, while 1
  // / 2e-300 is below the limit and passes unchanged.
  const Case cases[] = {
      {2, 3.0, 9.0},        {3, 2.0, 8.0},          {0, 0.0, 1.0},       {0, -7.5, 1.0},
      {5, -2.0, -32.0},     {10, 2.0, 1024.0},      {-2, 2.0, 0.25},     {-3, -2.0, -0.125},
      {-2, 0.0, 1e300},     {-1, -1e-301, -1e300},  {-1, 1e-301, 1e300}, {-1, 1e-300, 1e300},
      {-1, 2e-300, 1.0 / 2e-300},  {31, 2.0, 2147483648.0}, {-1, 4.0, 0.25},
  };
  for (const Case& c : cases) EXPECT_EQ(int_power(c.n, c.x), c.expected) << c.n << " " << c.x;
  EXPECT_DOUBLE_EQ(int_power(7, 1.1), std::pow(1.1, 7));
  EXPECT_EQ(int_power(std::numeric_limits<int>::min(), 1.0), 1.0);
  // NaN must come through the limit on the reciprocal and not turn into 1e300.
  EXPECT_TRUE(std::isnan(int_power(-2, std::nan(""))));
}

TEST(FindInArrays, FirstIndexFromZeroToN) {
  const int32_t ints[] = {7, 5, 5};
  EXPECT_EQ(find_int32(ints, 5, 2), 1);
  // A value that is absent gives 0, the same result as a match at element 0, so a caller can't
  // tell the two apart from the index alone.
  EXPECT_EQ(find_int32(ints, 9, 2), 0);
  EXPECT_EQ(find_int32(ints, 5, 0), 0);  // only element 0 is looked at
  EXPECT_EQ(find_int32(ints, 5, -1), 0);

  const int16_t shorts[] = {0, -4, 3, -4};
  EXPECT_EQ(find_int16(shorts, -4, 3), 1);
  EXPECT_EQ(find_int16(shorts, 3, 3), 2);
  // The 3 is at index 2, past the last index searched.
  EXPECT_EQ(find_int16(shorts, 3, 1), 0);

  const uint16_t ushorts[] = {0, 1, 65535};
  EXPECT_EQ(find_uint16(ushorts, 65535, 2), 2);
  EXPECT_EQ(find_uint16(ushorts, 2, 2), 0);

  const uint8_t bytes[] = {'x', 'a', 'b', 'c'};
  EXPECT_EQ(find_byte(bytes, 'c', 3), 3);  // n itself is included
  EXPECT_EQ(find_byte(bytes, 'c', 2), 0);
}

TEST(ByteSwaps, ReverseAndWordSwaps) {
  unsigned char text[] = "abcdefg";
  reverse_bytes(text, 7);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "gfedcba");
  // Reverses the leading four bytes in place: gfed becomes defg and cba stays.
  reverse_bytes(text, 4);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "defgcba");
  reverse_bytes(text, 1);
  reverse_bytes(text, 0);
  reverse_bytes(text, -65536);  // 0 as unsigned 16-bit
  EXPECT_STREQ(reinterpret_cast<char*>(text), "defgcba");

  uint32_t words[3] = {0x01020304u, 0xA0B0C0D0u, 0x11223344u};
  swap_words32(words, 2);
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(words[1], 0xD0C0B0A0u);
  EXPECT_EQ(words[2], 0x11223344u);  // beyond n: untouched

  uint16_t halves[3] = {0x0102u, 0xABCDu, 0x1234u};
  swap_words16(halves, 3);
  EXPECT_EQ(halves[0], 0x0201u);
  EXPECT_EQ(halves[1], 0xCDABu);
  EXPECT_EQ(halves[2], 0x3412u);

  // A double read in the other byte order and swapped back.
  double x = -1.5, y;
  unsigned char raw[8];
  memcpy(raw, &x, 8);
  // Reversal is its own inverse, so the second call must restore the exact bytes; memcpy moves
  // them without reading a double through another type.
  reverse_bytes(raw, 8);
  reverse_bytes(raw, 8);
  memcpy(&y, raw, 8);
  EXPECT_EQ(y, x);
}
