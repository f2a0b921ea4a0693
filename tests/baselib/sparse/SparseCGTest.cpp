// SparseCG: every method against known solutions of the model systems (one table), the
// driver's statuses, windows, tolerance growth, limits and log lines, the matrix hooks, the
// automatic choice, the shadow rule, the guards of the methods, cgm and the threaded run.
#include "sparse/SparseCG.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vector/DVectorPool.h"
#include "sparse/KrylovKernels.h"
#include "sparse/Preconditioner.h"
#include "support/KrylovSystems.h"
#include "support/LogCapture.h"
#include "support/PoissonSystems.h"
#include "math/RANTABLE.h"
#include "base/ServiceThreadVector.h"

using namespace krylov_systems;
namespace codes = krylov_codes;

namespace {

// Sets a process-wide switch for the life of the object.
class DebugOn {
public:
  DebugOn() { SparseCG::set_debug_switch(true); }
  ~DebugOn() { SparseCG::set_debug_switch(false); }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A solver set up on A with the given choices.
struct SolverRun {
  SolverStrategy strategy;
  SparseCG solver;
  DVector x;
  SolverRun(SparseMatrix& A, int method, int precon, int itlimit, double relerr,
            double abserr = 0) {
    strategy.Method = method;
    strategy.Precon = precon;
    strategy.set_limits(itlimit, relerr, abserr);
    solver.set_strategy(strategy);
    solver.set_matrix(A, "A");
  }
  int solve(const DVector& b) { return solver.cg(x, b); }
};

// The model systems of the table.
enum class System { laplace, convection, strong_convection };

void build(SparseMatrix& A, System s) {
  switch (s) {
    case System::laplace:
      laplacian_2d(A, 30);  // 900 unknowns, symmetric positive definite
      return;
    case System::convection:
      convection_diffusion_1d(A, 100, 10.0 / 101);  // Peclet 10 over the domain
      return;
    case System::strong_convection:
      convection_diffusion_1d(A, 100, 10.0);  // cell Peclet 10
      return;
  }
}

const char* system_name(System s) {
  switch (s) {
    case System::laplace:
      return "laplace";
    case System::convection:
      return "convection";
    default:
      return "strong_convection";
  }
}

// ---- Known answers: b = A x* for a fixed pseudo-random x*, relative tolerance 1e-7.

struct KnownCase {
  System system;
  int method;
  int precon;
  int status;
  int method_run;  // the method the automatic choice runs
  double accuracy;  // bound of max |x - x*| / max |x*|
};

TEST(SparseCG, KnownAnswers) {
  using S = System;
  const KnownCase cases[] = {
      // Symmetric positive definite: every method applies.
      {S::laplace, codes::orthomin, codes::no_precon, 0, codes::orthomin, 1e-4},
      {S::laplace, codes::lanczos, codes::no_precon, 0, codes::lanczos, 1e-4},
      {S::laplace, codes::lanczos2, codes::no_precon, 0, codes::lanczos2, 1e-4},
      {S::laplace, codes::vandenberg, codes::no_precon, 0, codes::vandenberg, 1e-4},
      {S::laplace, codes::bicgstab, codes::no_precon, 0, codes::bicgstab, 1e-4},
      {S::laplace, codes::qmrcgstab, codes::no_precon, 0, codes::qmrcgstab, 1e-4},
      {S::laplace, codes::fgmres, codes::no_precon, 0, codes::fgmres, 1e-4},
      {S::laplace, codes::undefined, codes::no_precon, 0, codes::orthomin, 1e-4},
      {S::laplace, codes::orthomin, codes::dinv, 0, codes::orthomin, 1e-4},
      {S::laplace, codes::orthomin, codes::ata, 0, codes::orthomin, 1e-4},
      {S::laplace, codes::bicgstab, codes::dinv, 0, codes::bicgstab, 1e-4},
      // Non-symmetric: Orthomin is replaced by the fallback method.
      {S::convection, codes::orthomin, codes::no_precon, 0, codes::lanczos, 1e-4},
      {S::convection, codes::lanczos, codes::no_precon, 0, codes::lanczos, 1e-4},
      {S::convection, codes::lanczos2, codes::no_precon, 0, codes::lanczos2, 1e-4},
      {S::convection, codes::vandenberg, codes::no_precon, 0, codes::vandenberg, 1e-4},
      {S::convection, codes::bicgstab, codes::no_precon, 0, codes::bicgstab, 1e-4},
      {S::convection, codes::qmrcgstab, codes::no_precon, 0, codes::qmrcgstab, 1e-4},
      {S::convection, codes::fgmres, codes::no_precon, 0, codes::fgmres, 1e-4},
      {S::convection, codes::lanczos, codes::dinv, 0, codes::lanczos, 1e-4},
      {S::convection, codes::lanczos2, codes::ata, 0, codes::lanczos2, 1e-4},
      {S::convection, codes::vandenberg, codes::dinv, 0, codes::vandenberg, 1e-4},
      {S::convection, codes::qmrcgstab, codes::dinv, 0, codes::qmrcgstab, 1e-4},
      {S::convection, codes::fgmres, codes::dinv, 0, codes::fgmres, 1e-4},
      {S::strong_convection, codes::undefined, codes::no_precon, 0, codes::lanczos, 1e-4},
      {S::strong_convection, codes::lanczos2, codes::no_precon, 0, codes::lanczos2, 1e-4},
      {S::strong_convection, codes::vandenberg, codes::no_precon, 0, codes::vandenberg, 1e-4},
      {S::strong_convection, codes::bicgstab, codes::no_precon, 0, codes::bicgstab, 1e-4},
      {S::strong_convection, codes::qmrcgstab, codes::no_precon, 0, codes::qmrcgstab, 1e-4},
      {S::strong_convection, codes::fgmres, codes::no_precon, 0, codes::fgmres, 1e-4},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(std::string(system_name(c.system)) + " " + codes::method_name(c.method) + "/" +
                 codes::precon_name(c.precon));
    SparseMatrix A;
    build(A, c.system);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 17);
    A.mv(b, exact);
    SolverRun run(A, c.method, c.precon, 5000, 1e-7);
    EXPECT_EQ(run.solve(b), c.status);
    EXPECT_EQ(run.solver.status(), c.status);
    EXPECT_EQ(run.solver.method(), c.method_run);
    EXPECT_EQ(run.solver.precon(), c.precon);
    EXPECT_GT(run.solver.iterations(), 10);
    EXPECT_LT(run.solver.iterations(), 5000);
    EXPECT_LE(relative_error(run.x, exact), c.accuracy);
  }
}

// ---- Statuses and their texts.

TEST(SparseCG, StatusNames) {
  const std::pair<int, const char*> names[] = {
      {0, "Ok"},          {2, "CG Terminated"},          {3, "CG Abort"},
      {4, "CG iteration Limit"}, {-1, "CG Bad Length"}, {-2, "CG Bad Initialization"},
      {-3, "CG Failed"},  {-4, "CG Interrupt"},          {1, "CG Unknown"},
      {-5, "CG Unknown"},
  };
  for (const auto& [status, text] : names) EXPECT_STREQ(cg_status_name(status), text) << status;
}

TEST(SparseCG, ConstructedState) {
  SparseCG solver;
  EXPECT_EQ(solver.method(), 7);
  EXPECT_EQ(solver.precon(), 7);
  EXPECT_EQ(solver.Relerr(), 1e-6);
  EXPECT_EQ(solver.Abserr(), 0);
  EXPECT_EQ(solver.Itlimit(), 1000);
  EXPECT_EQ(solver.norm_power(), 4);
  EXPECT_EQ(solver.RT(), 0);
  EXPECT_FALSE(solver.symmetric());
  EXPECT_EQ(solver.symmetry_state(), 0);
  EXPECT_EQ(solver.iterations(), 0);
  EXPECT_EQ(solver.preconditioner(), nullptr);
  EXPECT_EQ(solver.pool(), nullptr);
  solver.release();
  solver.release();  // harmless when repeated
}

TEST(SparseCG, BadLengthLeavesXAndSetsTheStatus) {
  SparseMatrix A;
  laplacian_2d(A, 4);
  for (int length : {0, 15, 17}) {
    SolverRun run(A, codes::orthomin, codes::no_precon, 100, 1e-6);
    DVector b(length);
    run.x.resize(3, -1);
    run.x.fill(7.0);
    EXPECT_EQ(run.solve(b), -1);
    EXPECT_EQ(run.solver.status(), -1);
    ASSERT_EQ(run.x.length, 3);
    EXPECT_EQ(run.x[2], 7.0);
  }
  SparseCG unattached;
  DVector x, b(4);
  EXPECT_EQ(unattached.cg(x, b), -1);
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 100, 1e-6);
  DVector both(16);
  both.fill(1.0);
  try {
    run.solver.cg(both, both);
    ADD_FAILURE();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "SparseCG: solution and right side are one vector");
  }
  EXPECT_EQ(both[1], 1.0);
}

