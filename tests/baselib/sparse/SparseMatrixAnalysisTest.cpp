// Sparse matrix analyses: the symmetry test and its row tolerance, row sums of squares, the
// envelope and level fill-in patterns on hand-worked examples, and the power iteration
// against known eigenvalues and singular values.
#include "sparse/SparseMatrixAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "support/KrylovSystems.h"
#include "support/LogCapture.h"
#include "math/RANTABLE.h"
#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"
#include "support/SparseTestSupport.h"

using namespace sparse_analysis;

namespace {

struct Entry {
  int row, column;
  double value;
};

void fill(SparseMatrix& A, int rows, int columns, const std::vector<Entry>& entries) {
  A.construct1(rows, columns);
  for (const Entry& e : entries) A.set_element(e.row, e.column, 0, e.value);
}

// The stored pairs of every row as (row, column, value).
std::vector<Entry> pairs_of(const SparseMatrix& A) {
  std::vector<Entry> out;
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& r = A.row(i);
    for (int p = 1; p <= r.length; ++p) out.push_back({i, r.keys[p], r.values[p]});
  }
  return out;
}

bool same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].row != b[k].row || a[k].column != b[k].column || a[k].value != b[k].value)
      return false;
  return true;
}

TEST(SparseMatrixAnalysis, RowSumOfSquares) {
  SparseMatrix A;
  fill(A, 1, 5, {{1, 1, 1.0}, {1, 3, 2.0}, {1, 5, 3.0}});
  EXPECT_EQ(row_sumsq(A, 1, 0), 14.0);
  EXPECT_EQ(row_sumsq(A, 1, 5), 5.0);
  EXPECT_EQ(row_sumsq(A, 1, 3), 1.0);
  EXPECT_EQ(row_sumsq(A, 1, 1), 0.0);
}

TEST(SparseMatrixAnalysis, SymmetryWithinTheRowTolerance) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int first, count;
    double tolerance;
    bool symmetric;
  };
  const Case cases[] = {
      {"mirror within 1e-6 |row|", {{1, 1, 2}, {1, 2, 1}, {2, 1, 1.0000001}, {2, 2, 3}}, 0, 0,
       1e-6, true},
      {"mirror off", {{1, 1, 2}, {1, 2, 1}, {2, 1, 1.1}, {2, 2, 3}}, 0, 0, 1e-6, false},
      {"unmatched small", {{1, 1, 2}, {1, 2, 1e-7}, {2, 2, 3}}, 0, 0, 1e-6, true},
      {"unmatched large", {{1, 1, 2}, {1, 2, 1e-5}, {2, 2, 3}}, 0, 0, 1e-6, false},
      {"empty mirror row", {{1, 1, 2}, {1, 2, 1e-9}}, 0, 0, 1e-6, false},
      {"lower block skipped",
       {{1, 1, 1}, {1, 2, 1}, {2, 1, 5}, {2, 2, 1}, {3, 3, 2}, {3, 4, 1}, {4, 3, 1}, {4, 4, 2}},
       3, 0, 1e-6, true},
      {"whole", {{1, 1, 1}, {1, 2, 1}, {2, 1, 5}, {2, 2, 1}, {3, 3, 2}, {3, 4, 1}, {4, 3, 1},
                 {4, 4, 2}}, 0, 0, 1e-6, false},
      {"leading rows only", {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 9}, {3, 3, 1}},
       1, 2, 1e-6, true},
  };
  for (const Case& c : cases) {
    SparseMatrix A;
    fill(A, 4, 4, c.entries);
    EXPECT_EQ(check_symmetry(A, c.first, c.count, c.tolerance), c.symmetric) << c.what;
  }
  SparseMatrix L, C;
  krylov_systems::laplacian_2d(L, 12);
  krylov_systems::convection_diffusion_1d(C, 50, 0.5);
  EXPECT_TRUE(check_symmetry(L, 0, 0, 1e-6));
  EXPECT_FALSE(check_symmetry(C, 0, 0, 1e-6));
}

