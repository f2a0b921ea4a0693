// Tests of the sparse matrix's storage and sizing, element access, row edits, assembly loads
// (also from a team of eight workers), node-block loads and patterns, hooks and error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/LVector2.h"
#include "dense/NMatrix.h"
#include "vector/NVector.h"
#include "base/ServiceThreadVector.h"
#include "support/SparseTestSupport.h"
#include "base/ThreadTable.h"

namespace {

using namespace sparse_test;

// A 4 x 6 matrix with rows (1,2) (4,3) / empty / (2,5) / (1,1) (3,7) (6,2).
void sample(SparseMatrix& A) {
  // Row 4 receives columns 6, 1 and 3 in that order, so the texts expected from this matrix also
  // depend on each new pair being placed by column. Row 2 stays empty on purpose.
  A.resize1(4, 6, -1);
  A.set_element(1, 1, 0, 2.0);
  A.set_element(1, 4, 0, 3.0);
  A.set_element(3, 2, 0, 5.0);
  A.set_element(4, 6, 0, 2.0);
  A.set_element(4, 1, 0, 1.0);
  A.set_element(4, 3, 0, 7.0);
}

// ---- Construction and sizing.

TEST(SparseMatrix, EmptyAfterConstruction) {
  SparseMatrix A;
  EXPECT_EQ(A.nrows(), 0);
  EXPECT_EQ(A.ncols(), 0);
  EXPECT_EQ(A.capacity(), 0);
  EXPECT_FALSE(A.has_table());
  EXPECT_FALSE(A.cross_valid());
  EXPECT_EQ(A.digits(), 10);
  SparseMatrix B(3, 4, 7);
  EXPECT_EQ(B.nrows(), 3);
  EXPECT_EQ(B.ncols(), 4);
  EXPECT_EQ(B.capacity(), 7);
  SparseMatrix C;
  C.construct2(B);
  EXPECT_EQ(C.nrows(), 3);
  EXPECT_EQ(C.ncols(), 4);
  EXPECT_EQ(C.capacity(), 7);
  EXPECT_EQ(C.stored_pairs(), 0);
}

TEST(SparseMatrix, RowTableIsCountedAndReleased) {
  ThreadRecord* record = find_thread_record(-1);
  const int64_t before = record->bytes_in_use;
  {
    SparseMatrix A(10, 10);
    // Rows are numbered from 1 and the table also holds a row 0, hence 11 row records for 10 rows.
    // The count is taken before the first element is set, so no pair arrays enter it.
    EXPECT_EQ(record->bytes_in_use - before, 11 * static_cast<int64_t>(sizeof(LDVector)));
    A.set_element(2, 3, 0, 1.0);
    A.cross_index();
    A.release();
    // By now the matrix has also owned a row's pair arrays and a cross index; release must give
    // all of it back. The check after the block shows that destroying the released matrix does not
    // subtract the bytes twice.
    EXPECT_EQ(record->bytes_in_use, before);
    EXPECT_EQ(A.nrows(), 0);
    EXPECT_EQ(A.capacity(), 0);
    EXPECT_EQ(A.ncols(), 10);
    EXPECT_FALSE(A.cross_valid());
  }
  EXPECT_EQ(record->bytes_in_use, before);
}

TEST(SparseMatrix, ShrinkingKeepsRowsThatReappear) {
  SparseMatrix A;
  A.identity(10);
  // Shrinking changes the row count but not the table: capacity stays 10 and rows 6 to 10 keep
  // their pairs. Growing again within that capacity brings them back as they were, not as empty
  // rows.
  A.resize1(5, 5, -1);
  EXPECT_EQ(A.capacity(), 10);
  EXPECT_EQ(A.get_element(7, 7), 0.0);  // beyond nrows: not read
  A.resize1(10, 10, -1);
  EXPECT_EQ(row_text(A, 7), "(7,1)");
  EXPECT_EQ(row_text(A, 10), "(10,1)");
}

TEST(SparseMatrix, GrowingHandsRowsOverAndDropsTheCrossIndex) {
  SparseMatrix A;
  sample(A);
  const int* keys = A.row(4).keys;
  A.cross_index();
  EXPECT_TRUE(A.cross_valid());
  // 50 rows do not fit the old table, so a new one is needed. The key pointer taken beforehand
  // shows whether row 4 was handed over or copied.
  A.resize1(40, 6, 50);
  EXPECT_EQ(A.capacity(), 50);
  EXPECT_FALSE(A.cross_valid());
  EXPECT_EQ(A.row(4).keys, keys);  // the arrays moved with their row
  EXPECT_EQ(row_text(A, 4), "(1,1) (3,7) (6,2)");
}

TEST(SparseMatrix, IdentityFillAndClear) {
  SparseMatrix A;
  A.identity(3);
  EXPECT_EQ(matrix_text(A), "(1,1)\n(2,1)\n(3,1)\n");

  SparseMatrix B(1, 5);
  // Column 9 lies beyond the 5 columns and is stored all the same. It is fill that cuts the row to
  // the column count, so 1, 4, 9 becomes 1, 4.
  for (int c : {9, 1, 4}) B.set_element(1, c, 0, 1.0);
  B.fill(2.5);
  EXPECT_EQ(row_text(B, 1), "(1,2.5) (4,2.5)");

  const int limit = B.row(1).limit();
  // Clearing sets the row's length to 0 but keeps its allocated room, so refilling it to the same
  // size needs no new arrays.
  B.clear();
  EXPECT_EQ(B.row(1).length, 0);
  EXPECT_EQ(B.row(1).limit(), limit);
}

TEST(SparseMatrix, ShapeAndPatternLikeAnother) {
  SparseMatrix A;
  sample(A);
  SparseMatrix B;
  B.pattern_like(A);
  EXPECT_EQ(B.nrows(), 4);
  EXPECT_EQ(B.ncols(), 6);
  EXPECT_EQ(matrix_text(B), "(1,0) (4,0)\n\n(2,0)\n(1,0) (3,0) (6,0)\n");
  SparseMatrix C(4, 6);
  C.set_element(4, 2, 0, 9.0);
  // Only lengths and room are taken from the source here, not its columns. Row 4 grows from one
  // pair to three and its first key is still C's own 2, where A has 1. The two added positions are
  // not read.
  C.shape_like(A);
  EXPECT_EQ(C.row(4).length, 3);
  EXPECT_EQ(C.row(4).keys[1], 2);  // pairs below the old length stay
  EXPECT_GE(C.row(1).limit(), A.row(1).limit());
}

// The copy made on a team is the serial one: the same rows, every value a stored +0.0, and
// the same column bound (a column beyond the rows is still refused by a square factor), into
// a fresh matrix or one that held other rows.
TEST(SparseMatrix, PatternLikeOnATeamIsTheSerialCopy) {
  SparseMatrix A;
  sample(A);
  SparseMatrix big(3000, 3000);
  // Rows hold a diagonal, a left neighbour and a column 7 to the right where these exist, so row
  // lengths vary: row 1 has two pairs, row 2 three and row 3000 two.
  for (int i = 1; i <= 3000; ++i) {
    big.set_element(i, i, 0, 4.0 + i);
    if (i > 1) big.set_element(i, i - 1, 0, -1.0);
    if (i + 7 <= 3000) big.set_element(i, i + 7, 0, -0.5);
  }
  ServiceThreadVector team(3, stdout, stdout);
  for (const SparseMatrix* source : {&A, &big}) {
    SparseMatrix serial, fresh, reused(2, 2);
    // Both sources also store (1,1), so a value left over from the earlier contents would show up
    // as 5 instead of 0.
    reused.set_element(1, 1, 0, 5.0);
    serial.pattern_like(*source);
    fresh.pattern_like(*source, &team);
    reused.pattern_like(*source, &team);
    for (SparseMatrix* M : {&fresh, &reused}) {
      ASSERT_EQ(M->nrows(), serial.nrows());
      EXPECT_EQ(M->ncols(), serial.ncols());
      for (int i = 1; i <= serial.nrows(); ++i) {
        const LDVector& a = serial.row(i);
        const LDVector& b = M->row(i);
        ASSERT_EQ(a.length, b.length) << i;
        for (int p = 1; p <= a.length; ++p) {
          ASSERT_EQ(a.keys[p], b.keys[p]) << i;
          // The bytes are compared because -0.0 == 0.0 holds, and a plain comparison would miss a
          // wrong sign on a stored zero.
          ASSERT_EQ(memcmp(&a.values[p], &b.values[p], sizeof(double)), 0) << i;
        }
      }
    }
    if (source == &A) {
      EXPECT_EQ(raised([&] { fresh.icholesky(0); }), "MATRIX SIZE MISMATCH");
      EXPECT_EQ(raised([&] { reused.icholesky(0); }), "MATRIX SIZE MISMATCH");
    }
  }
}

// ---- Element access.

TEST(SparseMatrix, ElementAccessOutsideTheMatrix) {
  SparseMatrix A;
  sample(A);
  const std::string before = matrix_text(A);
  EXPECT_EQ(A.get_element(0, 1), 0.0);
  EXPECT_EQ(A.get_element(5, 1), 0.0);
  EXPECT_EQ(A.get_element(1, 2), 0.0);
  double v = 7;
  // The result is the pair's position in its row, counted from 1: row 4 stores columns 1, 3, 6, so
  // column 3 is at 2. For an absent element the result is 0 and v is overwritten with 0.
  EXPECT_EQ(A.find_element(4, 3, v), 2);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(A.find_element(4, 2, v), 0);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(A.find_element(9, 1, v), 0);
  // Row 0 or column 0 makes these calls do nothing and return 0. That differs from a row above the
  // row count, which raises an error.
  EXPECT_EQ(A.set_element(0, 1, 0, 5.0), 0);
  EXPECT_EQ(A.set_element(1, 0, 0, 5.0), 0);
  EXPECT_EQ(A.add_element_checked(0, 1, 0, 5.0), 0);
  EXPECT_EQ(A.add_element_checked(2, -1, 0, 5.0), 0);
  EXPECT_EQ(A.scale_element(0, 1, 0, 5.0), 0);
  EXPECT_EQ(matrix_text(A), before);
}

TEST(SparseMatrix, RowIndicesAreChecked) {
  SparseMatrix A;
  sample(A);
  const std::string before = matrix_text(A);
  EXPECT_EQ(raised([&] { A.set_element(5, 1, 0, 1.0); }), "BAD MATRIX MAP ROW");
  EXPECT_EQ(raised([&] { A.add_element(5, 1, 0, 1.0); }), "BAD MATRIX MAP ROW");
  // Row 0 must stay empty: add_element refuses it instead of writing there.
  EXPECT_EQ(raised([&] { A.add_element(0, 1, 0, 1.0); }), "BAD MATRIX MAP ROW");
  EXPECT_EQ(raised([&] { A.scale_element(5, 1, 0, 2.0); }), "BAD MATRIX MAP ROW");
  EXPECT_EQ(matrix_text(A), before);
  EXPECT_EQ(A.row(0).length, 0);
}

TEST(SparseMatrix, InsertsKeepColumnsAscendingAndUnique) {
  SparseMatrix A(2, 40);
  // Columns 17 and 3 come twice, so they must end as one pair each with the value 2, while 12 has
  // to be inserted between pairs already stored.
  for (int c : {17, 3, 30, 1, 17, 12, 3}) A.add_element(1, c, 0, 1.0);
  EXPECT_EQ(row_text(A, 1), "(1,1) (3,2) (12,1) (17,2) (30,1)");
  // A stored zero: adding 0.0 to an absent column creates the entry.
  EXPECT_EQ(A.add_element(2, 5, 0, 0.0), 1);
  EXPECT_EQ(A.add_element(2, 5, 0, 0.0), 1);
  EXPECT_EQ(row_text(A, 2), "(5,0)");
  // The row holds 1, 3, 12, 17, 30, so column 12 is at position 3. Setting replaces the stored 1
  // and leaves the row's length alone.
  EXPECT_EQ(A.set_element(1, 12, 0, -4.0), 3);
  EXPECT_EQ(A.get_element(1, 12), -4.0);
  double v = 0;
  EXPECT_EQ(A.scale_element(1, 17, 0, 0.5, v), 4);
  EXPECT_EQ(v, 1.0);
  // Scaling an absent column returns 0 and, unlike adding, creates no pair; the length of 5
  // checked next confirms it.
  EXPECT_EQ(A.scale_element(1, 18, 0, 0.5), 0);
  EXPECT_EQ(A.row(1).length, 5);
  // Long rows go through the binary search.
  for (int c = 100; c >= 41; --c) A.add_element(1, c, 0, c);
  // Each value equals its column, so a pair whose key and value were separated while the row was
  // shifted is noticed. The columns arrived in descending order, each going in ahead of the
  // previous one, and the row now holds 5 + 60 = 65 pairs.
  for (int c = 41; c <= 100; ++c) ASSERT_EQ(A.get_element(1, c), c);
  for (int p = 2; p <= A.row(1).length; ++p) ASSERT_LT(A.row(1).keys[p - 1], A.row(1).keys[p]);
}

// ---- The cross index follows the pattern.

TEST(SparseMatrix, PatternChangesInvalidateTheCrossIndex) {
  struct Case {
    const char* name;
    std::function<void(SparseMatrix&)> change;
    // What counts is whether the stored columns may have changed, not the values. Column 4 is
    // stored in row 1 and column 2 is not, so the first two cases differ only in that. Calling
    // edit_row invalidates even without a write, since it hands out a row the caller can modify.
    bool invalidates;
  };
  const std::vector<Case> cases = {
      {"insert", [](SparseMatrix& A) { A.add_element(1, 2, 0, 1.0); }, true},
      {"add to stored", [](SparseMatrix& A) { A.add_element(1, 4, 0, 1.0); }, false},
      {"set stored", [](SparseMatrix& A) { A.set_element(4, 3, 0, 1.0); }, false},
      {"constrain", [](SparseMatrix& A) { A.constrain_row(3, 1.0); }, true},
      {"keep diagonal", [](SparseMatrix& A) { A.keep_diagonal(4); }, true},
      {"clear", [](SparseMatrix& A) { A.clear(); }, true},
      {"fill cut",
       [](SparseMatrix& A) {
         // Narrowing to 3 columns puts columns 4 and 6 out of range, which gives the fill
         // something to cut. The case checks the two steps together.
         A.resize1(4, 3, -1);
         A.fill(0.0);
       },
       true},
      {"shrink rows", [](SparseMatrix& A) { A.resize1(3, 6, -1); }, true},
      {"edit row", [](SparseMatrix& A) { A.edit_row(2); }, true},
      {"drop", [](SparseMatrix& A) { A.drop_small(2.5); }, true},
  };
  for (const Case& c : cases) {
    SparseMatrix A;
    sample(A);
    // The index must be valid before the change; otherwise a false result afterwards would prove
    // nothing.
    A.cross_index();
    c.change(A);
    EXPECT_EQ(A.cross_valid(), !c.invalidates) << c.name;
  }
}

TEST(SparseMatrix, ColumnWalkAfterInsertionUsesTheNewPattern) {
  SparseMatrix A;
  sample(A);
  A.cross_index();
  // Column 2 enters row 4 ahead of columns 3 and 6: their positions move up by one.
  A.set_element(4, 2, 0, 10.0);
  // An index from before the insertion would still place column 3 at position 2 of row 4, which is
  // now column 2, and would double the 10 instead of the 7.
  A.scale_column_range(3, 0, 0, 2.0);
  A.scale_column_range(6, 0, 0, 3.0);
  EXPECT_EQ(row_text(A, 4), "(1,1) (2,10) (3,14) (6,6)");
  // Column 2 holds 5 in row 3 and 10 in row 4. A walk that missed the new pair would answer 5.
  EXPECT_EQ(A.col_max_abs(2, 0, 0, 0), 10.0);
}

// ---- Row edits.

TEST(SparseMatrix, MergeRow) {
  SparseMatrix A;
  load(A, {{4, 1, 0}, {2, 5, 3}, {0, 6, 7}}, false);
  // Row 3 into row 2 with factor 0.5: diagonal 7 to (2,2), 6 * 0.5 to (2,2) as well (column 2).
  EXPECT_EQ(A.merge_row(2, 3, 0.5), 7.0);
  EXPECT_EQ(row_text(A, 2), "(1,2) (2,15) (3,3)");
  // The source row keeps its diagonal, and its entry in the target's column is replaced by minus
  // diagonal times factor: -(7 * 0.5) = -3.5.
  EXPECT_EQ(row_text(A, 3), "(2,-3.5) (3,7)");

  SparseMatrix B;
  load(B, {{4, 1, 0}, {2, 5, 3}, {0, 6, 7}}, false);
  // With target row 0 nothing is merged: row 1 stays as it was, while row 2 keeps its diagonal 5
  // and its other pairs become stored zeros. The diagonal is still returned.
  EXPECT_EQ(B.merge_row(0, 2, 2.0), 5.0);
  EXPECT_EQ(row_text(B, 2), "(1,0) (2,5) (3,0)");
  EXPECT_EQ(row_text(B, 1), "(1,4) (2,1)");

  // No diagonal in the source: returns 0 and leaves a stored zero at (r2, r1).
  SparseMatrix C;
  load(C, {{4, 1, 0}, {2, 0, 3}, {0, 6, 7}}, false);
  EXPECT_EQ(C.merge_row(1, 2, 1.0), 0.0);
  EXPECT_EQ(row_text(C, 2), "(1,-0) (3,0)");
  // Row 2 adds 2 to the stored 4 in column 1 and creates column 3, which row 1 did not have. The
  // missing diagonal adds nothing to column 2.
  EXPECT_EQ(row_text(C, 1), "(1,6) (2,1) (3,3)");
  EXPECT_EQ(C.merge_row(1, 4, 1.0), 0.0);  // beyond nrows: nothing
}

TEST(SparseMatrix, LumpRows) {
  SparseMatrix A(3, 8);
  for (int i = 1; i <= 3; ++i) {
    A.set_element(i, 1, 0, 2.0);
    A.set_element(i, 7, 0, 1.0);
  }
  A.set_element(2, 2, 0, 3.0);
  A.set_element(3, 2, 0, 3.0);
  // Columns 1 to 3 of each row are summed onto the diagonal and the others become stored zeros;
  // column 7 is outside the lumped range and keeps its value. Row 2 gives 2 + 3 = 5. Row 3 stores
  // no diagonal and none is created, so its sum appears nowhere.
  A.lump_rows(3, false);
  EXPECT_EQ(row_text(A, 1), "(1,2) (7,1)");
  EXPECT_EQ(row_text(A, 2), "(1,0) (2,5) (7,1)");
  EXPECT_EQ(row_text(A, 3), "(1,0) (2,0) (7,1)");

  SparseMatrix B;
  load(B, {{1, -2}, {-3, 4}}, false);
  // With true the magnitudes are summed: 1 + 2 = 3 and 3 + 4 = 7, where the signed sums would be
  // -1 and 1.
  B.lump_rows(2, true);
  EXPECT_EQ(matrix_text(B), "(1,3) (2,0)\n(1,0) (2,7)\n");
}

TEST(SparseMatrix, ConstrainKeepDiagonalAndNegate) {
  SparseMatrix A;
  load(A, {{4, 1, 2}, {2, 5, 3}, {1, 6, 7}}, false);
  // Constraining row 2 leaves it only the given diagonal and also removes column 2 from the other
  // rows, pairs and all, not just their values.
  A.constrain_row(2, 9.0);
  EXPECT_EQ(matrix_text(A), "(1,4) (3,2)\n(2,9)\n(1,1) (3,7)\n");
  A.constrain_row(4, 1.0);  // beyond nrows: nothing
  A.keep_diagonal(3);
  EXPECT_EQ(matrix_text(A), "(1,4)\n(2,9)\n(3,7)\n");

  SparseMatrix B;
  load(B, {{0, 1}, {2, 0}}, true);
  B.negate_row(1);
  // The zeros were loaded as stored pairs, so negation reaches them. The sign bit has to be tested
  // because -0.0 compares equal to 0.0.
  EXPECT_TRUE(std::signbit(B.get_element(1, 1)));
  EXPECT_EQ(B.get_element(1, 2), -1.0);
  B.negate_row(3);
  B.negate();
  // Row 1 was negated twice and is back at +0 and 1; row 2 was negated once. The call for row 3,
  // beyond the matrix, changed nothing.
  EXPECT_EQ(matrix_text(B), "(1,0) (2,1)\n(1,-2) (2,-0)\n");
  B.set_diagonal_row(1, 5.0);
  EXPECT_EQ(row_text(B, 1), "(1,5)");
}

// ---- Assembly loads.

TEST(SparseMatrix, LoadSubmatrixForms) {
  SparseMatrix A(4, 4);
  LVector L(3), R(5), C(5);
  // Indexing is two-step: L gives a local number for each row and column of E, then R and C turn
  // it into a global row and column. E(1,2) has L[1] = 2 and L[2] = 5, so it goes to row R[2] = 3,
  // column C[5] = 1. E's second row falls away because R[5] is 0.
  L[1] = 2;
  L[2] = 5;
  L[3] = 1;
  R[1] = 1, R[2] = 3, R[5] = 0;  // local 5 has no row: skipped
  C[1] = 4, C[2] = 2, C[5] = 1;
  DMatrix E(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) E(i, j) = 10 * i + j;
  E(1, 3) = 0.0;  // a zero is added too: (3, 4) is created
  A.load_submatrix(L, E, R, C);
  EXPECT_EQ(matrix_text(A), "(1,32) (2,31) (4,33)\n\n(1,12) (2,11) (4,0)\n\n");

  SparseMatrix B(4, 4);
  LVector rows(2), columns(2);
  rows[1] = 2, rows[2] = -1;
  columns[1] = 3, columns[2] = 1;
  DMatrix F(2, 2);
  F(1, 1) = 0.0, F(1, 2) = 5.0, F(2, 1) = 6.0, F(2, 2) = 7.0;
  // This form takes global numbers directly. The row mapped to -1 is skipped and, unlike in the
  // form above, so is a zero value: (2,3) is not created and only F(1,2) is stored.
  B.load_submatrix(rows, columns, F);
  EXPECT_EQ(matrix_text(B), "\n(1,5)\n\n\n");

  LVector bad(1);
  bad[1] = 6;
  DMatrix G(1, 1);
  EXPECT_EQ(raised([&] { A.load_submatrix(bad, G, R, C); }),
            "Index Error [6] of 5 in SparseMatrix::load_submatrix (index list)");
  R[1] = 9;
  EXPECT_EQ(raised([&] { A.load_submatrix(L, E, R, C); }), "BAD MATRIX MAP ROW");
  // The lock was released on the error: a later load takes it again.
  R[1] = 1;
  A.load_submatrix(L, E, R, C);
  // E(3,3) = 33 has been added here by two successful loads, giving 66.
  EXPECT_EQ(A.get_element(1, 4), 66.0);
}

struct ParallelLoad {
  SparseMatrix* A;
  int n;
};

// Element k (1..elements) couples nodes k, k+1, k+7 and k+13 (mod n) with integer values,
// so every order of the additions gives the same sums.
void load_element(SparseMatrix& A, int n, int k) {
  LVector list(4), map(n);
  for (int i = 1; i <= n; ++i) map[i] = i;
  const int nodes[4] = {k, k + 1, k + 7, k + 13};
  DMatrix E(4, 4);
  for (int i = 1; i <= 4; ++i) {
    // The wrap keeps nodes in 1..n also for k above n: with n = 300 and k = 295 the nodes are 295,
    // 296, 2 and 8.
    list[i] = (nodes[i - 1] - 1) % n + 1;
    // The values run from -3 to 7, small integers whose sums a double holds exactly.
    for (int j = 1; j <= 4; ++j) E(i, j) = (k % 5) + i - j;
  }
  A.load_submatrix(list, E, map, map);
}

TEST(SparseMatrix, LoadSubmatrixFromEightWorkersEqualsTheSerialSum) {
  constexpr int n = 300, elements = 4000;
  SparseMatrix serial(n, n), shared(n, n);
  // 4000 elements on 300 nodes means that every row is loaded many times over, so in the shared
  // run different workers insert into and add to the same rows.
  for (int k = 1; k <= elements; ++k) load_element(serial, n, k);
  ServiceThreadVector team(8, stdout, stdout);
  ParallelLoad data{&shared, n};
  team.parallel_service(
      [](void* d, int first, int last, int, ThreadIndex) {
        auto& p = *static_cast<ParallelLoad*>(d);
        for (int k = first; k <= last; ++k) load_element(*p.A, p.n, k);
      },
      &data, elements, "SparseMatrixTest::load");
  EXPECT_EQ(matrix_text(shared), matrix_text(serial));
  EXPECT_EQ(shared.stored_pairs(), serial.stored_pairs());
}

TEST(SparseMatrix, MappedLoadsAddToStoredEntries) {
  SparseMatrix A;
  load(A, {{1, 1, 0, 1}, {1, 1, 1, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}}, false);
  // The load before this serves only to create the pattern. Filling with 0 keeps the pairs, which
  // the mapped loads need because they do not create missing ones.
  A.fill(0.0);
  LVector M(2);
  // The map is descending on purpose: B(1,2) = 2 goes to (3,2) and B(2,1) = 3 to (2,3). Loading
  // twice shows that values are added: 4 and 6.
  M[1] = 3, M[2] = 2;
  DMatrix B(2, 2);
  B(1, 1) = 1, B(1, 2) = 2, B(2, 1) = 3, B(2, 2) = 4;
  A.Load_Mapped_Block(M, B);
  A.Load_Mapped_Block(M, B);
  EXPECT_EQ(row_text(A, 3), "(2,4) (3,2) (4,0)");
  EXPECT_EQ(row_text(A, 2), "(1,0) (2,8) (3,6)");
  LVector N(3);
  N[1] = 4, N[2] = 1, N[3] = 3;
  A.Load_Mapped_Row(4, N, vec({1.5, 0.0, -2.0}));
  EXPECT_EQ(row_text(A, 4), "(1,0) (3,-2) (4,1.5)");
}

TEST(SparseMatrix, MappedRowMissingEntriesChangeNothing) {
  struct Case {
    int row;          // row 1 stores columns 2 and 5; row 3 is empty
    int missing;      // the column that is not stored, mapped last
    const char* log;  // the diagnostic written before the error
  };
  // The position logged is that of the first stored column above the missing one: 4 stops at
  // column 5, position 2, and 1 stops at column 2, position 1. For 7, past the end, it is the last
  // pair, and for an empty row it is 0.
  const Case cases[] = {
      {1, 4, "LIST=2, JROW[LIST]=5  JROW:\n 2 5\n"},
      {1, 7, "LIST=2, JROW[LIST]=5  JROW:\n 2 5\n"},
      {1, 1, "LIST=1, JROW[LIST]=2  JROW:\n 2 5\n"},
      {3, 2, "LIST=0, JROW[LIST]=0  JROW:\n\n"},
  };
  for (const Case& c : cases) {
    SparseMatrix A(3, 8);
    A.set_element(1, 2, 0, 1.0);
    A.set_element(1, 5, 0, 1.0);
    const std::string before = matrix_text(A);
    LVector map(3);
    // In row 1 the first two columns are found and only the third fails, so the unchanged text
    // shows that the whole map is checked before any value is added.
    map[1] = 2, map[2] = 5, map[3] = c.missing;
    std::string log;
    EXPECT_EQ(raised(
                  [&] {
                    A.Load_Mapped_Row(c.row, map, vec({1, 1, 1}));
                  },
                  &log),
              "MISSING ELEMENT in Load_Mapped_Row");
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(matrix_text(A), before);
  }
}

TEST(SparseMatrix, MappedBlockOnAnEmptyRowPrintsNoColumns) {
  SparseMatrix A(3, 3);
  A.set_element(1, 1, 0, 1.0);
  LVector M(2);
  M[1] = 1, M[2] = 2;
  DMatrix B(2, 2);
  B.Fill(1.0);
  std::string log;
  EXPECT_EQ(raised([&] { A.Load_Mapped_Block(M, B); }, &log),
            "MISSING ELEMENT in Load_Mapped_Block");
  // Row 1 lacks column 2: found before the empty row 2 is reached.
  EXPECT_NE(log.find("LIST=1, JROW[LIST]=1  JROW:\n 1\n"), std::string::npos) << log;
  // (1,1) was found before the missing column 2; it would hold 2 had the block been added pair by
  // pair as it was checked.
  EXPECT_EQ(A.get_element(1, 1), 1.0);
  M[1] = 2;
  EXPECT_EQ(raised([&] { A.Load_Mapped_Block(M, B); }, &log),
            "MISSING ELEMENT in Load_Mapped_Block");
  EXPECT_NE(log.find("LIST=0, JROW[LIST]=0  JROW:\n\n"), std::string::npos) << log;
  M[1] = 4;
  EXPECT_EQ(raised([&] { A.Load_Mapped_Block(M, B); }), "BAD MATRIX MAP ROW");
}

// ---- Node blocks.

// Three nodes with 2, 1 and 2 equations on global rows (1,2), (3), (5,4).
void node_map(LVector2& map) {
  map.Resize(3, 3);
  // Node 3 lists its rows in descending order, so the first column of a block for it lands in
  // global column 5 and the second in 4.
  const std::vector<std::vector<int>> rows = {{1, 2}, {3}, {5, 4}};
  for (int k = 1; k <= 3; ++k) {
    map[k].resize(static_cast<int>(rows[k - 1].size()), -1);
    for (int i = 1; i <= map[k].length; ++i) map[k][i] = rows[k - 1][i - 1];
  }
}

TEST(SparseMatrix, SetAndAddNodeBlocks) {
  LVector2 map;
  node_map(map);
  SparseMatrix A(5, 5);
  SparseMatrix block;
  load(block, {{1, 2}, {3, 4}}, false);
  A.set_node_block(map, 1, 3, block);
  A.add_node_block(map, 1, 3, block);
  // Block row 1 is (1, 2): the 1 goes to column 5 and the 2 to column 4, and setting followed by
  // adding doubles both.
  EXPECT_EQ(row_text(A, 1), "(4,4) (5,2)");
  EXPECT_EQ(row_text(A, 2), "(4,8) (5,6)");
  map[3][2] = 0;  // a column without a global row is skipped by the add form
  A.add_node_block(map, 1, 3, block);
  EXPECT_EQ(row_text(A, 1), "(4,4) (5,3)");
}

TEST(SparseMatrix, NodeBlockRangeErrorsComeBeforeAnyChange) {
  struct Case {
    const char* name;
    int a, b;
    Dense block;
    int bad_global;  // when non-zero, map[1][2] becomes this
    const char* message;
  };
  // Node 2 has one equation, so a two-row or two-column block does not fit it. In the last case
  // only the second global row is bad; the first is valid and already stores 0.5, so a check made
  // row by row would leave a visible change.
  const Case cases[] = {
      {"row node", 4, 1, {{1}}, 0, "BLOCK ROW RANGE"},
      {"column node", 1, 4, {{1}}, 0, "BLOCK COLUMN RANGE"},
      {"block row", 2, 1, {{1, 1}, {1, 1}}, 0, "NODE ROW RANGE"},
      {"block column", 1, 2, {{1, 0}, {0, 1}}, 0, "NODE COLUMN RANGE"},
      {"global row", 1, 1, {{1, 1}, {1, 1}}, 9, "BAD MATRIX MAP ROW"},
  };
  for (const Case& c : cases) {
    for (bool add : {false, true}) {
      LVector2 map;
      node_map(map);
      if (c.bad_global) map[1][2] = c.bad_global;
      SparseMatrix A(5, 5);
      A.set_element(1, 1, 0, 0.5);
      SparseMatrix block;
      load(block, c.block, false);
      const std::string before = matrix_text(A);
      EXPECT_EQ(raised([&] {
                  if (add)
                    A.add_node_block(map, c.a, c.b, block);
                  else
                    A.set_node_block(map, c.a, c.b, block);
                }),
                c.message)
          << c.name;
      EXPECT_EQ(matrix_text(A), before) << c.name;
    }
  }
}

// A matrix whose hooks count their calls.
class CountingMatrix : public SparseMatrix {
public:
  // Ticks are counted apart from the other hooks so that a test can require a given number of
  // ticks and no other call.
  int ticks = 0, others = 0;
  int progress_start(const char*, int) override { return ++others; }
  void progress_update(int, int) override { ++others; }
  void progress_end(int) override { ++others; }
  void show_convergence(double) override { ++others; }
  void tick() override { ++ticks; }
  // The count has just been raised, so this answers true, and code that polled it would be told to
  // stop.
  bool stop_requested() override { return ++others > 0; }
};

TEST(SparseMatrix, PlainHooksDoNothing) {
  SparseMatrix A;
  EXPECT_EQ(A.progress_start("Factoring", 10), 0);
  A.progress_update(0, 5);
  A.progress_end(0);
  A.show_convergence(1e-3);
  A.tick();
  EXPECT_FALSE(A.stop_requested());
  // Deleting a derived matrix through the base runs the derived destructor.
  SparseMatrix* derived = new CountingMatrix;
  derived->resize1(3, 3, -1);
  delete derived;
}

// Node adjacency of a chain of n nodes (each couples with its neighbours), in node order.
void chain(SparseMatrix& adjacency, int n) {
  adjacency.resize1(n, n, -1);
  for (int i = 1; i <= n; ++i)
    for (int j = std::max(1, i - 1); j <= std::min(n, i + 1); ++j)
      adjacency.set_element(i, j, 0, 1.0);
}

TEST(SparseMatrix, BuildNodePatternLaysBlocksOutInNodeRowOrder) {
  // Three nodes; node row 1 is node 2 (2 equations), 2 is node 3 (1), 3 is node 1 (2).
  SparseMatrix adjacency;
  chain(adjacency, 3);
  LVector order(3);
  order[1] = 2, order[2] = 3, order[3] = 1;
  NVector per_node(3);
  per_node[1] = 2, per_node[2] = 2, per_node[3] = 1;
  // Equation j of a node goes to list K(node, j): lists 1 and 2.
  NMatrix slots(3, 2);
  slots.Fill(1);
  slots(1, 2) = 2, slots(2, 2) = 2;
  LVector2 T;
  T.Resize(2, 2);
  T[1].resize(3, -1);
  T[2].resize(3, -1);
  NVector sizes;
  CountingMatrix A;
  // The final 2 is spare room: two empty rows after the 5 equations, hence 7 rows and columns, and
  // space for at least two more pairs in each filled row.
  A.build_node_pattern(T, sizes, adjacency, order, slots, per_node, 2);

  EXPECT_EQ(sizes.length, 3);
  EXPECT_EQ(sizes[1], 2);
  EXPECT_EQ(sizes[2], 1);
  EXPECT_EQ(sizes[3], 2);
  EXPECT_EQ(A.nrows(), 7);
  EXPECT_EQ(A.ncols(), 7);
  // Rows and columns of the adjacency count node rows here, not nodes. Node row 1 couples with
  // node rows 1 and 2, which have 2 and 1 equations, so its two rows get columns 1 to 3.
  EXPECT_EQ(matrix_text(A),
            "(1,0) (2,0) (3,0)\n(1,0) (2,0) (3,0)\n(1,0) (2,0) (3,0) (4,0) (5,0)\n"
            "(3,0) (4,0) (5,0)\n(3,0) (4,0) (5,0)\n\n\n");
  for (int g = 1; g <= 5; ++g) EXPECT_GE(A.row(g).limit(), A.row(g).length + 2);
  // Node 2 owns rows 1, 2; node 3 row 3; node 1 rows 4, 5.
  EXPECT_EQ(T[1][2], 1);
  EXPECT_EQ(T[2][2], 2);
  EXPECT_EQ(T[1][3], 3);
  EXPECT_EQ(T[1][1], 4);
  EXPECT_EQ(T[2][1], 5);
  EXPECT_EQ(A.ticks, 0);
  EXPECT_EQ(A.others, 0);
}

TEST(SparseMatrix, BuildNodePatternTicksEvery4096NodeRows) {
  SparseMatrix adjacency;
  chain(adjacency, 5000);
  NVector per_node(5000);
  per_node.fill(1);
  NMatrix slots(5000, 1);
  slots.Fill(1);
  LVector2 T;
  T.Resize(1, 1);
  T[1].resize(5000, -1);
  NVector sizes;
  // The order is left empty, which makes node i node row i; the last check, 4321 mapped to 4321,
  // relies on that.
  LVector order;
  CountingMatrix A;
  A.build_node_pattern(T, sizes, adjacency, order, slots, per_node, 0);
  EXPECT_EQ(A.ticks, 1);
  EXPECT_EQ(A.others, 0);
  // Inner nodes of the chain couple with three nodes and the two end nodes with two, so with one
  // equation per node there are 3 * 5000 - 2 = 14998 pairs.
  EXPECT_EQ(A.stored_pairs(), 3 * 5000 - 2);
  EXPECT_EQ(T[1][4321], 4321);
}

TEST(SparseMatrix, BuildNodePatternRefusesBadAdjacency) {
  NVector per_node(3);
  per_node.fill(1);
  NMatrix slots(3, 1);
  slots.Fill(1);
  LVector2 T;
  T.Resize(1, 1);
  T[1].resize(3, -1);
  NVector sizes;
  LVector order;
  SparseMatrix A;

  SparseMatrix beyond(3, 5);
  // Column 4 is legal in this 3 x 5 matrix but names a node row that does not exist among three.
  beyond.set_element(2, 4, 0, 1.0);
  EXPECT_EQ(raised([&] { A.build_node_pattern(T, sizes, beyond, order, slots, per_node, 0); }),
            "BAD MATRIX MAP");

  // A row whose columns are not ascending would come out out of order.
  SparseMatrix unsorted;
  chain(unsorted, 3);
  LDVector& r = unsorted.edit_row(2);
  // Ordinary inserts keep columns ascending, so the disorder has to be written straight into the
  // keys: 1, 2, 3 becomes 3, 2, 1.
  std::swap(r.keys[1], r.keys[3]);
  EXPECT_EQ(raised([&] { A.build_node_pattern(T, sizes, unsorted, order, slots, per_node, 0); }),
            "COUNT MISMATCH");
}

// ---- Error texts and destruction.

TEST(SparseMatrix, ErrorTexts) {
  EXPECT_EQ(raised([] { SparseMatrix::bad_matrix(); }), "BAD MATRIX");
  EXPECT_EQ(raised([] { SparseMatrix::bad_matrix_map(); }), "BAD MATRIX MAP");
  EXPECT_EQ(raised([] { SparseMatrix::bad_matrix_data_row(); }), "BAD MATRIX DATA ROW");
  EXPECT_EQ(raised([] { SparseMatrix::bad_matrix_map_row(); }), "BAD MATRIX MAP ROW");
  EXPECT_EQ(raised([] { SparseMatrix::matrix_size_mismatch(); }), "MATRIX SIZE MISMATCH");
  // The equations named are the offset plus 1 up to the offset plus the block size: 40 + 1 = 41 to
  // 40 + 3 = 43.
  EXPECT_EQ(raised([] { SparseMatrix::singular_block(17, 40, 3); }),
            "The Linear System Solver has encountered\n a Singular Diagonal Block at Node Row 17 "
            "(41-43).\nAn equation has collapsed to 0=0\n");
  std::string log;
  EXPECT_EQ(raised([] { SparseMatrix::vector_length_error(6, 5); }, &log), "VECTOR LENGTH ERROR");
  EXPECT_NE(log.find("VECTOR LENGTH ERROR 6 :: 5\n"), std::string::npos);
}

TEST(SparseMatrix, ACorruptRowIsReportedButNeverThrownFromTheDestructor) {
  {
    SparseMatrix A(2, 2);
    A.set_element(1, 1, 0, 1.0);
    A.set_element(2, 2, 0, 1.0);
    // Pairs start at position 1, and position 0 is a guard whose value is checked when the row is
    // freed. This write damages the value side; the second half of the test damages the key side.
    A.edit_row(1).values[0] = 3.0;
    EXPECT_EQ(raised([&] { A.release(); }), "LDVector[0] corrupt!");
    // Everything was freed nonetheless.
    EXPECT_EQ(A.nrows(), 0);
    EXPECT_FALSE(A.has_table());
  }
  std::string log;
  // The matrix is destroyed as the lambda ends. The empty result means no exception came out, so
  // the log is the only place where the damage is reported.
  EXPECT_EQ(raised(
                [] {
                  SparseMatrix A(2, 2);
                  A.set_element(1, 1, 0, 1.0);
                  A.edit_row(1).keys[0] = 7;
                },
                &log),
            "");
  EXPECT_NE(log.find("LDVector[0] corrupt!"), std::string::npos);
}

}  // namespace
