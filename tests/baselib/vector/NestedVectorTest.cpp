// The nested vector contract shared by every vector of vectors: growth of the header array
// and its tally, headers moved with their storage, grow handing back an old element, shapes
// taken from another vector, clear, Release, copies and the nested prints.
#include "vector/NestedVector.h"

#include <gtest/gtest.h>

#include "vector/BVector2.h"
#include "vector/BitVector2.h"
#include "vector/DVector2.h"
#include "vector/DVector4.h"
#include "vector/LDVector2.h"
#include "vector/LLVector2.h"
#include "vector/LVector4.h"
#include "vector/NVector3.h"
#include "vector/PVector2.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

// Only the addresses are used, as distinct pointers for the PVector rows; the contents are never
// read.
int objects[8];

// Element helpers that hide how each family stores and appends values.
template <class E>
void append(E& e, int x) {
  // The branch is chosen at compile time by the members a type has: keys means a sparse row, words
  // a bit set. PVector is matched by name because it looks like the plain vectors but holds
  // pointers. A new family with another layout needs a branch here and in the helpers below.
  if constexpr (requires { e.keys; })
    e.push(x, static_cast<typename E::Value>(x));
  else if constexpr (requires { e.words; })
    e.set(x);
  else if constexpr (std::is_same_v<E, PVector>)
    e.push(&objects[x % 8]);
  else
    e.push(x);
}
// Gives the address of an element's own array, so a test can tell whether the storage was kept,
// moved along or duplicated.
template <class E>
const void* storage(const E& e) {
  if constexpr (requires { e.keys; })
    return e.keys;
  else if constexpr (requires { e.words; })
    return e.words;
  else
    return e.data;
}
// Asks whether x is at position i. A bit set has no positions, so there i is ignored and bit x is
// tested.
template <class E>
bool holds(const E& e, int i, int x) {
  if constexpr (requires { e.keys; })
    return e.keys[i] == x;
  else if constexpr (requires { e.words; })
    return e.test(x);
  else if constexpr (std::is_same_v<E, PVector>)
    return e[i] == &objects[x % 8];
  else
    return e[i] == x;
}
// Looks for the pattern fill_rows leaves, value i at position i, which must be absent from
// elements that took over only a shape.
template <class E>
bool all_zero(const E& e) {
  for (int i = 1; i <= e.length; ++i)
    if (holds(e, i, i)) return false;
  return true;
}

// The fixture holds no state; it exists so that each typed test below runs once for every type in
// the list.
template <class V>
class NestedFamily : public ::testing::Test {};
using NestedFamilies =
    ::testing::Types<DVector2, LVector2, NVector2, BVector2, LDVector2, LLVector2, BitVector2, PVector2>;
TYPED_TEST_SUITE(NestedFamily, NestedFamilies);

// Appends one row per length, holding 1 to n, so that position i holds i. The row is looked up
// through its index on each append instead of through a kept reference, since grow may move the
// headers.
template <class V>
void fill_rows(V& v, std::initializer_list<int> lengths) {
  for (int n : lengths) {
    const int i = v.grow();
    for (int x = 1; x <= n; ++x) append(v[i], x);
  }
}

}  // namespace

TYPED_TEST(NestedFamily, GrowthCountsHeaders) {
  using V = TypeParam;
  const int64_t header = sizeof(typename V::element_type);
  const int64_t before = bytes_now();
  {
    V v;
    EXPECT_EQ(v.limit(), 0);
    EXPECT_EQ(bytes_now(), before);
    // The first grow makes room for 8 elements, and the tally shows 9 headers because entry 0
    // takes one as well. The ninth element raises the limit to 18 and the count to 19.
    EXPECT_EQ(v.grow(), 1);
    EXPECT_EQ(v.limit(), 8);
    EXPECT_EQ(bytes_now() - before, 9 * header);
    // An empty element owns no storage, so pushing it changes the tally by headers alone.
    typename V::element_type e;
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(v.push(e), i);
    EXPECT_EQ(v.length, 9);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 19 * header);
  }
  // Checked after the inner scope, so that the destructor has returned every byte.
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(NestedFamily, ResizeMovesHeadersWithTheirStorage) {
  using V = TypeParam;
  V v;
  fill_rows(v, {3, 1});
  // The array of headers may move when it grows to 40, but each row's own array must stay at its
  // address; a copy of the rows would show a different one.
  const void* first = storage(v[1]);
  v.Resize(2, 40);
  EXPECT_EQ(v.limit(), 40);
  EXPECT_EQ(storage(v[1]), first);
  EXPECT_TRUE(holds(v[1], 3, 3));
  EXPECT_TRUE(holds(v[2], 1, 1));
  // A grow after a shrinking Resize hands back the old element with its contents.
  v.Resize(1, 0);
  EXPECT_EQ(v.grow(), 2);
  EXPECT_TRUE(holds(v[2], 1, 1));
}

