// Tests of the incomplete factorisations of the sparse matrix and of the triangular and
// Gauss-Seidel solves: known factors, solves against dense references, the LU factorisation
// against a plain column sweep over all rows, errors, progress and stop requests.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dense/DMatrix.h"
#include "dense/DTensor3.h"
#include "support/KrylovSystems.h"
#include "base/ServiceThreadVector.h"
#include "sparse/LevelSchedule.h"
#include "sparse/SparseMatrix.h"
#include "sparse/TeamTriangles.h"
#include "support/SparseTestSupport.h"

namespace {

using krylov_systems::RecordingMatrix;
using sparse_test::Dense;
using sparse_test::load;
using sparse_test::raised;
using sparse_test::random_vector;
using sparse_test::vec;

// A recording matrix that also keeps every progress label in order.
class LabelMatrix : public RecordingMatrix {
public:
  std::vector<std::string> labels;
  int progress_start(const char* label, int total) override {
    labels.emplace_back(label);
    return RecordingMatrix::progress_start(label, total);
  }
};

// y = M x for a dense table.
std::vector<double> dense_times(const Dense& M, const DVector& x) {
  std::vector<double> y(M.size(), 0.0);
  for (size_t i = 0; i < M.size(); ++i) {
    long double s = 0;
    for (size_t j = 0; j < M[i].size(); ++j) s += M[i][j] * x[static_cast<int>(j) + 1];
    y[i] = static_cast<double>(s);
  }
  return y;
}

Dense dense_product(const Dense& A, const Dense& B) {
  const size_t n = A.size(), m = B[0].size(), k = B.size();
  Dense C(n, std::vector<double>(m, 0.0));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < m; ++j)
      for (size_t l = 0; l < k; ++l) C[i][j] += A[i][l] * B[l][j];
  return C;
}

Dense dense_transpose(const Dense& A) {
  Dense T(A[0].size(), std::vector<double>(A.size(), 0.0));
  for (size_t i = 0; i < A.size(); ++i)
    for (size_t j = 0; j < A[i].size(); ++j) T[j][i] = A[i][j];
  return T;
}

// max |M y - b| over max |b|.
double dense_residual(const Dense& M, const DVector& y, const DVector& b) {
  const std::vector<double> My = dense_times(M, y);
  double e = 0, s = 0;
  for (int i = 1; i <= b.length; ++i) {
    e = std::max(e, std::fabs(My[static_cast<size_t>(i) - 1] - b[i]));
    s = std::max(s, std::fabs(b[i]));
  }
  return e / s;
}

// A random square matrix with every diagonal stored and dominant: off-diagonal pairs with
// the given density, values in [-1, 1], diagonal 2 + the row's count of pairs.
void dominant_random(SparseMatrix& A, int n, double density, uint32_t seed) {
  sparse_test::random_matrix(A, n, n, density, seed);
  for (int i = 1; i <= n; ++i) A.set_element(i, i, 0, 2.0 + A.row(i).length);
}

// The LU factorisation as a plain column sweep over every row k = 1..i of each column i,
// written from its description with element look-ups.
void reference_ilu(const SparseMatrix& A, SparseMatrix& F, std::vector<double>& d) {
  const int n = A.nrows();
  F.pattern_like(A);
  d.assign(static_cast<size_t>(n) + 1, 0.0);
  std::vector<double> w(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= i; ++k) {
      const LDVector& rk = F.row(k);
      if (rk.length == 0 || rk.keys[rk.length] < i) {
        w[k] = 0.0;
        continue;
      }
      long double s = 0;
      for (int p = 1; p <= rk.length && rk.keys[p] < k; ++p)
        s += static_cast<long double>(rk.values[p]) * w[rk.keys[p]];
      double a = 0;
      if (const int pos = A.find_element(k, i, a); pos > 0) {
        F.edit_row(k).values[pos] = static_cast<double>(a - s);
        w[k] = F.row(k).values[pos];
      } else {
        w[k] = static_cast<double>(-s);
      }
    }
    d[i] = w[i];
    for (int m = i + 1; m <= n; ++m) {
      const LDVector& rm = F.row(m);
      if (rm.length == 0 || rm.keys[1] > i) continue;
      double a = 0;
      const int pos = A.find_element(m, i, a);
      if (pos == 0) continue;
      long double s = 0;
      for (int p = 1; p <= rm.length && rm.keys[p] < i; ++p)
        s += static_cast<long double>(rm.values[p]) * w[rm.keys[p]];
      F.edit_row(m).values[pos] = static_cast<double>((a - s) / d[i]);
    }
  }
}

// ---- rowdot.

