// The list operations and storage contract common to every point and box vector family,
// run on each family: growth and byte tallies, taking out of empty vectors, insertion,
// removal, filling, appending, loading, copies, moves, view refusals and the header print.
#include "vector/RecordVector.h"

#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DPoint4Vector.h"
#include "geometry/DRect2Vector.h"
#include "geometry/DRect3Vector.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/LPointVector.h"
#include "support/LogCapture.h"
#include "support/PrintCapture.h"
#include "geometry/SPoint3Vector.h"
#include "geometry/SPoint4Vector.h"
#include "geometry/SPointVector.h"
#include "support/Raised.h"

namespace {

// The tests compare differences of this tally, so storage that was in use before they started does
// not matter.
int64_t bytes_now() { return find_thread_record(-1)->bytes_in_use; }

// A distinct record for each k: its fields are 10k, 10k+1, ...
template <class E>
E record(int k) {
  // The same number in each field type. All values used here are small whole numbers, which float
  // and double hold exactly.
  const double b = k * 10.0;
  const int32_t i = k * 10;
  const float f = static_cast<float>(b);
  // Branches for other types are discarded at compile time. That is necessary because each brace
  // list fits only the record with that number and type of fields. For example, record<DPoint3>(2)
  // is {20, 21, 22}; the final branch serves SPoint4.
  if constexpr (std::is_same_v<E, DPoint2>) return {b, b + 1};
  else if constexpr (std::is_same_v<E, DPoint3>) return {b, b + 1, b + 2};
  else if constexpr (std::is_same_v<E, DPoint4>) return {b, b + 1, b + 2, b + 3};
  else if constexpr (std::is_same_v<E, DRect2>) return {b, b + 1, b + 2, b + 3};
  else if constexpr (std::is_same_v<E, DRect3>) return {b, b + 1, b + 2, b + 3, b + 4, b + 5};
  else if constexpr (std::is_same_v<E, LPoint>) return {i, i + 1};
  else if constexpr (std::is_same_v<E, LPoint3>) return {i, i + 1, i + 2};
  else if constexpr (std::is_same_v<E, SPoint>) return {f, f + 1};
  else if constexpr (std::is_same_v<E, SPoint3>) return {f, f + 1, f + 2};
  else return E{f, f + 1, f + 2, f + 3};
}

template <class E>
bool same(const E& a, const E& b) {
  // Compares raw bytes, so a record type added to the list must have no padding. It is also
  // stricter than ==, since 0.0 and -0.0 would differ.
  return memcmp(&a, &b, sizeof(E)) == 0;
}

template <class V>
class RecordVectorFamily : public testing::Test {};

using Families = testing::Types<DPoint2Vector, DPoint3Vector, DPoint4Vector, DRect2Vector,
                                DRect3Vector, LPointVector, LPoint3Vector, SPointVector,
                                SPoint3Vector, SPoint4Vector>;
// Each test of this suite is instantiated once per family, so its body may use only operations
// that all ten have.
TYPED_TEST_SUITE(RecordVectorFamily, Families);

// The double families print their header with the family name.
template <class V>
class DoubleRecordVectorFamily : public testing::Test {};
using DoubleFamilies =
    testing::Types<DPoint2Vector, DPoint3Vector, DPoint4Vector, DRect2Vector, DRect3Vector>;
// A second suite is needed because the header test below applies to the five double families only.
TYPED_TEST_SUITE(DoubleRecordVectorFamily, DoubleFamilies);

}  // namespace

TYPED_TEST(RecordVectorFamily, PushGrowsToEightThenEighteenCountingBytes) {
  using V = TypeParam;
  using E = typename V::Element;
  const int64_t before = bytes_now();
  {
    V v;
    EXPECT_EQ(v.owner, -1);
    // The result of push is the index of the new element, which is also the new length.
    EXPECT_EQ(v.push(record<E>(1)), 1);
    EXPECT_EQ(v.limit(), 8);
    // Nine records for a limit of 8, as slot 0 is allocated too. With 16-byte records that is 144
    // bytes.
    EXPECT_EQ(bytes_now() - before, 9 * int64_t(sizeof(E)));
    for (int k = 2; k <= 9; ++k) EXPECT_EQ(v.push(record<E>(k)), k);
    EXPECT_EQ(v.limit(), 18);
    EXPECT_EQ(bytes_now() - before, 19 * int64_t(sizeof(E)));
    for (int k = 1; k <= 9; ++k) EXPECT_TRUE(same(v[k], record<E>(k))) << k;
    // Several records in one call are stored in argument order, and the result is the index of the
    // last: 9 + 5 = 14. With the next two the length is 16, still within the limit of 18.
    EXPECT_EQ(v.push(record<E>(10), record<E>(11), record<E>(12), record<E>(13), record<E>(14)), 14);
    EXPECT_EQ(v.push(record<E>(15), record<E>(16)), 16);
    for (int k = 10; k <= 16; ++k) EXPECT_TRUE(same(v[k], record<E>(k))) << k;
    EXPECT_TRUE(same(v[0], E{}));  // element 0 is spare
  }
  EXPECT_EQ(bytes_now(), before);
}

