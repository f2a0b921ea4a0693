// UVector: unsigned 32-bit storage and arithmetic, prints read as signed, magnitudes of the
// signed bit patterns.
#include "vector/UVector.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {
using Values = std::vector<int64_t>;

// The values travel as int64_t so that a case can write 4294967295 as a plain number. The cast
// keeps the low 32 bits, so -1 and 4294967295 would store the same element.
UVector make(const Values& xs) {
  UVector v;
  for (int64_t x : xs) v.push(static_cast<uint32_t>(x));
  return v;
}
}  // namespace

TEST(UVector, UnsignedOperations) {
  // A row holds the starting values, the operation, its expected return and the values expected
  // afterwards; operations with nothing to return give 0. The inputs are chosen so that signed
  // arithmetic would differ: 4294967295 / 2 is 2147483647, where -1 / 2 would be 0. Wrapping is
  // modulo 2^32, so 65536 * 65537 = 2^32 + 65536 leaves 65536.
  run_cases<UVector, int64_t>({
      {"push -1 and pop", {}, [](UVector& v) { v.push(-1); return v.pop(); }, 4294967295, {}},
      {"negate", {0, 1}, [](UVector& v) { v.negate(); return 0; }, 0, {0, 4294967295}},
      {"abs changes nothing", {4294967295}, [](UVector& v) { v.abs(); return 0; }, 0, {4294967295}},
      {"sort unsigned", {4294967295, 1, 300}, [](UVector& v) { v.sort(); return 0; }, 0, {1, 300, 4294967295}},
      {"div unsigned", {4294967295}, [](UVector& v) { v.div(make({2})); return 0; }, 0, {2147483647}},
      {"divc unsigned", {4294967295}, [](UVector& v) { v.divc(4294967295u); return 0; }, 0, {1}},
      {"find_magnitude of 1", {4294967295}, [](UVector& v) { return v.find_magnitude(1); }, 1, {4294967295}},
      {"find_magnitude of -1", {1}, [](UVector& v) { return v.find_magnitude(4294967295u); }, 1, {1}},
      {"add wraps", {4294967295}, [](UVector& v) { v.addc(2); return 0; }, 0, {1}},
      {"mul wraps", {65536}, [](UVector& v) { v.mul(make({65537})); return 0; }, 0, {65536}},
      {"copy_swapped", {}, [](UVector& v) { v.copy_swapped(make({1})); return 0; }, 0, {16777216}},
      {"fill_range down", {}, [](UVector& v) { return v.fill_range(10, 2, 4); }, 1, {4}},
      {"bracket unsigned", {1, 2147483648, 4294967295}, [](UVector& v) { return v.bracket(3000000000u, 0, 0); }, 2, {1, 2147483648, 4294967295}},
  });
}

TEST(UVector, PrintsShowTheBitsAsSigned) {
  // All 32 bits are set in 4294967295, which reads as -1 in the decimal print and as ffffffff in
  // the hexadecimal one.
  const UVector v = make({4294967295, 7});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "u", 4, 2); }), "\n        u\n    1 |   -1   7\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "", 0, 2); }), "ffffffffh7h\n");
}
