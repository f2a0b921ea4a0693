// The threaded cell loop: 1, 4 and 8 workers and group loading on or off give the serial
// matrix, on many cells bit for bit with its scales; fewer cells than workers; the hierarchical quadratic Poisson solution at the
// vertices equals the nodal quadratic system's; the couplings of a global variable.
#include "solve/Coupling.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "support/AssemblyBench.h"
#include "mesh/MeshTables.h"
#include "solve/CellLoopTeam.h"
#include "solve/CouplingLookups.h"
#include "support/DebugCapture.h"
#include "support/JacobianForms.h"
#include "support/MasterSystems.h"
#include "support/PoissonSystems.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {


// A coupled nonlinear pair on an n x n grid of the given order, at a varying solution.
void coupled_pair(AssemblyBench& b) {
  b.jacobian(1, 1, stiffness(2, add(num(1), mul(var("u1", 1), var("u1", 1)))));
  b.jacobian(1, 2, mass(mul(num(0.5), var("u1", 1))));
  b.jacobian(2, 2, stiffness(2, add(num(2), coord(1))));
  b.jacobian(2, 1, mass(num(-1)));
  for (int c = 1; c <= b.mesh.meshdof; ++c) {
    b.S.nodal[1][c] = std::sin(0.37 * c);
    b.S.nodal[2][c] = std::cos(0.11 * c);
  }
}

// Largest difference per row relative to the row's largest entry.
double row_difference(const DMatrix& A, const DMatrix& B) {
  double worst = 0;
  for (int i = 1; i <= A.I; ++i) {
    double big = 0, diff = 0;
    for (int j = 1; j <= A.J; ++j) {
      big = std::max(big, std::fabs(A(i, j)));
      diff = std::max(diff, std::fabs(A(i, j) - B(i, j)));
    }
    if (big > 0) worst = std::max(worst, diff / big);
  }
  return worst;
}

DMatrix assembled(int n, int order, int workers, bool group) {
  AssemblyBench b(2, n, order, 2);
  coupled_pair(b);
  b.p.settings.GROUPLOAD = group ? 1 : 0;
  b.workers(workers);
  Coupling::build_matrix(b.p, b.S, 0);
  DMatrix A = b.dense();
  return A;
}

}  // namespace

TEST(CouplingAssemblyTest, WorkersAndGroupLoadingGiveTheSerialMatrix) {
  const DMatrix serial = assembled(6, 2, 1, true);
  ASSERT_GT(serial.I, 100);
  for (int workers : {4, 8})
    for (bool group : {true, false}) {
      SCOPED_TRACE(workers);
      SCOPED_TRACE(group);
      EXPECT_LE(row_difference(serial, assembled(6, 2, workers, group)), 1e-14);
    }
  EXPECT_LE(row_difference(serial, assembled(6, 2, 1, false)), 1e-14);
  // Two cells among eight workers: six of them get nothing to do.
  EXPECT_LE(row_difference(assembled(1, 3, 1, true), assembled(1, 3, 8, true)), 1e-14);
}

namespace {

// The bits of a double, so that -0.0 and 0.0 (and NaN payloads) count as different.
uint64_t bits_of(double x) { return std::bit_cast<uint64_t>(x); }

// Everything a build leaves for the solve, bit for bit: the scaled rows (columns and values),
// the row and column scales and the equation scales.
struct Built {
  std::vector<std::vector<int>> columns;
  std::vector<std::vector<uint64_t>> values;
  std::vector<uint64_t> scales;
};

Built built(AssemblyBench& b) {
  Coupling::build_matrix(b.p, b.S, 0);
  Built out;
  for (int r = 1; r <= b.M.nT; ++r) {
    const LDVector& row = b.M.Tmx.row(r);
    out.columns.emplace_back(row.keys + 1, row.keys + 1 + row.length);
    std::vector<uint64_t> v;
    for (int k = 1; k <= row.length; ++k) v.push_back(bits_of(row.values[k]));
    out.values.push_back(std::move(v));
  }
  for (int r = 1; r <= b.M.nT; ++r) {
    out.scales.push_back(bits_of(b.M.ls[r]));
    out.scales.push_back(bits_of(b.M.rs[r]));
  }
  const DVector& e = coupling_lookups::bige(b.p);
  for (int v = 1; v <= e.length; ++v) out.scales.push_back(bits_of(e[v]));
  return out;
}

}  // namespace

