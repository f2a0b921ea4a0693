// DVector2, DVector3, DVector4: the nested linear combinations (b + x*a), threaded element
// operations, square roots and the column and compact prints.
#include "vector/DVector2.h"

#include <memory>

#include <gtest/gtest.h>

#include "vector/DVector4.h"
#include "base/ServiceThreadVector.h"
#include "support/VectorTestSupport.h"

using namespace vector_test;

namespace {

using Rows = std::vector<std::vector<double>>;

// Builds the rows one by one. An empty inner list still adds a row, which the square root and
// compact print tests need.
DVector2 make(const Rows& rows) {
  DVector2 v;
  for (const auto& r : rows) {
    // The new row's index is returned, counted from 1, and is used to reach the row for the
    // pushes.
    const int i = v.grow();
    for (double x : r) v[i].push(x);
  }
  return v;
}

Rows rows(const DVector2& v) {
  Rows out;
  for (int i = 1; i <= v.length; ++i) out.push_back(values(v[i]));
  return out;
}

}  // namespace

TEST(DVector2, TwosumIsBPlusXTimesA) {
  const DVector2 a = make({{1, 2}}), b = make({{1, 1}});
  DVector2 r;
  // The factor belongs to the first operand: 1 + 2 * 1 = 3 and 1 + 2 * 2 = 5.
  r.twosum(a, b, 2.0);
  EXPECT_EQ(rows(r), (Rows{{3, 5}}));
  // With two factors the elements are 2 * 1 + 10 * 1 = 12 and 2 * 2 + 10 * 1 = 14; the earlier
  // content of r is replaced.
  r.twosum(a, b, 2.0, 10.0);
  EXPECT_EQ(rows(r), (Rows{{12, 14}}));
  const DVector2 c = make({{1, 2, 3}});
  // The row lengths differ, and the error comes from the flat vector's method, with the second
  // operand's length named first.
  EXPECT_EQ(raised([&] { r.twosum(a, c, 1.0); }), "Length Error 3:2 in DVector::twosum");

  DVector3 a3, b3, r3;
  a3.push(a);
  b3.push(b);
  r3.twosum(a3, b3, 2.0);
  EXPECT_EQ(rows(r3[1]), (Rows{{3, 5}}));
  DVector4 a4, b4, r4;
  a4.push(a3);
  b4.push(b3);
  // The same rule reaches down through the levels: b - a gives 1 - 1 = 0 and 1 - 2 = -1.
  r4.twosum(a4, b4, -1.0);
  EXPECT_EQ(rows(r4[1][1]), (Rows{{0, -1}}));
}

TEST(DVector2, ThreadedFormsEqualSerialOnes) {
  ServiceThreadVector team(3, stdout, stdout);
  Rows data;
  for (int i = 0; i < 3; ++i) {
    std::vector<double> r;
    // The rows have 50, 51 and 52 elements, so three workers get both even and uneven shares.
    for (int j = 1; j <= 50 + i; ++j) r.push_back(j * 0.5 - i);
    data.push_back(r);
  }
  // Both operands hold the same data, so the differences taken below are 0 throughout.
  const DVector2 a = make(data), b = make(data);
  DVector2 serial, threaded;
  serial.copy(a);
  threaded.copy(a, &team);
  EXPECT_EQ(rows(threaded), rows(serial));
  serial.add(b);
  threaded.add(b, &team);
  serial.mulc(3.0);
  threaded.mulc(3.0, &team);
  serial.negate();
  threaded.negate(&team);
  // Compared after the add, the scaling and the negation, so a deviation in one of them carries
  // through to this check.
  EXPECT_EQ(rows(threaded), rows(serial));
  DVector2 s1, s2;
  s1.diff(a, b);
  s2.diff(a, b, &team);
  EXPECT_EQ(rows(s1), rows(s2));
  EXPECT_EQ(s2[3][51], 0.0);
}

TEST(DVector2, SquareRoots) {
  DVector2 v = make({{4, 9}, {16}});
  v.vsqrt();
  EXPECT_EQ(rows(v), (Rows{{2, 3}, {4}}));
  DVector2 w;
  // This form reads from another vector, sizes the target and keeps the empty row.
  w.vsqrt(make({{25}, {}}));
  EXPECT_EQ(rows(w), (Rows{{5}, {}}));
  DVector2 bad = make({{1, -1}});
  // A negative element raises an error instead of producing a NaN.
  EXPECT_EQ(raised([&] { bad.vsqrt(); }), "Negative Square Root");
}

TEST(DVector2, ColumnAndCompactPrints) {
  const DVector2 v = make({{1, 2}, {3}});
  DVector first;
  first.push(1, 3);
  DVector second;
  // The second row has no second element, so a 0 fills its place in this column.
  second.push(2, 0);
  // The expected text is put together from the flat vector's labelled print, so the test fixes the
  // labels and the order of the columns, not the number layout.
  const std::string expected = "t(2)\n" + captured([&](FILE* f) { first.print_labelled(f, "t[*][1]", 3, 4); }) +
                               captured([&](FILE* f) { second.print_labelled(f, "t[*][2]", 3, 4); });
  EXPECT_EQ(captured([&](FILE* f) { v.print_columns(f, "t", 3, 4); }), expected);
  EXPECT_EQ(captured([&](FILE* f) { DVector2().print_columns(f, "e", 3, 4); }), "e(0)\n");

  // An empty row prints as a single dot, so rows 1 and 2 give two dots, and row 3 follows with its
  // own index in the label.
  const DVector2 c = make({{}, {}, {7, 8}});
  DVector third;
  third.push(7, 8);
  EXPECT_EQ(captured([&](FILE* f) { c.print_compact(f, "c", 3, 4); }),
            "c(3)\n..\n" + captured([&](FILE* f) { third.print_labelled(f, "c[3]", 3, 4); }));
}
