// The nested point vector families: the nested storage contract on point elements (growth
// and its tally, headers moved with their storage, shapes, copies, Release), the point fill,
// drop_last, the labels and the title-only prints.
#include <gtest/gtest.h>

#include "geometry/DPoint2Vector2.h"
#include "geometry/DPoint2Vector3.h"
#include "geometry/DPoint3Vector2.h"
#include "geometry/LPoint3Vector2.h"
#include "geometry/LPointVector2.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

// The point of the element family with coordinates built from x.
template <class P>
P point(int x) {
  // The branch is chosen at compile time by whether the type has a z: 3 gives (3, -3) or (3, -3,
  // 6). The casts are needed because braces reject narrowing from int to a floating type.
  if constexpr (requires { P{}.z; })
    return P{static_cast<decltype(P{}.x)>(x), static_cast<decltype(P{}.x)>(-x),
             static_cast<decltype(P{}.x)>(2 * x)};
  else
    return P{static_cast<decltype(P{}.x)>(x), static_cast<decltype(P{}.x)>(-x)};
}

// Two steps down: element_type is the inner vector and its Element is the point.
template <class V>
using Point = typename V::element_type::Element;

// Appends one element per length, holding the points 1..n.
template <class V>
void fill_rows(V& v, std::initializer_list<int> lengths) {
  for (int n : lengths) {
    // grow returns the position of the new element, counted from 1. Indexing through v again on
    // each push avoids holding a reference that a later grow could invalidate.
    const int i = v.grow();
    for (int x = 1; x <= n; ++x) v[i].push(point<Point<V>>(x));
  }
}

template <class V>
class PointNested : public ::testing::Test {};
using PointNestedFamilies = ::testing::Types<DPoint2Vector2, DPoint3Vector2, LPointVector2, LPoint3Vector2>;
// Each typed test below runs once for each of the four listed families, so it may rely only on
// what they share.
TYPED_TEST_SUITE(PointNested, PointNestedFamilies);

}  // namespace

TYPED_TEST(PointNested, GrowthCountsHeaders) {
  using V = TypeParam;
  const int64_t header = sizeof(typename V::element_type);
  const int64_t before = bytes_now();
  {
    V v;
    EXPECT_EQ(v.limit(), 0);
    EXPECT_EQ(v.grow(), 1);
    EXPECT_EQ(v.limit(), 8);
    // A limit of 8 costs nine headers, one more than the limit. The point vector e is filled only
    // after this check, since its storage would also be counted.
    EXPECT_EQ(bytes_now() - before, 9 * header);
    typename V::element_type e;
    e.push(point<Point<V>>(4));
    // The first eight slots are used up by i = 8, so the ninth push forces the growth to 18.
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(v.push(e), i);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(v[9][1], point<Point<V>>(4));
    // A push copies the points into storage of its own, so changing or destroying e does not
    // affect the vector.
    EXPECT_NE(v[9].data, e.data);
  }
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(PointNested, ResizeMovesHeadersWithTheirStorage) {
  using V = TypeParam;
  V v;
  fill_rows(v, {3, 1});
  // Remembered before the array moves: equal addresses afterwards prove that headers were
  // relocated without reallocating the points they own.
  const void* first = v[1].data;
  v.Resize(2, 40);
  EXPECT_EQ(v.limit(), 40);
  EXPECT_EQ(v[1].data, first);
  EXPECT_EQ(v[1][3], point<Point<V>>(3));
  // A grow after dropping the last element hands it back with its contents.
  EXPECT_EQ(v.drop_last(), 1);
  EXPECT_EQ(v.grow(), 2);
  EXPECT_EQ(v[2][1], point<Point<V>>(1));
}

TYPED_TEST(PointNested, ShapesCopiesAndFill) {
  using V = TypeParam;
  V model;
  fill_rows(model, {3, 0});
  V v;
  // Only the lengths are taken from the model; the points themselves come out as zero.
  v.create_like(model);
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v[1].length, 3);
  EXPECT_EQ(v[2].length, 0);
  EXPECT_EQ(v[1][3], Point<V>{});
  V r;
  fill_rows(r, {1});
  r.name = "rows";  // after the array is created, which clears the name
  // Row 1 grows from one point to three and row 2 is new; the new row takes over the name of its
  // parent.
  r.resize_like(model);
  EXPECT_EQ(r[1].length, 3);
  EXPECT_EQ(r[1][1], point<Point<V>>(1));  // contents kept
  EXPECT_STREQ(r[2].name, "rows");

  V c;
  c.copy(model);
  EXPECT_EQ(c.length, 2);
  EXPECT_NE(c[1].data, model[1].data);
  // fill overwrites the existing points without changing any length. The model keeps its own
  // values, which confirms that the copy was deep.
  c.fill(point<Point<V>>(7));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(c[1][i], point<Point<V>>(7));
  EXPECT_EQ(model[1][2], point<Point<V>>(2));
  c.resize_all(3, 4);
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(c[3].length, 4);
  EXPECT_EQ(c[1].length, 4);
  EXPECT_EQ(c[1][1], point<Point<V>>(7));
  const void* storage = c[1].data;
  // Only the inner lengths become zero; the outer length and the inner storage remain, so the next
  // push reuses the same address.
  c.clear();
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(c[1].length, 0);
  c[1].push(point<Point<V>>(1));
  EXPECT_EQ(c[1].data, storage);
}

