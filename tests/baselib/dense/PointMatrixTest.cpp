// The point matrix families: their own operation names (row and column loads from point
// vectors, row fills, chained results) and the prints in which each element ends its line.
#include "dense/PointMatrix.h"

#include <gtest/gtest.h>

#include "dense/DPoint2Matrix.h"
#include "geometry/DPoint2Vector.h"
#include "dense/DPoint3Matrix.h"
#include "geometry/DPoint3Vector.h"
#include "dense/DPoint4Matrix.h"
#include "geometry/DPoint4Vector.h"
#include "support/LogCapture.h"
#include "support/MatrixPrint.h"

namespace {

// The primary template is declared but never defined, so a matrix type without a specialisation
// here fails to compile. A specialisation supplies the matching vector type and make(n), which
// puts n in the first component and constants in the rest, so two made points are equal only when
// their n is equal.
template <class M>
struct Points;
template <>
struct Points<DPoint2Matrix> {
  using Vector = DPoint2Vector;
  static DPoint2 make(int n) { return {1.0 * n, 0.5}; }
};
template <>
struct Points<DPoint3Matrix> {
  using Vector = DPoint3Vector;
  static DPoint3 make(int n) { return {1.0 * n, 0.5, -1.0}; }
};
template <>
struct Points<DPoint4Matrix> {
  using Vector = DPoint4Vector;
  static DPoint4 make(int n) { return {1.0 * n, 0.5, -1.0, 2.0}; }
};

// The fixture holds no state; it exists to carry the matrix type, which the test bodies see as
// TypeParam.
template <class M>
class PointFamily : public ::testing::Test {};
using Families = ::testing::Types<DPoint2Matrix, DPoint3Matrix, DPoint4Matrix>;
TYPED_TEST_SUITE(PointFamily, Families);

}  // namespace

TYPED_TEST(PointFamily, RowsAndColumnsFromPointVectors) {
  using P = typename TypeParam::Element;
  using Vector = typename Points<TypeParam>::Vector;
  Vector v;
  v.resize(3, -1);
  for (int i = 1; i <= 3; ++i) v[i] = Points<TypeParam>::make(i);
  // The fill with 9 marks the elements that no later call touches, so a load that writes outside
  // its row or column shows up.
  TypeParam m(4, 4, 0);
  m.Fill(Points<TypeParam>::make(9));
  // SetColumn from a vector shorter than offset + I zeroes the rows past its end.
  TypeParam& same = m.SetColumn(v, 2, 1).SetRow(v, 4, 0).FillRow(1, Points<TypeParam>::make(7));
  EXPECT_EQ(&same, &m);
  // The order of the chain matters here: the column load puts v[2] in this element, and the row
  // fill that runs last replaces it with 7.
  EXPECT_EQ(m(1, 2), Points<TypeParam>::make(7));
  // Column 2 was loaded with offset 1, so row i takes v[i + 1]: row 2 gets v[3], and row 3 would
  // need v[4], which is past the end and becomes zero.
  EXPECT_EQ(m(2, 2), Points<TypeParam>::make(3));
  EXPECT_EQ(m(3, 2), P{});
  EXPECT_EQ(m(4, 1), Points<TypeParam>::make(1));
  EXPECT_EQ(m(4, 3), Points<TypeParam>::make(3));
  // The row load follows the same rule with offset 0: column 4 has no v[4] to take, so the 9 there
  // is replaced by zero.
  EXPECT_EQ(m(4, 4), P{});
  EXPECT_EQ(m(3, 3), Points<TypeParam>::make(9));

  // Two rows and five columns differ on purpose: the length of 5 checked below can only come from
  // the column count, and GetRow has to size the vector itself.
  TypeParam wide(2, 5, 0);
  wide.Fill(Points<TypeParam>::make(4));
  Vector row;
  EXPECT_EQ(&wide.GetRow(row, 2, 0), &row);
  EXPECT_EQ(row.length, 5);

  TypeParam square(2, 2, 0);
  // The first argument goes to the elements off the diagonal and the second to those on it.
  EXPECT_EQ(&square.SetDiagonal(P{}, Points<TypeParam>::make(1)), &square);
  EXPECT_EQ(square(2, 2), Points<TypeParam>::make(1));
  EXPECT_EQ(square(1, 2), P{});
  LogCapture capture(true);
  try {
    // A matrix of 2 by 5 is not square, so the call must throw; ADD_FAILURE is reached only when
    // it returns.
    wide.SetDiagonal(P{}, P{});
    ADD_FAILURE();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "MATRIX DIMENSION ERROR");
  }
}

TEST(DPoint2Matrix, PrintsEveryElementOnItsOwnLine) {
  DPoint2Matrix m(2, 2, 0);
  m(1, 1) = {1, -2.5};
  m(2, 2) = {0.5, 3};
  // As each element ends its own line, the row label stands before the first element of a row
  // only, and a blank line closes the row.
  EXPECT_EQ(printed([&](FILE* f) { m.Print(f, "P", 3, 10); }),
            "P\n"
            "          1   2\n"
            "       ========\n"
            "     1|( 1.0000000000,-2.5000000000) \n"
            "( 0.0000000000, 0.0000000000) \n"
            "\n"
            "     2|( 0.0000000000, 0.0000000000) \n"
            "( 0.5000000000, 3.0000000000) \n"
            "\n");
  EXPECT_EQ(printed([&](FILE* f) { m.PrintAll(f, "A"); }),
            "A\n"
            "( 1.0000000000,-2.5000000000) \n"
            "( 0.0000000000, 0.0000000000) \n"
            "\n"
            "( 0.0000000000, 0.0000000000) \n"
            "( 0.5000000000, 3.0000000000) \n"
            "\n");
  // The number before the bar is the column here, not the row: the two entries are m(2,1) and
  // m(2,2), each followed by a blank line.
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRow(f, 2, "r", 0, 1); }),
            "\n        r[2]\n"
            "     1|( 0.0000000000, 0.0000000000) \n"
            "\n"
            "     2|( 0.5000000000, 3.0000000000) \n"
            "\n");
}

TEST(PointMatrix, ThreeAndFourComponentElements) {
  DPoint3Matrix t(1, 1, 0);
  t(1, 1) = {1, 2, 3};
  // A point of three components ends its line directly after the bracket, while those of two and
  // four leave a space before the line break.
  EXPECT_EQ(printed([&](FILE* f) { t.PrintAll(f, "T"); }),
            "T\n( 1.0000000000, 2.0000000000, 3.0000000000)\n\n");
  DPoint4Matrix q(1, 1, 0);
  q(1, 1) = {1, 2, 3, 4};
  EXPECT_EQ(printed([&](FILE* f) { q.PrintAll(f, "Q"); }),
            "Q\n( 1.0000000000, 2.0000000000, 3.0000000000, 4.0000000000) \n\n");
}
