// Tests of the solution of the block system: the choice between the dense and the iterative
// path, the DIRECT_LIMIT warning, the fallback after a failed iterative solve, the singular
// matrix report, the condition and eigenvalue diagnostics, and the whole cycle of reduction,
// scaling, solve and unscaling against LAPACK's dense solve.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/DebugCapture.h"
#include "support/DialogRecord.h"
#include "support/MasterSystems.h"
#include "vector/DVectorPool.h"

namespace {

// n interior rows of one variable holding the 1D Laplacian (2, -1) and b = 1.
void laplacian(MasterMatrix& m, int n) {
  master_systems::map_one_variable(m, n, 0);
  for (int i = 1; i <= n; ++i) {
    // The 1e-3 on the diagonal keeps the eigenvalues, 2.001 - 2 cos(k pi / (n + 1)), between 0.001
    // and 4.001 for every n, so the condition number stays near 4000 at most. Without it the
    // condition would grow as n squared and the 25000-row systems below would be far harder to
    // iterate on.
    m.Tmx.add_element(i, i, 0, 2.0 + 1e-3);
    if (i > 1) m.Tmx.add_element(i, i - 1, 0, -1.0);
    if (i < n) m.Tmx.add_element(i, i + 1, 0, -1.0);
    m.RHS[i] = 1.0;
  }
}

// The largest |U - x| over the rows, x the dense solve of Tmx and RHS as they are now.
double error_against_dense(const MasterMatrix& m, const DVector& rhs) {
  // Tmx is read after the solve, so the comparison relies on solve() leaving the matrix as it was
  // loaded. The right side comes in separately because the callers hold a copy from before the
  // solve.
  DMatrix A(m.nT, m.nT);
  m.Tmx.to_dense_rows(A, 0);
  const std::vector<double> x = master_systems::dense_solve(A, rhs);
  double worst = 0;
  for (int i = 1; i <= m.nT; ++i) worst = std::max(worst, std::fabs(m.U[i] - x[static_cast<size_t>(i - 1)]));
  return worst;
}

// The recorded dialog texts outlive a single test, so each test starts by clearing them; otherwise
// the counts of one warning or one report would include earlier tests. The variable name "u" is
// what the singular report prints as "u.2".
struct SolveFixture : ::testing::Test {
  SolveFixture() {
    paused_texts().clear();
    strategy.Vnames.push_text("u");
  }
  // Declared before strategy, which is built with its address: members are constructed in this
  // order and destroyed in reverse.
  DVectorPool pool;
  SolverStrategy strategy{&pool};
  PDEData pde;
  // set_job takes the address of a PDEData pointer, so a pointer object is needed that outlives
  // the matrices local to each test.
  PDEData* current = &pde;
};

// No direct solve is requested here: 30 rows lie under the small_limit of 50 that set_strategy
// installs, so size alone selects the dense path.
TEST_F(SolveFixture, SmallSystemGoesDirect) {
  MasterMatrix m;
  m.set_strategy(strategy);
  laplacian(m, 30);
  DVector rhs;
  rhs.copy(m.RHS);
  EXPECT_EQ(m.solve(), 0);
  EXPECT_STREQ(m.solver.label(), "Direct");
  EXPECT_EQ(m.solver.iterations(), 0);
  EXPECT_LT(error_against_dense(m, rhs), 1e-12);
}

TEST_F(SolveFixture, DenseLuWithoutLapackGivesTheSameAnswer) {
  for (uint8_t mkl : {uint8_t{1}, uint8_t{0}}) {
    strategy.MKL = mkl;
    std::mt19937 random(4);
    DMatrix A;
    master_systems::random_spd(A, 12, 0.6, random);
    // With an unsymmetric matrix, a mix-up of rows and columns on either LU path would solve the
    // transposed system and miss the reference answer.
    A(1, 5) += 3;  // not symmetric
    MasterMatrix m;
    m.set_strategy(strategy);
    master_systems::map_one_variable(m, 12, 0);
    DVector b(12);
    for (int i = 1; i <= 12; ++i) b[i] = i;
    master_systems::load_dense(m, A, b);
    EXPECT_EQ(m.solve(), 0);
    EXPECT_LT(error_against_dense(m, b), 1e-12) << int(mkl);
  }
}

// A dense copy of 25000 rows would take 25000 * 25000 * 8 bytes, about 5 GB, so the request has to
// be turned down. The answer is judged by status, label and iteration count, since a dense
// reference would cost the same memory.
TEST_F(SolveFixture, OversizeDirectRequestWarnsOnceAndGoesIterative) {
  strategy.direct = 1;
  MasterMatrix m;
  m.set_strategy(strategy);
  laplacian(m, 25000);
  m.Tmx.set_job(&current);
  DebugCapture debug;
  // The second run meets the same oversize request, yet only one text may be recorded after both:
  // direct_limit_warned remembers that the warning was given.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(m.solve(), 0);
    EXPECT_STRNE(m.solver.label(), "Direct");
    EXPECT_GT(m.solver.iterations(), 0);
  }
  ASSERT_EQ(paused_texts().size(), 1u);
  EXPECT_EQ(paused_texts()[0], "Problem size exceeds DIRECT_LIMIT. Using iterative solver.");
  EXPECT_EQ(m.direct_limit_warned, 1);
  // The 32 characters compared end after the first two digits of the limit, so only the start of
  // its value is fixed here.
  EXPECT_EQ(debug.text().substr(0, 32), "Solve Direct size=25000 Limit=20");
  // Silent: no warning, still iterative.
  MasterMatrix quiet;
  quiet.set_strategy(strategy);
  laplacian(quiet, 25000);
  // The quiet flag reaches the solve through the job pointer given to set_job. The count of 1
  // checked below is the text left by the first matrix.
  pde.quiet = true;
  quiet.Tmx.set_job(&current);
  EXPECT_EQ(quiet.solve(), 0);
  EXPECT_EQ(paused_texts().size(), 1u);
  EXPECT_GT(quiet.solver.iterations(), 0);
}