TYPED_TEST(NestedFamily, CreateLikeAndResizeLike) {
  using V = TypeParam;
  V model;
  // The second row stays empty, so the shape functions also have to handle an element without
  // storage.
  fill_rows(model, {3, 0});
  V v;
  // Only the lengths come from the model; the new elements are zero.
  v.create_like(model);
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v[1].length, 3);
  EXPECT_EQ(v[2].length, 0);
  EXPECT_TRUE(all_zero(v[1]));
  V r;
  r.name = "rows";
  fill_rows(r, {1});
  // Unlike create_like, this adjusts existing rows: the first grows from 1 to 3 entries and keeps
  // its value, and a second row is added.
  r.resize_like(model);
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(r[1].length, 3);
  EXPECT_TRUE(holds(r[1], 1, 1));  // contents kept
}

TYPED_TEST(NestedFamily, ClearKeepsStorage) {
  using V = TypeParam;
  V v;
  fill_rows(v, {4, 2});
  const void* first = storage(v[1]);
  const int64_t before = bytes_now();
  v.clear();
  EXPECT_EQ(v.length, 2);
  EXPECT_EQ(v[1].length, 0);
  EXPECT_EQ(v[2].length, 0);
  // Appending after the clear must reuse the old array, so the address and the tally both stay the
  // same.
  append(v[1], 1);
  EXPECT_EQ(storage(v[1]), first);
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(NestedFamily, ReleaseFreesElementsWhateverTheFlag) {
  using V = TypeParam;
  for (bool flag : {false, true}) {
    const int64_t before = bytes_now();
    V v;
    // The rows cover a short, an empty and a longer element, the last to force growth beyond the
    // first allocation.
    fill_rows(v, {5, 0, 40});
    EXPECT_NE(bytes_now(), before);
    v.Release(flag);
    EXPECT_EQ(v.length, 0);
    EXPECT_EQ(v.limit(), 0);
    // v is still alive here, so the bytes were returned by Release itself and not by the
    // destructor.
    EXPECT_EQ(bytes_now(), before) << flag;
  }
}

TYPED_TEST(NestedFamily, CopyPushAndResizeAll) {
  using V = TypeParam;
  V a;
  fill_rows(a, {2, 1});
  V b;
  b.copy(a);
  EXPECT_EQ(b.length, 2);
  // Different addresses show that copy duplicates the rows; shared storage would be freed twice.
  EXPECT_NE(storage(b[1]), storage(a[1]));
  EXPECT_TRUE(holds(b[1], 2, 2));
  EXPECT_EQ(b.push(b[1]), 3);  // a copy of its own element, across a possible reallocation
  EXPECT_TRUE(holds(b[3], 2, 2));
  V c;
  c.Resize(1, 0);  // creating the array clears the name
  c.name = "c";
  c.resize_all(3, 4);
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(c[3].length, 4);
  // resize_all hands the parent's name down to the elements it creates.
  EXPECT_STREQ(c[2].name, "c");
}

TYPED_TEST(NestedFamily, HeaderPrint) {
  using V = TypeParam;
  V v;
  v.grow();
  // The header line shows the length, the limit and the address of the header array, between the
  // caller's caption and closing text.
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "x", "!"); }),
            std::string("x ") + V::traits_type::family + "(1,8," + pointer_text(v.elements) + ")!");
}

TEST(NestedVector, Labels) {
  EXPECT_STREQ(DVector2Traits::create_label, "DVector2::Release");
  EXPECT_STREQ(LVector3Traits::resize_label, "LVector3::Resize");
  // The arguments go in as caption, length, limit, address and closing text, the order the header
  // print relies on.
  EXPECT_STREQ(NVector2Traits::header_format, "%s NVector2(%d,%d,%p)%s");
}

