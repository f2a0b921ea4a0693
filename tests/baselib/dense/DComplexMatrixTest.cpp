// DComplexMatrix: its DComplex elements, element print, fills by real and imaginary part,
// complex division by the unscaled formula, and the rows, columns and matrix-vector products
// it exchanges with DComplexVector and DComplexVector2.
#include "dense/DComplexMatrix.h"

#include <random>
#include <type_traits>

#include <gtest/gtest.h>

#include "support/ComplexPrint.h"
#include "vector/DComplexVector.h"
#include "vector/DComplexVector2.h"
#include "support/MatrixPrint.h"

namespace {

DComplex c(double re, double im) { return {re, im}; }

// A rows x columns matrix of values with full binary fractions, so that sums depend on order.
DComplexMatrix random_matrix(int rows, int columns, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  DComplexMatrix m(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = c(d(gen), d(gen));
  return m;
}

DComplexVector random_vector(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  DComplexVector v;
  for (int k = 1; k <= n; ++k) v.push(d(gen), d(gen));
  return v;
}

}  // namespace

// The matrix element is the vector family's element: rows move between the two bytewise.
static_assert(std::is_same_v<DComplexMatrix::Element, DComplex>);
static_assert(std::is_same_v<DComplexMatrix::Element, DComplexVector::Element>);
static_assert(sizeof(DComplex) == 16);

TEST(DComplexMatrix, PrintsPairsAtTenDigits) {
  DComplexMatrix m(1, 2, 0);
  m(1, 1) = {1, -2.5};
  m(1, 2) = {0, 3.25};
  EXPECT_EQ(printed([&](FILE* f) { m.Print(f, "C", 4, 10); }),
            "C\n"
            "           1    2\n"
            "       ==========\n"
            "     1|( 1.00000000,-2.50000000)( 0.00000000, 3.25000000)\n");
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRows(f, "C"); }),
            "C\n( 1.00000000,-2.50000000)( 0.00000000, 3.25000000)\n");
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRow(f, 1, "c", 99, 1); }),
            "\n        c[1]\n     1|( 1.00000000,-2.50000000)\n     2|( 0.00000000, 3.25000000)\n");
}

TEST(DComplexMatrix, FillsByParts) {
  DComplexMatrix m(2, 2, 0);
  m.Fill(1, 2);
  EXPECT_EQ(m(2, 2), c(1, 2));
  m.SetRow(1, 3, -4);
  EXPECT_EQ(m(1, 2), c(3, -4));
  m.PinRow(2, 0, 1);
  EXPECT_EQ(m(2, 2), c(0, 1));
  EXPECT_EQ(m(1, 2), c(0, 0));
  EXPECT_EQ(m(2, 1), c(0, 0));
  EXPECT_EQ(m(1, 1), c(3, -4));
  m.SetDiagonal(c(0, 1), c(2, 0));
  EXPECT_EQ(m(1, 2), c(0, 1));
  EXPECT_EQ(m(1, 1), c(2, 0));
}

TEST(DComplexMatrix, DivisionAndScaleFollowTheWrittenFormulas) {
  DComplexMatrix a(1, 1, 0), b(1, 1, 0);
  a(1, 1) = {1, 2};
  b(1, 1) = {3, -4};
  a.Div(b);
  // (1 + 2i) / (3 - 4i) = (3 - 8 + i(6 + 4)) / 25
  EXPECT_EQ(a(1, 1), c(-5.0 / 25, 10.0 / 25));
  a(1, 1) = {1, 2};
  a.Scale(c(0, 1));
  EXPECT_EQ(a(1, 1), c(-2, 1));
  a.Negate();
  EXPECT_EQ(a(1, 1), c(2, -1));
}

// A = [1+i  2; -i  3-2i], x = (i, 1-i): A x = (1-i, 2-5i), Aᵀ x = (-2, 1-3i), by hand.
TEST(DComplexMatrix, MatrixVectorProductsKnownAnswer) {
  DComplexMatrix a(2, 2, 0);
  a(1, 1) = c(1, 1);
  a(1, 2) = c(2, 0);
  a(2, 1) = c(0, -1);
  a(2, 2) = c(3, -2);
  DComplexVector x, y;
  x.push(0, 1, 1, -1);
  a.Mv(y, x);
  ASSERT_EQ(y.length, 2);
  EXPECT_EQ(y[1], c(1, -1));
  EXPECT_EQ(y[2], c(2, -5));
  a.MvAdd(y, x);
  EXPECT_EQ(y[2], c(4, -10));
  a.MvSub(y, x);
  a.MvSub(y, x);
  EXPECT_EQ(y[1], c(0, 0));
  EXPECT_EQ(y[2], c(0, 0));
  a.Mtv(y, x);
  EXPECT_EQ(y[1], c(-2, 0));
  EXPECT_EQ(y[2], c(1, -3));
  a.MtvSub(y, x);
  EXPECT_EQ(y[2], c(0, 0));
  a.MtvAdd(y, x);
  EXPECT_EQ(y[1], c(-2, 0));
  // The product feeds the vector family's conjugated norm: |-2|² + |1-3i|² = 14.
  EXPECT_DOUBLE_EQ(y.modulus_norm(0), std::sqrt(14.0));
}