// The test by its definition: every pair (i, c) of rows first..first+count-1 (c inside them,
// or i inside and c below them) has a mirror within tol_i = tolerance * |row i|, or is itself
// within tol_i where its mirror is missing; a pair whose mirror row is empty fails. Each
// mirror is found by a scan of its whole row.
bool symmetric_by_definition(const SparseMatrix& A, int first, int count, double tolerance) {
  const int n = A.nrows();
  const int f = first <= 0 ? 1 : first;
  const int last = count <= 0 ? n : std::min(n, f + count - 1);
  for (int i = 1; i <= last; ++i) {
    const LDVector& row = A.row(i);
    double squares = 0;
    for (int p = 1; p <= row.length; ++p) squares += row.values[p] * row.values[p];
    const double tol = tolerance * std::sqrt(squares);
    for (int p = 1; p <= row.length; ++p) {
      const int c = row.keys[p];
      if (c > last || (c < f && i < f)) continue;
      const LDVector& mirror = A.row(c);
      if (mirror.length == 0) return false;
      double m = 0;
      bool found = false;
      for (int q = 1; q <= mirror.length; ++q)
        if (mirror.keys[q] == i) {
          m = mirror.values[q];
          found = true;
        }
      if (std::fabs(found ? row.values[p] - m : row.values[p]) > tol) return false;
    }
  }
  return true;
}

// Random patterns, a share of the mirrors missing (small or large values) or off, some rows
// empty: the serial and the team tests give the definition's answer, for the whole matrix and
// for ranges of rows. Every row looks up mirrors in rows that earlier rows looked up in too,
// found and missing in turn.
TEST(SparseMatrixAnalysis, SymmetryMatchesItsDefinitionOnRandomPatterns) {
  sparse_test::ParallelRows every(0);
  struct Case {
    const char* what;
    double missing_small, missing_large, off, empty_rows;
  };
  const Case cases[] = {
      {"symmetric", 0, 0, 0, 0},
      {"small mirrors missing", 0.2, 0, 0, 0},
      {"a large mirror missing", 0, 0.002, 0, 0},
      {"a mirror off", 0, 0, 0.002, 0},
      {"empty rows", 0.1, 0, 0, 0.01},
  };
  struct Range {
    int first, count;
  };
  const Range ranges[] = {{0, 0}, {1, 300}, {301, 0}, {200, 150}};
  ServiceThreadVector teams[] = {ServiceThreadVector(2, stdout, stdout),
                                 ServiceThreadVector(3, stdout, stdout),
                                 ServiceThreadVector(8, stdout, stdout)};
  int answers[2] = {0, 0};
  for (const Case& c : cases) {
    for (int seed = 1; seed <= 6; ++seed) {
      const int n = 600;
      uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 17;
      auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) * (1.0 / 16777216.0);
      };
      SparseMatrix A;
      A.construct1(n, n);
      for (int i = 1; i <= n; ++i) {
        if (uniform() < c.empty_rows) continue;
        A.set_element(i, i, 0, 4.0 + uniform());
        for (int k = 0; k < 5; ++k) {
          const int j = 1 + static_cast<int>(uniform() * n);
          if (j == i || j > n) continue;
          const double v = -0.5 - uniform();
          const double r = uniform();
          A.set_element(i, j, 0, v);
          if (r < c.missing_small)
            A.set_element(j, i, 0, 0.0), A.set_element(i, j, 0, 1e-9);
          else if (r < c.missing_small + c.missing_large)
            continue;
          else if (r < c.missing_small + c.missing_large + c.off)
            A.set_element(j, i, 0, v + 1e-3);
          else
            A.set_element(j, i, 0, v);
        }
      }
      // A stored zero mirror stands for a missing one: take those pairs out again.
      for (int i = 1; i <= n; ++i) {
        LDVector& r = A.edit_row(i);
        int kept = 0;
        for (int p = 1; p <= r.length; ++p)
          if (r.values[p] != 0.0) {
            ++kept;
            r.keys[kept] = r.keys[p];
            r.values[kept] = r.values[p];
          }
        r.length = kept;
      }
      for (const Range& g : ranges) {
        const bool expected = symmetric_by_definition(A, g.first, g.count, 1e-6);
        ++answers[expected ? 1 : 0];
        const std::string where = std::string(c.what) + ", seed " + std::to_string(seed) +
                                  ", rows from " + std::to_string(g.first) + " count " +
                                  std::to_string(g.count);
        EXPECT_EQ(check_symmetry(A, g.first, g.count, 1e-6), expected) << where;
        for (ServiceThreadVector& team : teams)
          EXPECT_EQ(check_symmetry_team(A, g.first, g.count, 1e-6, &team), expected)
              << where << ", " << team.count() << " workers";
      }
    }
  }
  // Both answers were asked for.
  EXPECT_GT(answers[0], 10);
  EXPECT_GT(answers[1], 10);
}

