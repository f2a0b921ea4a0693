// The preconditioners with a factorisation ("BInv", "ILU", "BLU", "BlockInv"): every action
// against a dense computation of M^-1, M^-T and the split halves, the failures that lead to
// fall-backs, the bundle and the prints.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/BandPreconditioner.h"
#include "sparse/BlockInversePreconditioner.h"
#include "sparse/BlockLUPreconditioner.h"
#include "dense/DMatrix.h"
#include "vector/DVectorPool.h"
#include "sparse/IluPreconditioner.h"
#include "support/ArithmeticForms.h"
#include "support/KrylovSystems.h"
#include "support/LogCapture.h"
#include "dense/MathWork.h"
#include "vector/NVector.h"
#include "support/PrintCapture.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"
#include "support/SparseTestSupport.h"

namespace codes = krylov_codes;

using sparse_test::block_sizes;

namespace {

// A non-symmetric tridiagonal matrix: its band LU and its ILU(0) are exact.
void tridiagonal(SparseMatrix& A, int n) {
  // Row i stays strictly diagonally dominant while 2.5 + 0.1 i < 4 + 0.05 i, that is for i below
  // 30. The tests go up to n = 15, so elimination without row exchanges meets no zero pivot; a
  // much larger n would lose that guarantee.
  A.construct1(n, n);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) A.set_element(i, i - 1, 0, -1.0 - 0.1 * i);
    A.set_element(i, i, 0, 4.0 + 0.05 * i);
    if (i < n) A.set_element(i, i + 1, 0, -1.5);
  }
}

// The setup s holds pointers to the members blocks and pool and to the caller's matrix, so this
// object and the matrix must outlive the use of s. A copy of a BuildSetup would still point into
// the object it was copied from.
struct BuildSetup {
  PreconditionerSetup s;
  NVector blocks;
  DVectorPool pool;
  BuildSetup(SparseMatrix& A, bool symmetric, const NVector& sizes = NVector()) {
    blocks.copy(sizes);
    s.matrix = &A;
    s.symmetric = symmetric;
    s.blocks = &blocks;
    // Sizes {2, 0, 3} give 3; with no sizes the loop does not run and biggest_block keeps its
    // default.
    for (int k = 1; k <= blocks.length; ++k) s.biggest_block = std::max<int>(s.biggest_block, blocks[k]);
    s.pool = &pool;
  }
};

// The entries follow no simple pattern, so a mixed-up row or block shows in the comparison instead
// of cancelling out.
DVector test_vector(int n) {
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = std::sin(1.0 + i) + 0.3 * i;
  return v;
}

// y = A x and y = A^T x in dense arithmetic.
DVector times(const SparseMatrix& A, const DVector& x, bool transposed = false) {
  DVector y;
  if (transposed)
    A.mtv(y, x);
  else
    A.mv(y, x);
  return y;
}