// Non-integer values: the products equal a naive loop summing in index order, bit for bit.
TEST(DComplexMatrix, MatrixVectorProductsMatchNaiveLoops) {
  struct Shape {
    int rows, columns;
  };
  for (const Shape s : {Shape{1, 1}, Shape{3, 5}, Shape{4, 4}, Shape{6, 2}}) {
    SCOPED_TRACE(testing::Message() << s.rows << "x" << s.columns);
    const DComplexMatrix a = random_matrix(s.rows, s.columns, 7u + s.rows * 10 + s.columns);
    const DComplexVector x = random_vector(s.columns, 3u + s.columns);
    const DComplexVector base = random_vector(s.rows, 5u + s.rows);
    DComplexVector y, y_add, y_sub;
    y_add.copy(base);
    y_sub.copy(base);
    a.Mv(y, x);
    a.MvAdd(y_add, x);
    a.MvSub(y_sub, x);
    ASSERT_EQ(y.length, s.rows);
    for (int i = 1; i <= s.rows; ++i) {
      DComplex sum{};
      for (int j = 1; j <= s.columns; ++j) sum += a(i, j) * x[j];
      EXPECT_EQ(y[i], sum) << i;
      EXPECT_EQ(y_add[i], base[i] + sum) << i;
      EXPECT_EQ(y_sub[i], base[i] - sum) << i;
    }
    if (s.rows != s.columns) continue;
    DComplexVector t;
    a.Mtv(t, x);
    for (int i = 1; i <= s.rows; ++i) {
      DComplex sum{};
      for (int j = 1; j <= s.columns; ++j) sum += a(j, i) * x[j];
      EXPECT_EQ(t[i], sum) << i;
    }
  }
}

TEST(DComplexMatrix, BlockProductMatchesNaiveLoop) {
  const DComplexMatrix a = random_matrix(3, 3, 11);
  DComplexVector2 X, Y;
  X.Resize(3, -1);
  for (int m = 1; m <= 3; ++m) X[m].copy(random_vector(2, 20u + m));
  a.MvV2(Y, X);
  ASSERT_EQ(Y.length, 3);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(Y[i].length, 2);
    for (int k = 1; k <= 2; ++k) {
      DComplex sum{};
      for (int m = 1; m <= 3; ++m) sum += a(i, m) * X[m][k];
      EXPECT_EQ(Y[i][k], sum) << i << "," << k;
    }
  }
}

// Rows and columns travel into and out of DComplexVector element for element; the vector
// family's arithmetic then works on them.
TEST(DComplexMatrix, RowAndColumnTransfersWithComplexVectors) {
  const DComplexMatrix a = random_matrix(3, 4, 31);
  DComplexVector row;
  a.GetRow(row, 2, 0);  // an empty vector grows to J
  ASSERT_EQ(row.length, 4);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(row[j], a(2, j)) << j;
  DComplexVector column;
  column.push(9, 9);
  a.GetColumn(column, 3, 1);  // after the one element kept at the front
  ASSERT_EQ(column.length, 4);
  EXPECT_EQ(column[1], c(9, 9));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(column[1 + i], a(i, 3)) << i;

  // The row of A times x, through the vector family's unconjugated dot, is (A x)[2].
  const DComplexVector x = random_vector(4, 41);
  DComplexVector y;
  a.Mv(y, x);
  DComplex dot{};
  for (int j = 1; j <= 4; ++j) dot += row[j] * x[j];
  EXPECT_EQ(y[2], dot);

  DComplexMatrix b(3, 4, 0);
  b.Fill(5, 5);
  DComplexVector part;
  part.push(1, 2, 3, 4);
  b.PutRow(part, 1, 0);  // two values, then zeros
  EXPECT_EQ(b(1, 1), c(1, 2));
  EXPECT_EQ(b(1, 2), c(3, 4));
  EXPECT_EQ(b(1, 3), c(0, 0));
  EXPECT_EQ(b(1, 4), c(0, 0));
  EXPECT_EQ(b(2, 1), c(5, 5));
  b.PutColumn(column, 4, 1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b(i, 4), a(i, 3)) << i;
  b.PutRow(row, 3, 0);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(b(3, j), a(2, j)) << j;

  DComplexMatrix s(3, 4, 0);
  s.Fill(1, 0);
  s.ScaleRows(column);  // row i times column[i]: the kept (9, 9), then a(1, 3), a(2, 3)
  EXPECT_EQ(s(1, 4), c(9, 9));
  EXPECT_EQ(s(3, 1), a(2, 3));
}
