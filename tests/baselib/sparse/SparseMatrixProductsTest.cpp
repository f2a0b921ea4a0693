// Tests of the sparse products: matrix-vector and transposed products against dense sums,
// the team forms (bitwise equal to the serial ones), triangular solves with a hand-made
// factor, residual checks, matrix products and the sparse row kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/DVectorPool.h"
#include "base/ServiceThreadVector.h"
#include "support/SparseTestSupport.h"

namespace {

using namespace sparse_test;

// y = A x by the dense table, each row summed in extended precision in column order.
std::vector<double> dense_mv(const Dense& a, const DVector& x) {
  // The table is indexed from 0 and DVector from 1, hence the + 1. Each sum is rounded to double
  // once, at the end, because the results are compared with mv for exact equality.
  std::vector<double> y;
  for (const auto& row : a) {
    long double s = 0;
    for (size_t j = 0; j < row.size(); ++j)
      if (row[j] != 0.0) s += static_cast<long double>(row[j]) * x[static_cast<int>(j) + 1];
    y.push_back(static_cast<double>(s));
  }
  return y;
}

// Adds row by row into y in plain double. The order and precision of these additions decide the
// last bits, and the result is compared with mtv exactly, so neither may change alone. The empty
// test keeps a[0] from being read in a table without rows.
std::vector<double> dense_mtv(const Dense& a, const DVector& x) {
  std::vector<double> y(a.empty() ? 0 : a[0].size(), 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a[i].size(); ++j)
      if (a[i][j] != 0.0) y[j] += a[i][j] * x[static_cast<int>(i) + 1];
  return y;
}

// Lengths are compared first so that memcmp stays within both vectors; elements start at data + 1.
// Unlike ==, a byte comparison tells 0.0 from -0.0.
bool bitwise_equal(const DVector& a, const DVector& b) {
  return a.length == b.length &&
         memcmp(a.data + 1, b.data + 1, sizeof(double) * static_cast<size_t>(a.length)) == 0;
}

// ---- Matrix times vector.

TEST(SparseProducts, ProductsMatchDenseSums) {
  SparseMatrix A;
  random_matrix(A, 40, 25, 0.3, 7);
  const Dense a = dense(A);
  // mv needs one element per column, 25, and mtv one per row, 40.
  const DVector x = random_vector(25, 8), u = random_vector(40, 9);
  DVector y;
  A.mv(y, x);
  EXPECT_EQ(values_of(y), dense_mv(a, x));
  A.mtv(y, u);
  EXPECT_EQ(values_of(y), dense_mtv(a, u));
}

TEST(SparseProducts, AccumulatingAndScaledForms) {
  SparseMatrix A;
  load(A, {{2, 0, 1}, {0, 3, 0}, {4, 0, 5}});
  const DVector x = vec({1, 2, 3});
  DVector y = vec({10, 20, 30});
  // A x is (5, 6, 19). Adding it gives (15, 26, 49), subtracting it restores y, and the weight -2
  // gives (10 - 10, 20 - 12, 30 - 38).
  A.mv_add(y, x);
  EXPECT_EQ(values_of(y), (std::vector<double>{15, 26, 49}));
  A.mv_sub(y, x);
  EXPECT_EQ(values_of(y), (std::vector<double>{10, 20, 30}));
  A.mv_addw(y, x, -2);
  EXPECT_EQ(values_of(y), (std::vector<double>{0, 8, -8}));
  DVector z;
  // Leaves the diagonal out: row 1 keeps 1 * 3, row 2 has nothing else, and row 3 keeps 4 * 1.
  A.mv_offdiag(z, x, 0, 0);
  EXPECT_EQ(values_of(z), (std::vector<double>{3, 0, 4}));
  // Computes rows 2..3 only, as 0.5 * 6 and 0.5 * 19. The leading 3 is what the previous call left
  // in z, so untouched rows keep their values.
  A.mv_scaled(z, x, 2, 3, 0.5);
  EXPECT_EQ(values_of(z), (std::vector<double>{3, 3, 9.5}));

  // mtv starts from zero; mtv_add accumulates into what y holds.
  DVector t = vec({100, 100, 100});
  A.mtv(t, x);
  EXPECT_EQ(values_of(t), (std::vector<double>{14, 6, 16}));
  A.mtv_add(t, x);
  EXPECT_EQ(values_of(t), (std::vector<double>{28, 12, 32}));
  // Subtracting brings t back to (14, 6, 16), and half of that is then added again.
  A.mtv_sub(t, x);
  A.mtv_addw(t, x, 0.5);
  EXPECT_EQ(values_of(t), (std::vector<double>{21, 9, 24}));
  // Uses rows 1..2 only and starts from zero: 2 * (2 * 1, 3 * 2, 1 * 1). Row 3 adds nothing and
  // the old t is gone.
  A.mtv_scaled(t, x, 1, 2, 2.0);
  EXPECT_EQ(values_of(t), (std::vector<double>{4, 12, 2}));
}

// In the logged pair the first number is the length given and the second the length needed.
// Forward products need x to match the columns, transposed ones the rows.
TEST(SparseProducts, VectorLengthsAreChecked) {
  SparseMatrix empty;
  DVector y = vec({1, 2});
  empty.mv(y, vec({1, 2, 3}));  // no rows: no check
  EXPECT_EQ(y.length, 0);

  SparseMatrix A;
  load(A, {{1, 2}, {3, 4}});
  std::string log;
  EXPECT_EQ(raised([&] { A.mv(y, vec({1, 2, 3})); }, &log), "VECTOR LENGTH ERROR");
  EXPECT_NE(log.find("VECTOR LENGTH ERROR 3 :: 2\n"), std::string::npos);
  EXPECT_EQ(raised([&] { A.mtv(y, vec({1})); }), "VECTOR LENGTH ERROR");
  EXPECT_EQ(raised([&] { A.mv_add(y, vec({1})); }), "VECTOR LENGTH ERROR");
  EXPECT_EQ(raised([&] { A.mtv_add(y, vec({1, 2, 3})); }), "VECTOR LENGTH ERROR");
  EXPECT_EQ(raised([&] { A.check_mv(vec({1, 2}), vec({1})); }), "VECTOR LENGTH ERROR");
  EXPECT_EQ(raised([&] { A.lu_solve(y, vec({1, 2, 3})); }), "VECTOR LENGTH ERROR");
  // Using one vector as operand and result is refused with a message of its own, although the
  // lengths fit.
  DVector same = vec({1, 2});
  EXPECT_EQ(raised([&] { A.mv(same, same); }),
            "SparseMatrix::mv: the result vector is also an operand");

  // A column stored beyond ncols is refused rather than read past x.
  A.set_element(1, 3, 0, 1.0);
  // The needed length is now 3, the highest column stored, although ncols is 2.
  EXPECT_EQ(raised([&] { A.mv(y, vec({1, 2})); }, &log), "VECTOR LENGTH ERROR");
  EXPECT_NE(log.find("VECTOR LENGTH ERROR 2 :: 3\n"), std::string::npos);
  EXPECT_EQ(raised([&] { A.mtv(y, vec({1, 2})); }), "VECTOR LENGTH ERROR");
}

// An element of the product depends on one row alone, so sharing out the rows leaves every sum in
// its order. That is why exact equality can be asked for any number of workers, and also for a
// null team.
TEST(SparseProducts, MvthreadIsBitwiseTheSerialProduct) {
  ParallelRows all(0);
  SparseMatrix A;
  random_matrix(A, 3000, 3000, 0.004, 21);
  const DVector x = random_vector(3000, 22);
  DVector serial, threaded;
  A.mv(serial, x);
  for (int workers : {2, 3, 8}) {
    ServiceThreadVector team(workers, stdout, stdout);
    A.mvthread(threaded, x, &team);
    EXPECT_TRUE(bitwise_equal(serial, threaded)) << workers;
  }
  A.mvthread(threaded, x, nullptr);
  EXPECT_TRUE(bitwise_equal(serial, threaded));
}

TEST(SparseProducts, MvthreadRefusesAWrongLengthLikeMv) {
  ParallelRows all(0);
  SparseMatrix A;
  load(A, {{1, 2}, {3, 4}});
  ServiceThreadVector team(2, stdout, stdout);
  DVector y;
  std::string log;
  EXPECT_EQ(raised([&] { A.mvthread(y, vec({1, 2, 3}), &team); }, &log), "VECTOR LENGTH ERROR");
  // The result already has its new length when the check fails, so a caller that catches the error
  // finds a resized vector.
  EXPECT_EQ(y.length, 2);  // resized, not computed
  EXPECT_NE(log.find("\n        S\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n        D\n"), std::string::npos) << log;
}

TEST(SparseProducts, MtvthreadMatchesMtv) {
  ParallelRows all(0);
  DVectorPool pool;
  // Two rows on four workers: chunks of one row, workers 3 and 4 idle.
  SparseMatrix small;
  load(small, {{1, 0, 2}, {0, 3, 4}});
  ServiceThreadVector four(4, stdout, stdout);
  // The nines are stale values that must not leak into the result, which is (1, -3, -2). These
  // small integers are exact, so equality can be asked here.
  DVector serial, threaded = vec({9, 9, 9});
  small.mtv(serial, vec({1, -1}));
  small.mtvthread(threaded, vec({1, -1}), &four, pool);
  EXPECT_EQ(values_of(threaded), values_of(serial));

  SparseMatrix A;
  random_matrix(A, 2000, 1500, 0.01, 5);
  const DVector x = random_vector(2000, 6);
  A.mtv(serial, x);
  A.mtvthread(threaded, x, &four, pool);
  ASSERT_EQ(threaded.length, serial.length);
  // Rows on different workers add to the same column, so the partial sums meet in another order
  // than in mtv and the last bits may differ. Hence a tolerance instead of a bitwise comparison.
  for (int j = 1; j <= serial.length; ++j) ASSERT_NEAR(threaded[j], serial[j], 1e-13);
  // Every vector borrowed from the pool must have been given back by the end of the products.
  for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i));
}