TEST(SparseMatrixFactor, RowdotSumsSharedColumnsBelowTheLimit) {
  SparseMatrix A;
  load(A, {{2, 0, 4, 0, 6}, {1, 5, 7, 0, 9}, {0, 0, 0, 0, 0}});
  EXPECT_EQ(A.rowdot(1, 2, 5), 2.0L * 1 + 4.0L * 7);
  EXPECT_EQ(A.rowdot(1, 2, 3), 2.0L);
  EXPECT_EQ(A.rowdot(2, 1, 5), 2.0L * 1 + 4.0L * 7);
  EXPECT_EQ(A.rowdot(1, 3, 5), 0.0L);  // an empty partner row
  EXPECT_EQ(A.rowdot(1, 1, 1), 0.0L);
}

TEST(SparseMatrixFactor, RowdotWithoutTheLimitColumnLogsAndRaises) {
  SparseMatrix A;
  load(A, {{2, 0, 4, 0, 6}, {1, 5, 7, 0, 9}, {0, 0, 0, 0, 0}});
  struct Case {
    int i, j, limit;
    const char* line;
  };
  const Case cases[] = {
      {1, 2, 4, "NO ROWDOT ELEMENT, LISTI=3, COL=5, LIM=4\n"},
      {1, 2, 9, "NO ROWDOT ELEMENT, LISTI=4, COL=0, LIM=9\n"},
      {2, 1, 4, "NO ROWDOT ELEMENT, LISTI=4, COL=5, LIM=4\n"},
      {3, 1, 1, "NO ROWDOT ELEMENT, LISTI=1, COL=0, LIM=1\n"},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(raised([&] { (void)A.rowdot(c.i, c.j, c.limit); }, &log), "NO ROWDOT ELEMENT");
    EXPECT_EQ(log.substr(0, std::string(c.line).size() + 24),
              std::string(c.line) + "TRAP: NO ROWDOT ELEMENT\n")
        << c.line;
  }
}

// ---- Incomplete Cholesky.

TEST(SparseMatrixFactor, IcholeskyOfTwoByTwoGivesTheBoostedFactor) {
  SparseMatrix A, F;
  load(A, {{4, 2}, {2, 3}});
  ASSERT_TRUE(F.icholesky_of(A, 0));
  const double r1 = 1.0 / std::sqrt(static_cast<double>(1.01L * 4.0));
  const double l21 = static_cast<double>(2.0L * r1);
  const double m2 = static_cast<double>(1.01L * 3.0 - static_cast<long double>(l21) * l21);
  ASSERT_EQ(F.row(1).length, 2);
  ASSERT_EQ(F.row(2).length, 2);
  EXPECT_EQ(F.get_element(1, 1), r1);
  EXPECT_EQ(F.get_element(2, 1), l21);
  EXPECT_EQ(F.get_element(1, 2), l21);  // the transpose pass
  EXPECT_EQ(F.get_element(2, 2), 1.0 / std::sqrt(m2));
  // Against the formulas: pivot 1 = 4.04, L_21 = 2 / sqrt(4.04), pivot 2 = 3.03 - L_21^2.
  EXPECT_NEAR(1.0 / (r1 * r1), 4.04, 1e-14);
  EXPECT_NEAR(l21, 2.0 / std::sqrt(4.04), 1e-15);
  EXPECT_NEAR(m2, 3.03 - 4.0 / 4.04, 1e-14);
  EXPECT_FALSE(F.factor_stopped());
}

TEST(SparseMatrixFactor, IcholeskyFailuresAndNegativePivots) {
  // [[1, 2], [2, 1]]: pivot 1 = 1.01, pivot 2 = 1.01 - 4/1.01 < 0.
  const double m2 = static_cast<double>(
      1.01L * 1.0 - std::pow(static_cast<long double>(static_cast<double>(
                                 2.0L * (1.0 / std::sqrt(static_cast<double>(1.01L))))),
                             2));
  struct Case {
    const char* name;
    Dense table;
    int negative_row;
    bool ok;
  };
  const Case cases[] = {
      {"negative second pivot, row 0", {{1, 2}, {2, 1}}, 0, false},
      {"negative second pivot, row 1", {{1, 2}, {2, 1}}, 1, true},
      {"negative second pivot, row 2", {{1, 2}, {2, 1}}, 2, false},
      {"negative first pivot, row 1", {{-1, 0}, {0, 1}}, 1, false},
      {"negative first pivot, row -1", {{-1, 0}, {0, 1}}, -1, true},
      {"zero pivot", {{1, 0}, {0, 0}}, 0, false},
      {"empty row", {{1, 0}, {0, 0}}, 0, false},
      {"not a number", {{1, 0}, {0, NAN}}, 5, false},
  };
  for (const Case& c : cases) {
    SparseMatrix A;
    load(A, c.table, std::string(c.name) == "zero pivot");
    RecordingMatrix F;
    EXPECT_EQ(F.icholesky_of(A, c.negative_row), c.ok) << c.name;
    EXPECT_EQ(F.starts, F.ends) << c.name;
    EXPECT_EQ(F.starts, c.ok ? 2 : 1) << c.name;
    EXPECT_FALSE(F.factor_stopped()) << c.name;
  }
  SparseMatrix A, F;
  load(A, {{1, 2}, {2, 1}});
  ASSERT_TRUE(F.icholesky_of(A, 1));
  EXPECT_LT(m2, 0.0);
  EXPECT_EQ(F.get_element(2, 2), 1.0 / std::sqrt(-m2));
}

