// L64Vector: the LVector operations with 64-bit values: storage tallies, searches that see
// only the low 32 bits, 64-bit index permutations, arithmetic that wraps in 64 bits, byte
// swapping and the "%*lld" prints.
#include "vector/L64Vector.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/VectorTestKit.h"

using namespace vector_test;

namespace {

using Values = std::vector<int64_t>;

constexpr auto make = &vector_of<L64Vector, int64_t>;

constexpr int64_t p32 = int64_t{1} << 32;
constexpr int64_t p40 = int64_t{1} << 40;

}  // namespace

TEST(L64Vector, StorageCountsEightBytesAnElement) {
  const int64_t before = bytes_now();
  {
    L64Vector v;
    v.push(p40);
    EXPECT_EQ(v.limit(), 8);
    EXPECT_EQ(bytes_now() - before, 72);
    for (int i = 2; i <= 9; ++i) v.push(i);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 152);
    EXPECT_EQ(v[1], p40);
  }
  EXPECT_EQ(bytes_now(), before);

  L64Vector base(3), view;
  view.set_view(base, 0, 3);
  EXPECT_EQ(raised([&] { view.resize(4, 4); }), "Illegal L64Vector Reference Resize");
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal L64Vector Reference Release");
  view.clear_view();
}

TEST(L64Vector, ListOperationsOnWideValues) {
  const struct {
    const char* what;
    Values start;
    std::function<int(L64Vector&)> op;
    int result;
    Values end;
  } cases[] = {
      // 2^40 + 1 and 1 agree only in their low 32 bits: a different value.
      {"push_unique wide",
       {1},
       [](L64Vector& v) { return v.push_unique(p40 + 1); },
       2,
       {1, p40 + 1}},
      {"find narrow", {1, p40 + 1}, [](L64Vector& v) { return v.find(1); }, 1, {1, p40 + 1}},
      {"find wide", {1, p40 + 1}, [](L64Vector& v) { return v.find(p40 + 1); }, 2, {1, p40 + 1}},
      {"find_magnitude", {3, 5}, [](L64Vector& v) { return v.find_magnitude(-5); }, 2, {3, 5}},
      {"find_magnitude low bits",
       {p32 + 1},
       [](L64Vector& v) { return v.find_magnitude(1); },
       1,
       {p32 + 1}},
      {"find_magnitude sign of low bits",
       {p32 - 7},
       [](L64Vector& v) { return v.find_magnitude(7); },
       1,
       {p32 - 7}},
      {"remove_ordered",
       {p40, 2, p40 + 2},
       [](L64Vector& v) {
         v.remove_ordered(2);
         return 0;
       },
       0,
       {p40, p40 + 2}},
      {"insert_sorted",
       {1, p40},
       [](L64Vector& v) {
         v.insert_sorted(p32);
         return 0;
       },
       0,
       {1, p32, p40}},
      {"fill_range", {9}, [](L64Vector& v) { return v.fill_range(0, 3, 10); }, 5, {0, 3, 6, 9, 10}},
      {"fill_range single", {}, [](L64Vector& v) { return v.fill_range(5, 1, 5); }, 1, {5}},
      {"fill_range wide step",
       {},
       [](L64Vector& v) { return v.fill_range(0, p40, 3 * p40); },
       4,
       {0, p40, 2 * p40, 3 * p40}},
      // The running value passes the largest value after the last push: it wraps, unused.
      {"fill_range at the top",
       {},
       [](L64Vector& v) { return v.fill_range(INT64_MAX - 3000, 4000, INT64_MAX); },
       2,
       {INT64_MAX - 3000, INT64_MAX}},
      {"pop empty", {}, [](L64Vector& v) { return static_cast<int>(v.pop()); }, 0, {}},
  };
  for (const auto& c : cases) {
    L64Vector v = make(c.start);
    EXPECT_EQ(c.op(v), c.result) << c.what;
    EXPECT_EQ(values(v), c.end) << c.what;
  }
  int64_t lo = 0, hi = 0;
  make({-p40, 3, p40}).minmax(lo, hi);
  EXPECT_EQ(lo, -p40);
  EXPECT_EQ(hi, p40);
}

TEST(L64Vector, SortsWithSixtyFourBitPermutations) {
  const struct {
    Values keys, tie1, tie2, index;
  } cases[] = {
      {{5, -3, int64_t{1} << 35}, {}, {}, {2, 1, 3}},
      {{p32 + 1, 1, 2}, {}, {}, {2, 3, 1}},  // compared as 64-bit values, not their low bits
      {{7, 7, 7}, {1, 1, 0}, {2, 1, 5}, {3, 2, 1}},
      {{7, 7}, {p40, p32}, {}, {2, 1}},
  };
  for (const auto& c : cases) {
    const L64Vector keys = make(c.keys), tie1 = make(c.tie1), tie2 = make(c.tie2);
    L64Vector index = make({9, 9, 9, 9, 9});
    sort_index_with(keys, index, tie1, tie2);
    EXPECT_EQ(values(index), c.index);
  }
  L64Vector s = make({p32 + 1, 1, -p40}), companion = make({1, 2, 3});
  s.sort_with(companion);
  EXPECT_EQ(values(s), (Values{-p40, 1, p32 + 1}));
  EXPECT_EQ(values(companion), (Values{3, 2, 1}));

  const L64Vector table = make({p40, 2 * p40, 4 * p40});
  EXPECT_EQ(table.bracket(3 * p40, 0, 0), 2);
  int hint = 1;
  EXPECT_EQ(table.locate(2 * p40 + 1, &hint), 2);
  EXPECT_EQ(hint, 2);
}