// ---- Triangular solves.

// The factor of L'U' with L' = [2 0 0; 1 4 0; 3 -1 2], U' = [2 1 -1; 0 4 2; 0 0 2]: lower
// part, the reciprocal pivot, upper part in each row.
void factor(SparseMatrix& F) { load(F, {{0.5, 1, -1}, {1, 0.25, 2}, {3, -1, 0.5}}); }

TEST(SparseProducts, TriangularSolvesWithAHandMadeFactor) {
  SparseMatrix F;
  factor(F);
  DVector y;
  F.forward_solve(y, vec({2, 57, 1}));
  EXPECT_EQ(values_of(y), (std::vector<double>{1, 14, 6}));
  // Operand and result may be the same vector here, unlike in mv.
  F.backward_solve(y, y);
  EXPECT_EQ(values_of(y), (std::vector<double>{1, 2, 3}));
  DVector z;
  F.lu_solve(z, vec({2, 57, 1}));
  EXPECT_EQ(values_of(z), (std::vector<double>{1, 2, 3}));

  // A row without pairs leaves its element as it was.
  F.edit_row(2).length = 0;
  // The sevens make an untouched element visible: w[2] must still be 7 after the solve.
  DVector w = vec({7, 7, 7});
  F.forward_solve(w, vec({2, 57, 1}));
  EXPECT_EQ(w[2], 7.0);
  // A row without a pair at or after its diagonal is not a factor row.
  F.edit_row(3).length = 2;
  // Cut to two pairs, row 3 ends at column 2 and has no pivot at column 3.
  EXPECT_EQ(raised([&] { F.forward_solve(w, vec({2, 57, 1})); }), "BAD MATRIX DATA ROW");
}