TYPED_TEST(RecordVectorFamily, TakingOutOfAnEmptyVectorGivesTheZeroRecord) {
  using V = TypeParam;
  using E = typename V::Element;
  V v;
  // An empty vector answers with a zeroed record and its length stays 0 instead of going negative.
  EXPECT_TRUE(same(v.pop(), E{}));
  EXPECT_TRUE(same(v.pop_front(), E{}));
  EXPECT_EQ(v.length, 0);
  v.push(record<E>(1), record<E>(2), record<E>(3));
  // Taking the first of {1, 2, 3} moves the rest down, so after the pop of 3 the remaining record
  // 2 is at index 1.
  EXPECT_TRUE(same(v.pop_front(), record<E>(1)));
  EXPECT_TRUE(same(v.pop(), record<E>(3)));
  EXPECT_EQ(v.length, 1);
  EXPECT_TRUE(same(v[1], record<E>(2)));
  v.pop();
  EXPECT_TRUE(same(v.pop(), E{}));
  EXPECT_EQ(v.length, 0);
}

TYPED_TEST(RecordVectorFamily, InsertRemoveFillAppendLoad) {
  using V = TypeParam;
  using E = typename V::Element;
  V v;
  v.push(record<E>(1), record<E>(2), record<E>(3));
  v.insert(3, record<E>(6));  // [1, 2, 6, 3]
  v.insert(9, record<E>(7));  // past the end: pushed
  const int after_insert[] = {1, 2, 6, 3, 7};
  ASSERT_EQ(v.length, 5);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(same(v[i], record<E>(after_insert[i - 1]))) << i;
  EXPECT_NE(raised([&] { v.insert(0, record<E>(9)); }), "");  // positions below 1 are refused
  // The refused insertion has changed nothing.
  EXPECT_EQ(v.length, 5);
  v.remove_at(0);
  v.remove_at(6);  // outside: ignored
  v.remove_at(2);  // [1, 6, 3, 7]
  const int after_remove[] = {1, 6, 3, 7};
  ASSERT_EQ(v.length, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(same(v[i], record<E>(after_remove[i - 1]))) << i;

  V w;
  // Appending four records twice gives eight, so index 5 holds the first record again. The second
  // call shows that append adds to existing contents.
  w.append(v);
  w.append(v);
  EXPECT_EQ(w.length, 8);
  EXPECT_TRUE(same(w[5], record<E>(1)));
  w.fill(record<E>(4));
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(same(w[i], record<E>(4)));

  const E values[] = {record<E>(5), record<E>(6)};
  // Loading replaces the eight records rather than adding to them. The C array counts from 0 and
  // the vector from 1, so values[0] lands in w[1].
  w.load(values, 2);
  EXPECT_EQ(w.length, 2);
  EXPECT_TRUE(same(w[1], record<E>(5)));
  EXPECT_TRUE(same(w[2], record<E>(6)));
}

TYPED_TEST(RecordVectorFamily, CopyAndMove) {
  using V = TypeParam;
  using E = typename V::Element;
  V a, b, c;
  a.push(record<E>(1), record<E>(2));
  b.copy(a);
  EXPECT_EQ(b.length, 2);
  EXPECT_TRUE(same(b[2], record<E>(2)));
  // A copy has its own storage, so the two vectors can be changed and released independently.
  EXPECT_NE(b.data, a.data);
  // Saved beforehand because the move nulls a.data. Finding the same address in c proves that the
  // storage changed hands and no elements were copied.
  E* storage = a.data;
  c.move(a);
  EXPECT_EQ(c.data, storage);
  EXPECT_EQ(c.length, 2);
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.limit(), 0);
}

TYPED_TEST(RecordVectorFamily, ViewsRefuseResizeAndRelease) {
  using V = TypeParam;
  using E = typename V::Element;
  const std::string family = V::traits::family;
  V base(4), view;
  // The view starts one element into base and covers two, so view[1] and base[2] are the same
  // record. The write on the next line goes through to base.
  view.set_view(base, 1, 2);
  view[1] = record<E>(3);
  EXPECT_TRUE(same(base[2], record<E>(3)));
  std::string log;
  // A view borrows its elements from base, so it may not reallocate them. The refusal raises an
  // error and also logs a line that marks the vector as a reference.
  EXPECT_EQ(raised([&] { view.resize(5, 5); }, &log), "Illegal " + family + " Reference Resize");
  EXPECT_NE(log.find("RESIZE "), std::string::npos) << log;
  EXPECT_NE(log.find(" REF=1\n"), std::string::npos) << log;
  EXPECT_EQ(raised([&] { view.release(); }), "Illegal " + family + " Reference Release");
  EXPECT_EQ(view.length, 2);  // the view is intact
  // The view has to be detached first; the release that was refused above then goes through
  // without an error.
  view.clear_view();
  view.release();
}

TYPED_TEST(DoubleRecordVectorFamily, HeaderPrintNamesTheFamilyForViewsToo) {
  using V = TypeParam;
  const std::string family = V::traits::family;
  V v(3), view;
  char expected[200];
  // The header shows the length, the limit and the data address. The expected text is built at run
  // time because the address differs from run to run.
  snprintf(expected, sizeof expected, "T %s(3,3,%p)!", family.c_str(), static_cast<void*>(v.data));
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "T", "!"); }), expected);
  view.set_view(v, 1, 2);
  // For the view both numbers are 2, the size of its window, and the address is that of its own
  // first element, one past that of v.
  snprintf(expected, sizeof expected, "T %s(2,2,%p)!", family.c_str(), static_cast<void*>(v.data + 1));
  EXPECT_EQ(captured([&](FILE* f) { view.print_header(f, "T", "!"); }), expected);
  // Detached while v, whose storage it borrows, still exists.
  view.clear_view();
}