// The team's test gives the serial test's answer on every case, whatever the chunks: teams of
// 1, 2, 3 and 7 workers (more workers than rows too), the failing pair in the first, a middle
// and the last row, and ranges that leave rows out.
TEST(SparseMatrixAnalysis, SymmetryOnTheTeamGivesTheSerialAnswer) {
  sparse_test::ParallelRows every(0);
  struct Change {
    const char* what;
    int row, column;
    double value;
  };
  const Change changes[] = {
      {"unchanged", 0, 0, 0.0},
      {"first row off", 1, 2, -1.5},
      {"middle row off", 1249, 1250, -1.0 + 1e-3},
      {"last row off", 2500, 2499, -0.5},
      {"mirror within tolerance", 1249, 1250, -1.0 - 1e-9},
      {"unmatched small", 7, 300, 1e-9},
      {"unmatched large", 2400, 1, 1e-3},
  };
  struct Range {
    int first, count;
  };
  const Range ranges[] = {{0, 0}, {1, 1250}, {1251, 0}, {2000, 100}};
  const int team_sizes[] = {1, 2, 3, 7};
  for (const Change& c : changes) {
    SparseMatrix A;
    krylov_systems::laplacian_2d(A, 50);
    if (c.row > 0) A.set_element(c.row, c.column, 0, c.value);
    for (const Range& r : ranges) {
      const bool serial = check_symmetry(A, r.first, r.count, 1e-6);
      for (int workers : team_sizes) {
        ServiceThreadVector team(workers, stdout, stdout);
        EXPECT_EQ(check_symmetry_team(A, r.first, r.count, 1e-6, &team), serial)
            << c.what << ", rows from " << r.first << " count " << r.count << ", " << workers
            << " workers";
      }
    }
  }
  // The small hand-worked matrices through the team as well.
  SparseMatrix small;
  fill(small, 4, 4, {{1, 1, 2}, {1, 2, 1}, {2, 1, 1.1}, {2, 2, 3}});
  ServiceThreadVector team(3, stdout, stdout);
  EXPECT_FALSE(check_symmetry_team(small, 0, 0, 1e-6, &team));
  EXPECT_TRUE(check_symmetry_team(small, 3, 0, 1e-6, &team));
  EXPECT_FALSE(check_symmetry_team(small, 0, 0, 1e-6, nullptr));
  SparseMatrix empty;
  EXPECT_TRUE(check_symmetry_team(empty, 0, 0, 1e-6, &team));
}

// Whether every pair off the diagonal within the rows has its mirror stored, pair by pair.
bool mirrored_pattern(const SparseMatrix& A) {
  const int n = A.nrows();
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = A.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c == i || c > n) continue;
      const LDVector& m = A.row(c);
      if (std::find(m.keys + 1, m.keys + 1 + m.length, i) == m.keys + 1 + m.length) return false;
    }
  }
  return true;
}