// On a grid of many cells each worker takes several cell ranges, and rows shared by two
// ranges take their terms in cell order: every worker count gives the one-thread matrix, its
// scales and equation scales bit for bit, run after run on the same team.
TEST(CouplingAssemblyTest, OneTwoFourAndEightWorkersGiveTheSerialMatrixBitForBit) {
  AssemblyBench b(2, 24, 2, 2);
  coupled_pair(b);
  b.workers(1);
  const Built serial = built(b);
  ASSERT_GT(serial.columns.size(), 2000u);
  ASSERT_GT(b.mesh.ncells, 1000);
  for (int workers : {2, 4, 8}) {
    b.workers(workers);
    ASSERT_GT(cell_ranges(b.p.service_team, b.mesh.ncells), workers);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(testing::Message() << workers << " workers, run " << run);
      const Built threaded = built(b);
      ASSERT_EQ(threaded.columns.size(), serial.columns.size());
      for (size_t r = 0; r < serial.columns.size(); ++r) {
        ASSERT_EQ(threaded.columns[r], serial.columns[r]) << "row " << r + 1;
        ASSERT_EQ(threaded.values[r], serial.values[r]) << "row " << r + 1;
      }
      ASSERT_EQ(threaded.scales, serial.scales);
    }
  }
  b.workers(1);
}

TEST(CouplingAssemblyTest, HierarchicalQuadraticPoissonMatchesTheNodalSystem) {
  const int m = 4;
  AssemblyBench b(2, m, 2);
  b.workers(4);
  b.jacobian(1, 1, stiffness(2, num(1)));
  auto inner = [&](int c) {
    const DPoint3 q = b.entity_point(c);
    const double e = 1e-12;
    return q.x > e && q.x < 1 - e && q.y > e && q.y < 1 - e;
  };
  b.map_all(inner);
  Coupling::build_matrix(b.p, b.S, 0);
  const DMatrix T = b.dense();
  // The load of a unit source: the integral of each test function.
  DVector F(T.I, 0);
  F.fill(0.0);
  {
    BorrowedEvaluator E(current_thread_index(-1), b.mesh, &b.S, 0);
    Owned source(weighted(num(1), 1));
    DVector cell_load;
    for (int c = 1; c <= b.mesh.ncells; ++c) {
      b.mesh.load_element(*E->cell, c);
      E->volume_weights();
      E->load_slices();
      E->vol_galerkin(cell_load, source.t);
      for (int i = 1; i <= E->cell->ncof; ++i)
        if (const int r = b.M.row_of(1, E->cell->ecofix[i])) F[r] += cell_load[i];
    }
  }
  const std::vector<double> u = master_systems::dense_solve(T, F);
  ASSERT_EQ(static_cast<int>(u.size()), T.I);

  SparseMatrix A;
  DVector rhs;
  poisson_systems::p2_dirichlet_2d(A, &rhs, m, 1.0, {});
  DMatrix dense(A.nrows(), A.nrows());
  dense.Fill(0.0);
  for (int i = 1; i <= dense.I; ++i)
    for (int j = 1; j <= dense.J; ++j) dense(i, j) = A.get_element(i, j);
  const std::vector<double> nodal = master_systems::dense_solve(dense, rhs);
  ASSERT_FALSE(nodal.empty());
  int compared = 0;
  for (int c = 1; c <= b.mesh.meshdof; ++c) {
    if ((b.mesh.ucofflags[c] & 7) != basis_node || !inner(c)) continue;
    const DPoint3 q = b.entity_point(c);
    const int I = static_cast<int>(std::lround(q.x * 2 * m)), J = static_cast<int>(std::lround(q.y * 2 * m));
    const int row = poisson_systems::p2_inner_row(m, I, J);
    ASSERT_GT(row, 0);
    EXPECT_NEAR(u[b.M.row_of(1, c) - 1], nodal[row - 1], 1e-12) << I << "," << J;
    ++compared;
  }
  EXPECT_EQ(compared, (m - 1) * (m - 1));
}