TYPED_TEST(PointNested, ReleaseFreesElementsWhateverTheFlag) {
  using V = TypeParam;
  for (bool flag : {false, true}) {
    const int64_t before = bytes_now();
    V v;
    fill_rows(v, {5, 0, 40});
    v.Release(flag);
    EXPECT_EQ(v.length, 0);
    EXPECT_EQ(v.limit(), 0);
    // Checked while v is still alive, so the memory must have been returned by Release and not by
    // the destructor.
    EXPECT_EQ(bytes_now(), before) << flag;
  }
}

TYPED_TEST(PointNested, DropLastOfAnEmptyVectorRaises) {
  using V = TypeParam;
  V v;
  fill_rows(v, {1});
  EXPECT_EQ(v.drop_last(), 0);
  // The failing call reports index 0 of length 0, names the family, and shows (null) for a vector
  // without a name. The length must stay 0 and not go negative.
  EXPECT_EQ(raised([&] { v.drop_last(); }),
            std::string("Index Error [0] of 0 in ") + V::traits_type::family + "::drop_last (null)");
  EXPECT_EQ(v.length, 0);
}

TEST(PointNested, Labels) {
  struct Case {
    const char* create;
    const char* resize;
    const char* expected;
  };
  const Case cases[] = {
      {DPoint2Vector2Traits::create_label, DPoint2Vector2Traits::resize_label, "DPoint2Vector2"},
      {DPoint3Vector2Traits::create_label, DPoint3Vector2Traits::resize_label, "DPoint3Vector2"},
      {DPoint2Vector3Traits::create_label, DPoint2Vector3Traits::resize_label, "DPoint2Vector3"},
      {LPointVector2Traits::create_label, LPointVector2Traits::resize_label, "LPointVector2"},
      {LPoint3Vector2Traits::create_label, LPoint3Vector2Traits::resize_label, "LPoint3Vector2"},
  };
  for (const Case& c : cases) {
    // The label used for creation ends in Release, not in a create suffix, so the two labels of a
    // family differ only in that ending.
    EXPECT_EQ(std::string(c.create), std::string(c.expected) + "::Release");
    EXPECT_EQ(std::string(c.resize), std::string(c.expected) + "::Resize");
  }
}

TEST(PointNested, PrintsHaveNoLineOfTheirOwn) {
  DPoint2Vector2 d2;
  // Two inner vectors without points: an empty one still prints its title line, while an outer
  // vector without elements prints nothing at all.
  d2.resize_all(2, 0);
  d2[1].push({1.5, -2});
  EXPECT_EQ(captured([&](FILE* f) { d2.print(f, "P", 4); }),
            "\n        P[1]\n    1 ( 1.50,-2.00)\n\n        P[2]\n");
  DPoint3Vector2 d3;
  d3.grow();
  d3[1].push({1.5, -2, 0.25});
  EXPECT_EQ(captured([&](FILE* f) { d3.print(f, "Q", 4); }),
            "\n        Q[1]\n    1 ( 1.50,-2.00, 0.25)\n");
  LPointVector2 l2;
  l2.grow();
  l2[1].push({12, -3});
  EXPECT_EQ(captured([&](FILE* f) { l2.print(f, "L", 4); }), "\n        L[1]\n    1 (  12,  -3)\n");
  LPoint3Vector2 l3;
  l3.grow();
  l3[1].push({1, -22, 333});
  EXPECT_EQ(captured([&](FILE* f) { l3.print(f, "F", 3); }), "\n        F[1]\n    1 (  1,-22,333)\n");
  LPointVector2 empty;
  EXPECT_EQ(captured([&](FILE* f) { empty.print(f, "E", 4); }), "");
}