// At 300 rows the system is above small_limit, so the dense path is taken because of the request
// and not because of the size.
TEST_F(SolveFixture, DirectWithinTheLimitSolvesDensely) {
  strategy.direct = 1;
  MasterMatrix m;
  m.set_strategy(strategy);
  laplacian(m, 300);
  EXPECT_EQ(m.solve(), 0);
  EXPECT_STREQ(m.solver.label(), "Direct");
  EXPECT_TRUE(paused_texts().empty());
}

// A system of 80 rows whose matrix holds a NaN: every Krylov run fails at its first iteration.
void poisoned(MasterMatrix& m) {
  // 80 rows keep the system above small_limit and thus on the iterative path. The right side
  // differs from row to row so that a later comparison of U with RHS can tell a misplaced entry.
  laplacian(m, 80);
  m.Tmx.set_element(40, 41, 0, std::numeric_limits<double>::quiet_NaN());
  for (int i = 1; i <= 80; ++i) m.RHS[i] = i;
}

// With the fallback off, the failed Lanczos run is final and the method stays as set. With it on,
// a second run uses the other method and the iteration limit goes from 50 to 200. That run meets
// the same NaN, so U ends as the preconditioner applied to the right side, and solve() still
// returns a negative status.
TEST_F(SolveFixture, FallbackRetriesWithVandenbergThenAppliesThePreconditioner) {
  strategy.Method = krylov_codes::lanczos;
  strategy.Precon = krylov_codes::no_precon;
  strategy.Itlimit = 50;
  for (uint8_t enabled : {uint8_t{0}, uint8_t{1}}) {
    MasterMatrix m;
    m.fallback = enabled;
    m.set_strategy(strategy);
    poisoned(m);
    DebugCapture debug;
    EXPECT_LT(m.solve(), 0);
    EXPECT_EQ(debug.text().substr(0, 10), "CG it=1 it");
    EXPECT_EQ(m.fallback_count, enabled);
    if (enabled) {
      EXPECT_EQ(m.method, krylov_codes::vandenberg);
      EXPECT_EQ(m.solver.Itlimit(), 200);
      for (int i = 1; i <= 80; ++i) EXPECT_EQ(m.U[i], m.RHS[i]) << i;  // P = I
    } else {
      EXPECT_EQ(m.method, krylov_codes::lanczos);
    }
  }
}

TEST_F(SolveFixture, IterationLimitNeverFallsBack) {
  strategy.Method = krylov_codes::lanczos;
  strategy.Precon = krylov_codes::no_precon;
  // In three iterations a tridiagonal matrix passes information along only a few of the 200 rows,
  // so the run must stop at the limit. That status is not treated as a failure: the method and the
  // limit of 3 stay unchanged, where a fallback would have replaced both.
  strategy.Itlimit = 3;
  MasterMatrix m;
  m.fallback = 1;
  m.set_strategy(strategy);
  laplacian(m, 200);
  EXPECT_EQ(m.solve(), cg_status::iteration_limit);
  EXPECT_EQ(m.fallback_count, 0);
  EXPECT_EQ(m.method, krylov_codes::lanczos);
  EXPECT_EQ(m.solver.Itlimit(), 3);
}

