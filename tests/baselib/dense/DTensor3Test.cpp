// Three-index tensor: slices as row blocks of one matrix, whole-slice transfers, their size
// checks, fills and the print; and the block table addressing of DBlockTensor.
#include "dense/DTensor3.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dense/DBlockTensor.h"
#include "support/LogCapture.h"
#include "support/MatrixPrint.h"
#include "support/Raised.h"

namespace {

// Each element spells its own position: with base 100, element (1, 1) is 100 + 10 + 1 = 111. A
// value found in the wrong place tells where it came from.
DMatrix numbered(int rows, int columns, double base) {
  DMatrix m(rows, columns, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) m(i, j) = base + 10 * i + j;
  return m;
}

}  // namespace

TEST(DTensor3, SlicesAreRowBlocksOfOneMatrix) {
  DTensor3 t;
  t.Create(2, 3, 4, 0);
  EXPECT_EQ(t.I, 6);
  EXPECT_EQ(t.J, 4);
  EXPECT_EQ(t.slices, 2);
  EXPECT_EQ(t.slice_rows, 3);
  EXPECT_EQ(t.slice_size, 12);
  t.element(2, 1, 3) = 7;
  // The matrix row is (slice - 1) * slice_rows + row, here (2 - 1) * 3 + 1 = 4.
  EXPECT_EQ(t(4, 3), 7.0);  // slice 2 row 1 is matrix row 4
  t.Release();
  EXPECT_EQ(t.slices, 0);
  EXPECT_EQ(t.Lim, 0);
}

TEST(DTensor3, SetGetAndAddWholeSlices) {
  DTensor3 t;
  t.Create(2, 3, 4, 0);
  const DMatrix m = numbered(3, 4, 0);
  t.set(2, m);
  DMatrix n(3, 4, 0);
  t.get(n, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(n(i, j), m(i, j));
  t.add(2, m);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) {
      // set followed by add gives twice m in slice 2, while slice 1 must keep the zeros that
      // Create put there.
      EXPECT_EQ(t.element(2, i, j), 2 * m(i, j));
      EXPECT_EQ(t.element(1, i, j), 0.0);
    }
  // Spare row capacity of the source is not copied in.
  DMatrix roomy(3, 4, 5);
  roomy.Fill(1);
  // roomy has capacity for 5 rows, 20 elements, but a slice holds 12. Copying the whole block
  // would run 8 elements into slice 2, whose first element must still be 22.
  t.set(1, roomy);
  EXPECT_EQ(t.element(2, 1, 1), 2 * m(1, 1));
}

TEST(DTensor3, SizeMismatchesChangeNothing) {
  DTensor3 t;
  t.Create(2, 3, 4, 0);
  t.set(1, numbered(3, 4, 100));
  DMatrix wrong = numbered(2, 4, 0);
  const double* block = wrong.data;
  // get does not reshape its target to fit. The 2 x 4 matrix keeps its block, its shape and its
  // elements when the slice is 3 x 4.
  EXPECT_EQ(raised([&] { t.get(wrong, 1); }), "Size Mismatch in DTensor3::get");
  EXPECT_EQ(wrong.data, block);
  EXPECT_EQ(wrong.I, 2);
  EXPECT_EQ(wrong(1, 1), 11.0);
  EXPECT_EQ(raised([&] { t.set(1, wrong); }), "Size Mismatch in DTensor3::set");
  EXPECT_EQ(raised([&] { t.add(2, numbered(3, 5, 0)); }), "Size Mismatch in DTensor3::set");
  EXPECT_EQ(t.element(1, 1, 1), 111.0);
  EXPECT_EQ(raised([&] { t.set(3, numbered(3, 4, 0)); }), "Index Error [3] of 2 in DTensor3 (null)");
  // set_all writes a diagonal, so it needs square slices; these are 3 x 4.
  EXPECT_EQ(raised([&] { t.set_all(1, 2); }), "MATRIX DIMENSION ERROR");
  // The product -2 * -3 is a plausible 6 rows, so a check on the row total alone would let this
  // shape through. The factors have to be checked one by one.
  EXPECT_EQ(raised([&] { t.Create(-2, -3, 4, 0); }), "Illegal DTensor3 Shape (-2,-3,4,0)");
}

TEST(DTensor3, SetAllAndFill) {
  DTensor3 t;
  t.Create(3, 2, 2, 0);
  // The first argument goes off the diagonal and the second on it, in each slice.
  t.set_all(0.5, 4);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(t.element(k, 1, 1), 4.0);
    EXPECT_EQ(t.element(k, 1, 2), 0.5);
    EXPECT_EQ(t.element(k, 2, 1), 0.5);
    EXPECT_EQ(t.element(k, 2, 2), 4.0);
  }
  t.fill(-1);
  for (int n = 0; n < t.Lim; ++n) EXPECT_EQ(t.elements()[n], -1.0);
}