TEST(SparseCG, ZeroRightSideMakesNoIteration) {
  for (int method = 0; method <= 6; ++method) {
    SCOPED_TRACE(codes::method_name(method));
    RecordingMatrix A;
    laplacian_2d(A, 5);
    DebugOn debug;
    LogCapture log(true);
    SolverRun run(A, method, codes::no_precon, 100, 1e-6);
    DVector b(25);
    run.x.resize(25, -1);
    run.x.fill(3.0);
    EXPECT_EQ(run.solve(b), 0);
    EXPECT_EQ(run.solver.iterations(), 0);
    EXPECT_EQ(run.solver.Rnorm0(), 0.0);
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(run.x[i], 0.0);
    EXPECT_EQ(log.text().find("ITERATION"), std::string::npos);
    EXPECT_EQ(A.starts, 1);
    EXPECT_EQ(A.ends, 1);
    EXPECT_EQ(A.convergence, std::vector<double>({1.0}));
  }
}

// ---- The driver's arithmetic, read from its iteration lines.

struct IterationLine {
  int iteration = 0, limit = 0;
  double rnorm = 0, rtol = 0, raverage = 0, rabort = 0, rnormin = 0;
  double xnorm = 0, xaverage = 0, xvariance = 0, xtol = 0;
};

std::vector<IterationLine> iteration_lines(const std::string& text) {
  std::vector<IterationLine> out;
  const std::vector<std::string> lines = lines_of(text);
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    IterationLine l;
    if (sscanf(lines[k].c_str(), "%*s ITERATION %d of %d Rnorm=%lg:%lg Raverage=%lg Rabort=%lg "
               "Rnormin=%lg", &l.iteration, &l.limit, &l.rnorm, &l.rtol, &l.raverage, &l.rabort,
               &l.rnormin) != 7)
      continue;
    if (sscanf(lines[k + 1].c_str(), " Xnorm=%lg Xaverage=%lg Xvariance=%lg:%lg", &l.xnorm,
               &l.xaverage, &l.xvariance, &l.xtol) != 4)
      continue;
    out.push_back(l);
  }
  return out;
}

bool near(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::fabs(b); }

TEST(SparseCG, WindowsAverageNineOfTenAndStartAfterTenIterations) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 3);
  A.mv(b, exact);
  DebugOn debug;
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-6);
  ASSERT_EQ(run.solve(b), 0);
  const std::vector<IterationLine> it = iteration_lines(log.text());
  ASSERT_EQ(static_cast<int>(it.size()), run.solver.iterations());
  ASSERT_GT(it.size(), 20u);
  for (size_t k = 0; k < it.size(); ++k) {
    const IterationLine& l = it[k];
    SCOPED_TRACE(l.iteration);
    EXPECT_EQ(l.iteration, static_cast<int>(k) + 1);
    EXPECT_EQ(l.limit, 1000);
    // The nine values before this one over ten.
    double xs = 0, rs = 0;
    for (size_t j = k >= 9 ? k - 9 : 0; j < k; ++j) {
      xs += it[j].xnorm;
      rs += it[j].rnorm;
    }
    EXPECT_TRUE(near(l.xaverage, xs / 10, 2e-5)) << l.xaverage << " " << xs / 10;
    if (l.iteration < 10) {
      EXPECT_TRUE(near(l.raverage, static_cast<double>(1e37f), 1e-6));
      EXPECT_EQ(l.xvariance, l.xnorm);
      EXPECT_EQ(l.rnormin, 1e300);
    } else {
      EXPECT_TRUE(near(l.raverage, rs / 10, 2e-5)) << l.raverage << " " << rs / 10;
    }
    if (l.iteration >= 11 && l.iteration <= 20) {
      // Ten squared changes of Xnorm over ten; the early changes are large enough that the
      // printed digits carry them.
      double squares = 0;
      for (size_t j = k - 9; j <= k; ++j) {
        const double d = it[j].xnorm - it[j - 1].xnorm;
        squares += d * d;
      }
      EXPECT_TRUE(near(l.xvariance, std::sqrt(squares / 10), 2e-2));
    }
    if (l.iteration > 10) {
      double least = 1e300;
      for (size_t j = 10; j <= k; ++j) least = std::min(least, it[j].raverage);
      EXPECT_TRUE(near(l.rnormin, least, 1e-5));
    }
    EXPECT_TRUE(near(l.xtol, 1e-6 * l.xaverage, 2e-5));
  }
  // Converged on the iterate's changes after the window filled.
  const IterationLine& last = it.back();
  EXPECT_GT(last.iteration, 10);
  EXPECT_LE(last.xvariance, last.xtol * (1 + 1e-5));
}

TEST(SparseCG, TolerancesGrowAfterHalfTheLimitAndTheLimitStatus) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  DebugOn debug;
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 20, 1e-6);
  EXPECT_EQ(run.solve(b), 4);
  EXPECT_EQ(run.solver.iterations(), 20);
  const std::vector<IterationLine> it = iteration_lines(log.text());
  ASSERT_EQ(it.size(), 20u);
  const double growth = std::exp(std::log(1000.0) / 20);
  for (int k = 1; k < 20; ++k) {
    const double ratio = it[static_cast<size_t>(k)].rtol / it[static_cast<size_t>(k - 1)].rtol;
    if (k + 1 <= 10) {
      EXPECT_EQ(ratio, 1.0) << k + 1;
    } else {
      EXPECT_TRUE(near(ratio, growth, 2e-5)) << k + 1;
    }
  }
  EXPECT_TRUE(near(run.solver.relerr_now(), 1e-6 * std::sqrt(1000.0), 1e-12));
  const std::string text = log.text();
  EXPECT_NE(text.find("Orthomin/No FINAL ITERATION 20 of 20 RNORM="), std::string::npos);
  EXPECT_NE(text.find(" Flag=CG iteration Limit\n"), std::string::npos);
  EXPECT_EQ(text.find("Abort Flag"), std::string::npos);

  // With Itlimit 1000 the growth starts at iteration 501: 1000^(1/1000) per iteration, 500
  // times. (A negative absolute tolerance keeps the run going to the limit; the recurred
  // residual has by then fallen far below the relaxed tolerance, so the status stays 0.)
  SolverRun long_run(A, codes::orthomin, codes::no_precon, 1000, 1e-30, -1.0);
  EXPECT_EQ(long_run.solve(b), 0);
  EXPECT_EQ(long_run.solver.iterations(), 1000);
  EXPECT_TRUE(near(long_run.solver.relerr_now(), 1e-30 * std::pow(1000.0, 0.5), 1e-12));
}