TEST_F(SolveFixture, SingularSystemNamesItsRow) {
  for (uint8_t mkl : {uint8_t{1}, uint8_t{0}}) {
    paused_texts().clear();
    strategy.MKL = mkl;
    MasterMatrix m;
    m.set_strategy(strategy);
    master_systems::map_one_variable(m, 2, 0);
    // All four entries are 1, so eliminating row 1 leaves 1 - 1 * 1 = 0 as the second pivot. The
    // zero is exact, which is why both LU paths report row 2.
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) m.Tmx.add_element(i, j, 0, 1.0);
    DebugCapture debug;
    EXPECT_EQ(m.solve(), -3);
    ASSERT_EQ(paused_texts().size(), 1u) << int(mkl);
    EXPECT_EQ(paused_texts()[0], "Matrix is singular at row 2 (u.2): \n");
    const std::string text = debug.text();
    if (mkl) {
      EXPECT_EQ(text.substr(0, 16), "DGESV RETURNS 2\n");
    }
    EXPECT_NE(text.find(">>>>>>>>>>>>>>>> ERROR\nMatrix is singular at row 2 (u.2): \n MATRIX **"),
              std::string::npos);
  }
}

TEST_F(SolveFixture, ConditionOfDiagonalSystems) {
  struct Case {
    double second;  // diag(1, second)
    double rcond;
    const char* text;
  };
  const Case cases[] = {
      {10.0, 0.1, "Primary Reciprocal condition number = 0.1  Primary Condition number = 10\n"},
      {0.0, 0.0, "DGETRF returns Ierr=2\n"},  // then the singular trap, then the line below
  };
  // For diag(1, 10) the norm is 10 and the norm of the inverse is 1, giving 1 / (10 * 1) = 0.1.
  // For diag(1, 0) the factorization stops at the second pivot, the reciprocal is 0, and the
  // condition number itself is left out of the line because it would be a division by zero.
  for (const Case& c : cases) {
    paused_texts().clear();
    MasterMatrix m;
    m.set_strategy(strategy);
    master_systems::map_one_variable(m, 2, 0);
    m.Tmx.add_element(1, 1, 0, 1.0);
    m.Tmx.add_element(2, 2, 0, c.second);
    DebugCapture debug;
    SpectrumWork work;
    EXPECT_DOUBLE_EQ(m.show_condition(work, "Primary", false), c.rcond);
    const std::string text = debug.text();
    EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
    if (c.rcond == 0) {
      EXPECT_EQ(paused_texts().size(), 1u);
      EXPECT_EQ(text.substr(text.size() - 42), "Primary Reciprocal condition number = 0  \n");
    }
  }
}

TEST_F(SolveFixture, ModesAreOrderedByModulus) {
  MasterMatrix m;
  m.set_strategy(strategy);
  master_systems::map_one_variable(m, 4, 0);
  const double diagonal[] = {3, -1, 0.5, -2};
  for (int i = 1; i <= 4; ++i) m.Tmx.add_element(i, i, 0, diagonal[i - 1]);
  // A rotation block with eigenvalues +-i in rows 3 and 4 would be complex: add one.
  m.Tmx.set_element(3, 3, 0, 0.0);
  // Rows 3 and 4 now hold (0, 2.5; -2.5, 0), whose eigenvalues are +-2.5i, and the diagonal values
  // 0.5 and -2 are gone. The spectrum is 3, -1 and that pair, so the moduli in order are 1, 2.5,
  // 2.5, 3.
  m.Tmx.set_element(4, 4, 0, 0.0);
  m.Tmx.set_element(3, 4, 0, 2.5);
  m.Tmx.set_element(4, 3, 0, -2.5);
  DebugCapture debug;
  SpectrumWork work;
  m.show_modes(work, "Primary", false);
  const double modulus[] = {1, 2.5, 2.5, 3};
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(std::hypot(work.real[i], work.imaginary[i]), modulus[i - 1], 1e-12) << i;
  // The sort uses the modulus but the stored value keeps its sign: the first mode is -1, not 1.
  EXPECT_NEAR(work.real[1], -1, 1e-12);
  const std::string text = debug.text();
  EXPECT_EQ(text.substr(0, 19), "SHOW_MODES Primary\n");
  EXPECT_NE(text.find("LambdaR"), std::string::npos);
  EXPECT_NE(text.find("LambdaI"), std::string::npos);
}