void expect_near(const DVector& a, const DVector& b, double tolerance, const char* what) {
  // The assertion ends this helper alone, not the calling test; it keeps the loop from reading
  // past the shorter vector.
  ASSERT_EQ(a.length, b.length) << what;
  // The tolerance is absolute. A tolerance of 0 asks for equal values and is used where two calls
  // must do the same arithmetic; a NaN fails at any tolerance.
  for (int i = 1; i <= a.length; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " " << i;
}

// Checks that apply inverts A exactly (M = A) and apply_transposed inverts A^T.
void expect_exact_inverse(const Preconditioner& p, const SparseMatrix& A, double tolerance) {
  // The expected result is known without forming an inverse: v is multiplied by A first, so a
  // correct action must give v back. The second call reuses out and so must overwrite the first
  // result.
  const DVector v = test_vector(A.nrows());
  DVector out;
  p.apply(out, times(A, v), nullptr);
  expect_near(out, v, tolerance, "M^-1 A v");
  p.apply_transposed(out, times(A, v, true), nullptr);
  expect_near(out, v, tolerance, "M^-T A^T v");
}

TEST(FactoredPreconditioner, BlockInverseNonSymmetric) {
  SparseMatrix A;
  // With blocks of 2 and 3 rows, the entries (2,5) and (4,2) lie outside the diagonal blocks. M
  // therefore differs from A, and the inverse has to be checked against M.
  sparse_test::load(A, {{4, 1, 0, 0, 0}, {2, 5, 0, 0, 1}, {0, 0, 3, 1, 0}, {0, 1, 1, 6, 2}, {0, 0, 0, 1, 2}});
  BuildSetup setup(A, false, block_sizes({2, 3}));
  BlockInversePreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  EXPECT_FALSE(p.split_form());
  EXPECT_TRUE(p.normal_form());
  // M is the block diagonal of A.
  SparseMatrix M;
  A.extract_block_diagonal(M, setup.blocks);
  expect_exact_inverse(p, M, 1e-13);
  // The normal-equation factors are F and F^T, one application each.
  const DVector v = test_vector(5);
  DVector a, b;
  p.normal_factor(a, v, nullptr);
  p.apply(b, v, nullptr);
  expect_near(a, b, 0, "F v");
  p.normal_factor_transposed(a, v, nullptr);
  p.apply_transposed(b, v, nullptr);
  expect_near(a, b, 0, "F^T v");
  // The bundle is A F.
  SparseMatrix AF;
  AF.pattern_like(A);
  // The product has entries where A has none. Row 2 of A holds a 1 in column 5, so it picks up row
  // 5 of F, which is (1, -3, 17)/28 in columns 3 to 5.
  ASSERT_TRUE(p.bundle(AF, A));
  DVector Fv;
  p.apply(Fv, v, nullptr);
  expect_near(times(AF, v), times(A, Fv), 1e-13, "A F v");
  LogCapture log(true);
  // Without a split form there is no left half to apply, and the call must raise an error instead
  // of returning a vector.
  EXPECT_THROW(p.apply_left(a, v), RTException);
}

TEST(FactoredPreconditioner, BlockInverseSymmetricSplitsIntoTwoEqualHalves) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 4);
  // Rows are numbered along the grid lines, so each block of 4 is one line of the 4 by 4 grid.
  BuildSetup setup(A, true, block_sizes({4, 4, 4, 4}));
  BlockInversePreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  ASSERT_TRUE(p.split_form());
  SparseMatrix M;
  A.extract_block_diagonal(M, setup.blocks);
  expect_exact_inverse(p, M, 1e-13);
  const DVector v = test_vector(16);
  DVector half, whole, temp;
  // Both halves are the same F with F F = M^-1, so applying left and then right must equal one
  // full application, apart from rounding.
  p.apply_left(half, v);
  p.apply_right(whole, half);
  DVector direct;
  p.apply(direct, v, &temp);
  expect_near(whole, direct, 1e-15, "F (F v)");
  // Vandenberg's factors stay single applications.
  p.normal_factor(whole, v, nullptr);
  expect_near(whole, half, 0, "P v");
}

TEST(FactoredPreconditioner, BlockInverseRefusesWithoutUsableBlocks) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 3);
  BlockInversePreconditioner p;
  BuildSetup none(A, true);
  EXPECT_FALSE(p.build(none.s));
  // Nine blocks of one row cover the whole matrix, yet build must return false for them just as it
  // does for an empty block list.
  NVector ones(9);
  ones.fill(1);
  BuildSetup single(A, true, ones);
  EXPECT_FALSE(p.build(single.s));
}

TEST(FactoredPreconditioner, BlockInversePrint) {
  SparseMatrix A;
  sparse_test::load(A, {{2, 1}, {1, 2}});
  BuildSetup setup(A, false, block_sizes({2}));
  BlockInversePreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  char head[100];
  // The print shows the address of the block vector, so the expected text is made at run time and
  // setup must still be alive when p prints.
  snprintf(head, sizeof head, "BiPrecon: blocksizes=%p biggestblock=%d\n",
           static_cast<const void*>(&setup.blocks), 2);
  EXPECT_EQ(captured([&](FILE* f) { p.print(f); }),
            std::string(head) + captured([&](FILE* f) { p.factor().print(f, "BIPrecon"); }));
}

TEST(FactoredPreconditioner, IncompleteCholeskyHalvesAreTheTriangularSolves) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 6);
  BuildSetup setup(A, true);
  IluPreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  ASSERT_TRUE(p.split_form());
  const DVector v = test_vector(36);
  DVector half, whole, direct, expected;
  p.apply_left(half, v);
  p.factor().forward_solve(expected, v);
  expect_near(half, expected, 0, "L^-1 v");
  p.apply_right(whole, half);
  p.apply(direct, v, nullptr);
  expect_near(whole, direct, 0, "L^-T L^-1 v");
  // For a symmetric M the transposed inverse is the inverse itself, hence the tolerance of 0.
  p.apply_transposed(whole, v, nullptr);
  expect_near(whole, direct, 0, "symmetric transposed action");
  // An approximate inverse: one application reduces the error of A x = b well below 1.
  DVector Ax = times(A, v), x;
  p.apply(x, Ax, nullptr);
  double e = 0, s = 0;
  for (int i = 1; i <= 36; ++i) {
    e += (x[i] - v[i]) * (x[i] - v[i]);
    s += v[i] * v[i];
  }
  // The factorisation drops fill, so M is not A and x is not v; a bound on the relative error in
  // the 2-norm replaces the exact check.
  EXPECT_LT(std::sqrt(e / s), 0.5);
  EXPECT_EQ(captured([&](FILE* f) { p.print(f); }),
            captured([&](FILE* f) { p.factor().print(f, "LUPrecon"); }));
}

