// Tests of the factor in the stripe numbering: the grouped factorisation is bitwise the serial
// one (from a copy and in place), the stripe solves on 1, 2, 3 and 8 workers are bitwise the
// serial solves over the permuted factor mapped back (in place too), and the ILU
// preconditioner that uses them acts with the same bits on every team, prints its factor, and
// solves the quadratic Poisson system to its known solution in about as many iterations as in
// the matrix's own numbering.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/PackedTriangles.h"
#include "sparse/PatchOrder.h"
#include "sparse/PatchSolves.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "support/PoissonSystems.h"
#include "support/PrintCapture.h"
#include "support/SparseTestSupport.h"
#include "support/TeamSolve.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"

namespace {

using sparse_test::differing_bits;
using sparse_test::same_bits;
using sparse_test::TeamSolve;

int differing_pairs(const SparseMatrix& F, const SparseMatrix& G) {
  if (F.nrows() != G.nrows()) return -1;
  int count = 0;
  for (int i = 1; i <= F.nrows(); ++i) {
    const LDVector& a = F.row(i);
    const LDVector& b = G.row(i);
    if (a.length != b.length) return -1;
    for (int p = 1; p <= a.length; ++p) count += a.keys[p] != b.keys[p] || !same_bits(a.values[p], b.values[p]);
  }
  return count;
}

DVector test_vector(int n) {
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = std::sin(1.0 + i) + 0.3 * std::cos(0.01 * i);
  return v;
}

struct Numbered {
  SparseMatrix A, B;  // the matrix, and P A P^T
  PatchOrder order;
  explicit Numbered(int m) {
    poisson_systems::p2_poisson_2d_vertices_first(A, m);
    order.build(A);
    order.permute(A, B);
  }
};

Numbered& numbered() {
  static Numbered s(32);  // 4,225 rows: 16 stripes with inner rows of their own
  return s;
}

}  // namespace

TEST(PatchSolvesTest, GroupedFactorIsTheSerialFactor) {
  Numbered& s = numbered();
  SparseMatrix F;
  ASSERT_TRUE(F.icholesky_of(s.B, 0));
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    SparseMatrix G;
    ASSERT_TRUE(G.icholesky_grouped(s.B, 0, s.order.phase_starts(), 2, team.get()));
    EXPECT_EQ(differing_pairs(F, G), 0);
    SparseMatrix H;
    s.order.permute(s.A, H, team.get());
    EXPECT_EQ(differing_pairs(H, s.B), 0);
    ASSERT_TRUE(H.icholesky_grouped(H, 0, s.order.phase_starts(), 2, team.get()));
    EXPECT_EQ(differing_pairs(F, H), 0);
  }
  // A refused pivot fails on the team as serially.
  SparseMatrix N;
  s.order.permute(s.A, N);
  for (int k = 1; k <= N.row(N.nrows() / 3).length; ++k)
    if (N.row(N.nrows() / 3).keys[k] == N.nrows() / 3) N.edit_row(N.nrows() / 3).values[k] = -50.0;
  ServiceThreadVector team(4, stdout, stdout);
  SparseMatrix G;
  EXPECT_FALSE(G.icholesky_grouped(N, 0, s.order.phase_starts(), 2, &team));
  EXPECT_FALSE(G.factor_stopped());
}

TEST(PatchSolvesTest, StripeSolvesAreTheSerialSolvesMappedBack) {
  Numbered& s = numbered();
  const int n = s.A.nrows();
  SparseMatrix F;
  ASSERT_TRUE(F.icholesky_of(s.B, 0));
  PackedTriangles packed;
  packed.pack(F, PackedTriangles::cholesky);
  ASSERT_TRUE(PatchSolves::serves(packed, s.order));
  const DVector b = test_vector(n);
  // Serially over the permuted factor: y = L^-1 P b, z = L^-T P b, mapped back by P^T.
  DVector pb(n), y, z;
  for (int k = 1; k <= n; ++k) pb[k] = b[s.order.old_row(k)];
  F.forward_solve(y, pb, packed);
  F.backward_solve(z, pb, packed);
  DVector forward(n), backward(n);
  for (int k = 1; k <= n; ++k) {
    forward[s.order.old_row(k)] = y[k];
    backward[s.order.old_row(k)] = z[k];
  }
  for (int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    PatchSolves solves;
    DVector out;
    solves.forward(out, b, packed, s.order, team.get());
    EXPECT_EQ(differing_bits(out, forward), 0);
    solves.backward(out, b, packed, s.order, team.get());
    EXPECT_EQ(differing_bits(out, backward), 0);
    DVector same;
    same.copy(b);
    solves.forward(same, same, packed, s.order, team.get());
    EXPECT_EQ(differing_bits(same, forward), 0);
    same.copy(b);
    solves.backward(same, same, packed, s.order, team.get());
    EXPECT_EQ(differing_bits(same, backward), 0);
  }
  PatchSolves solves;
  DVector out, short_in(n - 1);
  EXPECT_THROW(solves.forward(out, short_in, packed, s.order, nullptr), RTException);
}

