// DMatrix: the print layouts and the operations only the double family has.
#include "dense/DMatrix.h"

#include <string>

#include <gtest/gtest.h>

#include "vector/DVector.h"
#include "support/LogCapture.h"
#include "support/MatrixPrint.h"
#include "support/Raised.h"

namespace {

// [[1, -2.5, 3.25], [0.5, 0, -7]]
DMatrix sample() {
  DMatrix m(2, 3, 0);
  const double v[2][3] = {{1, -2.5, 3.25}, {0.5, 0, -7}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = v[i - 1][j - 1];
  return m;
}

}  // namespace

TEST(DMatrix, PrintGroupsColumnsWithHeadsAndRules) {
  DMatrix m = sample();
  // Three columns in groups of two make one full group and one of a single column, each with its
  // own heads and rule, while the title appears once.
  EXPECT_EQ(printed([&](FILE* f) { m.Print(f, "Title", 4, 2); }),
            "Title\n"
            "           1    2\n"
            "       ==========\n"
            "     1|  1.00 -2.50\n"
            "     2|  0.50  0.00\n"
            "           3\n"
            "       =====\n"
            "     1|  3.25\n"
            "     2| -7.00\n");
}

TEST(DMatrix, PrintRowsAndPrintRow) {
  DMatrix m = sample();
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRows(f, "T", 4); }),
            "T\n"
            "  1.00 -2.50  3.25\n"
            "  0.50  0.00 -7.00\n");
  // The number before the bar is the first column on that line, so with two per line the labels
  // are 1 and 3. In Print the same place holds the row number.
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRow(f, 2, "row", 4, 2); }),
            "\n        row[2]\n"
            "     1|  0.50  0.00\n"
            "     3| -7.00\n");
}

TEST(DMatrix, PrintOfNoColumnsIsTheTitleAndTwelveColumnsMakeTwoGroups) {
  DMatrix empty;
  empty.Create(3, 0, 0);
  EXPECT_EQ(printed([&](FILE* f) { empty.Print(f, "Nothing", 10, 10); }), "Nothing\n");

  DMatrix wide(2, 12, 0);
  const std::string text = printed([&](FILE* f) { wide.Print(f, "W", 10, 10); });
  // Title, then per group: heads, rule, two rows.
  int lines = 0, rules = 0;
  // Steps from one line start to the next and stops when the position after the last newline
  // equals the size. The text must end with a newline, since npos + 1 would wrap to 0 and start
  // over.
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    ++lines;
    if (text.compare(at, 8, "       =") == 0) ++rules;
  }
  EXPECT_EQ(lines, 1 + 2 * 4);
  EXPECT_EQ(rules, 2);
  EXPECT_NE(text.find("          11         12\n"), std::string::npos);
}

TEST(DMatrix, AbsAndSymmetrize) {
  DMatrix m = sample();
  m.Abs();
  EXPECT_EQ(m(1, 2), 2.5);
  EXPECT_EQ(m(2, 3), 7.0);
  // A 2x3 matrix has no mirrored partner for each element, so it is refused.
  EXPECT_EQ(raised([&] { m.Symmetrize(); }), "MATRIX DIMENSION ERROR");

  DMatrix s(2, 2, 0);
  s(1, 1) = 1;
  s(1, 2) = 2;
  s(2, 1) = 5;
  s(2, 2) = 4;
  // Both mirrored elements become their mean, (2 + 5) / 2 = 3.5, and the diagonal stays.
  s.Symmetrize();
  EXPECT_EQ(s(1, 2), 3.5);
  EXPECT_EQ(s(2, 1), 3.5);
  EXPECT_EQ(s(1, 1), 1.0);
}

TEST(DMatrix, ProductIntoWritesTheExistingStorage) {
  DMatrix a = sample(), b(3, 2, 0), c(2, 2, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) b(i, j) = i - 2.0 * j;
  // An unchanged data pointer shows that the result went into the old block and nothing was
  // reallocated.
  const double* block = c.data;
  c.ProductInto(a, b);
  EXPECT_EQ(c.data, block);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += a(i, k) * b(k, j);
      EXPECT_EQ(c(i, j), s);
    }
  DMatrix wrong(3, 3, 0);
  LogCapture capture(true);
  EXPECT_THROW(wrong.ProductInto(a, b), RTException);  // result shape must already fit
  // The inner dimensions do not fit: 3 columns against 2 rows.
  EXPECT_THROW(a.ProductInto(a, a), RTException);
}

TEST(DMatrix, RowNormSq) {
  DMatrix m = sample();
  // The second argument is the number of leading columns to sum, and 0 stands for the whole row.
  EXPECT_EQ(m.RowNormSq(1, 0), 1 + 6.25 + 10.5625);
  EXPECT_EQ(m.RowNormSq(1, 2), 1 + 6.25);
  DMatrix none;
  none.Create(2, 0, 0);
  EXPECT_EQ(none.RowNormSq(1, 0), 0.0);
}

