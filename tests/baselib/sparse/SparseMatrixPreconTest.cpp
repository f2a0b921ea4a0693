// The preconditioner builders of the sparse matrix: block inverses and inverse square roots
// against dense inverses, the coupling block's Schur stand-in, singular blocks, the uniform
// form, LAPACK block factors, the band part and the block-diagonal extraction.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "dense/DBandMatrix.h"
#include "dense/DMatrix.h"
#include "dense/DMatrixV.h"
#include "support/KrylovSystems.h"
#include "vector/LVectorV.h"
#include "support/LogCapture.h"
#include "dense/MathWork.h"
#include "vector/NVector.h"
#include "sparse/SparseMatrix.h"
#include "support/SparseTestSupport.h"

using krylov_systems::RecordingMatrix;

using sparse_test::block_sizes;

namespace {

// A symmetric positive definite 5x5 matrix with couplings across the (2, 3) block boundary.
void spd5(SparseMatrix& A) {
  sparse_test::load(A, {{4, 1, 0, 0.5, 0},
                        {1, 5, 1, 0, 0},
                        {0, 1, 6, 2, 0},
                        {0.5, 0, 2, 7, 1},
                        {0, 0, 0, 1, 3}});
}

// The dense (rows x columns) block of A at (r0, c0), inverted in place.
DMatrix inverse_block(const SparseMatrix& A, int r0, int n) {
  DMatrix D;
  A.extract_dense_block(D, r0, r0, n, n);
  EXPECT_EQ(D.Invert(current_math_work()), 1);
  return D;
}

// F's dense form.
DMatrix dense(const SparseMatrix& F) {
  DMatrix D;
  F.to_dense_rows(D, 0);
  return D;
}

// Expects D to be the block diagonal of the inverses of A's blocks rows 1..2 and 3..5.
void expect_block_inverses(const SparseMatrix& A, const DMatrix& D, double tolerance) {
  const DMatrix B1 = inverse_block(A, 1, 2), B2 = inverse_block(A, 3, 3);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      double want = 0;
      if (i <= 2 && j <= 2) want = B1(i, j);
      if (i > 2 && j > 2) want = B2(i - 2, j - 2);
      EXPECT_NEAR(D(i, j), want, tolerance) << i << "," << j;
    }
}

TEST(SparseMatrixPrecon, BlockInversesAreDenseBlocksOfTheInverse) {
  SparseMatrix A, F;
  spd5(A);
  const NVector sizes = block_sizes({2, 0, 3});
  ASSERT_TRUE(A.diag_bip(F, sizes, false, 0));
  EXPECT_EQ(F.nrows(), 5);
  // Every column of a block is stored, zeros included, and nothing outside the blocks.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(F.row(i).length, i <= 2 ? 2 : 3) << i;
  expect_block_inverses(A, dense(F), 1e-14);
}

TEST(SparseMatrixPrecon, SymmetricBlocksHoldInverseSquareRoots) {
  SparseMatrix A, F;
  spd5(A);
  ASSERT_TRUE(A.diag_bip(F, block_sizes({2, 3}), true, 0));
  // F F equals the block inverse.
  const DMatrix D = dense(F);
  DMatrix P;
  P.Create(5, 5, 0);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      double s = 0;
      for (int k = 1; k <= 5; ++k) s += D(i, k) * D(k, j);
      P(i, j) = s;
    }
  expect_block_inverses(A, P, 1e-13);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(D(i, j), D(j, i), 1e-14);
}

TEST(SparseMatrixPrecon, CouplingBlockTakesTheSchurStandIn) {
  // Rows 3..4 have no diagonal block of their own (a saddle point): the coupling block
  // receives E^T F E with F the inverse of the first block and E the rows above it.
  SparseMatrix A, F;
  sparse_test::load(A, {{2, 0, 1, 0}, {0, 4, 1, 1}, {1, 1, 0, 0}, {0, 1, 0, 0}});
  ASSERT_TRUE(A.diag_bip(F, block_sizes({2, 2}), false, 2));
  // E = [[1, 0], [1, 1]], F1 = diag(1/2, 1/4): E^T F1 E = [[3/4, 1/4], [1/4, 1/4]], whose
  // inverse is [[2, -2], [-2, 6]].
  EXPECT_NEAR(F.get_element(3, 3), 2, 1e-14);
  EXPECT_NEAR(F.get_element(3, 4), -2, 1e-14);
  EXPECT_NEAR(F.get_element(4, 3), -2, 1e-14);
  EXPECT_NEAR(F.get_element(4, 4), 6, 1e-14);
  // Without the coupling block the empty block is singular.
  EXPECT_FALSE(A.diag_bip(F, block_sizes({2, 2}), false, 0));
}