// The test of the whole matrix reports the pattern mirrored exactly when it answers true on a
// pattern whose pairs all have their mirrors: not for a small pair without its mirror above
// or below the diagonal, a failing matrix or a part of the rows, on teams of 1, 2, 3 and 8
// workers.
TEST(SparseMatrixAnalysis, SymmetryTestReportsMirroredPattern) {
  sparse_test::ParallelRows every(0);
  struct Change {
    const char* what;
    int row, column;
    double value;
  };
  const Change changes[] = {
      {"unchanged", 0, 0, 0.0},
      {"middle row off", 1249, 1250, -1.0 + 1e-3},
      {"mirror within tolerance", 1249, 1250, -1.0 - 1e-9},
      {"unmatched small above", 7, 300, 1e-9},
      {"unmatched small below", 300, 7, 1e-9},
      {"unmatched large", 2400, 1, 1e-3},
  };
  struct Range {
    int first, count;
  };
  const Range ranges[] = {{0, 0}, {1, 1250}, {1251, 0}};
  for (const Change& c : changes) {
    SparseMatrix A;
    krylov_systems::laplacian_2d(A, 50);
    if (c.row > 0) A.set_element(c.row, c.column, 0, c.value);
    // A small pair stored on both sides keeps the pattern mirrored.
    if (c.row == 0) {
      A.set_element(11, 900, 0, 1e-9);
      A.set_element(900, 11, 0, 1e-9);
    }
    for (const Range& r : ranges) {
      const bool whole = r.first == 0 && r.count == 0;
      const bool answer = check_symmetry(A, r.first, r.count, 1e-6);
      const bool expected = whole && answer && mirrored_pattern(A);
      for (int workers : {1, 2, 3, 8}) {
        ServiceThreadVector team(workers, stdout, stdout);
        bool mirrored = !expected;
        EXPECT_EQ(check_symmetry_team(A, r.first, r.count, 1e-6, &team, &mirrored), answer)
            << c.what << ", rows from " << r.first << ", " << workers << " workers";
        EXPECT_EQ(mirrored, expected) << c.what << ", rows from " << r.first << ", " << workers << " workers";
      }
    }
  }
  // The cases give both reports.
  SparseMatrix L, U;
  krylov_systems::laplacian_2d(L, 50);
  U.copy_rows(L, 0, 0);
  U.set_element(7, 300, 0, 1e-9);
  ServiceThreadVector team(3, stdout, stdout);
  bool mirrored = false;
  EXPECT_TRUE(check_symmetry_team(L, 0, 0, 1e-6, &team, &mirrored));
  EXPECT_TRUE(mirrored);
  EXPECT_TRUE(check_symmetry_team(U, 0, 0, 1e-6, &team, &mirrored));
  EXPECT_FALSE(mirrored);
}

// Pattern: row 1 = {1, 2, 4}, row 2 = {1, 2}, row 3 = {3}, row 4 = {1, 4}.
void example(SparseMatrix& A) {
  fill(A, 4, 4,
       {{1, 1, 4}, {1, 2, -1}, {1, 4, -1}, {2, 1, -1}, {2, 2, 4}, {3, 3, 4}, {4, 1, -1},
        {4, 4, 4}});
}

TEST(SparseMatrixAnalysis, LevelFill) {
  SparseMatrix A, F;
  example(A);
  fill_in_levels(F, A, 0);
  EXPECT_TRUE(same(pairs_of(F), pairs_of(A)));
  // Level 1: (2, 4) and (4, 2) through row 1.
  fill_in_levels(F, A, 1);
  EXPECT_TRUE(same(pairs_of(F), {{1, 1, 4}, {1, 2, -1}, {1, 4, -1}, {2, 1, -1}, {2, 2, 4},
                                 {2, 4, 0}, {3, 3, 4}, {4, 1, -1}, {4, 2, 0}, {4, 4, 4}}));
  EXPECT_EQ(F.nrows(), 4);
  EXPECT_EQ(F.ncols(), 4);
  // A tridiagonal matrix has no fill at any level; the Laplacian reproduces itself at 0.
  SparseMatrix T, L;
  krylov_systems::convection_diffusion_1d(T, 30, 1.0);
  fill_in_levels(F, T, 5);
  EXPECT_TRUE(same(pairs_of(F), pairs_of(T)));
  krylov_systems::laplacian_2d(L, 6);
  fill_in_levels(F, L, 0);
  EXPECT_TRUE(same(pairs_of(F), pairs_of(L)));
  // Level 1 of the Laplacian adds the first fill inside the band: (i, i + m - 1).
  fill_in_levels(F, L, 1);
  EXPECT_NE(F.get_element(8, 13), 0.0 + F.get_element(8, 13) - 1.0);  // stored, as 0.0
  double v = 1;
  EXPECT_GT(F.find_element(8, 13, v), 0);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(F.find_element(8, 12, v), 0);
}