// For a tridiagonal matrix nothing is dropped: L L^T = A + 0.01 diag(A) exactly, so one
// lu_solve with the factor solves that system.
TEST(SparseMatrixFactor, IcholeskyOfTridiagonalFactorsTheBoostedMatrix) {
  const int n = 40;
  SparseMatrix A, F, F2, B;
  A.construct1(n, n);
  B.construct1(n, n);
  for (int i = 1; i <= n; ++i) {
    const double a = 2.5 + 0.01 * i;
    A.set_element(i, i, 0, a);
    B.set_element(i, i, 0, 1.01 * a);
    if (i > 1) {
      A.set_element(i, i - 1, 0, -1.0 + 0.003 * i);
      B.set_element(i, i - 1, 0, -1.0 + 0.003 * i);
    }
    if (i < n) {
      A.set_element(i, i + 1, 0, -1.0 + 0.003 * (i + 1));
      B.set_element(i, i + 1, 0, -1.0 + 0.003 * (i + 1));
    }
  }
  ASSERT_TRUE(F.icholesky_of(A, 0));
  const DVector b = random_vector(n, 3);
  DVector y;
  F.lu_solve(y, b);
  EXPECT_LT(krylov_systems::relative_residual(B, y, b), 1e-14);
  // In place gives the same factor.
  F2.copy_rows(A, 0, 0);
  ASSERT_TRUE(F2.icholesky(0));
  EXPECT_EQ(sparse_test::matrix_text(F2), sparse_test::matrix_text(F));
  // Taking its own pattern does not lose the values.
  F2.copy_rows(A, 0, 0);
  ASSERT_TRUE(F2.icholesky_of(F2, 0));
  EXPECT_EQ(sparse_test::matrix_text(F2), sparse_test::matrix_text(F));
}

