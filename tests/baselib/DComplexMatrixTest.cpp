// DComplexMatrix: its element print, the fills by real and imaginary part, and complex
// division by the unscaled formula.
#include "DComplexMatrix.h"

#include <gtest/gtest.h>

#include "MatrixPrint.h"

using Complex = std::complex<double>;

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
  // Row 1 is expected as a listing with one element per line, labelled by column index.
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRow(f, 1, "c", 99, 1); }),
            "\n        c[1]\n     1|( 1.00000000,-2.50000000)\n     2|( 0.00000000, 3.25000000)\n");
}

TEST(DComplexMatrix, FillsByParts) {
  DComplexMatrix m(2, 2, 0);
  m.Fill(1, 2);
  EXPECT_EQ(m(2, 2), Complex(1, 2));
  m.SetRow(1, 3, -4);
  EXPECT_EQ(m(1, 2), Complex(3, -4));
  // Pinning index 2 clears the rest of row 2 and column 2 and puts 0+1i on the diagonal; m(1, 1)
  // keeps its value.
  m.PinRow(2, 0, 1);
  EXPECT_EQ(m(2, 2), Complex(0, 1));
  EXPECT_EQ(m(1, 2), Complex(0, 0));
  EXPECT_EQ(m(2, 1), Complex(0, 0));
  EXPECT_EQ(m(1, 1), Complex(3, -4));
  // The first argument goes off the diagonal, the second on it.
  m.SetDiagonal(Complex(0, 1), Complex(2, 0));
  EXPECT_EQ(m(1, 2), Complex(0, 1));
  EXPECT_EQ(m(1, 1), Complex(2, 0));
}

TEST(DComplexMatrix, DivisionAndScaleFollowTheWrittenFormulas) {
  DComplexMatrix a(1, 1, 0), b(1, 1, 0);
  a(1, 1) = {1, 2};
  b(1, 1) = {3, -4};
  // EXPECT_EQ allows no rounding tolerance, so a division that scales its operands first could
  // miss these quotients in the last bit.
  a.Div(b);
  // (1 + 2i) / (3 - 4i) = (3 - 8 + i(6 + 4)) / 25
  EXPECT_EQ(a(1, 1), Complex(-5.0 / 25, 10.0 / 25));
  // Div wrote its quotient into a, so the operand is set again.
  a(1, 1) = {1, 2};
  // (1 + 2i) * i = i - 2, hence (-2, 1).
  a.Scale(Complex(0, 1));
  EXPECT_EQ(a(1, 1), Complex(-2, 1));
  a.Negate();
  EXPECT_EQ(a(1, 1), Complex(2, -1));
}