TEST(L64Vector, ArithmeticWrapsInSixtyFourBits) {
  const L64Vector w = make({2, -3, p40});
  const struct {
    const char* what;
    Values start;
    std::function<void(L64Vector&)> op;
    Values end;
  } cases[] = {
      {"negate", {1, INT64_MIN, 0}, [](L64Vector& v) { v.negate(); }, {-1, INT64_MIN, 0}},
      {"abs", {-p40, INT64_MIN, 5}, [](L64Vector& v) { v.abs(); }, {p40, INT64_MIN, 5}},
      {"add wraps",
       {INT64_MAX, 1, p40},
       [&](L64Vector& v) { v.add(w); },
       {INT64_MIN + 1, -2, 2 * p40}},
      {"sub wraps", {INT64_MIN, 0, 0}, [&](L64Vector& v) { v.sub(w); }, {INT64_MAX - 1, 3, -p40}},
      {"mul wraps",
       {int64_t{1} << 62, 5, p40},
       [&](L64Vector& v) { v.mul(w); },
       {INT64_MIN, -15, 0}},
      {"div truncates", {-7, 7, 3 * p40}, [&](L64Vector& v) { v.div(w); }, {-3, -2, 3}},
      {"addw", {1, 1, 1}, [&](L64Vector& v) { v.addw(p32, w); }, {2 * p32 + 1, -3 * p32 + 1, 1}},
      {"subw", {1, 1, 1}, [&](L64Vector& v) { v.subw(2, w); }, {-3, 7, 1 - 2 * p40}},
      {"addc", {1, INT64_MAX}, [](L64Vector& v) { v.addc(1); }, {2, INT64_MIN}},
      {"subc", {INT64_MIN}, [](L64Vector& v) { v.subc(1); }, {INT64_MAX}},
      {"mulc", {3, -p32}, [](L64Vector& v) { v.mulc(p32); }, {3 * p32, 0}},
      {"divc by -1", {7, INT64_MIN}, [](L64Vector& v) { v.divc(-1); }, {-7, INT64_MIN}},
      {"rsubc", {3, INT64_MIN}, [](L64Vector& v) { v.rsubc(-1); }, {-4, INT64_MAX}},
      {"mulc of v", {0, 0}, [&](L64Vector& v) { v.mulc(p32, w); }, {2 * p32, -3 * p32}},
      {"abs of v", {1}, [&](L64Vector& v) { v.abs(w); }, {2, 3, p40}},
      {"quot",
       {},
       [&](L64Vector& v) {
         v.quot(make({INT64_MIN, 9, p40}), make({-1, -2, p32}));
       },
       {INT64_MIN, -4, 256}},
      {"prod",
       {},
       [&](L64Vector& v) {
         v.prod(make({p32, 3}), make({p32, -p40}));
       },
       {0, -3 * p40}},
      // Each element's eight bytes reversed.
      {"copy_swapped",
       {},
       [](L64Vector& v) {
         v.copy_swapped(make({1, 0x0102030405060708, -1}));
       },
       {int64_t{1} << 56, 0x0807060504030201, -1}},
  };
  for (const auto& c : cases) {
    L64Vector v = make(c.start);
    c.op(v);
    EXPECT_EQ(values(v), c.end) << c.what;
  }
  L64Vector v = make({1, 2}), zeros(2);
  EXPECT_EQ(raised([&] { v.div(zeros); }), "Divide by Zero in L64Vector::div");
  EXPECT_EQ(raised([&] { v.divc(0); }), "Divide by Zero in L64Vector::divc");
  L64Vector shorter(1, "short");
  EXPECT_EQ(raised([&] { v.add(shorter); }), "Index Error [2] of 1 in L64Vector (short)");
}

TEST(L64Vector, Prints) {
  const L64Vector v = make({1, -2});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "t", 4, 5); }), "\n        t\n    1 |    1  -2\n");
  const L64Vector wide = make({p40, -1, 3});
  EXPECT_EQ(captured([&](FILE* f) { wide.print_labelled(f, "ab", 15, 2); }),
            "ab  1099511627776             -1\n  |               3\n");
  EXPECT_EQ(captured([&](FILE* f) { wide.print_range_labelled(f, 2, 3, "q", 3, 1); }),
            "q |  -1\n |   3\n");
  // The hexadecimal print writes the whole 64-bit pattern.
  EXPECT_EQ(captured([&](FILE* f) { wide.print_hex_labelled(f, "h", 4, 3); }),
            "h10000000000hffffffffffffffffh   3h\n");
  EXPECT_EQ(captured([&](FILE* f) { wide.print_rows(f, 3, 2); }), "1099511627776 -1\n  3\n");
}