TEST_F(SolveFixture, DiagnosticsRunBeforeAndAfterPreconditioning) {
  strategy.Precon = krylov_codes::dinv;
  MasterMatrix m;
  m.set_strategy(strategy);
  // 60 rows are enough to pass small_limit, so a preconditioner is in play and the second
  // condition number can be printed.
  laplacian(m, 60);
  m.show_condition_request = 1;
  DebugCapture debug;
  EXPECT_EQ(m.solve(), 0);
  const std::string text = debug.text();
  EXPECT_NE(text.find("Primary Reciprocal condition number"), std::string::npos);
  EXPECT_NE(text.find("Preconditioned Reciprocal condition number"), std::string::npos);
}

TEST_F(SolveFixture, WholeCycleMatchesTheDenseSolve) {
  // Three variables over 40 coefficients, coefficient-major, with value rows on the last 6
  // coefficients: reduce, scale, load the right side, reduce it, scale it, solve iteratively,
  // unscale. The equations are also taken with the opposite sign (rows and right side negated,
  // the equation scales negative, the interior block negative definite): the solution is the
  // same.
  std::mt19937 random(9);
  for (int selector : {11, -11, 0})
    for (double sign : {1.0, -1.0}) {
      MasterMatrix m;
      // The limits must be in the strategy before set_strategy hands them to the matrix. The
      // tolerance of 1e-12 leaves room for the 1e-8 asked of the unscaled solution.
      strategy.set_limits(2000, 1e-12, 0);
      m.set_strategy(strategy);
      std::vector<master_systems::Row> rows;
      for (int c = 1; c <= 34; ++c)
        for (int v = 1; v <= 3; ++v) rows.push_back({'I', v, c});
      for (int c = 35; c <= 40; ++c)
        for (int v = 1; v <= 3; ++v) rows.push_back({'B', v, c});
      master_systems::map_rows(m, 3, 40, 0, 0, rows);
      const int n = m.nI, t = m.nT;
      DMatrix A(t, t);
      DMatrix interior;
      master_systems::random_spd(interior, n, 0.05, random);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A(i, j) = interior(i, j);
      // The target column stays within the boundary columns: with n = 102 and t = 120, row 1
      // couples to column 103 + 1 % 18 = 104. These entries give reduce() something to eliminate.
      for (int i = 1; i <= n; i += 5) A(i, n + 1 + i % (t - n)) = 0.3;
      // Boundary rows hold nothing but their diagonal, so each boundary value is simply b / 1000.
      for (int j = n + 1; j <= t; ++j) A(j, j) = 1e3;
      DVector b(t);
      for (int i = 1; i <= t; ++i) b[i] = std::sin(i);
      const std::vector<double> expected = master_systems::dense_solve(A, b);
      for (int i = 1; i <= t; ++i) {
        b[i] *= sign;
        for (int j = 1; j <= t; ++j)
          if (A(i, j) != 0) m.Tmx.add_element(i, j, 0, sign * A(i, j));
      }
      m.reduce(false);
      EXPECT_EQ(m.boundary_eliminated, 1);
      DVector ranges(3), globals, signs(3);
      for (int v = 1; v <= 3; ++v) {
        ranges[v] = std::pow(10.0, v - 2);
        // A negative equation scale makes the left factor negative, which turns the negated
        // interior block positive definite again before the iterative solve.
        signs[v] = sign;
      }
      m.scale_factors(ranges, globals, signs, selector);
      m.apply_scaling();
      // The right side is loaded only after the matrix has been reduced and scaled, so it must
      // catch up in the same order: reduce_rhs first, on unscaled values, then scale_rhs.
      for (int i = 1; i <= t; ++i) m.RHS[i] = b[i];
      ASSERT_TRUE(m.reduce_rhs());
      m.scale_rhs();
      EXPECT_GE(m.solve(), 0);
      EXPECT_GT(m.solver.iterations(), 0);
      m.unscale_solution();
      for (int i = 1; i <= t; ++i)
        EXPECT_NEAR(m.U[i], expected[static_cast<size_t>(i - 1)], 1e-8) << selector << " " << sign << " " << i;
    }
}

}  // namespace