TEST(SparseCG, LimitWithinTheToleranceKeepsOk) {
  // A negative absolute tolerance never lets the iterate test pass, so the run reaches the
  // limit; CG has long converged there, so the limit rule keeps status 0.
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 9);
  A.mv(b, exact);
  SolverRun run(A, codes::orthomin, codes::no_precon, 200, 1e-6, -1.0);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.iterations(), 200);
  EXPECT_LE(relative_error(run.x, exact), 1e-12);
}

TEST(SparseCG, DivergenceAbortIsLoggedWithoutTheDebugSwitch) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-12);
  run.strategy.Rabort = 0.5;  // any positive window average exceeds half of the smallest one
  run.solver.set_strategy(run.strategy);
  EXPECT_EQ(run.solve(b), -3);
  EXPECT_EQ(run.solver.iterations(), 11);
  char expected[256];
  snprintf(expected, sizeof expected, "SPARSECG Aborts (%g > %g * %g (%g)\n",
           run.solver.Raverage(), 0.5, run.solver.Rnormin(), 0.5 * run.solver.Rnormin());
  EXPECT_EQ(log.text(), expected);
}

TEST(SparseCG, FinalLinesOfAFailedRun) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  DebugOn debug;
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-12);
  run.strategy.Rabort = 0.5;
  run.solver.set_strategy(run.strategy);
  EXPECT_EQ(run.solve(b), -3);
  const std::vector<std::string> lines = lines_of(log.text());
  ASSERT_GE(lines.size(), 3u);
  char final_line[256];
  snprintf(final_line, sizeof final_line,
           "Orthomin/No FINAL ITERATION 11 of 1000 RNORM=%g XNORM=%g Flag=CG Failed",
           run.solver.Rnorm(), run.solver.Xnorm());
  EXPECT_EQ(lines[lines.size() - 2], final_line);
  EXPECT_EQ(lines.back(), "Abort Flag -3");
}

TEST(SparseCG, TimingLine) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  SparseCG::set_timing_switch(true);
  LogCapture log(true);
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-6);
  EXPECT_EQ(run.solve(b), 0);
  SparseCG::set_timing_switch(false);
  int ms = -1;
  EXPECT_EQ(sscanf(log.text().c_str(), "Timing: SparseCG ms=%d\n", &ms), 1);
  EXPECT_GE(ms, 0);
}

// ---- Hooks: progress, convergence, tick and stop requests.

TEST(SparseCG, HooksReportEveryTenIterationsAndAStopInterrupts) {
  RecordingMatrix A;
  laplacian_2d(A, 30);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  A.stop_after = 2;
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-12);
  EXPECT_EQ(run.solve(b), -4);
  EXPECT_STREQ(cg_status_name(run.solver.status()), "CG Interrupt");
  EXPECT_EQ(run.solver.iterations(), 20);
  EXPECT_EQ(A.starts, 1);
  EXPECT_EQ(A.last_label, "Orthomin/No");
  EXPECT_EQ(A.last_total, 1000);
  EXPECT_EQ(A.update_counts, std::vector<int>({10, 20}));
  EXPECT_EQ(A.ticks, 2);
  EXPECT_EQ(A.stop_calls, 2);
  EXPECT_EQ(A.ends, 1);
  // 1.0 at the start, the previous relative residual at each report, then twice at the end.
  ASSERT_EQ(A.convergence.size(), 5u);
  EXPECT_EQ(A.convergence[0], 1.0);
  const double last = run.solver.Rnorm() / run.solver.Rnorm0();
  EXPECT_EQ(A.convergence[3], last);
  EXPECT_EQ(A.convergence[4], last);
  EXPECT_GT(A.convergence[1], A.convergence[2]);
}

TEST(SparseCG, LargeSystemsReportEveryIteration) {
  RecordingMatrix A;
  convection_diffusion_1d(A, 100001, 0.0);  // symmetric tridiagonal, more than 100000 rows
  DVector b(A.nrows());
  b.fill(1.0);
  A.stop_after = 3;
  SolverRun run(A, codes::bicgstab, codes::no_precon, 1000, 1e-12);
  EXPECT_EQ(run.solve(b), -4);
  EXPECT_EQ(run.solver.iterations(), 3);
  EXPECT_EQ(A.update_counts, std::vector<int>({1, 2, 3}));
}

TEST(SparseCG, RunTimeErrorsPassThroughAndOtherErrorsFail) {
  DVector exact, b;
  RecordingMatrix A;
  laplacian_2d(A, 30);
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  DVectorPool pool;
  LogCapture log(true);
  {
    A.on_tick = [] { throw RTException("Close requested", 1); };
    SolverRun run(A, codes::lanczos, codes::no_precon, 1000, 1e-12);
    run.strategy.Work = &pool;
    run.solver.set_strategy(run.strategy);
    EXPECT_THROW(run.solve(b), RTException);
    EXPECT_EQ(A.ends, 1);
    for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i)) << i;
    EXPECT_EQ(run.solver.work_count(), 0);
  }
  {
    A.on_tick = [] { throw 42; };
    SolverRun run(A, codes::lanczos, codes::no_precon, 1000, 1e-12);
    run.strategy.Work = &pool;
    run.solver.set_strategy(run.strategy);
    EXPECT_EQ(run.solve(b), -3);
    EXPECT_EQ(run.solver.iterations(), 10);
    EXPECT_EQ(A.ends, 2);
    for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i)) << i;
  }
}

// ---- Non-finite values end every method with a failure.

TEST(SparseCG, NonFiniteValuesFail) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (int method = 0; method <= 6; ++method) {
    for (double value : bad) {
      SCOPED_TRACE(std::string(codes::method_name(method)) + " " + std::to_string(value));
      LogCapture log(true);
      SparseMatrix A;
      laplacian_2d(A, 6);
      DVector b(A.nrows());
      b.fill(1.0);
      // In the right side: the initial residual is not finite.
      DVector bad_b;
      bad_b.copy(b);
      bad_b[7] = value;
      SolverRun run(A, method, codes::no_precon, 100, 1e-6);
      EXPECT_EQ(run.solve(bad_b), -3);
      EXPECT_EQ(run.solver.iterations(), 0);
      // In the matrix: the first iteration's residual is not finite.
      A.set_element(5, 5, 0, value);
      SolverRun run2(A, method == 0 ? codes::bicgstab : method, codes::no_precon, 100, 1e-6);
      EXPECT_EQ(run2.solve(b), -3);
      EXPECT_EQ(run2.solver.iterations(), 1);
      EXPECT_NE(log.text().find("SPARSECG Fails: "), std::string::npos);
    }
  }
}

// ---- Automatic choice.