TEST(SparseMatrixAnalysis, EnvelopeFill) {
  SparseMatrix A, F;
  example(A);
  fill_in(F, A);
  // Row 4 also gains column 3: row 3 lies inside its envelope and holds column 3.
  EXPECT_TRUE(same(pairs_of(F), {{1, 1, 4}, {1, 2, -1}, {1, 4, -1}, {2, 1, -1}, {2, 2, 4},
                                 {2, 4, 0}, {3, 3, 4}, {4, 1, -1}, {4, 2, 0}, {4, 3, 0},
                                 {4, 4, 4}}));
  SparseMatrix T;
  krylov_systems::convection_diffusion_1d(T, 30, 1.0);
  fill_in(F, T);
  EXPECT_TRUE(same(pairs_of(F), pairs_of(T)));
}

TEST(SparseMatrixAnalysis, FillBuildersReportProgress) {
  krylov_systems::RecordingMatrix F;
  SparseMatrix T;
  krylov_systems::convection_diffusion_1d(T, 600, 1.0);
  fill_in_levels(F, T, 1);
  EXPECT_EQ(F.last_label, "Matrix Fill-in");
  EXPECT_EQ(F.last_total, 600);
  EXPECT_EQ(F.update_counts, std::vector<int>({256, 512}));
  EXPECT_EQ(F.ticks, 2);
  EXPECT_EQ(F.ends, 1);
  krylov_systems::RecordingMatrix G;
  fill_in(G, T);
  EXPECT_EQ(G.update_counts, std::vector<int>({256, 512}));
  EXPECT_EQ(G.ends, 1);
}

TEST(SparseMatrixAnalysis, PowerIteration) {
  DVectorPool pool;
  RANTABLE table;
  table.seed(3);
  SparseMatrix D;
  fill(D, 2, 2, {{1, 1, 1}, {2, 2, 3}});
  EXPECT_NEAR(big_eigen(D, pool, &table, false, nullptr, 0, 1, 1e-12), 3.0, 1e-10);
  EXPECT_NEAR(big_eigen(D, pool, &table, false, nullptr, 1, 0, 1e-12), 3.0, 1e-10);
  DVector s;
  big_eigen(D, pool, &table, false, &s, 0, 1, 1e-12);
  ASSERT_EQ(s.length, 2);
  EXPECT_DOUBLE_EQ(s[1], 1.0);
  EXPECT_DOUBLE_EQ(s[2], 3.0);
  // Largest singular value of [[2, 1], [0, 1]]: sqrt(3 + sqrt 5).
  SparseMatrix N;
  fill(N, 2, 2, {{1, 1, 2}, {1, 2, 1}, {2, 2, 1}});
  EXPECT_NEAR(big_eigen(N, pool, &table, true, nullptr, 0, 1, 1e-14), std::sqrt(3 + std::sqrt(5.0)),
              1e-7);
  // The Laplacian's largest eigenvalue: 8 sin^2(m pi / (2 (m + 1))).
  SparseMatrix L;
  krylov_systems::laplacian_2d(L, 8);
  const double top = 8 * std::pow(std::sin(8 * M_PI / 18), 2);
  EXPECT_NEAR(big_eigen(L, pool, &table, false, nullptr, 1, 0, 1e-12), top, 1e-4);
  // A zero start vector.
  EXPECT_EQ(big_eigen(D, pool, &table, false, nullptr, 0, 0, 1e-12), 0.0);
  for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i));
}

TEST(SparseMatrixAnalysis, PowerIterationErrorsBecomeTheLastEstimate) {
  DVectorPool pool;
  SparseMatrix W;
  fill(W, 2, 3, {{1, 1, 1}, {2, 2, 1}});  // 3 columns: the product refuses a 2-vector
  LogCapture log(true);
  EXPECT_EQ(big_eigen(W, pool, nullptr, false, nullptr, 0, 1, 1e-12), 1.0);
  EXPECT_NE(log.text().find("CAUGHT EXCEPTION IN BIG_EIGEN. RETURN R1=1\n"), std::string::npos);
  for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i));
}

}  // namespace
