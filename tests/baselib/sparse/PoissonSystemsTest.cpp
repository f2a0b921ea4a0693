// The quadratic-triangle Poisson systems of the solver tests and benchmarks: the element
// stiffness against its closed form, the full matrix (symmetry, constants in the kernel,
// exact energies of quadratics) and the Dirichlet system, whose solution reproduces a
// quadratic exactly at the nodes.
#include "support/PoissonSystems.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "vector/DVectorPool.h"
#include "vector/LDVector.h"
#include "sparse/SparseCG.h"

using namespace poisson_systems;

namespace {

// Closed-form stiffness of the quadratic triangle, times 6; the same for every triangle
// similar to (0,0), (1,0), (0,1) with its right angle at vertex 0 (the 2D Laplacian's element
// matrix does not change under scaling, rotation and translation).
constexpr double right_triangle_times6[6][6] = {
    {6, 1, 1, -4, 0, -4},   {1, 3, 0, -4, 0, 0},   {1, 0, 3, 0, 0, -4},
    {-4, -4, 0, 16, -8, 0}, {0, 0, 0, -8, 16, -8}, {-4, 0, -4, 0, -8, 16},
};

struct TriangleCase {
  const char* name;
  double scale, angle, dx, dy;
};

TEST(PoissonSystems, ElementStiffnessOfRightTriangles) {
  const TriangleCase cases[] = {
      {"reference", 1.0, 0.0, 0.0, 0.0},
      {"small", 1e-3, 0.0, 0.0, 0.0},
      {"moved", 2.5, 0.0, 3.0, -7.0},
      {"turned", 0.7, 0.6, 1.0, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double rx[3] = {0, 1, 0}, ry[3] = {0, 0, 1};
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      x[k] = c.scale * (std::cos(c.angle) * rx[k] - std::sin(c.angle) * ry[k]) + c.dx;
      y[k] = c.scale * (std::sin(c.angle) * rx[k] + std::cos(c.angle) * ry[k]) + c.dy;
    }
    double K[6][6];
    p2_element_stiffness(x, y, K);
    for (int a = 0; a < 6; ++a)
      for (int b = 0; b < 6; ++b)
        EXPECT_NEAR(K[a][b], right_triangle_times6[a][b] / 6.0, 1e-12) << a << "," << b;
  }
}

TEST(PoissonSystems, ElementLoadIntegratesTheBasis) {
  // Area 6: the vertex functions integrate to 0, the midpoint functions to 2.
  const double x[3] = {1, 5, 1}, y[3] = {1, 1, 4};
  double F[6];
  p2_element_load(x, y, 1.5, F);
  const double expected[6] = {0, 0, 0, 3, 3, 3};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(F[k], expected[k]) << k;
}

// Every stored (i, j) has (j, i) stored with the same bits.
void expect_symmetric(const SparseMatrix& A) {
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& r = A.row(i);
    for (int p = 1; p <= r.length; ++p) {
      double v = 0;
      ASSERT_GT(A.find_element(r.keys[p], i, v), 0) << i << "," << r.keys[p];
      ASSERT_EQ(v, r.values[p]) << i << "," << r.keys[p];
    }
  }
}

TEST(PoissonSystems, FullStiffnessIsSymmetricWithConstantsInItsKernel) {
  for (int m : {1, 3, 8}) {
    SCOPED_TRACE(m);
    SparseMatrix K;
    p2_stiffness_2d(K, m);
    ASSERT_EQ(K.nrows(), (2 * m + 1) * (2 * m + 1));
    expect_symmetric(K);
    for (int i = 1; i <= K.nrows(); ++i) {
      const LDVector& r = K.row(i);
      double sum = 0, diagonal = 0;
      for (int p = 1; p <= r.length; ++p) {
        sum += r.values[p];
        if (r.keys[p] == i) diagonal = r.values[p];
      }
      ASSERT_GT(diagonal, 0) << i;
      ASSERT_LE(std::fabs(sum), 1e-14 * diagonal * r.length) << i;
    }
  }
}