TEST(SparseCG, AutomaticChoiceBySymmetry) {
  struct ChoiceCase {
    System system;
    int method, fallback;
    int method_run;
    int symmetry_state;  // after the build
  };
  const ChoiceCase cases[] = {
      {System::laplace, codes::undefined, 1, codes::orthomin, 1},
      {System::convection, codes::undefined, 1, codes::lanczos, 2},
      {System::convection, codes::undefined, 4, codes::bicgstab, 2},
      {System::convection, codes::orthomin, 5, codes::qmrcgstab, 2},
      {System::convection, codes::orthomin, 2, codes::lanczos2, 2},
      {System::laplace, codes::orthomin, 1, codes::orthomin, 1},
      {System::laplace, codes::bicgstab, 1, codes::bicgstab, 0},  // no test needed
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(std::string(system_name(c.system)) + " " + codes::method_name(c.method));
    SparseCG::set_fallback_method(c.fallback);
    SparseMatrix A;
    build(A, c.system);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
    SolverRun run(A, c.method, codes::no_precon, 5000, 1e-7);
    EXPECT_EQ(run.solve(b), 0);
    EXPECT_EQ(run.solver.method(), c.method_run);
    EXPECT_EQ(run.solver.symmetry_state(), c.symmetry_state);
    EXPECT_EQ(run.solver.symmetric(), c.symmetry_state == 1);
    EXPECT_LE(relative_error(run.x, exact), 1e-4);
  }
  SparseCG::set_fallback_method(1);
  LogCapture log(true);
  EXPECT_THROW(SparseCG::set_fallback_method(3), RTException);
  EXPECT_EQ(SparseCG::fallback_method(), 1);
}

TEST(SparseCG, AutomaticPreconditioner) {
  LogCapture log(true);
  {
    // Symmetric and small: "ILU".
    SparseMatrix A;
    laplacian_2d(A, 10);
    DVector b(A.nrows());
    b.fill(1.0);
    SolverRun run(A, codes::undefined, codes::undefined, 1000, 1e-7);
    EXPECT_EQ(run.solve(b), 0);
    EXPECT_EQ(run.solver.precon(), codes::ilu);
    EXPECT_EQ(log.text(), "");
  }
  {
    // Symmetric at any size: "ILU" also at 100000 rows and more, on a team too; not
    // symmetric: by blocks ("DInv" without them).
    for (bool symmetric : {true, false})
      for (int workers : {0, 4}) {
        SCOPED_TRACE(testing::Message() << (symmetric ? "symmetric" : "not symmetric") << ", "
                                        << workers << " workers");
        SparseMatrix A;
        convection_diffusion_1d(A, 100001, symmetric ? 0.0 : 0.5);
        DVector b(A.nrows());
        b.fill(1.0);
        std::unique_ptr<ServiceThreadVector> team;
        ServiceThreadVector* cell = nullptr;
        if (workers > 0) {
          team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
          cell = team.get();
        }
        SolverRun run(A, codes::undefined, codes::undefined, 20, 1e-7);
        run.strategy.Bv = &cell;
        run.solver.set_strategy(run.strategy);
        run.solver.set_matrix(A, "A");
        run.solve(b);
        EXPECT_EQ(run.solver.precon(), symmetric ? codes::ilu : codes::dinv);
      }
  }
  {
    // Blocks of size 1: "DInv"; blocks all of size 0: "No".
    SparseMatrix A;
    convection_diffusion_1d(A, 20, 1.0);
    DVector b(A.nrows());
    b.fill(1.0);
    NVector ones(20), zeros(2);
    ones.fill(1);
    for (const NVector* sizes : {&ones, &zeros}) {
      SolverRun run(A, codes::bicgstab, codes::undefined, 1000, 1e-7);
      run.solver.set_blocks(0, 0, 0, *sizes);
      EXPECT_EQ(run.solve(b), 0);
      EXPECT_EQ(run.solver.precon(), sizes == &ones ? codes::dinv : codes::no_precon);
    }
  }
  {
    // A zero row defeats "DInv": "AtA" is built.
    SparseMatrix A;
    convection_diffusion_1d(A, 20, 1.0);
    A.set_element(20, 20, 0, 0.0);
    A.set_element(20, 19, 0, 0.0);
    DVector b(A.nrows());
    SolverRun run(A, codes::bicgstab, codes::dinv, 10, 1e-7);
    run.solve(b);
    EXPECT_EQ(run.solver.precon(), codes::ata);
  }
  // Outside 0..7.
  for (int precon : {-1, 8}) {
    SparseMatrix A;
    laplacian_2d(A, 3);
    DVector b(9);
    b.fill(1.0);
    SolverRun run(A, codes::bicgstab, precon, 10, 1e-7);
    try {
      run.solve(b);
      ADD_FAILURE() << precon;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Illegal Preconditioner");
    }
  }
}

TEST(SparseCG, SecondRunReusesTheChoice) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  SolverRun run(A, codes::undefined, codes::dinv, 1000, 1e-7);
  ASSERT_EQ(run.solve(b), 0);
  const Preconditioner* first = run.solver.preconditioner();
  EXPECT_FALSE(run.solver.rebuild_pending());
  // A now non-symmetric: without a setter nothing is tested or rebuilt.
  A.set_element(1, 2, 0, -1.5);
  A.mv(b, exact);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.method(), codes::orthomin);
  EXPECT_EQ(run.solver.symmetry_state(), 1);
  EXPECT_EQ(run.solver.preconditioner(), first);
  // The owner may change method and limit between runs.
  run.solver.set_method(codes::bicgstab);
  run.solver.set_Itlimit(500);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.method(), codes::bicgstab);
  EXPECT_LE(relative_error(run.x, exact), 1e-4);
  LogCapture log(true);
  EXPECT_THROW(run.solver.set_method(7), RTException);
  // set_matrix: untested again and rebuilt.
  run.solver.set_matrix(A, "A");
  EXPECT_TRUE(run.solver.rebuild_pending());
  EXPECT_EQ(run.solver.symmetry_state(), 0);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.symmetry_state(), 2);
  EXPECT_EQ(run.solver.method(), codes::lanczos);
}

// ---- Shadow vector.

TEST(SparseCG, ShadowRule) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector b(A.nrows());
  b.fill(1.0);
  RANTABLE table;
  table.seed(11);
  for (int rt : {0, 1, 2, 5}) {
    SCOPED_TRACE(rt);
    SolverRun run(A, codes::bicgstab, codes::no_precon, 1000, 1e-7);
    run.strategy.RT = rt;
    run.strategy.random = &table;
    run.solver.set_strategy(run.strategy);
    run.solve(b);  // leaves Rnorm > 0
    const double rnorm = run.solver.Rnorm();
    ASSERT_GT(rnorm, 0);
    for (int zeros : {0, 97, 98, 100}) {
      SCOPED_TRACE(zeros);
      DVector r(100), out(100);
      for (int i = zeros + 1; i <= 100; ++i) r[i] = i;
      out.fill(-3.0);
      run.solver.choose_shadow(out, r);
      const bool random = rt == 1 || (rt == 0 && zeros == 98);
      for (int i = 1; i <= 100; ++i) {
        if (random) {
          EXPECT_GE(out[i], 0.0);
          EXPECT_LT(out[i], rnorm);
        } else if (rt == 0) {
          EXPECT_EQ(out[i], r[i]);
        } else if (rt == 2) {
          EXPECT_EQ(out[i], 1.0);
        } else {
          EXPECT_EQ(out[i], -3.0);
        }
      }
      if (random) {
        EXPECT_NE(out[1], out[2]);
      }
    }
  }
}

// ---- Guards of the methods.

TEST(SparseCG, BiCGstabEndsWhenTIsZero) {
  SparseMatrix A;
  A.identity(5);
  DVector b(5);
  for (int i = 1; i <= 5; ++i) b[i] = i;
  SolverRun run(A, codes::bicgstab, codes::no_precon, 100, 1e-7);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.iterations(), 1);
  EXPECT_EQ(run.solver.Rnorm(), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(run.x[i], b[i]);
}

