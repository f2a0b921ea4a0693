// The solver with every preconditioner: every allowed (method, preconditioner) pair reaches
// the known solution of the model systems, the factorisations cut the iteration count, the
// automatic choice, the fall-back chain, a stop during a factorisation, bundle and print.
#include <string>

#include <gtest/gtest.h>

#include "support/KrylovSystems.h"
#include "support/LogCapture.h"
#include "vector/NVector.h"
#include "support/PrintCapture.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"

using namespace krylov_systems;
namespace codes = krylov_codes;

namespace {

constexpr int grid = 20;  // the Laplacian of a 20 x 20 grid: 400 unknowns

// A solver on A with the given choices; the blocks are the grid lines (biggest block 20) and
// the band keeps half a grid line on each side of the diagonal.
struct SolveRun {
  SolverStrategy strategy;
  SparseCG solver;
  DVector x;
  SolveRun(SparseMatrix& A, int method, int precon, int line, double relerr = 1e-8) {
    strategy.Method = method;
    strategy.Precon = precon;
    strategy.bandwidth = line;
    strategy.set_limits(5000, relerr, 0);
    solver.set_strategy(strategy);
    solver.set_matrix(A, "A");
    if (line > 0) {
      NVector sizes(A.nrows() / line);
      sizes.fill(static_cast<uint16_t>(line));
      solver.set_blocks(0, 0, 0, sizes);
    }
  }
  int solve(const DVector& b) { return solver.cg(x, b); }
};

struct Problem {
  SparseMatrix A;
  DVector exact, b;
  int line = 0;
};

void laplace(Problem& p) {
  laplacian_2d(p.A, grid);
  p.line = grid;
  pseudo_random(p.exact, p.A.nrows(), 11);
  p.A.mv(p.b, p.exact);
}

void convection(Problem& p) {
  convection_diffusion_1d(p.A, 100, 10.0 / 101);  // Peclet 10 over the domain
  p.line = 10;
  pseudo_random(p.exact, p.A.nrows(), 13);
  p.A.mv(p.b, p.exact);
}

// The preconditioner a requested pair runs with: the automatic choice gives a symmetric-only
// method "ILU" instead of "BlockInv", which it cannot split.
int precon_run(int method, int precon, bool symmetric) {
  if (method == codes::orthomin && precon == codes::block_inv && symmetric) return codes::ilu;
  return precon;
}

TEST(PreconditionedSolve, EveryAllowedPairReachesTheSolution) {
  struct System {
    const char* name;
    void (*make)(Problem&);
    bool symmetric;
  };
  for (const System system : {System{"laplace", laplace, true}, System{"convection", convection, false}}) {
    Problem p;
    system.make(p);
    for (int method = codes::orthomin; method <= codes::fgmres; ++method) {
      for (int precon = codes::no_precon; precon <= codes::block_inv; ++precon) {
        SCOPED_TRACE(std::string(system.name) + " " + codes::method_name(method) + "/" +
                     codes::precon_name(precon));
        // Normal equations cannot use block LU factors.
        if (method == codes::vandenberg && precon == codes::block_inv) continue;
        // Orthomin does not run on the non-symmetric system (the fall-back method does).
        if (method == codes::orthomin && !system.symmetric) continue;
        SolveRun run(p.A, method, precon, p.line);
        EXPECT_EQ(run.solve(p.b), 0);
        EXPECT_EQ(run.solver.precon(), precon_run(method, precon, system.symmetric));
        EXPECT_LE(relative_error(run.x, p.exact), 1e-5);
      }
    }
  }
}

TEST(PreconditionedSolve, NormalEquationsRefuseBlockFactors) {
  Problem p;
  laplace(p);
  SolveRun run(p.A, codes::vandenberg, codes::block_inv, p.line);
  LogCapture log(true);
  try {
    run.solve(p.b);
    ADD_FAILURE();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Illegal Preconditioner");
  }
}

// The fewest iterations after which x has a relative residual of at most 1e-6: runs that
// end at the limit (the tolerance is out of reach), bisected over the limit.
int iterations_to_converge(Problem& p, int precon, int band) {
  int low = 1, high = 400;
  while (low < high) {
    const int mid = (low + high) / 2;
    SolveRun run(p.A, codes::orthomin, precon, band, 1e-30);
    run.strategy.Itlimit = mid;
    run.solver.set_strategy(run.strategy);
    run.solve(p.b);
    EXPECT_EQ(run.solver.precon(), precon);
    if (relative_residual(p.A, run.x, p.b) <= 1e-6)
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

TEST(PreconditionedSolve, FactorisationsNeedFewerIterationsThanNone) {
  Problem p;
  laplace(p);
  // The band of half a grid line on each side is not the whole band: BLU is approximate;
  // the blocks are half grid lines.
  const int band = grid / 2;
  const int plain = iterations_to_converge(p, codes::no_precon, band);
  EXPECT_GT(plain, 40);
  for (int precon : {codes::ilu, codes::binv, codes::blu}) {
    SCOPED_TRACE(codes::precon_name(precon));
    EXPECT_LT(iterations_to_converge(p, precon, band), plain * 17 / 20);
  }
}

TEST(PreconditionedSolve, AutomaticChoiceForTheLaplacian) {
  Problem p;
  laplace(p);
  SolveRun run(p.A, codes::undefined, codes::undefined, 0);
  EXPECT_EQ(run.solve(p.b), 0);
  EXPECT_EQ(run.solver.method(), codes::orthomin);
  EXPECT_EQ(run.solver.precon(), codes::ilu);
  EXPECT_STREQ(run.solver.label(), "Orthomin/ILU");
}

TEST(PreconditionedSolve, FallBackChain) {
  LogCapture log(true);
  {
    // Symmetric but indefinite: the incomplete Cholesky factorisation meets a negative pivot
    // and "BInv" (with blocks) is built instead; without blocks "DInv".
    SparseMatrix A;
    laplacian_2d(A, 4);
    for (int i = 1; i <= 16; i += 2) A.set_element(i, i, 0, -4.0);
    DVector b(16);
    b.fill(1.0);
    SolveRun blocks(A, codes::bicgstab, codes::ilu, 4);
    blocks.solver.set_symmetric(true);
    blocks.solve(b);
    EXPECT_EQ(blocks.solver.precon(), codes::binv);
    SolveRun plain(A, codes::bicgstab, codes::ilu, 0);
    plain.solver.set_symmetric(true);
    plain.solve(b);
    EXPECT_EQ(plain.solver.precon(), codes::dinv);
  }
  {
    // A singular diagonal block defeats "BInv": "DInv".
    SparseMatrix A;
    convection_diffusion_1d(A, 8, 0.5);
    A.set_element(1, 1, 0, 1.0);
    A.set_element(1, 2, 0, 1.0);
    A.set_element(2, 1, 0, 1.0);
    A.set_element(2, 2, 0, 1.0);
    DVector b(8);
    b.fill(1.0);
    SolveRun run(A, codes::bicgstab, codes::binv, 2);
    run.solve(b);
    EXPECT_EQ(run.solver.precon(), codes::dinv);
  }
  {
    // A zero pivot of the non-symmetric LU: the chain goes on through "BInv" to "DInv".
    SparseMatrix A;
    convection_diffusion_1d(A, 8, 0.5);
    A.set_element(1, 1, 0, 0.0);
    A.set_element(1, 2, 0, 0.5);
    DVector b(8);
    b.fill(1.0);
    SolveRun run(A, codes::bicgstab, codes::ilu, 0);
    run.solve(b);
    EXPECT_EQ(run.solver.precon(), codes::dinv);
  }
  {
    // "BlockInv" with blocks of one row: "DInv".
    SparseMatrix A;
    convection_diffusion_1d(A, 8, 0.5);
    DVector b(8);
    b.fill(1.0);
    SolveRun run(A, codes::bicgstab, codes::block_inv, 1);
    EXPECT_EQ(run.solve(b), 0);
    EXPECT_EQ(run.solver.precon(), codes::dinv);
  }
}

TEST(PreconditionedSolve, StopDuringTheFactorisationInterrupts) {
  RecordingMatrix A;
  laplacian_2d(A, 15);
  DVector b(A.nrows());
  b.fill(1.0);
  A.stop_after = 1;
  SolveRun run(A, codes::orthomin, codes::ilu, 0);
  EXPECT_EQ(run.solve(b), cg_status::interrupted);
  EXPECT_EQ(run.solver.status(), cg_status::interrupted);
  EXPECT_TRUE(run.solver.build_stopped());
  EXPECT_TRUE(run.solver.rebuild_pending());
  // Every gauge opened was closed.
  EXPECT_EQ(A.starts, A.ends);
  // Without the stop request the next run builds and solves.
  A.stop_after = 0;
  EXPECT_EQ(run.solve(b), 0);
  EXPECT_EQ(run.solver.precon(), codes::ilu);
}

TEST(PreconditionedSolve, BundleAndPrintOfTheFactoredKinds) {
  Problem p;
  laplace(p);
  LogCapture log(true);
  for (int precon : {codes::ilu, codes::blu, codes::block_inv, codes::binv}) {
    SCOPED_TRACE(codes::precon_name(precon));
    SolveRun run(p.A, codes::bicgstab, precon, p.line);
    ASSERT_TRUE(run.solver.build_precon());
    const size_t before = log.text().size();
    SparseMatrix M;
    const bool formed = run.solver.bundle_precon(M);
    EXPECT_EQ(formed, precon == codes::binv);
    if (!formed) {
      EXPECT_EQ(log.text().substr(before), "\nUnsupported preconditioner in Bundle_precon\n\n");
    }
    EXPECT_EQ(captured([&](FILE* f) { run.solver.print_precon(f); }),
              captured([&](FILE* f) { run.solver.preconditioner()->print(f); }));
  }
}

}  // namespace
