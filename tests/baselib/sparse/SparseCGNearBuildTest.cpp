// SparseCG's near build: with the owner's permission a run keeps the preconditioner built for
// K + w0 M on a matrix K + w M of the same pattern (no build, one near run counted) and still
// solves to its tolerance; without the permission, on another pattern or with other inputs
// it builds again, and the permission lasts one run. Serially and on a team.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"
#include "vector/DVector.h"
#include "vector/NVector.h"

namespace {

namespace codes = krylov_codes;
using krylov_systems::pseudo_random;

constexpr int grid = 30;  // 900 rows
constexpr double relerr = 1e-9;

// K + w M with K the grid Laplacian and M the lumped mass h^2 (h = 1 / grid) on the diagonal:
// both symmetric, K + w M definite for every w >= 0.
void step_matrix(SparseMatrix& A, double w) {
  krylov_systems::laplacian_2d(A, grid);
  const double h2 = 1.0 / (grid * grid);
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& row = A.row(i);
    for (int k = 1; k <= row.length; ++k)
      if (row.keys[k] == i) row.values[k] += w * h2;
  }
}

struct Owner {
  ServiceThreadVector* cell = nullptr;
  SolverStrategy strategy;
  SparseCG solver;

  explicit Owner(ServiceThreadVector* team) : cell(team) {
    if (team) strategy.Bv = &cell;
  }
  // The owner's calling order of every solve (as the engine's master matrix makes it).
  int solve(SparseMatrix& A, DVector& x, const DVector& b, bool near) {
    strategy.Method = codes::undefined;
    strategy.Precon = codes::ilu;
    strategy.set_limits(3000, relerr, 0);
    solver.set_strategy(strategy);
    if (solver.matrix() != &A) solver.set_matrix(A, "A");
    solver.set_blocks(0, 0, 0, NVector());
    if (near) solver.allow_near_build();
    return solver.cg(x, b);
  }
};

TEST(SparseCGNearBuild, AFactorAtANearWeightServesAndSolvesToTolerance) {
  sparse_test::ParallelRows parallel(200);
  sparse_test::IluTeamRows ilu_rows(200);
  for (int workers : {1, 3}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    Owner owner(team.get());
    SparseMatrix A;
    const double w0 = 4000;
    step_matrix(A, w0);
    DVector exact, b, x;
    pseudo_random(exact, A.nrows(), 5);
    A.mv(b, exact);
    ASSERT_EQ(owner.solve(A, x, b, true), 0);  // nothing built yet: the permission builds
    EXPECT_FALSE(owner.solver.kept_near_build());
    const int builds = owner.solver.builds();
    const int first_iterations = owner.solver.iterations();
    EXPECT_GE(builds, 1);
    // Weights within a factor 1.5 of w0: kept, with about the iterations of the first run.
    for (double w : {1.2 * w0, 0.6 * w0, 1.5 * w0}) {
      SCOPED_TRACE(testing::Message() << "w " << w);
      step_matrix(A, w);
      A.mv(b, exact);
      ASSERT_EQ(owner.solve(A, x, b, true), 0);
      EXPECT_TRUE(owner.solver.kept_near_build());
      EXPECT_EQ(owner.solver.builds(), builds);
      EXPECT_LE(owner.solver.iterations(), first_iterations + 5);
      EXPECT_LT(krylov_systems::relative_error(x, exact), 1e-6);
      EXPECT_LT(krylov_systems::relative_residual(A, x, b), 1e-6);
    }
    EXPECT_EQ(owner.solver.near_runs(), 3);
    // The same values without the permission build again (once), and then keep that build
    // bit for bit, permission or not, as a kept build and not a near one.
    ASSERT_EQ(owner.solve(A, x, b, false), 0);
    EXPECT_FALSE(owner.solver.kept_near_build());
    EXPECT_EQ(owner.solver.builds(), 2 * builds);
    ASSERT_EQ(owner.solve(A, x, b, true), 0);
    EXPECT_FALSE(owner.solver.kept_near_build());
    EXPECT_EQ(owner.solver.builds(), 2 * builds);
    EXPECT_EQ(owner.solver.near_runs(), 3);
  }
}

TEST(SparseCGNearBuild, OtherPatternsOtherInputsAndLaterRunsBuildAgain) {
  Owner owner(nullptr);
  SparseMatrix A;
  step_matrix(A, 1000);
  DVector exact, b, x;
  pseudo_random(exact, A.nrows(), 6);
  A.mv(b, exact);
  ASSERT_EQ(owner.solve(A, x, b, false), 0);
  int builds = owner.solver.builds();
  // The permission is for one run: a changed matrix in the run after a near one builds.
  step_matrix(A, 1100);
  A.mv(b, exact);
  ASSERT_EQ(owner.solve(A, x, b, true), 0);
  EXPECT_TRUE(owner.solver.kept_near_build());
  step_matrix(A, 1050);
  A.mv(b, exact);
  ASSERT_EQ(owner.solve(A, x, b, false), 0);
  EXPECT_FALSE(owner.solver.kept_near_build());
  EXPECT_GT(owner.solver.builds(), builds);
  builds = owner.solver.builds();
  // An entry more (a 0.0 in a new column) is another pattern.
  step_matrix(A, 1100);
  A.add_element(300, 305, 0, 0.0);
  A.mv(b, exact);
  ASSERT_EQ(owner.solve(A, x, b, true), 0);
  EXPECT_FALSE(owner.solver.kept_near_build());
  EXPECT_GT(owner.solver.builds(), builds);
  builds = owner.solver.builds();
  // A column moved within its row keeps the lengths but not the pattern.
  step_matrix(A, 1050);
  A.add_element(300, 306, 0, 0.0);
  A.mv(b, exact);
  ASSERT_EQ(owner.solve(A, x, b, true), 0);
  EXPECT_FALSE(owner.solver.kept_near_build());
  EXPECT_GT(owner.solver.builds(), builds);
  builds = owner.solver.builds();
  // Another preconditioner asked for is another build input.
  step_matrix(A, 1000);
  A.add_element(300, 306, 0, 0.0);
  A.mv(b, exact);
  owner.strategy.Precon = codes::dinv;
  owner.solver.set_strategy(owner.strategy);
  owner.solver.set_blocks(0, 0, 0, NVector());
  owner.solver.allow_near_build();
  ASSERT_EQ(owner.solver.cg(x, b), 0);
  EXPECT_FALSE(owner.solver.kept_near_build());
  EXPECT_EQ(owner.solver.near_runs(), 1);
  // The permission waits for the next run through the owner's setters; a direct solve
  // recorded in between takes it with it.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct solve between" : "setters between");
    step_matrix(A, 1000);
    A.add_element(300, 306, 0, 0.0);
    A.mv(b, exact);
    ASSERT_EQ(owner.solve(A, x, b, false), 0);
    owner.solver.allow_near_build();
    if (direct) owner.solver.record_direct_solve("Direct");
    step_matrix(A, 1010);
    A.add_element(300, 306, 0, 0.0);
    A.mv(b, exact);
    ASSERT_EQ(owner.solve(A, x, b, false), 0);
    EXPECT_EQ(owner.solver.kept_near_build(), !direct);
  }
  EXPECT_EQ(owner.solver.near_runs(), 2);
}

}  // namespace
