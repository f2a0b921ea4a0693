// NVector: 16-bit unsigned storage and arithmetic, the one-sided membership test and the
// symmetric comparison of selections.
#include "vector/NVector.h"

#include <gtest/gtest.h>

#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {
using Values = std::vector<int64_t>;

// Lets the cases write vectors as plain lists of 64-bit numbers, so 65535 reads as itself and not
// as -1.
NVector make(const Values& xs) { return vector_of<NVector>(xs); }
}  // namespace

// Arguments are cut to their low 16 bits before use. 65537 is stored as 1, 65536 counts as 0 and
// is therefore not added, and a search for -1 finds 65535. divc(65537) divides by 1.
TEST(NVector, SixteenBitUnsignedOperations) {
  // Arithmetic wraps at 65536: 300 * 300 = 90000 leaves 24464, 3 - 5 gives 65534 and 1 - 2 gives
  // 65535. Order and division are unsigned, so 65535 sorts last and 65535 / 2 is 32767; read as
  // signed it would sort first and give 0. copy_swapped turns 258 (0x0102) into 513 (0x0201).
  // Counting up from 10 to 4 leaves only the bound, 4.
  run_cases<NVector, int64_t>({
      {"push keeps the low 16 bits", {}, [](NVector& v) { return v.push(65537); }, 1, {1}},
      {"push_unique_nonzero of 65536 is 0", {5}, [](NVector& v) { return v.push_unique_nonzero(65536); }, 0, {5}},
      {"push_unique on the low bits", {7}, [](NVector& v) { return v.push_unique(65536 + 7); }, 1, {7}},
      {"find on the low bits", {3, 65535}, [](NVector& v) { return v.find(-1); }, 2, {3, 65535}},
      {"find_magnitude is find", {3, 65535}, [](NVector& v) { return v.find_magnitude(65535); }, 2, {3, 65535}},
      {"pop returns unsigned", {65535}, [](NVector& v) { return v.pop(); }, 65535, {}},
      {"negate", {0, 1, 65535}, [](NVector& v) { v.negate(); return 0; }, 0, {0, 65535, 1}},
      {"abs changes nothing", {0, 1, 65535}, [](NVector& v) { v.abs(); return 0; }, 0, {0, 1, 65535}},
      {"abs of v copies", {}, [](NVector& v) { v.abs(make({65535, 2})); return 0; }, 0, {65535, 2}},
      {"add wraps", {65535}, [](NVector& v) { v.add(make({2})); return 0; }, 0, {1}},
      {"sub wraps", {1}, [](NVector& v) { v.sub(make({2})); return 0; }, 0, {65535}},
      {"mulc wraps", {300}, [](NVector& v) { v.mulc(300); return 0; }, 0, {24464}},
      {"rsubc wraps", {5}, [](NVector& v) { v.rsubc(3); return 0; }, 0, {65534}},
      {"addw wraps", {1}, [](NVector& v) { v.addw(-1, make({2})); return 0; }, 0, {65535}},
      {"div unsigned", {65535}, [](NVector& v) { v.div(make({2})); return 0; }, 0, {32767}},
      {"divc by the low 16 bits", {10}, [](NVector& v) { v.divc(65537); return 0; }, 0, {10}},
      {"copy_swapped", {}, [](NVector& v) { v.copy_swapped(make({258})); return 0; }, 0, {513}},
      {"sort unsigned", {65535, 1, 300}, [](NVector& v) { v.sort(); return 0; }, 0, {1, 300, 65535}},
      {"insert_sorted unsigned", {1, 300}, [](NVector& v) { v.insert_sorted(65535); return 0; }, 0, {1, 300, 65535}},
      {"bracket unsigned", {10, 20, 40000}, [](NVector& v) { return v.bracket(30000, 0, 0); }, 2, {10, 20, 40000}},
      {"fill_range down", {}, [](NVector& v) { return v.fill_range(10, 2, 4); }, 1, {4}},
      {"sum wraps", {}, [](NVector& v) { v.sum(make({65535, 1}), make({1, 1})); return 0; }, 0, {0, 2}},
  });
}

TEST(NVector, MinmaxComparesUnsigned) {
  const NVector v = make({300, 65535, 2});
  // Both limits start where the data must move them. Compared as signed, 65535 would be -1 and
  // would become the minimum.
  uint16_t lo = 1000, hi = 0;
  v.minmax(lo, hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 65535);
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "", 0, 3); }), "12chffffh2h\n");
}

TEST(NVector, EqualIsOneSidedAndSameMembersIsSymmetric) {
  // equal needs the same length and every value of b somewhere in a, without counting repeats. {1,
  // 2, 3} against {1, 1, 1} therefore gives 1, but the other way round gives 0 because 2 is
  // missing. same_members also compares how often each value occurs, so {1, 1, 2} and {1, 2, 2}
  // differ. Order matters to neither.
  const struct {
    Values a, b;
    int equal;
    bool same;
  } cases[] = {
      {{1, 1, 2}, {2, 1, 1}, 1, true},
      {{1, 1, 2}, {1, 2, 2}, 1, false},
      {{1, 2, 3}, {1, 1, 1}, 1, false},
      {{1, 1, 1}, {1, 2, 3}, 0, false},
      {{1, 2}, {1, 3}, 0, false},
      {{1}, {1, 1}, 0, false},
      {{}, {}, 1, true},
      {{3, 1, 2}, {1, 2, 3}, 1, true},
  };
  for (const auto& c : cases) {
    const NVector a = make(c.a), b = make(c.b);
    EXPECT_EQ(a.equal(b), c.equal) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
    EXPECT_EQ(NVector::same_members(a, b), c.same) << testing::PrintToString(c.a) << testing::PrintToString(c.b);
    // The swapped call must agree, which equal does not promise.
    EXPECT_EQ(NVector::same_members(b, a), c.same);
  }
}