// An exact solution scores 1, not 0. In the second matrix A x is (8, 0) and the transposed product
// is (0, 6), each compared with a right side that is nonzero only where the product is zero.
TEST(SparseProducts, ResidualChecks) {
  SparseMatrix I;
  I.identity(4);
  const DVector b = vec({1, -2, 3, 0.5});
  EXPECT_EQ(I.check_mv(b, b), 1.0);
  EXPECT_EQ(I.check_mtv(b, b), 1.0);
  SparseMatrix A;
  load(A, {{0, 2}, {0, 0}});
  EXPECT_EQ(A.check_mv(vec({3, 4}), vec({0, 10})), 4.0);
  EXPECT_EQ(A.check_mtv(vec({3, 4}), vec({5, 0})), 2.0);
}

// ---- Matrix products.

TEST(SparseProducts, MatrixProductStoresOnlyNonZeroSums) {
  SparseMatrix A, B, C;
  load(A, {{1, 1, 0}, {0, 0, 0}, {2, 0, 3}});
  load(B, {{1, -1}, {-1, 1}, {0, 2}});
  C.mm(A, B);
  // Row 1 cancels to exactly zero everywhere; row 2 is empty.
  EXPECT_EQ(matrix_text(C), "\n\n(1,2) (2,4)\n");
  // Row 3 is 2 * (1, -1) + 3 * (0, 2) = (2, 4). The column count comes from B.
  EXPECT_EQ(C.ncols(), 2);

  SparseMatrix P, Q, R;
  random_matrix(P, 30, 20, 0.2, 1);
  random_matrix(Q, 20, 25, 0.2, 2);
  R.mm(P, Q);
  const Dense p = dense(P), q = dense(Q), r = dense(R);
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 25; ++j) {
      // Accumulated in extended precision and rounded once, since the entries of mm are compared
      // for exact equality.
      long double s = 0;
      for (int k = 0; k < 20; ++k)
        if (p[i][k] != 0 && q[k][j] != 0) s += static_cast<long double>(p[i][k]) * q[k][j];
      ASSERT_EQ(r[i][j], static_cast<double>(s)) << i << "," << j;
    }
  SparseMatrix S;
  ParallelRows all(0);
  ServiceThreadVector team(3, stdout, stdout);
  S.mmthread(P, Q, &team);
  EXPECT_EQ(matrix_text(S), matrix_text(R));
  // The result matrix may not also be a factor.
  EXPECT_EQ(raised([&] { R.mm(R, Q); }), "BAD MATRIX");
}

