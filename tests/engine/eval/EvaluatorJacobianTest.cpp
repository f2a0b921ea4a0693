// Element Jacobians: P1 mass and stiffness against their closed forms, constants annihilated
// by the stiffness of every kind, a nonlinear Jacobian against central differences of the
// Galerkin residual on every 2D and 3D kind, boundary blocks, global couplings, the moving-mesh
// block and the size-mismatch dump.
#include "problem/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "eval/BasisPointArray.h"
#include "support/IntegrationBench.h"
#include "support/JacobianForms.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

const std::vector<DPoint3> cells[4] = {{},
                                       {{0.5, 0, 0}, {2, 0, 0}},
                                       {{0.1, 0.2, 0}, {1.3, 0.1, 0}, {0.4, 1.1, 0}},
                                       {{0.1, 0, 0.1}, {1.2, 0.1, 0}, {0.2, 0.9, 0.1}, {0.1, 0.2, 1.3}}};

struct Kind {
  int d, order, kind;
};
const Kind kinds[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {2, 1, 4}, {2, 2, 5}, {2, 2, 6},
                      {2, 3, 7}, {3, 1, 8}, {3, 2, 9}, {3, 3, 10}};

}  // namespace

TEST(EvaluatorJacobianTest, LinearMassAndStiffness) {
  IntegrationBench b(2, 1, cells[2]);
  b.ev.volume_weights();
  const double A = b.ev.cell->curved_area;
  DMatrix jm;
  Owned mass(weighted(basis(), 1));
  b.ev.vol_jacobian(jm, mass.t);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(jm(i, j), A / 12 * (i == j ? 2 : 1), 1e-15);
  IntegrationBench u(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  u.ev.volume_weights();
  Owned k(stiffness(2));
  u.ev.vol_jacobian(jm, k.t);
  const double expected[3][3] = {{1, -0.5, -0.5}, {-0.5, 0.5, 0}, {-0.5, 0, 0.5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(jm(i, j), expected[i - 1][j - 1], 1e-15);
  // A zero form leaves zeros without evaluating anything.
  Owned zero(leaf(treeop::realzero));
  u.ev.vol_jacobian(jm, zero.t);
  EXPECT_EQ(jm.I, 3);
  EXPECT_EQ(jm(1, 1), 0);
}

TEST(EvaluatorJacobianTest, StiffnessAnnihilatesConstantsOnEveryKind) {
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.kind);
    IntegrationBench b(k.d, k.order, cells[k.d], k.kind);
    b.ev.volume_weights();
    DMatrix jm;
    Owned form(stiffness(k.d));
    b.ev.vol_jacobian(jm, form.t);
    const int n = b.n();
    ASSERT_EQ(jm.I, n);
    // The vertex functions sum to 1; the others are zero at a constant.
    double scale = 0;
    for (int i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(jm(i, i)));
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int j = 1; j <= k.d + 1; ++j) s += jm(i, j);
      EXPECT_NEAR(s, 0, 1e-12 * scale) << i;
    }
  }
}

TEST(EvaluatorJacobianTest, NonlinearJacobianEqualsCentralDifferences) {
  // Residual: sum over the axes of the integral of u^2 du/dc against the test derivative;
  // its derivative by coefficient j: 2 u b_j du/dc + u^2 db_j/dc.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> dist(0.5, 1.5);
  for (const Kind& k : kinds) {
    if (k.d < 2) continue;
    SCOPED_TRACE(k.kind);
    IntegrationBench b(k.d, k.order, cells[k.d], k.kind);
    const int n = b.n();
    Tree* residual = nullptr;
    Tree* jacobian = nullptr;
    for (int a = 1; a <= k.d; ++a) {
      Tree* r = weighted(mul(mul(var("u"), var("u")), tagged(var("u"), a)), 0, a);
      Tree* j = weighted(add(mul(mul(num(2), var("u")), mul(basis(), tagged(var("u"), a))),
                             mul(mul(var("u"), var("u")), basis(a))),
                         0, a);
      residual = residual ? add(residual, r) : r;
      jacobian = jacobian ? add(jacobian, j) : j;
    }
    Owned rf(residual), jf(jacobian);
    DVector c(n);
    for (int i = 1; i <= n; ++i) c[i] = dist(rng);
    b.set_coefficients(c);
    b.ev.volume_weights();
    DMatrix jm;
    b.ev.vol_jacobian(jm, jf.t);
    DVector plus, minus;
    const double h = 1e-6;
    double largest = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) largest = std::max(largest, std::fabs(jm(i, j)));
    for (int j = 1; j <= n; ++j) {
      DVector e(n);
      e.copy(c);
      e[j] = c[j] + h;
      b.set_coefficients(e);
      b.ev.vol_galerkin(plus, rf.t);
      e[j] = c[j] - h;
      b.set_coefficients(e);
      b.ev.vol_galerkin(minus, rf.t);
      for (int i = 1; i <= n; ++i) {
        const double fd = (plus[i] - minus[i]) / (2 * h);
        EXPECT_NEAR(jm(i, j), fd, 1e-6 * largest) << i << "," << j;
      }
    }
  }
}