TEST(SparseCG, QmrcgstabEndsWhenTIsZero) {
  SparseMatrix A;
  A.identity(5);
  DVector b(5);
  for (int i = 1; i <= 5; ++i) b[i] = i;
  SolverRun run(A, codes::qmrcgstab, codes::no_precon, 100, 1e-7);
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.iterations(), 1);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(run.x[i], b[i], 1e-15);
}

TEST(SparseCG, LanczosStepWithZeroSigma) {
  // Skew-symmetric: p . A p = 0 in the first iteration, so alpha becomes 0.01.
  SparseMatrix A;
  A.construct1(2, 2);
  A.set_element(1, 2, 0, 1.0);
  A.set_element(2, 1, 0, -1.0);
  DVector b(2);
  b[1] = 1;
  b[2] = 2;
  SolverRun run(A, codes::lanczos, codes::no_precon, 1, 1e-7);
  run.solve(b);
  EXPECT_EQ(run.solver.iterations(), 1);
  EXPECT_EQ(run.x[1], 0.01);
  EXPECT_EQ(run.x[2], 0.02);
}

// A diagonal preconditioner that does not offer its element-wise form, so that the methods
// take their general operator paths.
class OpaqueDiagonal : public DiagonalPreconditioner {
public:
  OpaqueDiagonal() : DiagonalPreconditioner(codes::dinv) {}
  bool diagonal_form() const override { return false; }
  const DVector* scaling() const override { return nullptr; }
};

// A preconditioner with neither split halves nor normal factors.
class WholeOnly : public NoPreconditioner {
public:
  bool diagonal_form() const override { return false; }
  bool split_form() const override { return false; }
  bool normal_form() const override { return false; }
};

TEST(SparseCG, GeneralOperatorPathsMatchTheFusedOnes) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  // A non-uniform diagonal, so that the scaling matters.
  for (int i = 1; i <= A.nrows(); ++i) A.set_element(i, i, 0, 4.0 + (i % 7) * 0.5);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  SolverRun fused(A, codes::orthomin, codes::dinv, 1000, 1e-7);
  ASSERT_EQ(fused.solve(b), 0);
  SolverRun general(A, codes::orthomin, codes::dinv, 1000, 1e-7);
  general.solver.install_precon(std::make_unique<OpaqueDiagonal>());
  ASSERT_EQ(general.solve(b), 0);
  EXPECT_NEAR(general.solver.iterations(), fused.solver.iterations(), 1);
  EXPECT_LE(relative_error(general.x, exact), 1e-4);
  EXPECT_LE(relative_error(general.x, fused.x), 1e-6);
  for (int method : {codes::vandenberg, codes::qmrcgstab}) {
    SolverRun other(A, method, codes::dinv, 5000, 1e-7);
    other.solver.install_precon(std::make_unique<OpaqueDiagonal>());
    EXPECT_EQ(other.solve(b), 0);
    EXPECT_LE(relative_error(other.x, exact), 1e-4);
  }
}

TEST(SparseCG, MissingActionsAreIllegalPreconditioners) {
  SparseMatrix A;
  laplacian_2d(A, 5);
  DVector b(A.nrows());
  b.fill(1.0);
  LogCapture log(true);
  for (int method : {codes::orthomin, codes::vandenberg}) {
    SolverRun run(A, method, codes::no_precon, 100, 1e-7);
    run.solver.install_precon(std::make_unique<WholeOnly>());
    try {
      run.solve(b);
      ADD_FAILURE() << method;
    } catch (const RTException& e) {
      EXPECT_STREQ(e.message(), "Illegal Preconditioner");
    }
  }
  SolverRun other(A, codes::bicgstab, codes::no_precon, 100, 1e-7);
  other.solver.install_precon(std::make_unique<WholeOnly>());
  EXPECT_EQ(other.solve(b), 0);
}

// ---- Multiple right sides.

TEST(SparseCG, CgmSolvesEveryColumn) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  const int n = A.nrows();
  DVector exact1, exact3, b1, b3;
  pseudo_random(exact1, n, 1);
  pseudo_random(exact3, n, 3);
  A.mv(b1, exact1);
  A.mv(b3, exact3);
  SparseMatrix B(n, 3);
  B.set_column(b1, 1);
  B.set_column(b3, 3);
  SolverRun run(A, codes::orthomin, codes::no_precon, 1000, 1e-9);
  EXPECT_EQ(run.solver.cgm(B, 3), 0);
  DVector x;
  B.get_column(x, 1);
  EXPECT_LE(relative_error(x, exact1), 1e-6);
  B.get_column(x, 3);
  EXPECT_LE(relative_error(x, exact3), 1e-6);
  EXPECT_FALSE(B.get_column(x, 2));
  EXPECT_EQ(run.solver.cgm(B, 0), 0);
}

TEST(SparseCG, CgmClearsRightSideValuesWhereTheSolutionIsZero) {
  // The exchange matrix: x = (0, 1) solves A x = (1, 0), and "Vandenberg" reaches it exactly
  // in one step. The right side's 1 in row 1 must not survive in the solution column.
  SparseMatrix A(2, 2);
  A.set_element(1, 2, 0, 1.0);
  A.set_element(2, 1, 0, 1.0);
  SparseMatrix B(2, 1);
  B.set_element(1, 1, 0, 1.0);
  SolverRun run(A, codes::vandenberg, codes::no_precon, 100, 1e-9);
  EXPECT_EQ(run.solver.cgm(B, 1), 0);
  EXPECT_EQ(run.solver.iterations(), 1);
  double value = -1;
  EXPECT_GT(B.find_element(1, 1, value), 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(B.get_element(2, 1), 1.0);
}

TEST(SparseCG, CgmReportsTheWorstStatus) {
  SparseMatrix A;
  laplacian_2d(A, 30);
  const int n = A.nrows();
  DVector exact, b;
  pseudo_random(exact, n, 1);
  A.mv(b, exact);
  SparseMatrix B(n, 2);
  B.set_column(b, 1);
  B.set_column(b, 2);
  SolverRun run(A, codes::orthomin, codes::no_precon, 15, 1e-9);
  // Both columns hit the limit: the limit status, not "Ok".
  EXPECT_EQ(run.solver.cgm(B, 2), 4);
  SparseMatrix wrong(n + 1, 1);
  wrong.set_element(1, 1, 0, 1.0);
  EXPECT_EQ(run.solver.cgm(wrong, 1), -1);
}

// ---- Work pools and the worker team.

TEST(SparseCG, PoolsAreReturnedAndOwnedOnlyWhenCreated) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector b(A.nrows());
  b.fill(1.0);
  DVectorPool pool;
  for (int method = 0; method <= 6; ++method) {
    SolverRun run(A, method, codes::no_precon, 1000, 1e-7);
    run.strategy.Work = &pool;
    run.solver.set_strategy(run.strategy);
    EXPECT_EQ(run.solve(b), 0) << method;
    EXPECT_EQ(run.solver.pool(), &pool);
    EXPECT_EQ(run.solver.work_count(), 0);
    for (int i = 1; i <= pool.count(); ++i) EXPECT_FALSE(pool.lent(i)) << i;
  }
  EXPECT_GE(pool.count(), 2 * SparseCG::fgmres_restart + 2);
  SolverRun own(A, codes::orthomin, codes::no_precon, 1000, 1e-7);
  EXPECT_EQ(own.solve(b), 0);
  EXPECT_NE(own.solver.pool(), nullptr);
  own.solver.release();
  EXPECT_EQ(own.solver.pool(), nullptr);
  EXPECT_TRUE(own.solver.rebuild_pending());
  EXPECT_EQ(own.solve(b), 0);  // builds again after a release
  SolverRun shared(A, codes::orthomin, codes::no_precon, 1000, 1e-7);
  shared.strategy.Work = &pool;
  shared.solver.set_strategy(shared.strategy);
  EXPECT_EQ(shared.solve(b), 0);
  shared.solver.release();
  EXPECT_EQ(shared.solver.pool(), &pool);  // the strategy's pool is not the solver's to drop
}

