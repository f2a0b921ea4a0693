// Tests of the job-reporting sparse matrix: which stop requests end a solve, the poll point's
// close request passing out of the solver, and a matrix without a job solving silently.
#include "solve/FSparseMatrix.h"

#include <gtest/gtest.h>

#include "base/RTException.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "support/PoissonSystems.h"
#include "vector/DVectorPool.h"

namespace {

// The P2 Poisson matrix of m x m squares copied into a job-reporting matrix, and a right side
// of ones: a system that needs many more than ten iterations.
struct PoissonJob {
  explicit PoissonJob(int m) {
    SparseMatrix A;
    poisson_systems::p2_poisson_2d(A, m);
    F.copy_rows(A, 0, 0);
    b.resize(F.nrows(), -1);
    b.fill(1.0);
    strategy.Method = krylov_codes::orthomin;
    strategy.Precon = krylov_codes::no_precon;
    solver.set_strategy(strategy);
    solver.set_matrix(F, "Tmx");
  }
  PDEData pde;
  PDEData* current = &pde;
  FSparseMatrix F;
  DVector b, x;
  DVectorPool pool;
  SolverStrategy strategy{&pool};
  SparseCG solver;
};

TEST(FSparseMatrix, StopsOnlyOnStopSolverAndStopNow) {
  struct Case {
    int code;
    bool stops;
  };
  const Case cases[] = {{0, false},   {102, false}, {103, false}, {104, false},
                        {105, false}, {106, false}, {107, true},  {108, true}};
  PDEData pde;
  PDEData* current = &pde;
  FSparseMatrix with_job, without_job;
  with_job.set_job(&current);
  for (const Case& c : cases) {
    pde.stop_code = c.code;
    EXPECT_EQ(with_job.stop_requested(), c.stops) << c.code;
    EXPECT_FALSE(without_job.stop_requested()) << c.code;
  }
}

TEST(FSparseMatrix, StopSolverEndsTheSolveAsInterruptedFinishIterationDoesNot) {
  PoissonJob job(8);
  job.F.set_job(&job.current);
  job.pde.stop_code = 104;
  EXPECT_EQ(job.solver.cg(job.x, job.b), cg_status::ok);
  EXPECT_GT(job.solver.iterations(), 10);
  EXPECT_GT(job.pde.ticks, 0);
  job.pde.stop_code = 107;
  EXPECT_EQ(job.solver.cg(job.x, job.b), cg_status::interrupted);
  EXPECT_EQ(job.solver.iterations(), 10);  // the first report ends it
}

TEST(FSparseMatrix, CloseRequestAtThePollPointLeavesTheSolver) {
  PoissonJob job(8);
  job.F.set_job(&job.current);
  job.pde.interrupt_word = 3;
  int category = 0;
  try {
    job.solver.cg(job.x, job.b);
  } catch (const RTException& e) {
    category = e.category();
  }
  EXPECT_EQ(category, stop_close);
  EXPECT_EQ(job.pde.interrupt_word.load(), 5);
}

TEST(FSparseMatrix, WithoutAJobSolvesSilentlyAndIsNeverStopped) {
  PoissonJob job(8);
  job.pde.stop_code = 108;
  job.pde.interrupt_word = 3;
  EXPECT_EQ(job.F.progress_start("Lanczos/ILU", 100), 0);
  EXPECT_EQ(job.solver.cg(job.x, job.b), cg_status::ok);
  EXPECT_EQ(job.pde.ticks, 0);
}

}  // namespace