TEST(EvaluatorJacobianTest, BoundaryBlocksAndSingleEntries) {
  IntegrationBench b(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.ev.surface_weights();
  DMatrix jm;
  Tree* side_mass = un(treeop::bintegral, basis());
  Owned form(side_mass);
  // Side 3 joins vertices 1 and 2 over length 1: the line mass 1/6 [[2, 1], [1, 2]].
  b.ev.surf_jacobian(jm, form.t, 3);
  EXPECT_NEAR(jm(1, 1), 1.0 / 3, 1e-15);
  EXPECT_NEAR(jm(1, 2), 1.0 / 6, 1e-15);
  EXPECT_NEAR(jm(2, 2), 1.0 / 3, 1e-15);
  EXPECT_EQ(jm(3, 3), 0);
  // A boundary derivative without basis functions adds nothing (not a column-1 entry).
  Owned constant(un(treeop::bintegral, num(4)));
  b.ev.surf_jacobian(jm, constant.t, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(jm(i, j), 0);
}

TEST(EvaluatorJacobianTest, GlobalCouplingsAndMotion) {
  IntegrationBench b(2, 1, cells[2]);
  b.ev.volume_weights();
  const double A = b.ev.cell->curved_area;
  DMatrix column;
  Owned constant(weighted(num(3), 1));
  b.ev.field_global_jacobian(column, constant.t);
  ASSERT_EQ(column.I, 3);
  ASSERT_EQ(column.J, 1);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(column(i, 1), 3 * A / 3, 1e-15);
  // The moving-mesh block of the mass row equals the volume Jacobian of b_i against db_j/dx.
  DMatrix jx, jy, reference;
  Owned form(weighted(num(1), 1)), direct(weighted(basis(1), 1));
  b.ev.motion_jacobian(&jx, &jy, nullptr, form.t);
  b.ev.vol_jacobian(reference, direct.t);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(jx(i, j), reference(i, j), 1e-15);
  // The global equation's derivative by the cell's coefficients: its integral over the cell
  // when the region is in the set, nothing otherwise.
  Owned integrand(weighted(basis(), 1));
  BitVector regions(4);
  DVector g;
  b.ev.global_field_jacobian(g, integrand.t, &regions);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(g[i], 0);
  regions.set(b.ev.cell->region);
  b.ev.global_field_jacobian(g, integrand.t, &regions);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(g[i], A / 3, 1e-15);
  EXPECT_EQ(b.ev.region_set, nullptr);
}

TEST(EvaluatorJacobianTest, ArraySizeMismatchIsDumpedAndRaised) {
  IntegrationBench b(2, 1, cells[2]);
  b.ev.volume_weights();
  // A stored two-entry array against three basis functions.
  DVector2& arrays = b.ev.store->ba_vectors;
  arrays.Resize(1, 8);
  arrays[1].resize(2, 0);
  arrays[1][1] = 1, arrays[1][2] = 2;
  Owned form(weighted(leaf(treeop::subref, 1), 1));
  DMatrix jm;
  std::string log;
  EXPECT_EQ(raised([&] { b.ev.vol_jacobian(jm, form.t); }, &log), "Error: VOL_JACOBIAN Array size mismatch\n");
  EXPECT_NE(log.find("VOL_JACOBIAN Array size mismatch\n"), std::string::npos);
  EXPECT_NE(log.find("JW"), std::string::npos);
  EXPECT_EQ(b.ev.point, &b.ev.cell->point);
  EXPECT_EQ(b.ev.store->work_matrices_used, 0);
}
