// DBandLU: the pivoted band factorisation against LAPACK's band and dense LU, the sign of the
// permutation, zero pivots, transposed solves and the failures of the solves.
#include "dense/DBandLU.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/BandSystems.h"
#include "vector/DVector.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

using namespace band_systems;

namespace {

// Pivot rows of LAPACK's band LU (dgbtrf) of a.
std::vector<lapack_int> lapack_band_pivots(const DBandMatrix& a) {
  const int n = a.order(), kl = a.lower, ku = a.upper;
  const int ldab = 2 * kl + ku + 1;
  std::vector<double> ab(static_cast<size_t>(ldab) * n, 0.0);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (a.in_band(i, j))
        ab[static_cast<size_t>(j - 1) * ldab + (kl + ku + i - j)] = a.element(i, j);
  std::vector<lapack_int> pivots(n);
  LAPACKE_dgbtrf(LAPACK_COL_MAJOR, n, n, kl, ku, ab.data(), ldab, pivots.data());
  return pivots;
}

// Row-swapped dominant cases (a pivot from below in every odd column) and plain random ones
// (small, so that they stay well conditioned).
struct LUCase {
  BandCase shape;
  bool swapped;
};
const LUCase lu_cases[] = {
    {{1, 0, 0}, false},    {{2, 1, 1}, true},     {{9, 2, 3}, true},   {{9, 3, 0}, false},
    {{9, 0, 4}, false},    {{6, 8, 2}, false},    {{60, 4, 4}, true},  {{200, 5, 2}, true},
    {{300, 12, 12}, true}, {{150, 1, 7}, true},   {{12, 3, 3}, false},
};

}  // namespace

TEST(DBandLU, SolvesBandSystemsAsLapackWithItsPivots) {
  for (const LUCase& c : lu_cases) {
    const BandCase& s = c.shape;
    SCOPED_TRACE(testing::Message() << s.n << " " << s.lower << " " << s.upper);
    DBandLU a(s.n, s.lower, s.upper);
    fill_random(a, 7 * s.n + s.upper, c.swapped, c.swapped);
    const std::vector<lapack_int> pivots = lapack_band_pivots(a);
    const std::vector<double> b = random_values(s.n, 19);
    const std::vector<double> want = lapack_solve(dense_of(a), s.n, b);

    int sign = 1, exchanges = 0;
    for (int k = 0; k < s.n; ++k)
      if (pivots[k] != k + 1) {
        sign = -sign;
        ++exchanges;
      }
    EXPECT_GE(exchanges, c.swapped ? s.n / 2 : 0);
    EXPECT_EQ(a.factor(), sign);
    EXPECT_EQ(a.zero_pivots(), 0);
    ASSERT_EQ(a.indx.length, s.n);
    for (int k = 1; k <= s.n; ++k) EXPECT_EQ(a.indx[k], pivots[k - 1]) << "row " << k;

    DVector x;
    a.solve(x, to_dvector(b));
    EXPECT_LE(relative_difference(x, want), 1e-12);
    // forward then back into a separate vector, and a solve in place, give the same.
    DVector f, y, bx = to_dvector(b);
    a.forward(f, bx);
    a.back(y, f);
    for (int i = 1; i <= s.n; ++i) EXPECT_EQ(y[i], x[i]);
    a.solve(bx, bx);
    for (int i = 1; i <= s.n; ++i) EXPECT_EQ(bx[i], x[i]);
  }
}

TEST(DBandLU, SolvesWhereCroutWithoutPivotingFails) {
  // [[0, 2, 0], [1, 1, 1], [0, 3, 1]]: the first pivot is zero without an exchange.
  DBandLU a(3, 1, 1);
  a.element(1, 2) = 2;
  a.element(2, 1) = 1;
  a.element(2, 2) = 1;
  a.element(2, 3) = 1;
  a.element(3, 2) = 3;
  a.element(3, 3) = 1;
  DBandMatrix crout;
  crout.Copy(a);
  EXPECT_EQ(crout.crout_factor(), 0);
  EXPECT_EQ(a.factor(), 1);  // two exchanges: rows 1-2, then rows 2-3
  EXPECT_EQ(a.indx[1], 2);
  EXPECT_EQ(a.indx[2], 3);
  // x = (1, 2, 3): b = (4, 6, 9)
  DVector x;
  a.solve(x, to_dvector({4, 6, 9}));
  EXPECT_NEAR(x[1], 1, 1e-15);
  EXPECT_NEAR(x[2], 2, 1e-15);
  EXPECT_NEAR(x[3], 3, 1e-15);
}

