// SparseCG keeps its preconditioner and symmetry result for a matrix that has not changed:
// a solve after set_strategy and set_blocks on the same rows builds nothing and tests
// nothing, and gives bitwise a fresh solver's iterates, norms and status; changed limits
// keep the build too. A changed value, pattern or row count, another preconditioner or other
// blocks build again, with a fresh solver's results. Every kind, serially and on a team.
#include "sparse/SparseCG.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"
#include "vector/DVector.h"
#include "vector/NVector.h"

namespace {

namespace codes = krylov_codes;
using krylov_systems::pseudo_random;

constexpr int grid = 24;  // 576 rows, 24 a grid line

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The run's outcome, compared bit for bit.
struct Outcome {
  int status = 0;
  int iterations = 0;
  int method = 0;
  int precon = 0;
  double rnorm0 = 0, rnorm = 0, xnorm = 0;
  DVector x;
};

void expect_same(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.iterations, b.iterations);
  EXPECT_EQ(a.method, b.method);
  EXPECT_EQ(a.precon, b.precon);
  EXPECT_TRUE(same_bits(a.rnorm0, b.rnorm0));
  EXPECT_TRUE(same_bits(a.rnorm, b.rnorm));
  EXPECT_TRUE(same_bits(a.xnorm, b.xnorm));
  ASSERT_EQ(a.x.length, b.x.length);
  int differing = 0;
  for (int i = 1; i <= a.x.length; ++i) differing += !same_bits(a.x[i], b.x[i]);
  EXPECT_EQ(differing, 0);
}

// What the owner hands the solver before each solve, as the engine's master matrix does:
// the strategy, then the blocks.
struct Choices {
  int method = codes::undefined;
  int precon = codes::undefined;
  int bandwidth = 0;
  int block = 0;  // block size (0: no blocks)
  int itlimit = 3000;
  double relerr = 1e-9;
};

// Blocks of the given size over the rows, the last one taking what is left.
NVector blocks_of(int rows, int block) {
  if (block <= 0) return NVector();
  const int whole = rows / block, rest = rows % block;
  NVector sizes(whole + (rest > 0 ? 1 : 0));
  for (int i = 1; i <= whole; ++i) sizes[i] = static_cast<uint16_t>(block);
  if (rest > 0) sizes[whole + 1] = static_cast<uint16_t>(rest);
  return sizes;
}

struct Owner {
  ServiceThreadVector* cell = nullptr;
  SolverStrategy strategy;
  SparseCG solver;

  explicit Owner(ServiceThreadVector* team) : cell(team) {
    if (team) strategy.Bv = &cell;
  }
  Outcome solve(SparseMatrix& A, const DVector& b, const Choices& c) {
    strategy.Method = c.method;
    strategy.Precon = c.precon;
    strategy.bandwidth = c.bandwidth;
    strategy.set_limits(c.itlimit, c.relerr, 0);
    solver.set_strategy(strategy);
    if (solver.matrix() != &A) solver.set_matrix(A, "A");
    solver.set_blocks(0, 0, 0, blocks_of(A.nrows(), c.block));
    Outcome o;
    o.status = solver.cg(o.x, b);
    o.iterations = solver.iterations();
    o.method = solver.method();
    o.precon = solver.precon();
    o.rnorm0 = solver.Rnorm0();
    o.rnorm = solver.Rnorm();
    o.xnorm = solver.Xnorm();
    return o;
  }
};

// Sets whether the solvers keep their builds for the life of the object.
class KeepBuilds {
public:
  explicit KeepBuilds(bool on) : saved_(SparseCG::set_keep_builds(on)) {}
  ~KeepBuilds() { SparseCG::set_keep_builds(saved_); }
  KeepBuilds(const KeepBuilds&) = delete;
  KeepBuilds& operator=(const KeepBuilds&) = delete;

private:
  bool saved_;
};

// A solver that has seen nothing before.
Outcome fresh(SparseMatrix& A, const DVector& b, const Choices& c, ServiceThreadVector* team) {
  Owner owner(team);
  return owner.solve(A, b, c);
}

// The grid Laplacian, its non-symmetric variant, and the Laplacian numbered in no spatial
// order (its factor solved by patches on a team, with the split product of its own).
enum class System { laplace, skewed, scattered };