TEST(DMatrix, Submatrices) {
  DMatrix m(4, 4, 0), b(2, 2, 0);
  b(1, 1) = 1;
  b(1, 2) = 2;
  b(2, 1) = 3;
  b(2, 2) = 4;
  // The position names the element that receives b(1, 1), so at (3, 3) the block ends exactly at
  // the last corner, the furthest valid place.
  m.PutSubmatrix(b, 3, 3);
  EXPECT_EQ(m(3, 3), 1.0);
  EXPECT_EQ(m(3, 4), 2.0);
  EXPECT_EQ(m(4, 3), 3.0);
  EXPECT_EQ(m(4, 4), 4.0);
  EXPECT_EQ(m(2, 2), 0.0);
  m.AddSubmatrix(b, 3, 3);
  EXPECT_EQ(m(4, 4), 8.0);
  m.AddSubmatrix(b, 1, 1);
  EXPECT_EQ(m(2, 2), 4.0);
  const double before = m(4, 4);
  LogCapture capture(true);
  // A start at 4 would reach row or column 5, and a start at 0 lies before the 1-based range; each
  // direction is tried by itself.
  for (auto [r0, c0] : {std::pair{4, 3}, {3, 4}, {0, 1}, {1, 0}}) {
    try {
      m.PutSubmatrix(b, r0, c0);
      ADD_FAILURE() << r0 << "," << c0;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Submatrix overrun");
    }
    EXPECT_THROW(m.AddSubmatrix(b, r0, c0), RTException);
  }
  // The refused calls must not have written part of the block before raising.
  EXPECT_EQ(m(4, 4), before);
}

TEST(DMatrix, MvAddSumsInExtendedPrecision) {
  DMatrix a(1, 3, 0);
  a(1, 1) = 1;
  a(1, 2) = 1e-17;
  a(1, 3) = -1;
  DVector x(3), y(1);
  x.fill(1);
  a.MvAdd(y, x);
  // A double sum loses 1e-17 against 1; the extended sum keeps it to within its last bits.
  EXPECT_NEAR(y[1], 1e-17, 1e-19);
  EXPECT_NE(y[1], 0.0);
  // Mv replaces y where MvAdd adds to it. Adding to the value left above would give 2e-17, outside
  // the tolerance.
  a.Mv(y, x);
  EXPECT_NEAR(y[1], 1e-17, 1e-19);
  // y - (1 + 1e-17 - 1), rounded once, is 1 again.
  y[1] = 1;
  a.MvSub(y, x);
  EXPECT_EQ(y[1], 1.0);

  DMatrix b(3, 1, 0), p;
  b(1, 1) = b(2, 1) = b(3, 1) = 1;
  p.Product(a, b);
  EXPECT_NEAR(p(1, 1), 1e-17, 1e-19);
  p.Gram(b.TransposeFrom(a));  // (aᵀ)ᵀ aᵀ = a aᵀ = 1 + 1e-34 + 1
  EXPECT_EQ(p(1, 1), 2.0);
}

TEST(DMatrix, RowDot) {
  DMatrix m = sample();
  DVector v;
  v.resize(4, -1);
  for (int i = 1; i <= 4; ++i) v[i] = i;
  // (1, 2..3) . v[3..4] = -2.5*3 + 3.25*4
  EXPECT_EQ(m.RowDot(1, 1, v, 2, 2), -7.5 + 13.0);
  // A count of zero is an empty sum and gives 0.
  EXPECT_EQ(m.RowDot(2, 0, v, 0, 0), 0.0);
  LogCapture capture(true);
  EXPECT_THROW(m.RowDot(1, 2, v, 0, 2), RTException);  // columns 3..4 of 3
  EXPECT_THROW(m.RowDot(1, 0, v, 3, 2), RTException);  // v[4..5] of 4
  // Row 3 does not exist in the 2x3 sample, though the column and vector ranges are valid.
  EXPECT_THROW(m.RowDot(3, 0, v, 0, 1), RTException);
}

TEST(DMatrix, RowMaxTakesTheFirstLargestPositiveFromTheDiagonalOn) {
  DMatrix m(3, 4, 0);
  const double v[3][4] = {{9, -1, 2, 2}, {5, -3, -2, 0}, {8, 1, 7, 7}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) m(i, j) = v[i - 1][j - 1];
  // Row 2 holds -3, -2, 0 from its diagonal on, nothing positive, so it yields 0 at the diagonal
  // column 2. Row 3 ignores the 8 and the 1 left of its diagonal and takes the first of two equal
  // sevens.
  struct Case {
    int row;
    double value;
    int column;
  } cases[] = {{1, 9, 1}, {2, 0, 2}, {3, 7, 3}};
  for (const Case& c : cases) {
    // Starting at -1 shows that the column is written even when no positive element is found.
    int column = -1;
    EXPECT_EQ(m.row_max(c.row, column), c.value);
    EXPECT_EQ(column, c.column);
  }
  EXPECT_EQ(raised([&] {
              int k;
              m.row_max(4, k);
            }),
            "Index Error [4] of 3 in DMatrix (null)");
}