TEST(SparseMatrixFactor, IcholeskyAddsMissingMirrorsAsZero) {
  // Row 1 stores column 3, row 3 does not store column 1.
  SparseMatrix A;
  load(A, {{4, 1, 1}, {1, 4, 0}, {0, 0, 4}});
  for (int in_place = 0; in_place < 2; ++in_place) {
    SparseMatrix F;
    bool ok;
    if (in_place) {
      F.copy_rows(A, 0, 0);
      ok = F.icholesky(0);
    } else {
      ok = F.icholesky_of(A, 0);
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(F.row(3).length, 2) << in_place;
    EXPECT_EQ(F.row(3).keys[1], 1);
    EXPECT_EQ(F.get_element(3, 1), 0.0);
    EXPECT_EQ(F.get_element(1, 3), 0.0);
    EXPECT_EQ(F.get_element(1, 2), F.get_element(2, 1));
    EXPECT_EQ(F.get_element(3, 3), 1.0 / std::sqrt(static_cast<double>(1.01L * 4)));
  }
}

// The rows pass of the incomplete Cholesky factorisation by its plain rule, pair by pair: row
// i's pair (i, c), c <= i, takes h = the sum over the columns k < c that rows i and c both
// store of L_ik L_ck (extended, in ascending k, each L_ck searched for in row c), then
// 1 / sqrt(1.01 a_ii - h) on the diagonal and (a_ic - h) L_cc elsewhere (L_cc the reciprocal
// pivot). Only the lower pairs and the pivots are formed; the upper ones are left as they are.
void plain_cholesky_rows(SparseMatrix& L, const SparseMatrix& A) {
  L.copy_rows(A, 0, 0);
  const int n = L.nrows();
  for (int i = 1; i <= n; ++i) {
    LDVector& ri = L.edit_row(i);
    const LDVector& ai = A.row(i);
    for (int p = 1; p <= ri.length && ri.keys[p] <= i; ++p) {
      const int c = ri.keys[p];
      const LDVector& rc = L.row(c);
      long double h = 0;
      for (int q = 1; q <= ri.length && ri.keys[q] < c; ++q)
        for (int e = 1; e <= rc.length; ++e)
          if (rc.keys[e] == ri.keys[q]) h += static_cast<long double>(ri.values[q]) * rc.values[e];
      if (c == i) {
        ri.values[p] = 1.0 / std::sqrt(static_cast<double>(1.01L * ai.values[p] - h));
      } else {
        double pivot = 0;
        for (int e = 1; e <= rc.length; ++e)
          if (rc.keys[e] == c) pivot = rc.values[e];
        ri.values[p] = static_cast<double>((ai.values[p] - h) * pivot);
      }
    }
  }
}

// The factor's lower pairs and pivots are bitwise those of the plain rule, serially and on
// teams of 2, 3 and 8 (by the patches or the lower schedule), on rows in grid order and
// scattered, with uneven values, and with upper pairs lacking their mirrors in grid order
// (the mirrors the transpose adds hold 0.0).
TEST(SparseMatrixFactor, IcholeskyRowsAreThePlainRuleBitwise) {
  SparseMatrix grid, skewed_rows, uneven;
  krylov_systems::laplacian_2d(grid, 40);
  krylov_systems::skewed_grid(skewed_rows, 40);
  uneven.copy_rows(grid, 0, 0);
  for (int i = 1; i <= uneven.nrows(); ++i) {
    LDVector& r = uneven.edit_row(i);
    for (int p = 1; p <= r.length; ++p)
      if (r.keys[p] != i) r.values[p] *= 1.0 + 0.1 * std::sin(0.37 * (i + r.keys[p]));
  }
  struct Case {
    const char* name;
    SparseMatrix A;
  };
  std::vector<Case> cases(5);
  cases[0].name = "grid";
  cases[0].A.copy_rows(grid, 0, 0);
  cases[1].name = "skewed";
  cases[1].A.copy_rows(skewed_rows, 0, 0);
  cases[2].name = "uneven";
  cases[2].A.copy_rows(uneven, 0, 0);
  cases[3].name = "grid scattered";
  krylov_systems::scattered(cases[3].A, grid, 3);
  cases[4].name = "uneven scattered";
  krylov_systems::scattered(cases[4].A, uneven, 3);
  sparse_test::ParallelRows every(0);
  for (const Case& c : cases) {
    SparseMatrix plain;
    plain_cholesky_rows(plain, c.A);
    auto expect_rows = [&](const SparseMatrix& F, const std::string& form) {
      ASSERT_EQ(F.nrows(), plain.nrows()) << c.name << " " << form;
      for (int i = 1; i <= F.nrows(); ++i) {
        const LDVector& f = F.row(i);
        const LDVector& e = plain.row(i);
        // The pairs up to the diagonal are the plain rule's; the transpose may have added
        // mirrors there, as 0.0.
        int q = 1;
        for (int p = 1; p <= f.length && f.keys[p] <= i; ++p) {
          while (q <= e.length && e.keys[q] < f.keys[p]) ++q;
          const bool added = q > e.length || e.keys[q] != f.keys[p];
          const double expected = added ? 0.0 : e.values[q];
          ASSERT_EQ(std::bit_cast<uint64_t>(f.values[p]), std::bit_cast<uint64_t>(expected))
              << c.name << " " << form << " row " << i << " column " << f.keys[p];
        }
        int lower = 0, plain_lower = 0;
        for (int p = 1; p <= f.length && f.keys[p] <= i; ++p) ++lower;
        for (int p = 1; p <= e.length && e.keys[p] <= i; ++p) ++plain_lower;
        ASSERT_GE(lower, plain_lower) << c.name << " " << form << " row " << i;
      }
    };
    SparseMatrix serial;
    ASSERT_TRUE(serial.icholesky_of(c.A, 0)) << c.name;
    expect_rows(serial, "serial");
    for (int workers : {2, 3, 8}) {
      ServiceThreadVector team(workers, stdout, stdout);
      SparseMatrix scheduled, by_patches;
      LevelSchedule lower, patch_lower;
      TeamTriangles patches;
      ASSERT_TRUE(scheduled.icholesky_of(c.A, 0, lower, &team)) << c.name;
      expect_rows(scheduled, "scheduled on " + std::to_string(workers));
      ASSERT_TRUE(by_patches.icholesky_of(c.A, 0, patch_lower, patches, workers, &team)) << c.name;
      expect_rows(by_patches, "patches on " + std::to_string(workers));
    }
  }
}

TEST(SparseMatrixFactor, IcholeskyOnLaplacianIsAGoodPreconditioner) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 30);
  LabelMatrix F;
  ASSERT_TRUE(F.icholesky_of(A, 0));
  EXPECT_EQ(F.labels, (std::vector<std::string>{"Factoring", "Transpose"}));
  EXPECT_EQ(F.ends, 2);
  EXPECT_EQ(F.ticks, 18);  // rows 100, 200, ..., 900 in each pass
  EXPECT_EQ(F.stop_calls, 9);
  EXPECT_EQ(F.update_counts, (std::vector<int>{256, 512, 768, 256, 512, 768}));
  // Both triangles hold the same L.
  for (int i = 1; i <= A.nrows(); ++i)
    for (int p = 1; p <= F.row(i).length; ++p) {
      const int c = F.row(i).keys[p];
      if (c != i) {
        EXPECT_EQ(F.row(i).values[p], F.get_element(c, i)) << i << " " << c;
      }
    }
  // One application removes most of the residual of a rough vector.
  const DVector b = random_vector(A.nrows(), 11);
  DVector y;
  F.lu_solve(y, b);
  const double r = krylov_systems::relative_residual(A, y, b);
  EXPECT_LT(r, 0.25);
  DVector jacobi(A.nrows());
  for (int i = 1; i <= A.nrows(); ++i) jacobi[i] = b[i] / 4.0;
  EXPECT_LT(r, 0.5 * krylov_systems::relative_residual(A, jacobi, b));
}