TEST(NestedVector, DeeperLevels) {
  const int64_t before = bytes_now();
  {
    LVector4 v;
    v.resize_all(2, 3);
    EXPECT_EQ(v[2].length, 3);
    EXPECT_EQ(v[2].owner, find_thread_record(-1)->index);  // unbound, then bound by its Resize
    // Row 2 has four zeros, so the push puts 7 at position 5, which the copy and the print below
    // look for.
    v[2][3].resize_all(2, 4);
    v[2][3][2].push(7);
    LVector4 w;
    w.copy(v);
    EXPECT_EQ(w[2][3][2][5], 7);
    // The lengths of v's own elements become 0, but their arrays stay: v[2] keeps its limit of 3,
    // and the vector inside it still has length 2.
    v.clear();  // one level deep
    EXPECT_EQ(v[2].length, 0);
    EXPECT_EQ(v[2].limit(), 3);
    EXPECT_EQ(v[2][3].length, 2);
    LVector4 z;
    // The shape is taken over at every level, down to the innermost length of 5, but the 7 is not.
    z.create_like(w);
    EXPECT_EQ(z[2][3][2].length, 5);
    EXPECT_EQ(z[2][3][2][5], 0);
    EXPECT_EQ(captured([&](FILE* f) { w[2][3].print(f, "q", 2, 8); }),
              "q(2)\n        q[1]\n    1 |  0 0 0 0\n\n        q[2]\n    1 |  0 0 0 0 7\n");
    w.Release(true);
    EXPECT_EQ(w.length, 0);
  }
  EXPECT_EQ(bytes_now(), before);
}

TEST(NestedVector, LevelPrintsAddOneIndexEach) {
  NVector3 v;
  v.resize_all(1, 2);
  v[1][2].push(5, 6);
  // Each level adds its index to the name. The first innermost row is empty, and each style shows
  // that in its own way: a bare heading here, a single dot in the compact print.
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "n", 2, 4); }),
            "n(1)n[1](2)\n        n[1][1]\n\n        n[1][2]\n    1 |  5 6\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_compact(f, "n", 2, 4); }), "n(1)\nn[1](2)\n.\nn[1][2] 5 6\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex(f, "n", 2, 4); }), "n(1)\nn[1](2)\nn[1][1]\nn[1][2] 5h 6h\n");
  // The titles replace the indexed names of the innermost rows only; the outer levels still print
  // as n(1) and n[1](2).
  BStringVector names;
  names.push_text("first");
  names.push_text("second");
  EXPECT_EQ(captured([&](FILE* f) { v.print_titled(f, "n", names, 2, 4); }),
            "n(1)\nn[1](2)\n\n        first\n\n        second\n    1 |  5 6\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_labelled_titled(f, "n", names, 2, 4); }),
            "n(1)\nn[1](2)\nfirst\nsecond 5 6\n");
  EXPECT_EQ(captured([&](FILE* f) { v.print_hex_titled(f, "n", names, 2, 4); }),
            "n(1)\nn[1](2)\nfirst\nsecond 5h 6h\n");
}

TEST(NestedVector, IntegerArithmeticElementByElement) {
  LVector2 a, b, c;
  a.resize_all(2, 2);
  b.resize_all(2, 2);
  // The first row runs 3 + 2 = 5, times 3 is 15, minus 2 is 13, negated and halved is -6 with the
  // fraction dropped. The second row gives -4 + 2 = -2 for the sum and -4 / 2 = -2 for the
  // quotient.
  a[1].fill(3);
  a[2].fill(-4);
  b.fill(2);
  c.sum(a, b);
  EXPECT_EQ(values(c[2]), (std::vector<int32_t>{-2, -2}));
  c.mulc(3);
  c.sub(b);
  EXPECT_EQ(values(c[1]), (std::vector<int32_t>{13, 13}));
  c.negate();
  c.divc(2);
  EXPECT_EQ(values(c[1]), (std::vector<int32_t>{-6, -6}));
  c.quot(a, b);
  EXPECT_EQ(values(c[2]), (std::vector<int32_t>{-2, -2}));
  NVector2 n;
  n.resize_all(1, 1);
  // The new element is 0, and 0 - 1 wraps to 65535 in 16 bits.
  n.subc(1);
  EXPECT_EQ(n[1][1], 65535);
}

TEST(NestedVector, BitAndPointerElements) {
  BitVector2 bits;
  // Forty bits take two 32-bit words, and fill writes the pattern into both in full. Bits count
  // from 1 at the low end, so the top bit of the first word is bit 32. The print shows whole
  // words, including the part beyond bit 40.
  bits.resize_all(2, 40);
  bits.fill(0x80000000u);
  EXPECT_TRUE(bits[2].test(32));
  EXPECT_EQ(captured([&](FILE* f) { bits.print(f, "b"); }),
            "b(2)    2 b[1]\n    0 |  80000000 80000000\n    2 b[2]\n    0 |  80000000 80000000\n");
  PVector2 refs;
  refs.resize_all(1, 2);
  // fill stores the same pointer in every position of every row; the objects themselves are not
  // copied.
  refs.fill(&objects[1]);
  EXPECT_EQ(refs[1][2], &objects[1]);
}
