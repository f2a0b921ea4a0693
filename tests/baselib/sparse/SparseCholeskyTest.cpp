// The sparse L D L^T factorisation: solves of quadratic-triangle Poisson systems to rounding,
// the block solve equal to single solves, the fill of the nested-dissection order against the
// natural one, and the refusals (unsymmetric, singular, not square); the order itself is a
// permutation also for a graph in several pieces.
#include "sparse/SparseCholesky.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/NestedDissection.h"
#include "sparse/SparseMatrix.h"
#include "support/PoissonSystems.h"
#include "vector/DVector.h"

namespace {

// The 2-norm of A x - b divided by the 2-norm of b. Vectors count from 1, and r starts empty
// because the product sizes it. A zero b divides by zero, so callers pass a nonzero right side.
double relative_residual(const SparseMatrix& A, const DVector& x, const DVector& b) {
  DVector r;
  A.mv(r, x);
  double num = 0, den = 0;
  for (int i = 1; i <= b.length; ++i) {
    num += (r[i] - b[i]) * (r[i] - b[i]);
    den += b[i] * b[i];
  }
  return std::sqrt(num / den);
}

// Entries are uniform between -1 and 1. The generator is seeded on every call, so the same n and
// seed give the same vector again.
DVector random_vector(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = u(gen);
  return v;
}

}  // namespace

TEST(SparseCholesky, SolvesPoissonSystemsToRounding) {
  for (int m : {1, 2, 5, 24}) {
    SparseMatrix A;
    poisson_systems::p2_poisson_2d(A, m);
    SparseCholesky f;
    // An assertion, not an expectation: the solves below need a finished factor.
    ASSERT_EQ(f.factor(A), SparseCholesky::factored) << m;
    EXPECT_TRUE(f.definite());
    EXPECT_EQ(f.size(), A.nrows());
    const DVector b = random_vector(A.nrows(), 7u + static_cast<unsigned>(m));
    DVector x;
    f.solve(x, b);
    EXPECT_LT(relative_residual(A, x, b), 1e-13) << m;
    // In place.
    DVector y(b.length);
    // The solve overwrites its first argument, so y is a copy and b stays intact for the
    // comparison. Passing y twice makes the right side and the result share storage.
    y.copy(b);
    f.solve(y, y);
    // Exact equality: solving in place must do the same arithmetic, not merely agree to rounding.
    for (int i = 1; i <= b.length; ++i) EXPECT_EQ(y[i], x[i]);
  }
}

TEST(SparseCholesky, TheBlockSolveIsTheSingleSolves) {
  SparseMatrix A;
  poisson_systems::p2_poisson_2d(A, 12);
  SparseCholesky f;
  ASSERT_EQ(f.factor(A), SparseCholesky::factored);
  const int n = A.nrows(), k = 5;
  std::vector<DVector> sides;
  // The k values of one unknown lie next to each other: side r of unknown i is at (i - 1) * k + r,
  // with i from 1 and r from 0. For k = 5, unknown 3 of side 2 is at index 12.
  std::vector<double> block(static_cast<size_t>(n) * k);
  for (int r = 0; r < k; ++r) {
    sides.push_back(random_vector(n, 100u + static_cast<unsigned>(r)));
    for (int i = 1; i <= n; ++i) block[static_cast<size_t>(i - 1) * k + static_cast<size_t>(r)] = sides.back()[i];
  }
  // The solutions replace the right sides in the block, which is why the sides are also kept as
  // separate vectors.
  f.solve_block(block, k);
  for (int r = 0; r < k; ++r) {
    DVector x;
    f.solve(x, sides[static_cast<size_t>(r)]);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(block[static_cast<size_t>(i - 1) * k + static_cast<size_t>(r)], x[i]);
  }
}

TEST(SparseCholesky, TheTeamBlockSolveIsBitwiseTheSerialOne) {
  SparseMatrix A;
  poisson_systems::p2_poisson_2d(A, 10);
  SparseCholesky f;
  ASSERT_EQ(f.factor(A), SparseCholesky::factored);
  const int n = A.nrows();
  for (int k : {1, 7, 18}) {
    std::vector<double> serial(static_cast<size_t>(n) * static_cast<size_t>(k));
    std::mt19937 gen(static_cast<unsigned>(k));
    std::uniform_real_distribution<double> u(-1, 1);
    for (double& v : serial) v = u(gen);
    // Copied before the serial solve overwrites its block, so this keeps the unsolved sides.
    std::vector<double> teamed = serial;
    f.solve_block(serial, k);
    for (int workers : {2, 3, 5}) {
      ServiceThreadVector team(workers, stdout, stdout);
      // A new copy for each team, as the solve would otherwise start from the previous team's
      // solutions.
      std::vector<double> b = teamed;
      f.solve_block(b, k, &team);
      ASSERT_EQ(b, serial) << k << " sides, " << workers << " workers";
    }
  }
}