TEST(SparseMatrixFactor, IcholeskyStopDuringTransposeIsReportedAndEndsTheProgress) {
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, 30);
  LabelMatrix F;
  F.stop_after = 2;
  EXPECT_FALSE(F.icholesky_of(A, 0));
  EXPECT_TRUE(F.factor_stopped());
  EXPECT_EQ(F.labels, (std::vector<std::string>{"Factoring", "Transpose"}));
  EXPECT_EQ(F.starts, 2);
  EXPECT_EQ(F.ends, 2);
  EXPECT_EQ(F.stop_calls, 2);  // rows 100 and 200 of the transpose pass
  EXPECT_EQ(F.ticks, 9 + 2);
  // A factorisation that fails on its values is not a stop; the next good one resets it.
  SparseMatrix N;
  load(N, {{-1}});
  F.stop_after = 0;
  EXPECT_FALSE(F.icholesky_of(N, 0));
  EXPECT_FALSE(F.factor_stopped());
  F.copy_rows(A, 0, 0);
  F.stop_after = 1;
  F.stop_calls = 0;
  EXPECT_FALSE(F.icholesky(0));
  EXPECT_TRUE(F.factor_stopped());
  F.stop_after = 0;
  EXPECT_TRUE(F.icholesky_of(A, 0));
  EXPECT_FALSE(F.factor_stopped());
}

TEST(SparseMatrixFactor, FactorisationsRefuseColumnsBeyondTheRows) {
  SparseMatrix A, F;
  load(A, {{4, 1, 1}, {1, 4, 0}});
  DVector d;
  EXPECT_EQ(raised([&] { F.icholesky_of(A, 0); }), "MATRIX SIZE MISMATCH");
  EXPECT_EQ(raised([&] { F.ilu_factor_of(A, d); }), "MATRIX SIZE MISMATCH");
  EXPECT_EQ(raised([&] { A.ilu_factor(d); }), "MATRIX SIZE MISMATCH");
}

// ---- Incomplete LU.

// A non-symmetric tridiagonal matrix: the factor is its exact LU factorisation.
void tridiagonal(SparseMatrix& A, int n) {
  A.construct1(n, n);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) A.set_element(i, i - 1, 0, -1.0 - 0.02 * i);
    A.set_element(i, i, 0, 3.0 + 0.1 * (i % 3));
    if (i < n) A.set_element(i, i + 1, 0, -0.5 + 0.01 * i);
  }
}

TEST(SparseMatrixFactor, IluOfTridiagonalIsItsExactLu) {
  const int n = 30;
  SparseMatrix A;
  tridiagonal(A, n);
  LabelMatrix F;
  DVector d;
  F.ilu_factor_of(A, d);
  EXPECT_EQ(F.labels, (std::vector<std::string>{"Factoring"}));
  EXPECT_EQ(F.ends, 1);
  ASSERT_EQ(d.length, n);
  double u = A.get_element(1, 1);
  EXPECT_EQ(d[1], u);
  for (int i = 2; i <= n; ++i) {
    const double l = static_cast<double>(static_cast<long double>(A.get_element(i, i - 1)) / u);
    EXPECT_EQ(F.get_element(i, i - 1), l) << i;
    EXPECT_EQ(F.get_element(i - 1, i), A.get_element(i - 1, i)) << i;
    u = static_cast<double>(A.get_element(i, i) - static_cast<long double>(l) * A.get_element(i - 1, i));
    EXPECT_EQ(d[i], u) << i;
    EXPECT_EQ(F.get_element(i, i), u) << i;
  }
  const DVector b = random_vector(n, 5);
  DVector y;
  F.ilu_solve(y, d, b);
  EXPECT_LT(krylov_systems::relative_residual(A, y, b), 1e-15);
  EXPECT_EQ(F.diag_pos.length, n);
  EXPECT_EQ(F.diag_pos[1], 1);
  EXPECT_EQ(F.diag_pos[5], 2);
}

