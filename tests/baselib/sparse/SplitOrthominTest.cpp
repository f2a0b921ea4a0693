// Tests of Orthomin with the split ILU preconditioner in its fused passes: on 1, 2, 3 and 8
// workers, on factors solved by patches, by level schedules, by stripes and serially, with the norms over
// all rows and over leading rows only, the fused run gives bitwise the iterates, norms,
// iteration count and status of the run with one vector operation per pass; and the fused
// update pass alone gives the separate kernels' values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/KrylovKernels.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "sparse/TeamTriangles.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"
#include "vector/DVector.h"

namespace {

namespace codes = krylov_codes;
using krylov_systems::pseudo_random;

// A scattered Laplacian's incomplete factor solved by patches on a team of its own, the
// product by patches bound to the matrix: the system of the patch product tests.
struct PatchedSystem {
  SparseMatrix A, F;
  std::unique_ptr<ServiceThreadVector> team;
  TeamTriangles patches;
  int n = 0;
  // An m x m grid on a team of `workers`; every stride-th factor row from `first` on is
  // emptied when stride > 0.
  void build(int m, int workers, int first = 0, int stride = 0) {
    SparseMatrix grid;
    krylov_systems::laplacian_2d(grid, m);
    krylov_systems::scattered(A, grid, 7);
    ASSERT_TRUE(F.icholesky_of(A, 0));
    n = F.nrows();
    if (stride > 0)
      for (int i = first; i <= n; i += stride) F.edit_row(i).length = 0;
    team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    patches.build(F, workers);
    ASSERT_TRUE(patches.usable(team.get(), n)) << patches.estimate();
    ASSERT_TRUE(patches.bind_product(A));
  }
};

// Sets the fused forms for the life of the object.
class SplitFusion {
public:
  explicit SplitFusion(int flags) : saved_(SparseCG::set_split_fusion(flags)) {}
  ~SplitFusion() { SparseCG::set_split_fusion(saved_); }
  SplitFusion(const SplitFusion&) = delete;
  SplitFusion& operator=(const SplitFusion&) = delete;

private:
  int saved_;
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int differing_bits(const DVector& a, const DVector& b) {
  if (a.length != b.length) return -1;
  int count = 0;
  for (int i = 1; i <= a.length; ++i) count += !same_bits(a[i], b[i]);
  return count;
}

struct Outcome {
  int status = 0;
  int iterations = 0;
  double rnorm0 = 0, rnorm = 0, xnorm = 0, raverage = 0, xvariance = 0;
  bool product_bound = false;
  bool by_stripes = false;
  bool fused_updates = false;
  DVector x;
};

Outcome solve(SparseMatrix& A, const DVector& b, ServiceThreadVector* team, int norm_rows,
              int flags) {
  SplitFusion form(flags);
  ServiceThreadVector* cell = team;
  SolverStrategy strategy;
  strategy.Method = codes::orthomin;
  strategy.Precon = codes::ilu;
  strategy.set_limits(2000, 1e-10, 0);
  if (team) strategy.Bv = &cell;
  SparseCG solver;
  solver.set_strategy(strategy);
  solver.set_matrix(A, "A");
  solver.set_norm_rows(norm_rows);
  Outcome o;
  o.status = solver.cg(o.x, b);
  o.iterations = solver.iterations();
  o.rnorm0 = solver.Rnorm0();
  o.rnorm = solver.Rnorm();
  o.xnorm = solver.Xnorm();
  o.raverage = solver.Raverage();
  o.xvariance = solver.Xvariance();
  EXPECT_EQ(solver.precon(), codes::ilu);
  const auto* ilu = dynamic_cast<const IluPreconditioner*>(solver.preconditioner());
  EXPECT_NE(ilu, nullptr);
  o.product_bound = ilu && ilu->split_product_bound();
  o.by_stripes = ilu && ilu->by_stripes();
  o.fused_updates = ilu && ilu->fused_updates();
  return o;
}

TEST(SplitOrthominTest, FusedPassesGiveTheBitsOfTheSeparatePasses) {
  sparse_test::ParallelRows parallel(1000);
  sparse_test::IluTeamRows ilu_rows(1000);
  SparseMatrix grid, scattered, large_grid, large;
  krylov_systems::laplacian_2d(grid, 110);
  krylov_systems::scattered(scattered, grid, 7);
  // Above SparseCG::fused_team_rows: the update is fused on a team only with the product
  // by patches.
  krylov_systems::laplacian_2d(large_grid, 160);
  krylov_systems::scattered(large, large_grid, 9);
  ASSERT_GT(large.nrows(), SparseCG::fused_team_rows);
  struct Case {
    const char* name;
    SparseMatrix* A;
    int workers;
    int norm_rows;  // 0: all rows
    bool patches;   // the factor is solved by patches, and so the product too
    bool stripes = false;  // the factor is made and solved in the stripe numbering, the
                           // product with the forward solve's dot
  };
  const Case cases[] = {
      {"scattered serial", &scattered, 1, 0, false},
      {"scattered 2", &scattered, 2, 0, true},
      {"scattered 3", &scattered, 3, 0, true},
      {"scattered 8", &scattered, 8, 0, true},  // 64 to 128 rows per worker and level
      {"scattered 3, leading rows", &scattered, 3, 5000, true},
      {"scattered serial, leading rows", &scattered, 1, 777, false},
      {"large scattered 8", &large, 8, 0, true},
      {"grid 2", &grid, 2, 0, false},
      {"grid 8", &grid, 8, 0, false},
      // Above fused_team_rows without a product of its own: the stripe solves ask for the
      // fused update on a team (and one thread keeps the factor of the matrix's numbering).
      {"large scattered by stripes 2", &large, 2, 0, false, true},
      {"scattered by stripes 3, leading rows", &scattered, 3, 5000, false, true},
      {"large grid by stripes 8", &large_grid, 8, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.A->nrows();
    DVector exact, b;
    pseudo_random(exact, n, 5);
    c.A->mv(b, exact);
    std::unique_ptr<ServiceThreadVector> team;
    if (c.workers > 1) team = std::make_unique<ServiceThreadVector>(c.workers, stdout, stdout);
    sparse_test::IluStripeRows stripe_rows(c.stripes ? 1000 : 1 << 30);
    const Outcome separate = solve(*c.A, b, team.get(), c.norm_rows, 0);
    EXPECT_EQ(separate.by_stripes, c.stripes);
    EXPECT_EQ(separate.fused_updates, c.stripes);
    ASSERT_EQ(separate.status, cg_status::ok);
    EXPECT_LE(krylov_systems::relative_error(separate.x, exact), 1e-7);
    EXPECT_GT(separate.iterations, 20);
    EXPECT_FALSE(separate.product_bound);
    for (int flags : {SparseCG::split_vectors, SparseCG::split_product_form,
                      SparseCG::split_vectors | SparseCG::split_product_form}) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      const Outcome fused = solve(*c.A, b, team.get(), c.norm_rows, flags);
      EXPECT_EQ(fused.product_bound, (c.patches || c.stripes) && (flags & SparseCG::split_product_form) != 0);
      EXPECT_EQ(fused.status, separate.status);
      EXPECT_EQ(fused.iterations, separate.iterations);
      EXPECT_EQ(differing_bits(fused.x, separate.x), 0);
      EXPECT_TRUE(same_bits(fused.rnorm0, separate.rnorm0));
      EXPECT_TRUE(same_bits(fused.rnorm, separate.rnorm));
      EXPECT_TRUE(same_bits(fused.xnorm, separate.xnorm));
      EXPECT_TRUE(same_bits(fused.raverage, separate.raverage));
      EXPECT_TRUE(same_bits(fused.xvariance, separate.xvariance));
    }
  }
}

// The product by patches against the backward solve, A's product and the forward solve, on
// factors of 2, 3 and 8 patches, with rows of the factor emptied (their y is left as it was),
// scattered to the rows or kept in places and gathered; and the matrices it is not laid out
// for.
TEST(SplitOrthominTest, ProductByPatchesIsTheThreeSteps) {
  struct Case {
    int m, workers;
    bool emptied;
  };
  const Case cases[] = {{150, 2, false}, {150, 3, false}, {150, 3, true}, {330, 8, false},
                        {330, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " grid, " + std::to_string(c.workers) + " workers" +
                 (c.emptied ? ", emptied rows" : ""));
    PatchedSystem system;
    ASSERT_NO_FATAL_FAILURE(
        system.build(c.m, c.workers, c.emptied ? 37 : 0, c.emptied ? 101 : 0));
    const SparseMatrix& A = system.A;
    const SparseMatrix& F = system.F;
    ServiceThreadVector& team = *system.team;
    const TeamTriangles& patches = system.patches;
    const int n = system.n;
    DVector b, start, serial, t, on_team;
    pseudo_random(b, n, 4);
    pseudo_random(start, n, 5);
    for (int repeat = 0; repeat < 3; ++repeat) {
      serial.copy(start);
      F.backward_solve(serial, b);
      A.mv(t, serial);
      F.forward_solve(serial, t);
      on_team.copy(start);
      patches.split_product(on_team.data, b.data, &team);
      EXPECT_EQ(differing_bits(serial, on_team), 0) << repeat;
      // Kept in places, then gathered in three stretches of rows.
      DVector kept;
      kept.copy(start);
      patches.split_product(kept.data, b.data, &team, false);
      EXPECT_EQ(differing_bits(start, kept), 0) << repeat;
      patches.gather(kept.data, 1, n / 3);
      patches.gather(kept.data, n / 3 + 1, n - 7);
      patches.gather(kept.data, n - 6, n);
      EXPECT_EQ(differing_bits(serial, kept), 0) << repeat;
      b.copy(serial);  // the next right side
    }
  }
  // Not laid out: a matrix of other rows or columns, a column outside the rows.
  SparseMatrix grid, A, F;
  krylov_systems::laplacian_2d(grid, 150);
  krylov_systems::scattered(A, grid, 7);
  ASSERT_TRUE(F.icholesky_of(A, 0));
  TeamTriangles patches;
  patches.build(F, 2);
  ASSERT_TRUE(patches.bind_product(A));
  SparseMatrix fewer(A.nrows() - 1, A.ncols()), wider(A.nrows(), A.ncols() + 1);
  wider.copy_rows(A, 0, 0);
  wider.add_element(5, A.ncols() + 1, 0, 1.0);
  for (const SparseMatrix* M : {&fewer, &wider}) {
    EXPECT_FALSE(patches.bind_product(*M));
    EXPECT_FALSE(patches.product_bound());
  }
}

// The product by patches reading a direction update still to be made (b read as r + beta b,
// b updated afterwards over stretches of rows) against the update by zaxpy and the three
// steps, on 2, 3 and 8 patches, with and without emptied factor rows.
TEST(SplitOrthominTest, ProductByPatchesReadsAPendingDirectionUpdate) {
  struct Case {
    int m, workers;
    bool emptied;
  };
  const Case cases[] = {{150, 2, false}, {150, 3, true}, {330, 8, false}, {330, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " grid, " + std::to_string(c.workers) + " workers" +
                 (c.emptied ? ", emptied rows" : ""));
    PatchedSystem system;
    ASSERT_NO_FATAL_FAILURE(
        system.build(c.m, c.workers, c.emptied ? 41 : 0, c.emptied ? 97 : 0));
    const SparseMatrix& A = system.A;
    const SparseMatrix& F = system.F;
    ServiceThreadVector& team = *system.team;
    const TeamTriangles& patches = system.patches;
    const int n = system.n;
    DVector b, r, start, updated, serial, t, kept;
    pseudo_random(b, n, 4);
    pseudo_random(start, n, 5);
    for (int repeat = 0; repeat < 3; ++repeat) {
      pseudo_random(r, n, 10 + repeat);
      const double beta = 0.7390851332151607 / (repeat + 1);
      updated.copy(b);
      updated.zaxpy(r, updated, beta, &team);
      serial.copy(start);
      F.backward_solve(serial, updated);
      A.mv(t, serial);
      F.forward_solve(serial, t);
      kept.copy(start);
      patches.split_product(kept.data, b.data, &team, false, r.data, beta);
      TeamTriangles::update_direction(b.data, r.data, beta, 1, n / 2);
      TeamTriangles::update_direction(b.data, r.data, beta, n / 2 + 1, n);
      EXPECT_EQ(differing_bits(updated, b), 0) << repeat;
      patches.gather(kept.data, 1, n);
      EXPECT_EQ(differing_bits(serial, kept), 0) << repeat;
    }
  }
}

// The product by patches with the step after it in the same service: the step sees the
// chunks of a team pass over the rows, each once every patch has finished, and there the
// direction update, the gather and each chunk's part of b . y give the update by zaxpy, the
// three steps and the team's dot, bitwise, on 2, 3 and 8 patches, with and without the
// pending update and emptied factor rows.
TEST(SplitOrthominTest, ProductByPatchesThenItsRowsIsTheThreeStepsAndTheDot) {
  struct Case {
    int m, workers;
    bool emptied, direction;
  };
  const Case cases[] = {{150, 2, false, true}, {150, 3, true, true}, {150, 3, false, false},
                        {330, 8, false, true}, {330, 8, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " grid, " + std::to_string(c.workers) + " workers" +
                 (c.emptied ? ", emptied rows" : "") + (c.direction ? ", pending update" : ""));
    PatchedSystem system;
    ASSERT_NO_FATAL_FAILURE(
        system.build(c.m, c.workers, c.emptied ? 41 : 0, c.emptied ? 97 : 0));
    const SparseMatrix& A = system.A;
    const SparseMatrix& F = system.F;
    ServiceThreadVector& team = *system.team;
    const TeamTriangles& patches = system.patches;
    const int n = system.n;
    // The chunks of a team pass over the rows.
    struct Span {
      int first = 0, last = -1;
    };
    Span expected[vector_ops::partial_slots];
    vector_ops::run_ranges(&team, n, "test", [&](int first, int last, int worker) {
      expected[worker] = Span{first, last};
    });
    DVector b, r, start, updated, serial, t, kept;
    pseudo_random(b, n, 4);
    pseudo_random(start, n, 5);
    for (int repeat = 0; repeat < 3; ++repeat) {
      pseudo_random(r, n, 10 + repeat);
      const double beta = c.direction ? 0.7390851332151607 / (repeat + 1) : 0;
      updated.copy(b);
      if (c.direction) updated.zaxpy(r, updated, beta, &team);
      serial.copy(start);
      F.backward_solve(serial, updated);
      A.mv(t, serial);
      F.forward_solve(serial, t);
      const double dot = updated.dot(serial, 0, &team);
      kept.copy(start);
      struct Step {
        const TeamTriangles* patches;
        DVector* b;
        DVector* y;
        const double* r;
        double beta;
        Span seen[vector_ops::partial_slots];
        long double part[vector_ops::partial_slots] = {};
      } step{&patches, &b, &kept, c.direction ? r.data : nullptr, beta, {}};
      TeamTriangles::RowsStep rows = [](void* data, int first, int last, int chunk) {
        Step& s = *static_cast<Step*>(data);
        s.seen[chunk] = Span{first, last};
        if (s.r) TeamTriangles::update_direction(s.b->data, s.r, s.beta, first, last);
        s.patches->gather(s.y->data, first, last);
        s.part[chunk] = DVector::dot(*s.b, *s.y, first, last);
      };
      patches.split_product_then(kept.data, b.data, &team, step.r, beta, rows, &step);
      for (int w = 1; w <= c.workers; ++w) {
        EXPECT_EQ(step.seen[w].first, expected[w].first) << w;
        EXPECT_EQ(step.seen[w].last, expected[w].last) << w;
      }
      EXPECT_EQ(differing_bits(updated, b), 0) << repeat;
      EXPECT_EQ(differing_bits(serial, kept), 0) << repeat;
      const double parts = static_cast<double>(vector_ops::add_partials(step.part, c.workers));
      EXPECT_TRUE(same_bits(parts, dot)) << repeat;
      b.copy(serial);  // the next right side
    }
  }
}

// The product laid out on the team (its places and A's rows copied in row chunks) is the
// layout made on the caller: the same product bitwise, on 2, 3 and 8 patches, for a matrix
// above and below the row count from which the team copies.
TEST(SplitOrthominTest, ProductLaidOutOnTheTeamIsTheCallersLayout) {
  struct Case {
    int m, workers;
  };
  const Case cases[] = {{150, 2}, {150, 3}, {330, 8}, {90, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + " grid, " + std::to_string(c.workers) + " workers");
    SparseMatrix grid, A, F;
    krylov_systems::laplacian_2d(grid, c.m);
    krylov_systems::scattered(A, grid, 11);
    ASSERT_TRUE(F.icholesky_of(A, 0));
    const int n = F.nrows();
    ServiceThreadVector team(c.workers, stdout, stdout);
    TeamTriangles patches;
    patches.build(F, c.workers);
    ASSERT_TRUE(patches.usable(&team, n)) << patches.estimate();
    DVector b, serial, by_caller, by_team;
    pseudo_random(b, n, 6);
    serial.copy(b);
    F.backward_solve(serial, b);
    DVector t;
    A.mv(t, serial);
    F.forward_solve(serial, t);
    ASSERT_TRUE(patches.bind_product(A));
    by_caller.copy(b);
    patches.split_product(by_caller.data, b.data, &team);
    ASSERT_TRUE(patches.bind_product(A, &team));
    ASSERT_TRUE(patches.product_bound());
    by_team.copy(b);
    patches.split_product(by_team.data, b.data, &team);
    EXPECT_EQ(differing_bits(by_caller, by_team), 0);
    EXPECT_EQ(differing_bits(serial, by_team), 0);
    // Kept in places and gathered: the team layout's places are the caller's.
    DVector kept;
    kept.copy(b);
    patches.split_product(kept.data, b.data, &team, false);
    patches.gather(kept.data, 1, n);
    EXPECT_EQ(differing_bits(serial, kept), 0);
    SparseMatrix fewer(n - 1, n);
    EXPECT_FALSE(patches.bind_product(fewer, &team));
    EXPECT_FALSE(patches.product_bound());
  }
}

// The pass alone against addw, subw, dot and norm_mean on the same team, for lengths that
// leave every remainder of the four accumulators in the chunks, and each power of the norm.
TEST(SplitOrthominTest, UpdatePassIsTheSeparateKernels) {
  sparse_test::ParallelRows parallel(1);
  struct Case {
    int workers, n, power, norm_rows;
    bool norms;
  };
  const Case cases[] = {
      {1, 1, 4, 1, true},         {1, 20003, 2, 20003, true}, {1, 1003, 4, 500, true},
      {2, 20001, 4, 20001, true}, {3, 20002, 1, 20002, true}, {8, 40099, 8, 40099, true},
      {8, 4099, 3, 4099, true},   {8, 4099, 9, 4099, true},   {3, 999, 4, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, n " + std::to_string(c.n) + ", p " +
                 std::to_string(c.power));
    std::unique_ptr<ServiceThreadVector> team;
    if (c.workers > 1) team = std::make_unique<ServiceThreadVector>(c.workers, stdout, stdout);
    ServiceThreadVector* T = team.get();
    // A changed grouping moves a sum's extended bits, which its rounding to double shows
    // only now and then: many vectors are tried.
    int differing = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
      const DVector p = sparse_test::random_vector(c.n, 4 * seed),
                    q = sparse_test::random_vector(c.n, 4 * seed + 1);
      DVector x = sparse_test::random_vector(c.n, 4 * seed + 2),
              r = sparse_test::random_vector(c.n, 4 * seed + 3);
      DVector x2, r2;
      x2.copy(x);
      r2.copy(r);
      const double alpha = 0.3183098861837907;
      x.addw(p, alpha, T);
      r.subw(q, alpha, T);
      const double rr = r.dot(r, 0, T);
      const double rnorm = krylov_kernels::norm_mean(r, c.power, c.norm_rows, T);
      const double xnorm = krylov_kernels::norm_mean(x, c.power, c.norm_rows, T);
      const krylov_kernels::UpdateSums sums =
          krylov_kernels::update_pass(x2, r2, p, q, alpha, c.norms, c.power, c.norm_rows, T);
      differing += differing_bits(x, x2) != 0;
      differing += differing_bits(r, r2) != 0;
      differing += !same_bits(sums.rr, rr);
      if (c.norms)
        differing += !same_bits(sums.rnorm, rnorm) + !same_bits(sums.xnorm, xnorm);
      else
        differing += sums.rnorm != 0.0 || sums.xnorm != 0.0;
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