struct EnergyCase {
  const char* name;
  double (*u)(double, double);
  double energy;  // the integral of |grad u|^2 over the unit square
};

TEST(PoissonSystems, FullStiffnessGivesExactEnergiesOfQuadratics) {
  // The quadratics lie in the element space, so u^T K u is the exact Dirichlet energy.
  const EnergyCase cases[] = {
      {"1", [](double, double) { return 1.0; }, 0.0},
      {"x", [](double x, double) { return x; }, 1.0},
      {"x+2y", [](double x, double y) { return x + 2 * y; }, 5.0},
      {"xy", [](double x, double y) { return x * y; }, 2.0 / 3.0},
      {"x^2+y^2", [](double x, double y) { return x * x + y * y; }, 8.0 / 3.0},
      {"x^2-3xy", [](double x, double y) { return x * x - 3 * x * y; }, 13.0 / 3.0},
  };
  const int m = 5;
  SparseMatrix K;
  p2_stiffness_2d(K, m);
  DVector u, Ku;
  u.resize(K.nrows(), -1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int J = 0; J < p2_side(m); ++J)
      for (int I = 0; I < p2_side(m); ++I)
        u[p2_full_row(m, I, J)] = c.u(p2_coordinate(m, I), p2_coordinate(m, J));
    K.mv(Ku, u);
    double energy = 0;
    for (int i = 1; i <= u.length; ++i) energy += u[i] * Ku[i];
    EXPECT_NEAR(energy, c.energy, 1e-12);
  }
}

TEST(PoissonSystems, DirichletSolutionReproducesAQuadratic) {
  // -Laplace(x^2 + y^2) = -4 with the boundary values of x^2 + y^2: the discrete solution is
  // the quadratic itself at every node, up to roundoff.
  const int m = 6;
  SparseMatrix A;
  DVector b;
  const auto u = [](double x, double y) { return x * x + y * y; };
  p2_dirichlet_2d(A, &b, m, -4.0, u);
  ASSERT_EQ(A.nrows(), (2 * m - 1) * (2 * m - 1));
  ASSERT_EQ(b.length, A.nrows());
  expect_symmetric(A);

  DVectorPool pool;
  SolverStrategy strategy(&pool);
  strategy.Method = krylov_codes::orthomin;
  strategy.Precon = krylov_codes::dinv;
  strategy.set_limits(2000, 1e-15, 0);
  SparseCG solver;
  solver.set_strategy(strategy);
  solver.set_matrix(A, "P2");
  DVector x;
  ASSERT_EQ(solver.cg(x, b), cg_status::ok);
  // A symmetric positive definite matrix keeps Orthomin on the matrix as given.
  EXPECT_EQ(solver.method(), krylov_codes::orthomin);
  double worst = 0;
  for (int i = 1; i <= x.length; ++i) {
    double px, py;
    p2_inner_point(m, i, px, py);
    worst = std::max(worst, std::fabs(x[i] - u(px, py)));
  }
  EXPECT_LT(worst, 1e-12);

  // The matrix alone is the same matrix.
  SparseMatrix B;
  p2_poisson_2d(B, m);
  ASSERT_EQ(B.nrows(), A.nrows());
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& ra = A.row(i);
    const LDVector& rb = B.row(i);
    ASSERT_EQ(ra.length, rb.length) << i;
    for (int p = 1; p <= ra.length; ++p) {
      ASSERT_EQ(ra.keys[p], rb.keys[p]) << i;
      ASSERT_EQ(ra.values[p], rb.values[p]) << i;
    }
  }
}

TEST(PoissonSystems, EmptyGridIsRefused) {
  SparseMatrix A;
  for (int m : {0, -2}) {
    try {
      p2_poisson_2d(A, m);
      ADD_FAILURE() << "no error for m = " << m;
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), "poisson_systems: the grid needs at least one square");
    }
  }
}

}  // namespace