TEST(PointNested, LongTitlesKeepTheIndex) {
  LPointVector2 v;
  // Twelve elements are needed to reach a two-digit index. The suffix [12] takes 4 of the 39
  // characters, leaving 35 for the title, so long titles lose their end and never the index.
  v.resize_all(12, 0);
  const std::string long_title(50, 't');
  const std::string text = captured([&](FILE* f) { v.print(f, long_title.c_str(), 2); });
  // 39 characters: the title cut to 35, then "[12]".
  EXPECT_NE(text.find("\n        " + std::string(35, 't') + "[12]\n"), std::string::npos);
  const std::string fits(35, 'u');
  EXPECT_NE(captured([&](FILE* f) { v.print(f, fits.c_str(), 2); }).find(fits + "[9]\n"),
            std::string::npos);
}

TEST(DPoint2Vector3, OneLevelDeeper) {
  const int64_t before = bytes_now();
  {
    DPoint2Vector3 v;
    // Sizes the two outer levels only; the six innermost vectors start without points.
    v.resize_all(2, 3);
    EXPECT_EQ(v[2].length, 3);
    EXPECT_EQ(v[2].owner, find_thread_record(-1)->index);
    v[2][3].push({1, 2}, {3, 4});
    // The fill passes through all levels to the points, but v[1][1] has none and stays empty.
    v.fill(DPoint2{5, 6});
    EXPECT_EQ(v[2][3][2], (DPoint2{5, 6}));
    EXPECT_EQ(v[1][1].length, 0);

    DPoint2Vector3 w;
    w.copy(v);
    EXPECT_EQ(w[2][3].length, 2);
    EXPECT_NE(w[2][3].data, v[2][3].data);
    // The argument lies inside the vector being extended, so it must remain readable even if the
    // push has to move the array.
    EXPECT_EQ(w.push(w[2]), 3);
    EXPECT_EQ(w[3][3][1], (DPoint2{5, 6}));

    DPoint2Vector3 z;
    z.create_like(w);
    EXPECT_EQ(z[3][3].length, 2);
    EXPECT_EQ(z[3][3][2], DPoint2{});

    v.clear();  // one level deep
    // The middle level drops to length 0 but keeps its limit, and the points beneath it are
    // untouched, as the length of v[2][3] shows.
    EXPECT_EQ(v[2].length, 0);
    EXPECT_EQ(v[2].limit(), 3);
    EXPECT_EQ(v[2][3].length, 2);

    // Each nested level adds its own index to the title, and empty innermost vectors still get
    // their title line.
    EXPECT_EQ(captured([&](FILE* f) { w.print(f, "D", 3); }),
              "\n        D[1][1]\n\n        D[1][2]\n\n        D[1][3]\n"
              "\n        D[2][1]\n\n        D[2][2]\n\n        D[2][3]\n    1 ( 5.0, 6.0)\n    2 ( 5.0, 6.0)\n"
              "\n        D[3][1]\n\n        D[3][2]\n\n        D[3][3]\n    1 ( 5.0, 6.0)\n    2 ( 5.0, 6.0)\n");
    EXPECT_EQ(w.drop_last(), 2);
    w.Release(false);
    EXPECT_EQ(w.length, 0);
  }
  // The copies, the pushed element and the partly cleared vector must all have returned their
  // memory, including the elements beyond the current length.
  EXPECT_EQ(bytes_now(), before);
}

// The families hide the header print, the arithmetic and the other nested prints.
template <class V>
concept HasHeaderPrint = requires(const V& v) { v.print_header(stdout, "", ""); };
// A requires expression is only checked for validity and never run, so an inaccessible or absent
// member makes the concept false instead of breaking the build.
template <class V>
concept HasAdd = requires(V& v) { v.add(v); };
template <class V>
concept HasTitledPrint = requires(const V& v, const BStringVector& n) { v.print_titled(stdout, "", n, 1, 1); };
// These are checked at compile time: exposing one of the hidden members in a listed family stops
// this test from compiling.
static_assert(!HasHeaderPrint<DPoint2Vector2> && !HasHeaderPrint<DPoint2Vector3> && !HasHeaderPrint<LPoint3Vector2>);
static_assert(!HasAdd<DPoint3Vector2> && !HasAdd<LPointVector2>);
static_assert(!HasTitledPrint<DPoint2Vector2> && !HasTitledPrint<LPointVector2>);