TEST(SparseCholesky, TheDissectionOrderKeepsTheFillNearNLogN) {
  // On the 95 x 95 lattice (9,025 rows, 2D quadratic cells) a banded natural order fills
  // about n * 2 * 95 entries; the dissection order stays well below that.
  SparseMatrix A;
  // 48 cells a side give 2 * 48 - 1 = 95 lattice points a side.
  poisson_systems::p2_poisson_2d(A, 48);
  SparseCholesky f;
  ASSERT_EQ(f.factor(A), SparseCholesky::factored);
  const double n = A.nrows();
  // With n = 9,025 the limit is 0.3 * 1,714,750 = 514,425 entries, or 57 a row on average.
  EXPECT_LT(static_cast<double>(f.factor_entries()), 0.3 * n * 2 * 95) << f.factor_entries();
  const DVector b = random_vector(A.nrows(), 3u);
  DVector x;
  f.solve(x, b);
  EXPECT_LT(relative_residual(A, x, b), 1e-12);
}

TEST(SparseCholesky, RefusesWhatItCannotFactor) {
  {  // the full stiffness: constants in its kernel, the last pivot vanishes
    SparseMatrix K;
    poisson_systems::p2_stiffness_2d(K, 3);
    SparseCholesky f;
    EXPECT_EQ(f.factor(K), SparseCholesky::small_pivot);
    EXPECT_FALSE(f.ready());
  }
  {  // one unmirrored entry
    SparseMatrix A;
    poisson_systems::p2_poisson_2d(A, 3);
    // This breaks the symmetry only if the first stored pair of row 2 lies off the diagonal, since
    // a diagonal entry is its own mirror.
    A.edit_row(2).values[1] += 0.5;
    SparseCholesky f;
    EXPECT_EQ(f.factor(A), SparseCholesky::not_symmetric);
    EXPECT_FALSE(f.ready());
  }
  {  // a factor above its entry limit is refused before it is made
    SparseMatrix A;
    poisson_systems::p2_poisson_2d(A, 6);
    SparseCholesky f;
    ASSERT_EQ(f.factor(A), SparseCholesky::factored);
    const long entries = f.factor_entries();
    // The limit is inclusive: one entry fewer is refused, the exact count passes. The refusal also
    // drops the factor that f held from the call before.
    EXPECT_EQ(f.factor(A, 1e-12, entries - 1), SparseCholesky::too_large);
    EXPECT_FALSE(f.ready());
    EXPECT_EQ(f.factor(A, 1e-12, entries), SparseCholesky::factored);
  }
  {
    SparseMatrix A(3, 4);
    SparseCholesky f;
    EXPECT_EQ(f.factor(A), SparseCholesky::not_square);
  }
  {  // indefinite but factorable: diag(2, -3)
    SparseMatrix A(2, 2);
    A.add_element(1, 1, 0, 2.0);
    A.add_element(2, 2, 0, -3.0);
    SparseCholesky f;
    ASSERT_EQ(f.factor(A), SparseCholesky::factored);
    // The negative pivot is accepted, but the matrix is reported as not definite.
    EXPECT_FALSE(f.definite());
    DVector b(2), x;
    b[1] = 4;
    b[2] = 6;
    // By hand: 4 / 2 = 2 and 6 / -3 = -2.
    f.solve(x, b);
    EXPECT_DOUBLE_EQ(x[1], 2.0);
    EXPECT_DOUBLE_EQ(x[2], -2.0);
  }
}

TEST(NestedDissection, OrdersEveryVertexOnceAlsoInPieces) {
  // Three paths of 100, 1 and 300 vertices, and a 40 x 40 grid.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> edges;
    int n;
  };
  std::vector<Case> cases;
  // Vertices 0 to 99 form the first path and 101 to 400 the last. Vertex 100 gets no edge, so it
  // is a piece of its own.
  Case paths{"paths", {}, 401};
  for (int v = 0; v + 1 < 100; ++v) paths.edges.push_back({v, v + 1});
  for (int v = 101; v + 1 < 401; ++v) paths.edges.push_back({v, v + 1});
  cases.push_back(paths);
  Case grid{"grid", {}, 1600};
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      // Vertex (i, j) has number i * 40 + j. Only the neighbours with the next i or next j are
      // added, so each edge is listed once.
      if (i + 1 < 40) grid.edges.push_back({i * 40 + j, (i + 1) * 40 + j});
      if (j + 1 < 40) grid.edges.push_back({i * 40 + j, i * 40 + j + 1});
    }
  cases.push_back(grid);
  for (const Case& c : cases) {
    std::vector<std::vector<int>> lists(static_cast<size_t>(c.n));
    for (auto [a, b] : c.edges) {
      lists[static_cast<size_t>(a)].push_back(b);
      lists[static_cast<size_t>(b)].push_back(a);
    }
    // Compressed lists: the neighbours of v are adj[ptr[v]] up to, but not including, adj[ptr[v +
    // 1]], and ptr has n + 1 offsets. The lone vertex 100 shows as ptr[100] = ptr[101] = 198,
    // twice the 99 edges before it.
    std::vector<int> ptr{0}, adj;
    for (const auto& l : lists) {
      adj.insert(adj.end(), l.begin(), l.end());
      ptr.push_back(static_cast<int>(adj.size()));
    }
    std::vector<int> order = nested_dissection::order(c.n, ptr, adj, 8);
    // Checked first, because the loop below indexes n entries.
    ASSERT_EQ(static_cast<int>(order.size()), c.n) << c.name;
    // Once sorted, a permutation reads 0, 1, 2 and so on. A repeated vertex displaces another: {0,
    // 2, 2} fails at k = 1.
    std::sort(order.begin(), order.end());
    for (int k = 0; k < c.n; ++k) ASSERT_EQ(order[static_cast<size_t>(k)], k) << c.name;
  }
}