// Column 70000 does not fit in 16 bits, and 65537 would wrap round to 1. As entry j of B is j, a
// truncated position would show up as a wrong value.
TEST(SparseProducts, DenseRowsBeyond16BitPositions) {
  constexpr int n = 70000;
  SparseMatrix A, B, C;
  load(A, {{2.0}});
  B.resize1(1, n, -1);
  for (int j = 1; j <= n; ++j) B.set_element(1, j, 0, j);
  C.mm(A, B);
  ASSERT_EQ(C.row(1).length, n);
  EXPECT_EQ(C.get_element(1, n), 2.0 * n);
  EXPECT_EQ(C.get_element(1, 65537), 2.0 * 65537);

  SparseMatrix T;
  // Growing to two rows keeps row 1, so row 70000 of the transpose holds one pair from each row,
  // in row order.
  B.resize1(2, n, -1);
  B.set_element(2, n, 0, -1.0);
  T.transpose_scan(B);
  EXPECT_EQ(T.nrows(), n);
  EXPECT_EQ(row_text(T, n), "(1,70000) (2,-1)");
  EXPECT_EQ(row_text(T, 65537), "(1,65537)");
}

TEST(SparseProducts, DenseAndPatternProducts) {
  SparseMatrix A;
  load(A, {{1, 0, 2}, {0, 3, 0}});
  DMatrix B(3, 2), D;
  B(1, 1) = 1, B(1, 2) = 2, B(2, 1) = 3, B(2, 2) = 4, B(3, 1) = 5, B(3, 2) = 6;
  // D.I is 3 although A has two rows, and the values are checked for those two rows: 1 * 1 + 2 * 5
  // = 11 and 3 * 3 = 9 in the first column.
  A.mm_dense(D, B);
  EXPECT_EQ(D.I, 3);
  EXPECT_EQ(D(1, 1), 11.0);
  EXPECT_EQ(D(1, 2), 14.0);
  EXPECT_EQ(D(2, 1), 9.0);
  EXPECT_EQ(D(2, 2), 12.0);

  SparseMatrix M, N, C;
  load(M, {{1, 0, 2}, {0, 3, 0}, {0, 0, 1}});
  load(N, {{0, 1, 0}, {4, 0, 1}, {0, 0, 0}});
  // Position (i, j) is stored where row i of M and row j of N share a column. The pattern form
  // stores zeros there, while abt stores the sums, such as 1 * 4 + 2 * 1 = 6 at (1,2).
  C.pattern_abt(M, N);
  EXPECT_EQ(matrix_text(C), "(2,0)\n(1,0)\n(2,0)\n");
  C.abt(M, N);
  EXPECT_EQ(matrix_text(C), "(2,6)\n(1,3)\n(2,1)\n");
  C.aat(M);
  EXPECT_EQ(matrix_text(C), "(1,5) (3,2)\n(2,9)\n(1,2) (3,1)\n");
  // With true, the pattern of M M^T is filled with M's own values. Position (3,1) is in the
  // pattern but not in M, so it holds 0.
  C.pattern_aat(M, true);
  EXPECT_EQ(matrix_text(C), "(1,1) (3,2)\n(2,3)\n(1,0) (3,1)\n");
  SparseMatrix wide;
  load(wide, {{0, 0, 0, 1}});
  EXPECT_EQ(raised([&] { C.pattern_abt(wide, N); }), "MATRIX SIZE MISMATCH");
}

// ---- Sparse rows.

LDVector sparse(std::initializer_list<std::pair<int, double>> pairs) {
  // Pairs are stored in the order given, so callers list the columns in ascending order, as the
  // row merges expect.
  LDVector v;
  for (const auto& [c, x] : pairs) v.push(c, x);
  return v;
}