void make(SparseMatrix& A, System s) {
  if (s == System::laplace) {
    krylov_systems::laplacian_2d(A, grid);
  } else if (s == System::skewed) {
    krylov_systems::skewed_grid(A, grid);
  } else {
    SparseMatrix in_order;
    krylov_systems::laplacian_2d(in_order, grid);
    krylov_systems::scattered(A, in_order, 7);
  }
}

struct KindCase {
  const char* name;
  System system;
  Choices choices;
  bool kept;  // whether the solver keeps the rows (the build costs more than comparing them)
};

const KindCase kind_cases[] = {
    {"automatic on symmetric", System::laplace, {}, true},
    {"Orthomin ILU", System::laplace, {codes::orthomin, codes::ilu}, true},
    {"Orthomin ILU by patches", System::scattered, {codes::orthomin, codes::ilu}, true},
    {"BiCGstab ILU non-symmetric", System::skewed, {codes::bicgstab, codes::ilu}, true},
    {"Lanczos BInv", System::skewed, {codes::lanczos, codes::binv, 0, grid}, true},
    {"Orthomin BLU", System::laplace, {codes::orthomin, codes::blu, grid / 2}, true},
    {"QMRCGstab BLU", System::skewed, {codes::qmrcgstab, codes::blu, grid / 2}, true},
    {"BiCGstab BlockInv", System::skewed, {codes::bicgstab, codes::block_inv, 0, grid}, true},
    {"automatic DInv (symmetry tested)", System::skewed, {codes::undefined, codes::dinv}, true},
    {"BiCGstab DInv", System::skewed, {codes::bicgstab, codes::dinv}, false},
    {"FGMRes AtA", System::skewed, {codes::fgmres, codes::ata}, false},
    {"BiCGstab No", System::skewed, {codes::bicgstab, codes::no_precon}, false},
};

TEST(SparseCGReuse, UnchangedMatrixKeepsTheBuild) {
  sparse_test::ParallelRows parallel(200);
  sparse_test::IluTeamRows ilu_rows(200);
  for (int workers : {1, 3}) {
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    for (const KindCase& k : kind_cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", " << workers << " workers");
      SparseMatrix A;
      make(A, k.system);
      const int n = A.nrows();
      DVector exact, b, residual;
      pseudo_random(exact, n, 3);
      A.mv(b, exact);
      Owner owner(team.get());
      const Outcome first = owner.solve(A, b, k.choices);
      ASSERT_GE(first.status, 0);
      expect_same(first, fresh(A, b, k.choices, team.get()));
      const int builds = owner.solver.builds();
      const int tests = owner.solver.symmetry_tests();
      EXPECT_GE(builds, 1);
      EXPECT_EQ(owner.solver.snapshot_bytes() > 0, k.kept);
      // The refinement step: the residual of the first solution on the same matrix.
      A.mv(residual, first.x);
      for (int i = 1; i <= n; ++i) residual[i] = b[i] - residual[i];
      pseudo_random(b, n, 4);
      struct Again {
        const char* what;
        const DVector* rhs;
        int itlimit;
        double relerr;
      };
      const Again again[] = {
          {"same right side", &b, k.choices.itlimit, k.choices.relerr},
          {"residual", &residual, k.choices.itlimit, k.choices.relerr},
          {"other tolerance", &b, k.choices.itlimit, 1e-6},
          {"other iteration limit", &b, 40, k.choices.relerr},
      };
      int expected_builds = builds, expected_tests = tests;
      for (const Again& a : again) {
        SCOPED_TRACE(a.what);
        Choices c = k.choices;
        c.itlimit = a.itlimit;
        c.relerr = a.relerr;
        const Outcome next = owner.solve(A, *a.rhs, c);
        if (k.kept) {
          EXPECT_EQ(owner.solver.builds(), builds);
          EXPECT_EQ(owner.solver.symmetry_tests(), tests);
        } else {
          expected_builds += builds;
          expected_tests += tests;
          EXPECT_EQ(owner.solver.builds(), expected_builds);
          EXPECT_EQ(owner.solver.symmetry_tests(), expected_tests);
        }
        expect_same(next, fresh(A, *a.rhs, c, team.get()));
      }
    }
  }
}