TEST(FactoredPreconditioner, IncompleteLUIsExactOnATridiagonalMatrix) {
  SparseMatrix A;
  tridiagonal(A, 12);
  BuildSetup setup(A, false);
  IluPreconditioner p;
  // Elimination on a tridiagonal matrix changes just the diagonal, so nothing is dropped. The
  // second pivot, for example, is 4.1 - (1.2 * 1.5) / 4.05, about 3.656.
  ASSERT_TRUE(p.build(setup.s));
  EXPECT_FALSE(p.split_form());
  expect_exact_inverse(p, A, 1e-13);
}

TEST(FactoredPreconditioner, IncompleteFactorisationFailures) {
  LogCapture log(true);
  IluPreconditioner p;
  {
    // A zero pivot of the LU factorisation is a failure, not a factor full of infinities.
    SparseMatrix A;
    // The second pivot is 2 - 1 * 2 = 0.
    sparse_test::load(A, {{1, 2}, {1, 2}});
    BuildSetup setup(A, false);
    EXPECT_FALSE(p.build(setup.s));
    EXPECT_FALSE(p.stopped());
  }
  {
    // A negative pivot fails the symmetric factorisation (negative-pivot row 0).
    SparseMatrix A;
    // The second pivot is 1 - 2 * 2 = -3.
    sparse_test::load(A, {{1, 2}, {2, 1}});
    BuildSetup setup(A, true);
    EXPECT_FALSE(p.build(setup.s));
    EXPECT_FALSE(p.stopped());
  }
  {
    // A stop request during the transpose pass is reported as a stop.
    krylov_systems::RecordingMatrix A;
    krylov_systems::laplacian_2d(A, 15);  // 225 rows: a poll at row 100
    A.stop_after = 1;
    BuildSetup setup(A, true);
    EXPECT_FALSE(p.build(setup.s));
    // build returns false for a bad pivot and for a stop alike; stopped() is what tells the two
    // apart. The same p has already failed twice here without reporting a stop.
    EXPECT_TRUE(p.stopped());
  }
}

TEST(FactoredPreconditioner, BandLUSolvesABandedSystem) {
  SparseMatrix A;
  tridiagonal(A, 15);
  for (bool symmetric_only : {false, true}) {
    BuildSetup setup(A, false);
    setup.s.bandwidth = 2;
    setup.s.symmetric_only_method = symmetric_only;
    BandPreconditioner p;
    ASSERT_TRUE(p.build(setup.s));
    EXPECT_EQ(p.has_transposed(), !symmetric_only);
    // The matrix has one subdiagonal, and lower must report that although the bandwidth is set to
    // 2.
    EXPECT_EQ(p.band().lower, 1);
    const DVector v = test_vector(15);
    DVector out;
    p.apply(out, times(A, v), nullptr);
    expect_near(out, v, 1e-13, "band solve");
    // The transposed action is asked for just when has_transposed() holds; the forward and back
    // halves below are checked in both modes.
    if (!symmetric_only) {
      p.apply_transposed(out, times(A, v, true), nullptr);
      expect_near(out, v, 1e-13, "transposed band solve");
    }
    DVector half, whole;
    p.apply_left(half, times(A, v));
    p.apply_right(whole, half);
    expect_near(whole, v, 1e-13, "back (forward (A v))");
  }
}

TEST(FactoredPreconditioner, BandPrintAndUnsupportedBundle) {
  SparseMatrix A, M;
  tridiagonal(A, 4);
  BuildSetup setup(A, false);
  setup.s.bandwidth = 2;
  BandPreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  EXPECT_EQ(captured([&](FILE* f) { p.print(f); }),
            "BANDLU PRECON(2)\n" +
                captured([&](FILE* f) { p.band().Print(f, "UPPER FACTOR", 10, 10); }) +
                captured([&](FILE* f) { p.band().al.Print(f, "LOWER FACTOR", 10, 10); }));
  LogCapture log(true);
  M.pattern_like(A);
  // An unsupported bundle is reported by a false result and a log message, not by an exception.
  EXPECT_FALSE(p.bundle(M, A));
  EXPECT_EQ(log.text(), "\nUnsupported preconditioner in Bundle_precon\n\n");
}