TEST(SparseCG, TeamRunsAgreeWithTheSerialRuns) {
  const int saved = SparseMatrix::set_parallel_rows(1);
  ServiceThreadVector team(4, stdout, stdout);
  ServiceThreadVector* cell = &team;
  for (System system : {System::laplace, System::convection}) {
    SparseMatrix A;
    build(A, system);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
    for (int method = 0; method <= 6; ++method) {
      SCOPED_TRACE(std::string(system_name(system)) + " " + codes::method_name(method));
      SolverRun serial(A, method, codes::dinv, 5000, 1e-7);
      ASSERT_EQ(serial.solve(b), 0);
      SolverRun threaded(A, method, codes::dinv, 5000, 1e-7);
      threaded.strategy.Bv = &cell;
      threaded.solver.set_strategy(threaded.strategy);
      EXPECT_EQ(threaded.solver.workers(), &team);
      ASSERT_EQ(threaded.solve(b), 0);
      EXPECT_LE(relative_error(threaded.x, exact), 1e-4);
      EXPECT_NEAR(threaded.solver.iterations(), serial.solver.iterations(),
                  1 + serial.solver.iterations() / 20);
    }
  }
  SparseMatrix::set_parallel_rows(saved);
}

// Orthomin with "No" and "DInv" in one team service per iteration gives bitwise the iterates,
// norms, iteration counts and statuses of its two services, and so it does with its product's
// q streamed past the caches, on 1, 2, 3 and 8 workers, with the norms over all rows and over
// leading rows only, for rows in order and rows scattered.
TEST(SparseCG, DiagonalOrthominInOneServiceIsTheTwoServices) {
  const int saved_rows = SparseMatrix::set_parallel_rows(1);
  SparseMatrix systems[3];
  laplacian_2d(systems[0], 50);
  for (int i = 1; i <= systems[0].nrows(); ++i)
    systems[0].set_element(i, i, 0, 4.0 + (i % 7) * 0.5);  // a scaling that matters
  poisson_systems::p2_poisson_2d(systems[1], 24);
  poisson_systems::p2_poisson_2d_grown(systems[2], 20);
  auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int workers : {1, 2, 3, 8}) {
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    ServiceThreadVector* cell = team.get();
    for (int s = 0; s < 3; ++s)
      for (int precon : {codes::no_precon, codes::dinv})
        for (int norm_rows : {0, 77}) {
          SCOPED_TRACE(std::to_string(workers) + " workers, system " + std::to_string(s) + ", " +
                       codes::precon_name(precon) + ", norm rows " + std::to_string(norm_rows));
          SparseMatrix& A = systems[s];
          DVector exact, b;
          pseudo_random(exact, A.nrows(), 5);
          A.mv(b, exact);
          // One service, two services, one service with q streamed.
          constexpr int forms = 3;
          int status[forms], iterations[forms];
          double rnorm[forms], xnorm[forms];
          DVector x[forms];
          for (int k = 0; k < forms; ++k) {
            const int flags = SparseCG::split_fusion();
            const int one = (flags | SparseCG::diagonal_one_service) & ~SparseCG::streamed_q_always;
            const int form[forms] = {one, one & ~SparseCG::diagonal_one_service,
                                     one | SparseCG::streamed_q_always};
            SparseCG::set_split_fusion(form[k]);
            SolverRun run(A, codes::orthomin, precon, 3000, 1e-10);
            if (team) {
              run.strategy.Bv = &cell;
              run.solver.set_strategy(run.strategy);
            }
            run.solver.set_norm_rows(norm_rows);
            status[k] = run.solve(b);
            SparseCG::set_split_fusion(flags);
            iterations[k] = run.solver.iterations();
            rnorm[k] = run.solver.Rnorm();
            xnorm[k] = run.solver.Xnorm();
            x[k].copy(run.x);
          }
          EXPECT_EQ(status[0], 0);
          for (int k = 1; k < forms; ++k) {
            SCOPED_TRACE("form " + std::to_string(k));
            EXPECT_EQ(status[0], status[k]);
            EXPECT_EQ(iterations[0], iterations[k]);
            EXPECT_TRUE(same_bits(rnorm[0], rnorm[k]));
            EXPECT_TRUE(same_bits(xnorm[0], xnorm[k]));
            ASSERT_EQ(x[0].length, x[k].length);
            int differing = 0;
            for (int i = 1; i <= x[0].length; ++i) differing += !same_bits(x[0][i], x[k][i]);
            EXPECT_EQ(differing, 0);
          }
        }
  }
  SparseMatrix::set_parallel_rows(saved_rows);
}

// The steps of Orthomin with "No" and "DInv" written out one vector operation at a time, on
// the chunks of run(team, n): the direction update and d o p in double from extended values,
// each row sum one extended chain, p . q and r . r one extended chain per chunk with the
// chunks added in order, x and r in double, the norms as norm_mean forms them over all rows.
struct UnfusedOrthomin {
  const SparseMatrix& A;
  const DVector* d;  // the scaling, or null
  DVector x, r, p, q, dp;
  double rho = 0, beta = 0, rnorm = 0, xnorm = 0;
  std::vector<std::pair<int, int>> chunks;  // by worker, from 0

  UnfusedOrthomin(const SparseMatrix& A, const DVector* d, const DVector& b,
                  ServiceThreadVector* team)
      : A(A), d(d) {
    const int n = A.nrows();
    chunks.resize(static_cast<size_t>(krylov_kernels::partial_count(team, n)));
    auto body = [&](int first, int last, int worker) {
      chunks[static_cast<size_t>(worker - 1)] = {first, last};
    };
    krylov_kernels::run(team, n, "chunks", body);
    x.resize(n, -1);
    for (int i = 1; i <= n; ++i) x[i] = 0.0;
    r.copy(b);
    if (d) r.prod(*d, b);
    p.copy(r);
    q.resize(n, -1);
    dp.resize(n, -1);
    rho = r.dot(r, 0, team);
  }

  void step(bool pending) {
    const double eps = static_cast<double>(1e-37f);
    const int n = A.nrows();
    if (pending)
      for (int i = 1; i <= n; ++i)
        p[i] = static_cast<double>(r[i] + static_cast<long double>(beta) * p[i]);
    for (int i = 1; i <= n; ++i) dp[i] = d ? (*d)[i] * p[i] : p[i];
    long double pq = 0;
    for (const auto& [first, last] : chunks) {
      long double part = 0;
      for (int i = first; i <= last; ++i) {
        const LDVector& row = A.row(i);
        long double s = 0;
        for (int e = 1; e <= row.length; ++e)
          s += static_cast<long double>(row.values[e]) * dp[row.keys[e]];
        q[i] = d ? (*d)[i] * static_cast<double>(s) : static_cast<double>(s);
        part += static_cast<long double>(p[i]) * q[i];
      }
      pq += part;
    }
    const double pi = static_cast<double>(pq);
    const double alpha = std::fabs(pi) > eps * std::fabs(rho) ? rho / pi : 1;
    long double rr = 0;
    krylov_kernels::NormSum rn, xn;
    for (const auto& [first, last] : chunks) {
      long double part = 0;
      krylov_kernels::NormSum rp, xp;
      for (int i = first; i <= last; ++i) {
        x[i] = p[i] * alpha + x[i];
        r[i] = r[i] - q[i] * alpha;
        part += static_cast<long double>(r[i]) * r[i];
        rp.add(r[i]);
        xp.add(x[i]);
      }
      rr += part;
      rn.combine(rp);
      xn.combine(xp);
    }
    const double rho_old = rho;
    rho = static_cast<double>(rr);
    beta = std::fabs(rho_old) > eps * std::fabs(rho) ? rho / rho_old : 1;
    rnorm = rn.result(n);
    xnorm = xn.result(n);
  }
};