TEST(SparseProducts, RowMergesInsertInOrderAndAppendTheTail) {
  SparseMatrix A(3, 10);
  for (int c : {3, 6}) A.set_element(1, c, 0, 1.0);
  A.row_add(1, sparse({{1, 2}, {3, 2}, {4, 5}, {8, 1}, {9, 1}}));
  EXPECT_EQ(row_text(A, 1), "(1,2) (3,3) (4,5) (6,1) (8,1) (9,1)");
  // Column 3 goes from 3 to 3 - 2 * 1 = 1, and column 10 is new and enters as -2 * 1.
  A.row_subw(1, sparse({{3, 1}, {10, 1}}), 2.0);
  EXPECT_EQ(row_text(A, 1), "(1,2) (3,1) (4,5) (6,1) (8,1) (9,1) (10,-2)");
  A.row_addw(2, sparse({{2, 1}, {5, 2}}), 3.0);  // an empty row takes all of v
  EXPECT_EQ(row_text(A, 2), "(2,3) (5,6)");
  // Plain subtraction keeps the cancelled pair (5,0); only the dropping form below removes such a
  // pair.
  A.row_sub(2, sparse({{5, 6}}));
  EXPECT_EQ(row_text(A, 2), "(2,3) (5,0)");

  // The dropping form removes a pair that cancels and skips a new pair below the tolerance.
  A.row_subw_drop(1, sparse({{2, 1e-9}, {3, 1}, {4, 1}, {7, 1}}), 1.0, 1e-6);
  EXPECT_EQ(row_text(A, 1), "(1,2) (4,4) (6,1) (7,-1) (8,1) (9,1) (10,-2)");
  // A has three rows, so row 4 is refused.
  EXPECT_EQ(raised([&] { A.row_add(4, sparse({{1, 1}})); }), "BAD MATRIX MAP ROW");
}

TEST(SparseProducts, RowDotsAndSparseVectorProducts) {
  SparseMatrix A;
  load(A, {{1, 0, 2, 0}, {0, 3, 0, 4}, {0, 0, 0, 0}, {5, 0, 0, 6}});
  // The squared norm, 9 + 16, without a root.
  EXPECT_EQ(A.row_norm2(2), 25.0);
  const LDVector v = sparse({{1, 1}, {2, -1}, {4, 2}});
  // The last argument is the highest column included, and 0 means no limit: 5 * 1 + 6 * 2 = 17,
  // but only 5 up to column 3.
  EXPECT_EQ(A.row_dot(4, v, 0), 17.0);
  EXPECT_EQ(A.row_dot(4, v, 3), 5.0);
  EXPECT_EQ(A.row_dot_dense(2, vec({1, 2, 3, 4}), 2), 6.0);
  EXPECT_EQ(A.row_dot_dense(2, vec({1, 2, 3, 4}), 0), 22.0);
  // Row 2 has a pair in column 4, beyond the three elements given.
  EXPECT_EQ(raised([&] { A.row_dot_dense(2, vec({1, 2, 3}), 0); }), "VECTOR LENGTH ERROR");

  LDVector out;
  // The product is (1, 5, 0, 17); the zero of the empty row 3 is not stored. A tolerance of 4 also
  // drops the 1, and the row range 3..4 leaves just the last pair. The dense form further down
  // keeps all four elements.
  A.mv_sparse(out, v, 0.0);
  EXPECT_EQ(row_text(out), "(1,1) (2,5) (4,17)");
  A.mv_sparse(out, v, 4.0);
  EXPECT_EQ(row_text(out), "(2,5) (4,17)");
  A.mv_sparse_rows(out, v, 3, 4, 0.0);
  EXPECT_EQ(row_text(out), "(4,17)");
  DVector y;
  A.mv_sparse_dense(y, v);
  EXPECT_EQ(values_of(y), (std::vector<double>{1, 5, 0, 17}));

  ParallelRows all(0);
  ServiceThreadVector team(3, stdout, stdout);
  SparseMatrix R;
  random_matrix(R, 500, 500, 0.02, 3);
  LDVector w, serial, threaded;
  // Every seventh column holds a pair, so many rows of R share no column with w and the workers'
  // parts have gaps. The joined result must still list the same rows, in order, as the serial one.
  for (int c = 1; c <= 500; c += 7) w.push(c, 1.0 / c);
  R.mv_sparse(serial, w, 1e-3);
  R.mv_sparse_thread(threaded, w, 1e-3, &team);
  EXPECT_EQ(row_text(threaded), row_text(serial));
}

}  // namespace