// On teams of 2 and 8 the preconditioner acts with the same bits (the numbering is the
// pattern's alone); one thread keeps the matrix's numbering.
TEST(PatchSolvesTest, IluInStripesActsAlikeOnEveryTeamAndSolves) {
  Numbered& s = numbered();
  const int n = s.A.nrows();
  sparse_test::IluTeamRows team_rows(1000);
  DVector known = test_vector(n), b;
  s.A.mv(b, known);
  int own_iterations = 0;
  {
    sparse_test::IluStripeRows off(INT_MAX);
    own_iterations = sparse_test::orthomin_solve(s.A, b, nullptr, krylov_codes::ilu, 500, 1e-10).iterations;
  }
  sparse_test::IluStripeRows on(1000);
  const DVector v = test_vector(n);
  DVector first_apply;
  for (int workers : {1, 2, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::unique_ptr<ServiceThreadVector> team;
    if (workers > 1) team = std::make_unique<ServiceThreadVector>(workers, stdout, stdout);
    // The preconditioner takes the stripes for a symmetric matrix of enough rows, keeps only
    // the packed factor, and acts with the same bits on every team, in either form.
    DVectorPool pool;
    PreconditionerSetup setup;
    setup.matrix = &s.A;
    setup.symmetric = true;
    setup.pool = &pool;
    setup.team = team.get();
    IluPreconditioner p;
    ASSERT_TRUE(p.build(setup));
    if (workers == 1) {
      // One thread keeps the matrix's own numbering and factor.
      EXPECT_FALSE(p.by_stripes());
      EXPECT_EQ(p.factor().nrows(), n);
      continue;
    }
    EXPECT_TRUE(p.by_stripes());
    EXPECT_FALSE(p.serial_actions());
    EXPECT_EQ(p.factor().nrows(), 0);
    EXPECT_TRUE(PatchSolves::serves(p.packed(), p.stripe_order()));
    if (workers == 2) {
      // The print lays the released factor out again: the serial factor of P A P^T.
      SparseMatrix F;
      ASSERT_TRUE(F.icholesky_of(s.B, 0));
      // The row headers give storage addresses, which differ.
      const auto without_addresses = [](std::string text) {
        for (size_t at = text.find("@0x"); at != std::string::npos; at = text.find("@0x", at)) {
          const size_t end = text.find_first_of(" \n", at);
          text.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return text;
      };
      const std::string printed = without_addresses(captured([&](FILE* f) { p.print(f); }));
      const std::string expected = without_addresses(captured([&](FILE* f) { F.print(f, "LUPrecon"); }));
      EXPECT_GT(printed.size(), 100000u);
      EXPECT_TRUE(printed == expected);
    }
    for (int k = 0; k < 12; ++k) {
      DVector out;
      p.apply(out, v, nullptr);
      if (first_apply.length == 0) first_apply.copy(out);
      ASSERT_EQ(differing_bits(out, first_apply), 0) << "application " << k;
    }
    // The split halves: M^-1 = right(left(v)), and in place.
    DVector half, whole;
    p.apply_left(half, v);
    p.apply_right(whole, half);
    EXPECT_EQ(differing_bits(whole, first_apply), 0);
    // Orthomin/ILU reaches the known solution in about the iterations of the matrix's own
    // numbering.
    const TeamSolve run = sparse_test::orthomin_solve(s.A, b, team.get(), krylov_codes::ilu, 500, 1e-10);
    ASSERT_GE(run.status, 0);
    double worst = 0;
    for (int i = 1; i <= n; ++i) worst = std::max(worst, std::fabs(run.x[i] - known[i]));
    EXPECT_LT(worst, 1e-7);
    EXPECT_LE(run.iterations, own_iterations * 13 / 10);
    EXPECT_GE(run.iterations, own_iterations * 7 / 10);
    // A negative-pivot row inside the matrix keeps the matrix's numbering.
    setup.negative_pivot_row = n / 2;
    IluPreconditioner q;
    ASSERT_TRUE(q.build(setup));
    EXPECT_FALSE(q.by_stripes());
  }
}
