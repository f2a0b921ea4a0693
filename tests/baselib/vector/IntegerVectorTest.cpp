// The behaviour every integer and flag family shares through the vector template: growth and
// byte tallies by element width, view refusals naming the family, the print layouts, the
// index sort's order of equal keys, the arithmetic range and the divide-by-zero errors.
#include "vector/IntegerVector.h"

#include <gtest/gtest.h>

#include "vector/BVector.h"
#include "vector/BoolVector.h"
#include "vector/IVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"
#include "vector/UVector.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

template <class V>
class VectorFamily : public ::testing::Test {};
using Families = ::testing::Types<LVector, NVector, IVector, UVector, BVector, BoolVector>;
TYPED_TEST_SUITE(VectorFamily, Families);

template <class V>
class IntegerFamily : public ::testing::Test {};
using IntegerFamilies = ::testing::Types<LVector, NVector, IVector, UVector, BVector>;
TYPED_TEST_SUITE(IntegerFamily, IntegerFamilies);

template <class V>
std::string family() {
  return V::traits::family;
}

template <class V>
V counting(int n) {
  V v;
  for (int i = 1; i <= n; ++i) v.push(i);
  return v;
}

}  // namespace

TYPED_TEST(VectorFamily, PushGrowthCountsTheElementWidth) {
  using V = TypeParam;
  const int64_t width = sizeof(typename V::Element);
  const int64_t before = bytes_now();
  {
    V v;
    v.push(1);
    EXPECT_EQ(v.limit(), 8);
    EXPECT_EQ(bytes_now() - before, 9 * width);
    for (int i = 2; i <= 9; ++i) v.push(i);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 19 * width);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[9], 9);
  }
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(VectorFamily, ViewRefusalsNameTheFamily) {
  using V = TypeParam;
  V base = counting<V>(4);
  V view;
  view.set_view(base, 1, 2);
  EXPECT_EQ(view[1], 2);
  std::string log;
  EXPECT_EQ(raised([&] { view.resize(5, 0); }, &log), "Illegal " + family<V>() + " Reference Resize");
  EXPECT_NE(log.find("RESIZE " + pointer_text(&view) + " (null)(5,0) was (2,2," +
                     pointer_text(base.data + 1) + ") REF=1\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal " + family<V>() + " Reference Release");
  EXPECT_EQ(view.length, 2);
  view.clear_view();
}

TYPED_TEST(VectorFamily, PrintLayouts) {
  const TypeParam v = counting<TypeParam>(12);
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "t", 3, 5); }),
            "\n        t\n"
            "    1 |   1  2  3  4  5\n"
            "    6 |   6  7  8  9 10\n"
            "   11 |  11 12\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_labelled(f, "ab", 2, 5); }),
            "ab 1 2 3 4 5\n"
            "  |  6 7 8 910\n"
            "  | 1112\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_range(f, 3, 7, "r", 2, 2); }),
            "\n        r\n    3 |  3 4\n    5 |  5 6\n    7 |  7");
  EXPECT_EQ(captured([&](FILE* f) { v.print_rows(f, 3, 6); }),
            "  1  2  3  4  5  6\n  7  8  9 10 11 12\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_labelled(f, "h", 2, 12); }),
            "h 1h 2h 3h 4h 5h 6h 7h 8h 9h ah bh ch\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "v", "\n"); }),
            "v(12,18," + pointer_text(v.data) + ")\n");
}

TYPED_TEST(IntegerFamily, IndexSortAndRange) {
  using V = TypeParam;
  V keys;
  keys.push(2, 2);
  LVector index;
  keys.sort_index(index);
  EXPECT_EQ(values(index), (std::vector<int32_t>{2, 1}));
  V v;
  EXPECT_EQ(v.fill_range(0, 3, 10), 5);
  EXPECT_EQ(v.length, 5);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[4], 9);
  EXPECT_EQ(v[5], 10);
  EXPECT_EQ(v.fill_range(10, 2, 4), 1);
  EXPECT_EQ(v[1], 4);
}

TYPED_TEST(IntegerFamily, DivisionByZeroNamesTheOperation) {
  using V = TypeParam;
  V v = counting<V>(3);
  V zeros(3);
  EXPECT_EQ(raised([&] { v.div(zeros); }), "Divide by Zero in " + family<V>() + "::div");
  EXPECT_EQ(raised([&] { v.divc(0); }), "Divide by Zero in " + family<V>() + "::divc");
  V q;
  EXPECT_EQ(raised([&] { q.quot(v, zeros); }), "Divide by Zero in " + family<V>() + "::quot");
  V shorter(2, "short");
  EXPECT_EQ(raised([&] { v.add(shorter); }), "Index Error [3] of 2 in " + family<V>() + " (short)");
}

TYPED_TEST(IntegerFamily, ByteSwapReversesTheElementBytes) {
  using V = TypeParam;
  using E = typename V::Element;
  V one;
  one.push(1);
  V swapped;
  swapped.copy_swapped(one);
  E expected = 0;
  reinterpret_cast<unsigned char*>(&expected)[sizeof(E) - 1] = 1;
  EXPECT_EQ(swapped[1], expected);
  EXPECT_EQ(swapped.length, 1);
}