TEST(CouplingAssemblyTest, GlobalAndConstraintCouplings) {
  // u with the stiffness, a global g: the field rows against g take the integral of each
  // test function; g's row the integral of each basis function; g by g the constant 2.5. A
  // constraint (the integral of u) adds its row and, transposed, its column.
  AssemblyBench b(2, 1, 1, 1, 1);
  b.jacobian(1, 1, stiffness(2, num(1)));
  b.jacobian(1, 2, weighted(num(1), 1));
  Equation& G = b.equation(2);
  G.volume_jacobian[1].set(1, un(treeop::integral, basis()));
  G.flag_vregions.create(1, 1);
  G.flag_vregions.set(1);
  G.space_jacobian.set(1, num(2.5));
  const int k = b.p.equations.add(ConstraintEquation);
  Equation& C = *b.p.equations[k];
  C.volume_jacobian.resize(1);
  C.volume_jacobian[1].resize(2);
  C.volume_jacobian[1].set(1, un(treeop::integral, basis()));
  C.flag_vregions.create(1, 1);
  C.flag_vregions.set(1);
  b.p.constraints.push_back(k);
  for (int c = 1; c <= b.mesh.ncells; ++c) b.mesh.cellflags[c] |= CellFlag::CONST;
  b.map_all();
  Coupling::build_matrix(b.p, b.S, 0);
  const DMatrix A = b.dense();
  ASSERT_EQ(A.I, 6);
  // Nodes 1 and 4 lie on both triangles (area 1/2 each), nodes 2 and 3 on one.
  const double integral[4] = {1.0 / 3, 1.0 / 6, 1.0 / 6, 1.0 / 3};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(A(i, 5), integral[i - 1], 1e-14) << i;
    EXPECT_NEAR(A(5, i), integral[i - 1], 1e-14) << i;
    EXPECT_NEAR(A(6, i), integral[i - 1], 1e-14) << i;
    EXPECT_NEAR(A(i, 6), integral[i - 1], 1e-14) << i;
  }
  EXPECT_NEAR(A(5, 5), 2.5, 1e-14);
  EXPECT_NEAR(A(1, 1), 1, 1e-14);
}

TEST(CouplingAssemblyTest, APointEquationIsRefused) {
  AssemblyBench b(2, 1, 1);
  b.jacobian(1, 1, stiffness(2, num(1)));
  b.equation(1).point_equation = 1;
  b.p.point_equation_count = 1;
  DebugCapture debug;
  EXPECT_EQ(raised([&] { Coupling::build_matrix(b.p, b.S, 0); }), "Error: EQUATION 1 IS A POINT EQUATION!\n\n");
  EXPECT_NE(debug.text().find("SKIPPING POINT EQUATION 1 VARIABLE 1\n"), std::string::npos);
}

TEST(CouplingAssemblyTest, CubeStiffnessIsSymmetricAndAnnihilatesConstants) {
  // Kuhn cubes of orders 1-3: no conditions, so the assembled stiffness is symmetric, it maps
  // the constant (1 at the vertex coefficients, 0 at the higher ones) to 0, and 4 workers give
  // the serial matrix.
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    DMatrix serial;
    for (int workers : {1, 4}) {
      AssemblyBench b(3, 2, order);
      b.jacobian(1, 1, stiffness(3, add(num(1), coord(3))));
      b.workers(workers);
      Coupling::build_matrix(b.p, b.S, 0);
      DMatrix A = b.dense();
      double big = 0;
      for (int i = 1; i <= A.I; ++i) {
        double sum = 0;
        for (int j = 1; j <= A.J; ++j) {
          if ((b.mesh.ucofflags[b.M.row_owner(j).number] & 7) == basis_node) sum += A(i, j);
          big = std::max(big, std::fabs(A(i, j)));
          ASSERT_NEAR(A(i, j), A(j, i), 1e-13 * (1 + std::fabs(A(i, j)))) << i << "," << j;
        }
        ASSERT_NEAR(sum, 0, 1e-12) << i;
      }
      EXPECT_GT(big, 0);
      if (workers == 1)
        serial.Copy(A);
      else
        EXPECT_LE(row_difference(serial, A), 1e-14);
    }
  }
}