TEST(DTensor3, ResizeKeepsContentsAndUpdatesTheSliceShape) {
  DTensor3 t;
  t.Create(2, 3, 4, 0);
  t.set(1, numbered(3, 4, 0));
  const double* block = t.data;
  // The matrix stays 6 x 4, so no element moves; only the slice boundaries do. Slice 2 row 1 is
  // now matrix row (2 - 1) * 2 + 1 = 3.
  t.Resize(3, 2, 4, 0);  // same 6 rows, now three slices of two rows
  EXPECT_EQ(t.data, block);
  EXPECT_EQ(t.slices, 3);
  EXPECT_EQ(t.slice_rows, 2);
  EXPECT_EQ(t.slice_size, 8);
  EXPECT_EQ(t.element(2, 1, 2), 32.0);  // old slice 1, row 3
  t.Resize(3, 2, 4, 5);                 // room for five slices
  // The capacity counts matrix rows, not slices: 5 slices of 2 rows make 10.
  EXPECT_EQ(t.capacity(), 10);
  EXPECT_EQ(t.element(2, 1, 2), 32.0);
}

TEST(DTensor3, PrintShowsEverySliceForEachColumnBlock) {
  DTensor3 t;
  t.Create(2, 2, 5, 0);
  for (int k = 1; k <= 2; ++k)
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 5; ++c) t.element(k, r, c) = 4 * (k - 1) + r + 0.5 * c;
  // Five columns at three per block print as 1 to 3, then 4 and 5, and both slices are repeated
  // under each column head. Element (2, 1, 1) is 4 * 1 + 1 + 0.5 = 5.50.
  EXPECT_EQ(printed([&](FILE* f) { t.print(f, "T", 4, 3); }),
            "T\n"
            "         1     2     3\n"
            "--- 1 ------------------------------\n"
            "     1  1.50  2.00  2.50\n"
            "     2  2.50  3.00  3.50\n"
            "--- 2 ------------------------------\n"
            "     1  5.50  6.00  6.50\n"
            "     2  6.50  7.00  7.50\n"
            "         4     5\n"
            "--- 1 ------------------------------\n"
            "     1  3.00  3.50\n"
            "     2  4.00  4.50\n"
            "--- 2 ------------------------------\n"
            "     1  7.00  7.50\n"
            "     2  8.00  8.50\n");
}

TEST(DBlockTensor, BlocksAreAddressedByRowAndColumn) {
  DBlockTensor b;
  b.Resize(2, 2, 3, 3, 0);
  EXPECT_EQ(b.slices, 4);
  EXPECT_EQ(b.I, 12);
  // One block row holds 2 blocks of 3 x 3 elements, 18 in all.
  EXPECT_EQ(b.group_size, 18);
  // Blocks are numbered along a block row first: (2 - 1) * 2 + 1 = 3.
  EXPECT_EQ(b.block_slice(2, 1), 3);
  const DMatrix m = numbered(3, 3, 0);
  b.set_block(2, 1, m);
  EXPECT_EQ(b.element(3, 2, 2), 22.0);
  b.add_block(2, 1, m);
  DMatrix n(3, 3, 0);
  b.get_block(n, 2, 1);
  // Set once and added once, so 2 * 31 = 62.
  EXPECT_EQ(n(3, 1), 62.0);
  b.get_block(n, 1, 2);
  EXPECT_EQ(n(3, 1), 0.0);
  // Row and column are checked separately. Block (1, 3) would compute to slice 3, which exists but
  // belongs to block (2, 1), so a check of the slice number alone would miss it.
  EXPECT_EQ(raised([&] { b.add_block(1, 3, m); }), "Index Error [3] of 2 in DBlockTensor (null)");
  EXPECT_EQ(raised([&] { b.get_block(n, 3, 1); }), "Index Error [3] of 2 in DBlockTensor (null)");

  DBlockTensor c;
  c.Create(3, 2, 2, 2, 4);  // room for four block rows of two slices
  EXPECT_EQ(c.slices, 6);
  // Four block rows of 2 slices of 2 rows give 16 matrix rows, of which 12 are in use.
  EXPECT_EQ(c.capacity(), 16);
  c.Release();
  EXPECT_EQ(c.outer, 0);
  EXPECT_EQ(c.Lim, 0);
}