// The solver's fused passes (the direction update inside the product, a stretch of d o p
// held at a time, the update in the same service) against the steps one at a time, on a
// system whose chunks hold more rows than d o p is held for at once, and on fewer rows.
TEST(SparseCG, FusedDiagonalOrthominIsTheUnfusedSteps) {
  const int saved_rows = SparseMatrix::set_parallel_rows(1);
  constexpr int steps = 25;
  for (int grid : {200, 30}) {
    SparseMatrix A;
    laplacian_2d(A, grid);
    for (int i = 1; i <= A.nrows(); ++i) A.set_element(i, i, 0, 4.0 + (i % 7) * 0.5);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
    for (int workers : {1, 2, 3, 8}) {
      std::unique_ptr<ServiceThreadVector> team;
      if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
      ServiceThreadVector* cell = team.get();
      for (int precon : {codes::no_precon, codes::dinv}) {
        SCOPED_TRACE("grid " + std::to_string(grid) + ", " + std::to_string(workers) +
                     " workers, " + codes::precon_name(precon));
        SolverRun run(A, codes::orthomin, precon, steps, 1e-30);
        if (team) {
          run.strategy.Bv = &cell;
          run.solver.set_strategy(run.strategy);
        }
        run.solve(b);
        ASSERT_EQ(run.solver.iterations(), steps);
        const DVector* d = nullptr;
        if (precon == codes::dinv) {
          const auto* diagonal =
              dynamic_cast<const DiagonalPreconditioner*>(run.solver.preconditioner());
          ASSERT_NE(diagonal, nullptr);
          d = &diagonal->diagonal();
        }
        UnfusedOrthomin ref(A, d, b, team.get());
        for (int k = 0; k < steps; ++k) ref.step(k > 0);
        if (d) ref.x.mul(*d);
        auto same_bits = [](double a, double c) { return std::memcmp(&a, &c, sizeof a) == 0; };
        EXPECT_TRUE(same_bits(run.solver.Rnorm(), ref.rnorm));
        EXPECT_TRUE(same_bits(run.solver.Xnorm(), ref.xnorm));
        int differing = 0;
        for (int i = 1; i <= A.nrows(); ++i) differing += !same_bits(run.x[i], ref.x[i]);
        EXPECT_EQ(differing, 0);
      }
    }
  }
  SparseMatrix::set_parallel_rows(saved_rows);
}

// An ILU solve whose triangular solves run serially (no usable level schedule) keeps the whole
// solve on the caller: the team's run gives the serial run's iterations and bits.
TEST(SparseCG, ASerialPreconditionerKeepsTheSolveOnTheCaller) {
  const int saved = SparseMatrix::set_parallel_rows(1);
  ServiceThreadVector team(4, stdout, stdout);
  ServiceThreadVector* cell = &team;
  for (System system : {System::laplace, System::convection}) {
    SCOPED_TRACE(system_name(system));
    SparseMatrix A;
    build(A, system);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
    const int method = system == System::laplace ? codes::orthomin : codes::bicgstab;
    SolverRun serial(A, method, codes::ilu, 5000, 1e-9);
    ASSERT_EQ(serial.solve(b), 0);
    SolverRun threaded(A, method, codes::ilu, 5000, 1e-9);
    threaded.strategy.Bv = &cell;
    threaded.solver.set_strategy(threaded.strategy);
    ASSERT_EQ(threaded.solve(b), 0);
    ASSERT_EQ(threaded.solver.precon(), codes::ilu);
    EXPECT_EQ(threaded.solver.iterations(), serial.solver.iterations());
    ASSERT_EQ(threaded.x.length, serial.x.length);
    int differing = 0;
    for (int i = 1; i <= serial.x.length; ++i) differing += threaded.x[i] != serial.x[i];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(threaded.solver.Xnorm(), serial.solver.Xnorm());
  }
  SparseMatrix::set_parallel_rows(saved);
}

TEST(SparseCG, NormRowsRestrictTheNorms) {
  SparseMatrix A;
  laplacian_2d(A, 10);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 5);
  A.mv(b, exact);
  SolverRun run(A, codes::bicgstab, codes::no_precon, 1000, 1e-7);
  run.solver.set_norm_rows(1);
  ASSERT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.norm_rows(), 1);
  EXPECT_DOUBLE_EQ(run.solver.Xnorm(), std::fabs(run.x[1]));
  EXPECT_DOUBLE_EQ(run.solver.Rnorm0(), std::fabs(b[1]));
}

TEST(SparseCG, SymOrtho) {
  struct Rot {
    double a, b, c, s, r;
  };
  const Rot cases[] = {
      {3, 0, 1, 0, 3},   {-3, 0, -1, 0, 3}, {0, 2, 0, 1, 2}, {0, -2, 0, -1, 2},
      {3, 4, 0.6, 0.8, 5}, {4, 3, 0.8, 0.6, 5}, {-4, 3, -0.8, 0.6, 5},
  };
  for (const Rot& c : cases) {
    const SymOrtho r = sym_ortho(c.a, c.b);
    EXPECT_NEAR(r.c, c.c, 1e-15) << c.a << "," << c.b;
    EXPECT_NEAR(r.s, c.s, 1e-15) << c.a << "," << c.b;
    EXPECT_NEAR(r.r, c.r, 1e-14) << c.a << "," << c.b;
    EXPECT_NEAR(r.c * c.a + r.s * c.b, r.r, 1e-14);
    EXPECT_NEAR(-r.s * c.a + r.c * c.b, 0.0, 1e-14);
  }
}

}  // namespace

// ---- The end check: "Ok" only for a solved system.

namespace {

enum class EndSystem { skew, laplace_infinite, laplace, convection, strong_convection, p2_smooth };

// The skew system of 50 blocks [[0, 1], [-1, 0]]: non-singular, x . A x = 0 for every x.
void skew_blocks(SparseMatrix& A, int blocks) {
  A.construct1(2 * blocks, 2 * blocks);
  for (int k = 1; k <= blocks; ++k) {
    A.add_element(2 * k - 1, 2 * k, 0, 1.0);
    A.add_element(2 * k, 2 * k - 1, 0, -1.0);
  }
}

// A and b of a case: b = 1 for the constructed failures, b = A x* for the model systems and
// the load of a constant source for the quadratic Poisson system.
void end_system(EndSystem s, SparseMatrix& A, DVector& b) {
  switch (s) {
    case EndSystem::skew:
    case EndSystem::laplace_infinite:
      if (s == EndSystem::skew)
        skew_blocks(A, 50);
      else {
        laplacian_2d(A, 20);
        A.set_element(200, 200, 0, std::numeric_limits<double>::infinity());
      }
      b.resize(A.nrows(), -1);
      b.fill(1.0);
      return;
    case EndSystem::p2_smooth:
      poisson_systems::p2_dirichlet_2d(A, &b, 20, 1.0, {});
      return;
    default: {
      build(A, s == EndSystem::laplace      ? System::laplace
               : s == EndSystem::convection ? System::convection
                                            : System::strong_convection);
      DVector exact;
      pseudo_random(exact, A.nrows(), 17);
      A.mv(b, exact);
      return;
    }
  }
}

}  // namespace