TEST(SparseCGReuse, ChangesBuildAgain) {
  sparse_test::ParallelRows parallel(200);
  sparse_test::IluTeamRows ilu_rows(200);
  struct Change {
    const char* what;
    // Changes the matrix, the choices or the blocks between the two solves.
    std::function<void(SparseMatrix&, Choices&)> change;
    bool symmetry_again;  // the symmetry is tested again where the method needs it
    // Changes the method (not tried where it would not). The symmetric form found for the
    // first method stays the solver's, so a fresh solver may choose another form.
    bool method_change = false;
  };
  const Change changes[] = {
      {"one value in one entry",
       [](SparseMatrix& A, Choices&) {
         const LDVector& row = A.row(277);
         row.values[1] = row.values[1] * (1 + 1e-12);  // the row as handed out, unannounced
       },
       true},
      {"an entry added as 0.0", [](SparseMatrix& A, Choices&) { A.add_element(300, 305, 0, 0.0); },
       true},
      {"a row more",
       [](SparseMatrix& A, Choices&) {
         const int n = A.nrows();
         A.resize1(n + 1, n + 1);
         A.add_element(n + 1, n + 1, 0, 2.0);
       },
       true},
      {"another preconditioner",
       [](SparseMatrix&, Choices& c) { c.precon = c.precon == codes::binv ? codes::ilu : codes::binv; },
       false},
      {"other blocks", [](SparseMatrix&, Choices& c) { c.block = grid / 2; }, false},
      {"no blocks", [](SparseMatrix&, Choices& c) { c.block = 0; }, false},
      {"another bandwidth", [](SparseMatrix&, Choices& c) { c.bandwidth = grid / 4; }, false},
      {"another method class", [](SparseMatrix&, Choices& c) { c.method = codes::bicgstab; },
       false, true},
  };
  struct Start {
    const char* name;
    System system;
    Choices choices;
  };
  const Start starts[] = {
      {"automatic ILU", System::laplace, {codes::undefined, codes::ilu, grid / 2, grid}},
      {"Orthomin BLU", System::laplace, {codes::orthomin, codes::blu, grid / 2, grid}},
      {"BiCGstab BInv", System::skewed, {codes::bicgstab, codes::binv, grid / 2, grid}},
      {"BiCGstab BlockInv", System::skewed, {codes::bicgstab, codes::block_inv, grid / 2, grid}},
  };
  for (int workers : {1, 3}) {
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    for (const Start& s : starts) {
      for (const Change& ch : changes) {
        if (ch.method_change && s.choices.method == codes::bicgstab) continue;
        SCOPED_TRACE(testing::Message() << s.name << ", " << ch.what << ", " << workers
                                        << " workers");
        // The same two solves by a solver that builds for every solve.
        SparseMatrix A, A_twin;
        make(A, s.system);
        make(A_twin, s.system);
        DVector exact, b;
        pseudo_random(exact, A.nrows(), 7);
        A.mv(b, exact);
        Owner owner(team.get()), twin(team.get());
        const Outcome first = owner.solve(A, b, s.choices);
        ASSERT_GE(first.status, 0);
        {
          KeepBuilds off(false);
          expect_same(twin.solve(A_twin, b, s.choices), first);
        }
        const int builds = owner.solver.builds();
        const int tests = owner.solver.symmetry_tests();
        Choices c = s.choices, c_twin = s.choices;
        ch.change(A, c);
        ch.change(A_twin, c_twin);
        pseudo_random(exact, A.nrows(), 8);
        A.mv(b, exact);
        const Outcome second = owner.solve(A, b, c);
        {
          KeepBuilds off(false);
          expect_same(twin.solve(A_twin, b, c_twin), second);
        }
        EXPECT_GT(owner.solver.builds(), builds);
        const bool tested = c.method == codes::undefined || codes::symmetric_only(c.method);
        EXPECT_EQ(owner.solver.symmetry_tests(), tests + (tested && ch.symmetry_again ? 1 : 0));
        if (!ch.method_change) expect_same(second, fresh(A, b, c, team.get()));
        // And unchanged from then on.
        const int rebuilt = owner.solver.builds();
        expect_same(owner.solve(A, b, c), second);
        EXPECT_EQ(owner.solver.builds(), rebuilt);
      }
    }
  }
}