TEST(DBandLU, OddNumberOfExchangesGivesMinusOne) {
  // [[0, 1], [1, 0]]: one exchange.
  DBandLU a(2, 1, 1);
  a.element(1, 2) = 1;
  a.element(2, 1) = 1;
  EXPECT_EQ(a.factor(), -1);
  DVector x;
  a.solve(x, to_dvector({5, 7}));
  EXPECT_EQ(x[1], 7);
  EXPECT_EQ(x[2], 5);
}

TEST(DBandLU, ZeroFirstColumnStoresTinyPivotAndContinues) {
  // First column zero on and below the diagonal.
  DBandLU a(4, 1, 1);
  for (int i = 1; i <= 4; ++i)
    for (int j = std::max(2, i - 1); j <= std::min(4, i + 1); ++j)
      a.element(i, j) = 1.0 + i + 2 * j;
  EXPECT_EQ(a.factor(), 1);
  EXPECT_EQ(a.indx[1], 1);
  EXPECT_EQ(a(1, 1), 1e-20);
  EXPECT_EQ(a.zero_pivots(), 1);
  DVector x;
  a.solve(x, to_dvector({1, 2, 3, 4}));
  EXPECT_EQ(x.length, 4);
}

TEST(DBandLU, TransposedBandSolvesTheTransposedSystem) {
  for (const BandCase& s : {BandCase{9, 2, 2}, BandCase{120, 5, 5}, BandCase{40, 0, 0}}) {
    SCOPED_TRACE(s.n);
    DBandMatrix a(s.n, s.lower, s.upper);
    fill_random(a, 3 + s.n, true, s.lower > 0);
    DBandLU t;
    t.transpose(a);
    t.factor();
    const std::vector<double> b = random_values(s.n, 23);
    const std::vector<double> want = lapack_solve(dense_of(a), s.n, b, true);
    DVector x;
    t.solve(x, to_dvector(b));
    EXPECT_LE(relative_difference(x, want), 1e-12);
  }
}

TEST(DBandLU, EmptyMatrixFactorsToPlusOne) {
  DBandLU a(0, 2, 2);
  EXPECT_EQ(a.factor(), 1);
  DVector x, b;
  a.solve(x, b);
  EXPECT_EQ(x.length, 0);
}

TEST(DBandLU, SolveFailures) {
  DBandLU a(4, 1, 1);
  a.set_identity();
  DVector x, b(4), short_vector(3);
  EXPECT_EQ(raised([&] { a.solve(x, b); }), "DBandLU not factored");
  a.factor();
  EXPECT_EQ(raised([&] { a.forward(x, short_vector); }), "SIZE MISMATCH");
  EXPECT_EQ(raised([&] { a.back(x, short_vector); }), "SIZE MISMATCH");
  EXPECT_EQ(raised([&] { a.solve(x, short_vector); }), "SIZE MISMATCH");
  a.indx[2] = 9;  // a corrupted pivot row is refused, never followed
  EXPECT_EQ(raised([&] { a.solve(x, b); }), "DBandLU not factored");
}

TEST(DBandLU, ReleaseClearsWidthsFactorsAndPivots) {
  DBandLU a(5, 2, 1);
  a.set_identity();
  a.factor();
  a.Release();
  EXPECT_EQ(a.lower + a.upper + a.width + a.I + a.Lim, 0);
  EXPECT_EQ(a.al.Lim + a.al.I, 0);
  EXPECT_EQ(a.indx.length + a.indx.limit(), 0);
}