// The three constructed failures once ended "Ok" far from the solution (FGMRes after one
// iteration with x = 0, BiCGstab after 12 with 101 times the first residual, Orthomin with
// x = 0 past an infinite entry outside the norm rows); the runs that stopped short of the
// tolerance (the Laplacian with Orthomin, the quadratic Poisson system) now go on until it
// holds. Every other run keeps its iteration count (noted "as before").
TEST(SparseCG, OkOnlyForASolvedSystem) {
  using S = EndSystem;
  namespace st = cg_status;
  const struct Case {
    S system;
    int method, precon;
    double relerr;
    int norm_rows;
    int status;
    int iterations;
  } cases[] = {
      {S::skew, codes::fgmres, codes::no_precon, 1e-6, 0, st::ok, 12},
      {S::skew, codes::fgmres, codes::dinv, 1e-6, 0, st::ok, 12},
      {S::skew, codes::bicgstab, codes::no_precon, 1e-6, 0, st::iteration_limit, 2000},
      {S::skew, codes::bicgstab, codes::dinv, 1e-6, 0, st::iteration_limit, 2000},
      {S::laplace_infinite, codes::orthomin, codes::no_precon, 1e-6, 100, st::failed, 1},
      {S::laplace, codes::orthomin, codes::no_precon, 1e-7, 0, st::ok, 82},  // was 69
      {S::laplace, codes::orthomin, codes::ilu, 1e-7, 0, st::ok, 31},        // as before
      {S::laplace, codes::lanczos, codes::dinv, 1e-7, 0, st::ok, 82},        // was 69
      {S::laplace, codes::bicgstab, codes::ilu, 1e-7, 0, st::ok, 28},        // as before
      {S::laplace, codes::qmrcgstab, codes::ilu, 1e-7, 0, st::ok, 26},       // as before
      {S::laplace, codes::fgmres, codes::ilu, 1e-7, 0, st::ok, 31},          // as before
      {S::convection, codes::lanczos2, codes::no_precon, 1e-7, 0, st::ok, 110},    // as before
      {S::convection, codes::vandenberg, codes::dinv, 1e-7, 0, st::ok, 293},       // as before
      {S::convection, codes::fgmres, codes::no_precon, 1e-7, 0, st::ok, 349},      // as before
      {S::strong_convection, codes::bicgstab, codes::no_precon, 1e-7, 0, st::ok, 118},
      {S::strong_convection, codes::qmrcgstab, codes::no_precon, 1e-7, 0, st::ok, 118},
      {S::p2_smooth, codes::orthomin, codes::no_precon, 1e-6, 0, st::ok, 72},  // was 60
      {S::p2_smooth, codes::orthomin, codes::no_precon, 1e-8, 0, st::ok, 82},  // was 68
      {S::p2_smooth, codes::orthomin, codes::ilu, 1e-8, 0, st::ok, 37},        // was 33
      {S::p2_smooth, codes::bicgstab, codes::dinv, 1e-8, 0, st::ok, 69},       // as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.system)) + " " + codes::method_name(c.method) +
                 "/" + codes::precon_name(c.precon) + " " + std::to_string(c.relerr));
    SparseMatrix A;
    DVector b;
    end_system(c.system, A, b);
    LogCapture log;
    SolverRun run(A, c.method, c.precon, 2000, c.relerr);
    if (c.norm_rows) run.solver.set_norm_rows(c.norm_rows);
    EXPECT_EQ(run.solve(b), c.status);
    EXPECT_EQ(run.solver.iterations(), c.iterations);
    if (c.status != st::ok) continue;
    // The driver's own measure: the p = 4 mean of b - A x against that of b.
    DVector y;
    A.mv(y, run.x);
    long double r = 0, s = 0;
    for (int i = 1; i <= b.length; ++i) {
      const long double d = static_cast<long double>(b[i]) - y[i];
      r += d * d * d * d;
      s += static_cast<long double>(b[i]) * b[i] * b[i] * b[i];
    }
    EXPECT_LE(static_cast<double>(std::sqrt(std::sqrt(r / s))), c.relerr);
  }
}

// A solve asking for less than rounding allows ends "Ok" once the residual is at the
// rounding level of |A| |x| + |b|, not at the iteration limit.
TEST(SparseCG, EndCheckAcceptsTheRoundingLevel) {
  SparseMatrix A;
  DVector b;
  end_system(EndSystem::p2_smooth, A, b);
  LogCapture log;
  SolverRun run(A, codes::orthomin, codes::ilu, 2000, 1e-30);
  EXPECT_EQ(run.solve(b), cg_status::ok);
  EXPECT_LT(run.solver.iterations(), 2000);
}

// A correction solve: the first solve of b leaves x1, whose residual the second solves. Asked
// to the same relative tolerance it resolves a change of the first solve's error size to as
// many digits as the whole solution; with an absolute tolerance of that tolerance times the
// first solution's norm it stops once the change is settled to that size, a fraction of the
// iterations, and the corrected total is as accurate. An absolute tolerance above the
// correction's size still runs the first ten iterations.
TEST(SparseCG, AnAbsoluteToleranceEndsACorrectionAtItsSize) {
  struct Case {
    System system;
    int method;
    int precon;
  };
  const Case cases[] = {
      {System::laplace, codes::orthomin, codes::ilu},
      {System::laplace, codes::orthomin, codes::dinv},
      {System::laplace, codes::orthomin, codes::no_precon},
      {System::convection, codes::lanczos, codes::dinv},
      {System::convection, codes::bicgstab, codes::no_precon},
  };
  const double relerr = 1e-8;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(system_name(c.system)) + " " + codes::method_name(c.method) + "/" +
                 codes::precon_name(c.precon));
    SparseMatrix A;
    build(A, c.system);
    DVector exact, b;
    pseudo_random(exact, A.nrows(), 17);
    A.mv(b, exact);
    SolverRun first(A, c.method, c.precon, 5000, 10 * relerr);
    ASSERT_EQ(first.solve(b), cg_status::ok);
    const double whole = first.solver.Xnorm();
    DVector r;
    A.mv(r, first.x);
    for (int i = 1; i <= r.length; ++i) r[i] = b[i] - r[i];
    struct Result {
      int iterations;
      double error;
      double change;
    };
    auto correct = [&](double abserr) {
      SolverRun second(A, c.method, c.precon, 5000, relerr, abserr);
      EXPECT_EQ(second.solve(r), cg_status::ok) << abserr;
      DVector total;
      total.copy(first.x);
      for (int i = 1; i <= total.length; ++i) total[i] += second.x[i];
      return Result{second.solver.iterations(), relative_error(total, exact), second.solver.Xnorm()};
    };
    SolverRun single(A, c.method, c.precon, 5000, relerr);
    ASSERT_EQ(single.solve(b), cg_status::ok);
    const double single_error = relative_error(single.x, exact);
    const Result full = correct(0);
    const Result cut = correct(relerr * whole);
    EXPECT_LT(cut.iterations, full.iterations / 2) << full.iterations;
    EXPECT_LE(cut.error, 2 * single_error) << full.error;
    EXPECT_NEAR(cut.change, full.change, 0.5 * full.change);
    const Result above = correct(1e3 * full.change);
    EXPECT_EQ(above.iterations, 11);
    printf("%s %s/%s: first %d, correction %d, %d with abserr; errors %.2e %.2e (one solve %.2e)\n",
           system_name(c.system), codes::method_name(c.method), codes::precon_name(c.precon),
           first.solver.iterations(), full.iterations, cut.iterations, full.error, cut.error,
           single_error);
  }
}