// A band matrix with its whole band stored loses no fill, so the factor is exact and both
// solves solve: with A and with A^T.
TEST(SparseMatrixFactor, IluSolvesWithTheMatrixAndItsTranspose) {
  const int n = 25, band = 3;
  SparseMatrix A;
  A.construct1(n, n);
  const DVector v = random_vector(n * (2 * band + 1), 17);
  int t = 1;
  for (int i = 1; i <= n; ++i)
    for (int j = std::max(1, i - band); j <= std::min(n, i + band); ++j, ++t)
      A.set_element(i, j, 0, i == j ? 8.0 : v[t]);
  SparseMatrix F;
  DVector d;
  F.ilu_factor_of(A, d);
  const DVector b = random_vector(n, 23);
  DVector y, z;
  F.ilu_solve(y, d, b);
  EXPECT_LT(krylov_systems::relative_residual(A, y, b), 1e-14);
  F.ilu_solve_transposed(z, d, b);
  DVector Atz;
  A.mtv(Atz, z);
  double e = 0;
  for (int i = 1; i <= n; ++i) e = std::max(e, std::fabs(Atz[i] - b[i]));
  EXPECT_LT(e, 1e-14);
  // In place, and a right side that is also the result.
  SparseMatrix G;
  DVector dg;
  G.copy_rows(A, 0, 0);
  G.ilu_factor(dg);
  EXPECT_EQ(sparse_test::matrix_text(G), sparse_test::matrix_text(F));
  DVector w;
  w.copy(b);
  G.ilu_solve(w, dg, w);
  EXPECT_EQ(sparse_test::values_of(w), sparse_test::values_of(y));
  w.copy(b);
  G.ilu_solve_transposed(w, dg, w);
  EXPECT_EQ(sparse_test::values_of(w), sparse_test::values_of(z));
}

TEST(SparseMatrixFactor, IluMatchesThePlainColumnSweep) {
  struct Case {
    int n;
    double density;
    uint32_t seed;
  };
  const Case cases[] = {{12, 0.3, 1}, {30, 0.15, 2}, {40, 0.08, 3}, {25, 0.5, 4}, {60, 0.04, 5}};
  for (const Case& c : cases) {
    SparseMatrix A, F, R;
    dominant_random(A, c.n, c.density, c.seed);
    DVector d;
    std::vector<double> dr;
    F.ilu_factor_of(A, d);
    reference_ilu(A, R, dr);
    EXPECT_EQ(sparse_test::matrix_text(F), sparse_test::matrix_text(R)) << c.seed;
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(d[i], dr[static_cast<size_t>(i)]) << c.seed << " " << i;
      for (int p = 1; p <= F.row(i).length; ++p)
        ASSERT_EQ(F.row(i).values[p], R.row(i).values[p]) << c.seed << " row " << i;
    }
  }
  // A row without its diagonal and rows that reach far to the right: the same result.
  SparseMatrix A, F, R;
  load(A, {{4, 1, 0, 0, 2}, {1, 5, 1, 0, 0}, {0, 2, 0, 0, 1}, {1, 1, 0, 3, 0}, {1, 0, 2, 0, 6}});
  DVector d;
  std::vector<double> dr;
  F.ilu_factor_of(A, d);
  reference_ilu(A, R, dr);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(d[i], dr[static_cast<size_t>(i)]) << i;
    for (int p = 1; p <= F.row(i).length; ++p)
      EXPECT_EQ(F.row(i).values[p], R.row(i).values[p]) << i;
  }
}

// Larger patterns: a grid Laplacian (banded), and the same with a dense last row and column
// (every row then reaches the last column).
TEST(SparseMatrixFactor, IluMatchesThePlainColumnSweepOnGridPatterns) {
  for (int dense = 0; dense < 2; ++dense) {
    SparseMatrix L, A, F, R;
    krylov_systems::laplacian_2d(L, 15);
    const int n = L.nrows() + dense;
    A.construct1(n, n);
    for (int i = 1; i <= L.nrows(); ++i)
      for (int p = 1; p <= L.row(i).length; ++p)
        A.set_element(i, L.row(i).keys[p], 0, L.row(i).values[p] + 0.001 * (i % 7));
    if (dense) {
      for (int i = 1; i < n; ++i) {
        A.set_element(i, n, 0, 0.01 * (1 + i % 5));
        A.set_element(n, i, 0, -0.02 * (1 + i % 3));
      }
      A.set_element(n, n, 0, 50.0);
    }
    DVector d;
    std::vector<double> dr;
    F.ilu_factor_of(A, d);
    reference_ilu(A, R, dr);
    for (int i = 1; i <= n; ++i) {
      ASSERT_EQ(d[i], dr[static_cast<size_t>(i)]) << dense << " " << i;
      for (int p = 1; p <= F.row(i).length; ++p)
        ASSERT_EQ(F.row(i).values[p], R.row(i).values[p]) << dense << " row " << i;
    }
  }
}