TEST(SparseMatrixPrecon, SingularBlockFailsAndEndsTheProgress) {
  RecordingMatrix A;
  A.construct1(4, 4);
  // The first 2x2 block stores only zeros: singular, with exactly zero eigenvalues.
  A.set_element(1, 1, 0, 0.0);
  A.set_element(1, 2, 0, 0.0);
  A.set_element(2, 1, 0, 0.0);
  A.set_element(2, 2, 0, 0.0);
  A.set_element(3, 3, 0, 1.0);
  A.set_element(4, 4, 0, 1.0);
  SparseMatrix F;
  for (bool symmetric : {false, true}) {
    A.starts = A.ends = 0;
    EXPECT_FALSE(A.diag_bip(F, block_sizes({2, 2}), symmetric, 0));
    EXPECT_EQ(A.last_label, "Build Preconditioner");
    EXPECT_EQ(A.last_total, 4);
    EXPECT_EQ(A.starts, 1);
    EXPECT_EQ(A.ends, 1);
  }
}

TEST(SparseMatrixPrecon, UniformBlocks) {
  SparseMatrix A, F, G;
  krylov_systems::laplacian_2d(A, 4);  // 16 rows
  ASSERT_TRUE(A.diag_bip(F, 4, true, 0));
  ASSERT_TRUE(A.diag_bip(G, block_sizes({4, 4, 4, 4}), true, 0));
  for (int i = 1; i <= 16; ++i) {
    ASSERT_EQ(F.row(i).length, 4);
    for (int p = 1; p <= 4; ++p) {
      EXPECT_EQ(F.row(i).keys[p], G.row(i).keys[p]);
      EXPECT_EQ(F.row(i).values[p], G.row(i).values[p]);
    }
  }
  LogCapture log(true);
  for (int size : {3, 0}) {
    try {
      A.diag_bip(F, size, false, 0);
      ADD_FAILURE() << size;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Size Mismatch");
    }
  }
}

TEST(SparseMatrixPrecon, ProgressEvery256Blocks) {
  RecordingMatrix A;
  A.identity(600);
  NVector ones(600);
  ones.fill(1);
  SparseMatrix F;
  ASSERT_TRUE(A.diag_bip(F, ones, false, 0));
  EXPECT_EQ(A.update_counts, (std::vector<int>{256, 512}));
  EXPECT_EQ(A.ends, 1);
}

TEST(SparseMatrixPrecon, LapackBlockFactorsWithASingularBlock) {
  SparseMatrix A;
  spd5(A);
  // Make the second block (rows 3..5) singular: row 5 = row 4 within the block.
  A.set_element(5, 3, 0, 2.0);
  A.set_element(5, 4, 0, 7.0);
  A.set_element(5, 5, 0, 1.0);
  DMatrixV factors;
  LVectorV pivots;
  A.diag_bipLU(factors, pivots, block_sizes({2, 0, 3}), 0);
  ASSERT_EQ(factors.length, 3);
  ASSERT_EQ(factors.data[2]->I, 0);
  // Block 1 solves with its LU factors; block 3 is the identity.
  DVector x(5);
  for (int i = 1; i <= 5; ++i) x[i] = i;
  factors.block_solve(x, pivots, 'N');
  DMatrix B1 = inverse_block(A, 1, 2);
  EXPECT_NEAR(x[1], B1(1, 1) * 1 + B1(1, 2) * 2, 1e-14);
  EXPECT_NEAR(x[2], B1(2, 1) * 1 + B1(2, 2) * 2, 1e-14);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(x[i], i);
  factors.release_all(true);
  pivots.release_all(true);
}

TEST(SparseMatrixPrecon, BandKeepsHalfTheBandwidthOnEachSide) {
  SparseMatrix A;
  const int n = 20;
  A.construct1(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A.set_element(i, j, 0, 100.0 * i + j);
  struct Case {
    int bandwidth, half;
  };
  for (const Case c : {Case{10, 5}, Case{11, 5}, Case{1, 0}, Case{0, 0}}) {
    DBandMatrix band;
    A.banding(band, c.bandwidth);
    EXPECT_EQ(band.lower, c.half);
    EXPECT_EQ(band.upper, c.half);
    EXPECT_EQ(band.order(), n);
    for (int i = 1; i <= n; ++i)
      for (int j = std::max(1, i - c.half); j <= std::min(n, i + c.half); ++j)
        EXPECT_EQ(band.element(i, j), 100.0 * i + j);
  }
}

TEST(SparseMatrixPrecon, BlockDiagonalExtraction) {
  SparseMatrix A, M;
  spd5(A);
  A.extract_block_diagonal(M, block_sizes({2, 3}));
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(M.row(i).length, i <= 2 ? 2 : 3);
    for (int j = 1; j <= 5; ++j) {
      const bool inside = (i <= 2) == (j <= 2);
      EXPECT_EQ(M.get_element(i, j), inside ? A.get_element(i, j) : 0.0);
    }
  }
  // The zero of (3, 5) is stored: blocks are full.
  double v = 1;
  EXPECT_GT(M.find_element(3, 5, v), 0);
  EXPECT_EQ(v, 0.0);
}

}  // namespace