// Replacing a kind's storage, a release and a new team each build again.
TEST(SparseCGReuse, ReleaseAndTeamBuildAgain) {
  sparse_test::ParallelRows parallel(200);
  sparse_test::IluTeamRows ilu_rows(200);
  SparseMatrix A;
  krylov_systems::laplacian_2d(A, grid);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 9);
  A.mv(b, exact);
  const Choices c{codes::orthomin, codes::ilu};
  ServiceThreadVector two(2, stdout, stdout), three(3, stdout, stdout);
  Owner owner(&two);
  owner.solve(A, b, c);
  const int builds = owner.solver.builds();
  owner.solver.release();
  EXPECT_EQ(owner.solver.snapshot_bytes(), 0);
  expect_same(owner.solve(A, b, c), fresh(A, b, c, &two));
  EXPECT_EQ(owner.solver.builds(), 2 * builds);
  owner.cell = &three;
  expect_same(owner.solve(A, b, c), fresh(A, b, c, &three));
  EXPECT_EQ(owner.solver.builds(), 3 * builds);
  owner.cell = nullptr;
  expect_same(owner.solve(A, b, c), fresh(A, b, c, nullptr));
  EXPECT_EQ(owner.solver.builds(), 4 * builds);
  owner.solver.install_precon(Preconditioner::create(codes::ilu));
  expect_same(owner.solve(A, b, c), fresh(A, b, c, nullptr));
  EXPECT_EQ(owner.solver.builds(), 5 * builds);
}

}  // namespace

namespace {

bool split_product_bound(const SparseCG& solver) {
  const auto* ilu = dynamic_cast<const IluPreconditioner*>(solver.preconditioner());
  return ilu && ilu->split_product_bound();
}

// The split product laid out for the factor's patches follows the matrix: kept by a solve
// that keeps the build, laid out again for a matrix changed without a setter, and again when
// the matrix returns to the kept copy's rows after that. Each step gives the bits of a solver
// that builds for every solve.
TEST(SparseCGReuse, SplitProductFollowsTheMatrix) {
  sparse_test::ParallelRows parallel(1000);
  sparse_test::IluTeamRows ilu_rows(1000);
  ServiceThreadVector team(3, stdout, stdout);
  // Big enough for the patches on three workers.
  SparseMatrix in_order, A, A_twin;
  krylov_systems::laplacian_2d(in_order, 110);
  krylov_systems::scattered(A, in_order, 7);
  krylov_systems::scattered(A_twin, in_order, 7);
  DVector exact, b;
  pseudo_random(exact, A.nrows(), 21);
  A.mv(b, exact);
  const Choices c{codes::orthomin, codes::ilu};
  Owner owner(&team), twin(&team);
  auto twin_solve = [&](bool setters) {
    KeepBuilds off(false);
    if (setters) return twin.solve(A_twin, b, c);
    Outcome o;
    o.status = twin.solver.cg(o.x, b);
    o.iterations = twin.solver.iterations();
    o.method = twin.solver.method();
    o.precon = twin.solver.precon();
    o.rnorm0 = twin.solver.Rnorm0();
    o.rnorm = twin.solver.Rnorm();
    o.xnorm = twin.solver.Xnorm();
    return o;
  };
  expect_same(owner.solve(A, b, c), twin_solve(true));
  ASSERT_TRUE(split_product_bound(owner.solver));
  const int builds = owner.solver.builds();
  {
    SCOPED_TRACE("kept");
    expect_same(owner.solve(A, b, c), twin_solve(true));
    EXPECT_EQ(owner.solver.builds(), builds);
    EXPECT_TRUE(split_product_bound(owner.solver));
  }
  const LDVector& row = A.row(333);
  const double old = row.values[1];
  {
    SCOPED_TRACE("changed without a setter");
    row.values[1] = old * 1.5;
    A_twin.row(333).values[1] = old * 1.5;
    Outcome o;
    o.status = owner.solver.cg(o.x, b);
    o.iterations = owner.solver.iterations();
    o.method = owner.solver.method();
    o.precon = owner.solver.precon();
    o.rnorm0 = owner.solver.Rnorm0();
    o.rnorm = owner.solver.Rnorm();
    o.xnorm = owner.solver.Xnorm();
    expect_same(o, twin_solve(false));
    EXPECT_EQ(owner.solver.builds(), builds);
  }
  {
    SCOPED_TRACE("back to the kept rows");
    row.values[1] = old;
    A_twin.row(333).values[1] = old;
    expect_same(owner.solve(A, b, c), twin_solve(true));
    EXPECT_EQ(owner.solver.builds(), builds);
    expect_same(owner.solve(A, b, c), fresh(A, b, c, &team));
  }
}

}  // namespace