TEST(SparseMatrixFactor, IluZeroPivotGivesNonFiniteValues) {
  SparseMatrix A, F;
  load(A, {{1, 1}, {1, 1}});
  DVector d;
  F.ilu_factor_of(A, d);
  EXPECT_EQ(d[2], 0.0);
  DVector y;
  F.ilu_solve(y, d, vec({1, 1}));
  EXPECT_FALSE(std::isfinite(y[2]));
}

// ---- Diagonal positions and Gauss-Seidel solves.

TEST(SparseMatrixFactor, FindDiagonals) {
  SparseMatrix A;
  load(A, {{1, 2, 0, 0}, {3, 4, 5, 0}, {0, 6, 0, 7}, {0, 0, 8, 9}});
  EXPECT_EQ(raised([&] { A.find_diagonals(); }), "No Diagonal Element");
  DVector y;
  EXPECT_EQ(raised([&] { A.sgs_solve(y, vec({1, 2, 3, 4})); }), "No Diagonal Element");
  A.set_element(3, 3, 0, 10);
  A.find_diagonals();
  ASSERT_EQ(A.diag_pos.length, 4);
  const std::vector<int> expected{1, 2, 2, 2};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(A.diag_pos[i], expected[static_cast<size_t>(i) - 1]);
}

// The symmetric Gauss-Seidel matrix of a table: (D + L) D^-1 (D + U).
Dense sgs_matrix(const Dense& A) {
  const size_t n = A.size();
  Dense DL(n, std::vector<double>(n, 0.0)), Dinv = DL, DU = DL;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      if (j <= i) DL[i][j] = A[i][j];
      if (j >= i) DU[i][j] = A[i][j];
    }
  for (size_t i = 0; i < n; ++i) Dinv[i][i] = 1.0 / A[i][i];
  return dense_product(dense_product(DL, Dinv), DU);
}

TEST(SparseMatrixFactor, SgsSolvesAgainstTheDenseMatrix) {
  const Dense table{{4, -1, 0, 2, 0},
                    {1, 5, -2, 0, 0},
                    {0, 3, 6, 1, -1},
                    {-2, 0, 1, 7, 2},
                    {0, 1, 0, -3, 5}};
  SparseMatrix A;
  load(A, table);
  const Dense M = sgs_matrix(table);
  const DVector b = vec({1, -2, 3, 0.5, 4});
  DVector y, z;
  A.sgs_solve(y, b);
  EXPECT_LT(dense_residual(M, y, b), 1e-15);
  A.sgs_solve_transposed(z, b);
  EXPECT_LT(dense_residual(dense_transpose(M), z, b), 1e-15);
  // With positions from find_diagonals only, and with stale positions of another pattern.
  SparseMatrix B;
  load(B, table);
  B.find_diagonals();
  DVector z2;
  B.sgs_solve_transposed(z2, b);
  EXPECT_EQ(sparse_test::values_of(z2), sparse_test::values_of(z));
  B.diag_pos[3] = 1;
  B.sgs_solve_transposed(z2, b);
  EXPECT_EQ(sparse_test::values_of(z2), sparse_test::values_of(z));
}

// The inverses of the diagonal blocks of size bs of a table.
DTensor3 block_inverses(const Dense& A, int bs) {
  const int n = static_cast<int>(A.size()), nb = n / bs;
  DTensor3 T;
  T.Create(nb, bs, bs, nb);
  for (int k = 1; k <= nb; ++k) {
    const int f = (k - 1) * bs;
    if (bs == 1) {
      T.element(k, 1, 1) = 1.0 / A[f][f];
    } else {
      const double a = A[f][f], b = A[f][f + 1], c = A[f + 1][f], d = A[f + 1][f + 1];
      const double det = a * d - b * c;
      T.element(k, 1, 1) = d / det;
      T.element(k, 1, 2) = -b / det;
      T.element(k, 2, 1) = -c / det;
      T.element(k, 2, 2) = a / det;
    }
  }
  return T;
}

