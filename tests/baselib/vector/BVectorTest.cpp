// BVector: byte arithmetic modulo 256, unsigned order, the byte range, masks, scaling,
// copies from other one-byte families and the character print.
#include "vector/BVector.h"

#include <gtest/gtest.h>

#include "vector/BoolVector.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {
using Values = std::vector<int64_t>;

// Elements are written as int64_t, wider than the stored byte, and the helper converts them while
// building the vector.
BVector make(const Values& xs) { return vector_of<BVector>(xs); }
}  // namespace

TEST(BVector, ByteOperations) {
  // A row gives the name, the starting elements, the operation, its expected return value and the
  // expected elements; lambdas return 0 where the method's result is of no interest. Results are
  // reduced modulo 256: 200 + 100 = 300 gives 44, and addw computes 1 + 2 * 200 = 401, which gives
  // 145. The scaled copy replaces the old element 9 and takes the operand's length. Clearing 0x3C
  // from 0xF3 leaves 0xC3, and 200 / 3 is cut to 66.
  run_cases<BVector, int64_t>({
      {"add wraps", {200}, [](BVector& v) { v.add(make({100})); return 0; }, 0, {44}},
      {"negate", {1, 0}, [](BVector& v) { v.negate(); return 0; }, 0, {255, 0}},
      {"sort unsigned", {200, 100}, [](BVector& v) { v.sort(); return 0; }, 0, {100, 200}},
      {"range", {}, [](BVector& v) { return v.range(1, 2, 9); }, 5, {1, 3, 5, 7, 9}},
      {"compact", {0, 5, 0, 7}, [](BVector& v) { v.compact(); return 0; }, 0, {5, 7}},
      {"pop unsigned", {250}, [](BVector& v) { return v.pop(); }, 250, {}},
      {"push five", {}, [](BVector& v) { return v.push(1, 2, 3, 4, 300); }, 5, {1, 2, 3, 4, 44}},
      {"mask_and", {0xF3, 0x0F}, [](BVector& v) { v.mask_and(0x3C); return 0; }, 0, {0x30, 0x0C}},
      {"mask_clear", {0xF3, 0x0F}, [](BVector& v) { v.mask_clear(0x3C); return 0; }, 0, {0xC3, 0x03}},
      {"scale wraps", {9}, [](BVector& v) { v.scale(3, make({100, 2})); return 0; }, 0, {44, 6}},
      {"addw", {1}, [](BVector& v) { v.addw(2, make({200})); return 0; }, 0, {145}},
      {"divc", {200}, [](BVector& v) { v.divc(3); return 0; }, 0, {66}},
      {"copy_resized", {1, 2, 3}, [](BVector& v) { v.copy_resized(make({9})); return 0; }, 0, {9}},
      {"insert_sorted unsigned", {100, 200}, [](BVector& v) { v.insert_sorted(150); return 0; }, 0, {100, 150, 200}},
  });
}

TEST(BVector, CopyFromAFlagVector) {
  BoolVector flags;
  flags.push(1, 0, 1);
  BVector b = make({7});
  // The copy replaces the old element 7 and takes the source's length of 3.
  b.copy_from(flags);
  EXPECT_EQ(values(b), (std::vector<uint8_t>{1, 0, 1}));
}

TEST(BVector, CopyResizedTakesTheLimit) {
  // Length 2 with room for 40. Both vectors have length 2, so the limit is what tells this copy
  // from a plain one of the elements.
  BVector a(2, 40);
  BVector b = make({1, 2});
  b.copy_resized(a);
  EXPECT_EQ(b.length, 2);
  EXPECT_EQ(b.limit(), 40);
}

TEST(BVector, CharacterPrint) {
  BVector v;
  for (char c : std::string("Hi!")) v.push(c);
  EXPECT_EQ(captured([&](FILE* f) { v.print_chars(f, "text"); }), "\n        text\nHi!\n");
  // The characters H, i and ! have the codes 0x48, 0x69 and 0x21.
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "x", 3, 5); }), "x 48h 69h 21h\n");
}
