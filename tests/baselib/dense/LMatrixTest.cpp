// The integer matrix families: their print layouts (decimal and hexadecimal) and fills that
// keep the low bits of the value.
#include "dense/LMatrix.h"

#include <gtest/gtest.h>

#include "dense/BMatrix.h"
#include "support/MatrixPrint.h"
#include "dense/NMatrix.h"

TEST(LMatrix, PrintsAlignHeadsWithElements) {
  LMatrix m(2, 2, 0);
  m(1, 1) = 1;
  m(1, 2) = -2;
  m(2, 1) = 255;
  m(2, 2) = 16;
  // Width 3, with up to 10 columns side by side.
  EXPECT_EQ(printed([&](FILE* f) { m.Print(f, "L", 3, 10); }),
            "L\n"
            "          1   2\n"
            "       ========\n"
            "     1|   1  -2\n"
            "     2| 255  16\n");
  // One column per block. The width is a minimum: -2 prints as its 32-bit two's complement,
  // fffffffe, and pushes past the column.
  EXPECT_EQ(printed([&](FILE* f) { m.PrintHex(f, "H", 3, 1); }),
            "H\n"
            "          1\n"
            "       ====\n"
            "     1|   1\n"
            "     2|  ff\n"
            "          2\n"
            "       ====\n"
            "     1| fffffffe\n"
            "     2|  10\n");
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRows(f, "R", 4); }), "R\n    1   -2\n  255   16\n");
  EXPECT_EQ(printed([&](FILE* f) { m.PrintRow(f, 1, "r", 2, 5); }), "\n        r[1]\n     1|  1 -2\n");
}

TEST(LMatrix, NarrowFamiliesKeepTheLowBits) {
  BMatrix b(1, 2, 0);
  // 300 does not fit in 8 bits and leaves 300 - 256 = 44.
  b.Fill(300);
  EXPECT_EQ(b(1, 2), 44);
  NMatrix n(1, 2, 0);
  // In 16 bits, 70000 - 65536 = 4464 remains.
  n.SetRow(1, 70000);
  EXPECT_EQ(n(1, 1), 4464);
  // An empty title still prints its line end.
  EXPECT_EQ(printed([&](FILE* f) { b.PrintRows(f, "", 3); }), "\n  44  44\n");
}