// (D_B + L_B) D_B^-1 (D_B + U_B) for blocks of size bs.
Dense block_sgs_matrix(const Dense& A, const DTensor3& T, int bs) {
  const size_t n = A.size();
  Dense DL(n, std::vector<double>(n, 0.0)), Dinv = DL, DU = DL;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const size_t bi = i / bs, bj = j / bs;
      if (bj <= bi) DL[i][j] = A[i][j];
      if (bj >= bi) DU[i][j] = A[i][j];
      if (bi == bj)
        Dinv[i][j] = T.element(static_cast<int>(bi) + 1, static_cast<int>(i % bs) + 1,
                               static_cast<int>(j % bs) + 1);
    }
  return dense_product(dense_product(DL, Dinv), DU);
}

TEST(SparseMatrixFactor, BlockSgsSolves) {
  const Dense table{{5, 1, 0, -1, 0, 2},  {2, 6, 1, 0, 0, 0},  {0, -1, 7, 2, 1, 0},
                    {1, 0, 3, 6, 0, -2}, {0, 2, 0, 1, 8, 1},  {-1, 0, 0, 2, 3, 9}};
  SparseMatrix A;
  load(A, table);
  const DVector b = vec({1, 2, -1, 0.5, 3, -2});
  DVector y1, y;
  A.sgs_solve(y1, b);
  DTensor3 T1 = block_inverses(table, 1);
  A.bsgs_solve(y, T1, b);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(y[i], y1[i], 1e-15) << i;
  EXPECT_EQ(A.work.length, 1);
  DTensor3 T2 = block_inverses(table, 2);
  SparseMatrix B;
  load(B, table);
  B.bsgs_solve(y, T2, b);
  EXPECT_LT(dense_residual(block_sgs_matrix(table, T2, 2), y, b), 1e-15);
  EXPECT_EQ(B.diag_pos.length, 6);
  // Blocks that do not cover the rows.
  DTensor3 T4;
  T4.Create(1, 4, 4, 1);
  EXPECT_EQ(raised([&] { B.bsgs_solve(y, T4, b); }), "MATRIX SIZE MISMATCH");
}

TEST(SparseMatrixFactor, BsgsSolvetAlwaysRaises) {
  SparseMatrix A;
  load(A, {{2, 1}, {1, 2}});
  DTensor3 T = block_inverses({{2, 1}, {1, 2}}, 1);
  DVector y;
  EXPECT_EQ(raised([&] { A.bsgs_solvet(y, T, vec({1, 2})); }), "bsgs_solvet not implemented");
  EXPECT_EQ(A.work.length, 1);
  EXPECT_EQ(A.cursor.length, 2);
  EXPECT_EQ(y.length, 2);
}

TEST(SparseMatrixFactor, SolvesRefuseWrongLengths) {
  SparseMatrix A, F;
  load(A, {{4, 1, 0}, {1, 4, 1}, {0, 1, 4}});
  DVector d;
  F.ilu_factor_of(A, d);
  const DTensor3 T = block_inverses({{4, 1, 0}, {1, 4, 1}, {0, 1, 4}}, 1);
  const DVector short_b = vec({1, 2}), good_b = vec({1, 2, 3}), short_d = vec({1, 1});
  struct Case {
    const char* name;
    std::function<void(DVector&)> run;
    const char* line;
  };
  const Case cases[] = {
      {"ilu_solve b", [&](DVector& y) { F.ilu_solve(y, d, short_b); }, "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"ilu_solve d", [&](DVector& y) { F.ilu_solve(y, short_d, good_b); }, "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"ilu_solve_transposed b", [&](DVector& y) { F.ilu_solve_transposed(y, d, short_b); },
       "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"ilu_solve_transposed d", [&](DVector& y) { F.ilu_solve_transposed(y, short_d, good_b); },
       "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"sgs_solve", [&](DVector& y) { A.sgs_solve(y, short_b); }, "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"sgs_solve_transposed", [&](DVector& y) { A.sgs_solve_transposed(y, short_b); },
       "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"bsgs_solve", [&](DVector& y) { A.bsgs_solve(y, T, short_b); }, "VECTOR LENGTH ERROR 2 :: 3\n"},
      {"bsgs_solvet", [&](DVector& y) { A.bsgs_solvet(y, T, short_b); }, "VECTOR LENGTH ERROR 2 :: 3\n"},
  };
  for (const Case& c : cases) {
    DVector y;
    std::string log;
    EXPECT_EQ(raised([&] { c.run(y); }, &log), "VECTOR LENGTH ERROR") << c.name;
    EXPECT_EQ(log.substr(0, std::string(c.line).size()), c.line) << c.name;
  }
  DVector y;
  y.copy(d);
  EXPECT_EQ(raised([&] { F.ilu_solve(y, y, good_b); }),
            "SparseMatrix::ilu_solve: the result vector is also an operand");
}

}  // namespace