TEST(FactoredPreconditioner, BlockLUSolvesBlockByBlock) {
  SparseMatrix A;
  // The zero at (1,1) makes the first block, {0, 1; 2, 5}, impossible to factor without a row
  // exchange. The sizes also contain an empty block, which must be passed over without shifting
  // the rows of the next one.
  sparse_test::load(A, {{0, 1, 0, 0, 0}, {2, 5, 0, 0, 1}, {0, 0, 3, 1, 0}, {0, 1, 1, 6, 2}, {0, 0, 0, 1, 2}});
  BuildSetup setup(A, false, block_sizes({2, 0, 3}));
  BlockLUPreconditioner p;
  ASSERT_TRUE(p.build(setup.s));
  EXPECT_FALSE(p.normal_form());
  EXPECT_FALSE(p.split_form());
  SparseMatrix M;
  A.extract_block_diagonal(M, setup.blocks);
  expect_exact_inverse(p, M, 1e-13);
  EXPECT_EQ(captured([&](FILE* f) { p.print(f); }),
            captured([&](FILE* f) { p.factors().print(f, "BlockPrecon"); }) +
                captured([&](FILE* f) { p.pivots().print_blocks(f, "BlockPivot"); }));
  // A rebuild after a change of the blocks reuses the storage.
  BuildSetup again(A, false, block_sizes({5}));
  ASSERT_TRUE(p.build(again.s));
  // One block of 5 covers the whole matrix, so M is now A itself, including (2,5) and (4,2), which
  // the first build left out.
  expect_exact_inverse(p, A, 1e-12);
}

}  // namespace

// With a team the factor is the same and every action gives bitwise what the serial
// preconditioner gives, over enough applications to pass the timed trials of both forms.
TEST(FactoredPreconditioner, IluOnTheTeamActsBitwiseAsTheSerialOne) {
  sparse_test::ParallelRows rows(100);
  sparse_test::IluTeamRows team_rows(100);
  ServiceThreadVector team(4, stdout, stdout);
  SparseMatrix S, N;
  krylov_systems::laplacian_2d(S, 150);
  krylov_systems::laplacian_2d(N, 150);
  for (int i = 1; i <= N.nrows(); ++i) {
    // The entries added below sum to at most 0.375 in size per row, so the extra 0.5 on the
    // diagonal more than makes up for them.
    N.add_element(i, i, 0, 0.5);
    // (x-1, y-1) of grid point (x, y), and (x+2, y) for every third point: not symmetric.
    if (i > 151 && (i - 1) % 150 != 0) N.add_element(i, i - 151, 0, -0.25);
    // The column test keeps the new entry on the same grid line: row 147 couples to 149, while row
    // 150 is skipped because 152 belongs to the next line.
    if (i % 3 == 0 && (i - 1) % 150 < 148) N.add_element(i, i + 2, 0, -0.125);
  }
  for (const bool symmetric : {true, false}) {
    SparseMatrix& A = symmetric ? S : N;
    BuildSetup serial_setup(A, symmetric), team_setup(A, symmetric);
    team_setup.s.team = &team;
    IluPreconditioner serial, on_team;
    ASSERT_TRUE(serial.build(serial_setup.s));
    ASSERT_TRUE(on_team.build(team_setup.s));
    // Had the team object fallen back to serial actions, the comparisons below would pass without
    // testing the team code.
    EXPECT_FALSE(on_team.serial_actions()) << symmetric;
    // The same factor, pair for pair.
    const SparseMatrix& F = serial.factor();
    const SparseMatrix& G = on_team.factor();
    ASSERT_EQ(F.nrows(), G.nrows());
    for (int i = 1; i <= F.nrows(); ++i) {
      const LDVector& a = F.row(i);
      const LDVector& b = G.row(i);
      ASSERT_EQ(a.length, b.length) << symmetric << " row " << i;
      for (int p = 1; p <= a.length; ++p) {
        ASSERT_EQ(a.keys[p], b.keys[p]) << symmetric << " row " << i;
        // The values are compared without a tolerance: sharing the work among threads must not
        // change even the rounding.
        ASSERT_EQ(a.values[p], b.values[p]) << symmetric << " row " << i;
      }
    }
    EXPECT_TRUE(same_elements(serial.pivots(), on_team.pivots())) << symmetric;
    const DVector v = test_vector(A.nrows());
    // Which form runs may change from one application to the next. FormChoice's own tests show
    // trials ending after two or six runs, so ten rounds go past them.
    for (int k = 0; k < 10; ++k) {
      DVector a, b;
      serial.apply(a, v, nullptr);
      on_team.apply(b, v, nullptr);
      EXPECT_TRUE(same_elements(a, b)) << symmetric << " apply " << k;
      serial.apply_transposed(a, v, nullptr);
      on_team.apply_transposed(b, v, nullptr);
      EXPECT_TRUE(same_elements(a, b)) << symmetric << " transposed " << k;
      // The halves are compared for the symmetric matrix alone, since the non-symmetric
      // factorisation has no split form.
      if (symmetric) {
        serial.apply_left(a, v);
        on_team.apply_left(b, v);
        EXPECT_TRUE(same_elements(a, b)) << "left " << k;
        serial.apply_right(a, v);
        on_team.apply_right(b, v);
        EXPECT_TRUE(same_elements(a, b)) << "right " << k;
      }
    }
  }
}
