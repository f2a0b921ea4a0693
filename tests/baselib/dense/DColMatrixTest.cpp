// DColMatrix: column LU and solve against LAPACK's dense LU, zero pivots, the threaded column
// update against the serial one, the minimum thread length and the print.
#include "dense/DColMatrix.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lapacke.h>

#include "vector/DVector.h"
#include "vector/LVector.h"
#include "support/LogCapture.h"
#include "support/MatrixPrint.h"
#include "base/ServiceThreadVector.h"
#include "support/Raised.h"

namespace {

// An n x n column matrix from rows of matrix elements.
DColMatrix from_rows(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  DColMatrix a;
  a.Create(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a.element(i, j) = rows[i - 1][j - 1];
  return a;
}

void fill_random(DColMatrix& a, int n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  a.Create(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a.element(i, j) = uniform(engine) + (i == j ? 2.0 : 0.0);
}

DVector random_vector(int n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = uniform(engine);
  return v;
}

}  // namespace

TEST(DColMatrix, FirstPivotComesFromRowTwo) {
  // [[0, 1], [-1, 0]]: columns (0, -1) and (1, 0).
  DColMatrix a = from_rows({{0, 1}, {-1, 0}});
  LVector ipvt;
  DVector b(2);
  b[1] = 3;
  b[2] = 5;
  EXPECT_EQ(a.factor_solve(b, ipvt), 0);
  EXPECT_EQ(ipvt[1], 2);
  EXPECT_EQ(ipvt[2], 2);
  EXPECT_EQ(b[1], -5);  // x2 = 3, -x1 = 5
  EXPECT_EQ(b[2], 3);
}

TEST(DColMatrix, FactorAndSolveAgreeWithLapackWithAndWithoutTeam) {
  ServiceThreadVector team(4, stdout, stdout);
  for (int n : {1, 2, 5, 41, 42, 90}) {
    SCOPED_TRACE(n);
    DColMatrix a;
    fill_random(a, n, 31 + n);
    // LAPACK on the same elements: the stored rows are the columns, so the storage is
    // column-major as it stands.
    std::vector<double> dense(static_cast<size_t>(n) * n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) dense[static_cast<size_t>(j - 1) * n + i - 1] = a.element(i, j);
    std::vector<lapack_int> pivots(n);
    DVector b = random_vector(n, 2), want;
    want.copy(b);
    ASSERT_EQ(LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, dense.data(), n, pivots.data(), &want[1], n),
              0);

    DColMatrix serial, threaded;
    serial.Copy(a);
    threaded.Copy(a);
    threaded.set_team(&team);
    // Construction set the threshold back to 100; a lower one sends the longer updates of
    // these small orders to the team too.
    DColMatrix::set_min_thread_length(40);
    LVector ipvt, ipvt_threaded;
    ASSERT_EQ(serial.factor(ipvt), 0);
    // One empty service first: the workers finish starting up (their first lookups) before
    // the count is read.
    team.parallel_service([](void*, int, int, int, ThreadIndex) {}, nullptr, team.count(),
                          "DColMatrixTest::settle");
    const int64_t lookups = team.lookups();
    ASSERT_EQ(threaded.factor(ipvt_threaded), 0);
    // The workers ran (each entry looks up its record) only when an update was long enough.
    EXPECT_EQ(team.lookups() > lookups, n - 1 > 40);
    ASSERT_EQ(ipvt.length, n);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(ipvt[k], pivots[k - 1]) << "column " << k;
    for (int k = 1; k <= n; ++k) EXPECT_EQ(ipvt_threaded[k], ipvt[k]);
    // The same factors bit for bit: every update adds the same products in the same order.
    EXPECT_EQ(std::memcmp(serial.elements(), threaded.elements(), sizeof(double) * n * n), 0);

    DVector x;
    x.copy(b);
    serial.solve(x, ipvt);
    double diff = 0, scale = 0;
    for (int i = 1; i <= n; ++i) {
      diff = std::max(diff, std::fabs(x[i] - want[i]));
      scale = std::max(scale, std::fabs(want[i]));
    }
    EXPECT_LE(diff, 1e-13 * scale);
  }
}

TEST(DColMatrix, ZeroPivotsAreReportedAndLeaveTheRightHandSide) {
  struct Case {
    std::vector<std::vector<double>> rows;
    int info;
  } cases[] = {
      {{{1, 2}, {2, 4}}, 2},                     // the last pivot eliminates to 0
      {{{0, 1}, {0, 1}}, 1},                     // zero first column
      {{{1, 0, 2}, {3, 0, 4}, {5, 0, 6}}, 2},    // zero middle column
      {{{0}}, 1},
  };
  for (const Case& c : cases) {
    DColMatrix a = from_rows(c.rows);
    const int n = a.I;
    DVector b(n);
    for (int i = 1; i <= n; ++i) b[i] = 10.0 * i;
    LVector ipvt;
    EXPECT_EQ(a.factor_solve(b, ipvt), c.info);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(b[i], 10.0 * i);
  }
}

TEST(DColMatrix, ThreadedDaxpyEqualsSerial) {
  ServiceThreadVector team(4, stdout, stdout), one(1, stdout, stdout);
  for (int count : {0, 1, 7, 100, 101, 1000, 4097}) {
    SCOPED_TRACE(count);
    const DVector x = random_vector(std::max(count, 1), 5);
    const DVector y0 = random_vector(std::max(count, 1), 6);
    DVector serial, threaded, single;
    serial.copy(y0);
    threaded.copy(y0);
    single.copy(y0);
    DColMatrix::daxpy(count, &x[0], &serial[0], nullptr, -0.75);
    const int64_t lookups = team.lookups();
    DColMatrix::daxpy(count, &x[0], &threaded[0], &team, -0.75);
    EXPECT_EQ(team.lookups() > lookups, count > 0);
    DColMatrix::daxpy(count, &x[0], &single[0], &one, -0.75);
    for (int i = 1; i <= y0.length; ++i) {
      EXPECT_EQ(serial[i], i <= count ? y0[i] - 0.75 * x[i] : y0[i]);
      EXPECT_EQ(threaded[i], serial[i]);
      EXPECT_EQ(single[i], serial[i]);
    }
    EXPECT_EQ(threaded[0], 0.0);  // the arrays are 1-based
  }
  DVector y(3);
  y.fill(1.0);
  const DVector x(3);
  DColMatrix::daxpy(3, &x[0], &y[0], &team, 0.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(y[i], 1.0);
}

TEST(DColMatrix, MinimumThreadLengthIsResetByConstruction) {
  DColMatrix::set_min_thread_length(7);
  EXPECT_EQ(DColMatrix::min_thread_length(), 7);
  DColMatrix a;
  EXPECT_EQ(DColMatrix::min_thread_length(), 100);
}

TEST(DColMatrix, PrintsMatrixElementsInColumnBlocks) {
  DColMatrix a = from_rows({{1, -2.5, 3.25}, {0.5, 0, -7}, {4, 5, 6}});
  EXPECT_EQ(printed([&](FILE* f) { a.print(f, "Title", 4, 2); }),
            "Title\n"
            "           1    2\n"
            "       ==========\n"
            "     1|  1.00 -2.50\n"
            "     2|  0.50  0.00\n"
            "     3|  4.00  5.00\n"
            "           3\n"
            "       =====\n"
            "     1|  3.25\n"
            "     2| -7.00\n"
            "     3|  6.00\n");
}

TEST(DColMatrix, BadShapesAndLengthsRaise) {
  DColMatrix a = from_rows({{2, 1}, {1, 3}});
  LVector ipvt;
  DVector short_vector(1);
  EXPECT_EQ(raised([&] { a.factor_solve(short_vector, ipvt); }), "SIZE MISMATCH");
  EXPECT_EQ(a.element(1, 1), 2);  // checked before the matrix is factored
  ASSERT_EQ(a.factor(ipvt), 0);
  EXPECT_EQ(raised([&] { a.solve(short_vector, ipvt); }), "SIZE MISMATCH");
  LVector no_pivots;
  DVector b(2);
  EXPECT_EQ(raised([&] { a.solve(b, no_pivots); }), "SIZE MISMATCH");
  DColMatrix wide;
  wide.Create(2, 3, 0);
  EXPECT_EQ(raised([&] { wide.factor(ipvt); }), "MATRIX DIMENSION ERROR");
}
