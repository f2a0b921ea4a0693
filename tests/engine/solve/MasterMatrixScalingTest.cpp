// Tests of the master matrix's scaling: the SCALING digit table with the signs of the equation
// scales and boundary diagonals, the global and constraint factors, Liu's equilibration, and
// the invariant that a scaled system, solved and unscaled, gives the original's solution.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "support/DebugCapture.h"
#include "support/MasterSystems.h"
#include "support/Raised.h"

namespace {

using master_systems::map_rows;

// Two field variables over two coefficients (interior rows of both at coefficient 1, boundary
// rows at coefficient 2), one global and one constraint: rows I1 I2 B1 B2 G K.
struct Layout {
  Layout() {
    map_rows(m, 2, 2, 1, 1,
             {{'I', 1, 1}, {'I', 2, 1}, {'B', 1, 2}, {'B', 2, 2}, {'G', 3, 1}, {'K', 4, 1}});
    for (int r = 1; r <= 6; ++r) m.Tmx.add_element(r, r, 0, 1.0);
    U.load(ranges, 2);
    E.load(scales, 2);
  }
  MasterMatrix m;
  const double ranges[2] = {4.0, 9.0};
  const double scales[2] = {-2.0, 0.5};
  DVector U, V, E;
};

TEST(MasterMatrixScaling, DigitTable) {
  struct Case {
    int selector;
    double ls1, rs1, ls2, rs2;  // interior rows of variables 1 and 2
  };
  const Case cases[] = {
      {11, -2.0, 2.0, 3.0, 3.0},
      {0, -1.0, 1.0, 1.0, 1.0},
      {23, -4.0, std::sqrt(2.0), 9.0, std::sqrt(18.0)},
      {42, -2.0, 4.0, 18.0, 9.0},
      {30, -std::sqrt(2.0), 1.0, std::sqrt(18.0), 1.0},
  };
  for (const Case& c : cases) {
    Layout t;
    t.m.scale_factors(t.U, t.V, t.E, c.selector);
    EXPECT_DOUBLE_EQ(t.m.ls[1], c.ls1) << c.selector;
    EXPECT_DOUBLE_EQ(t.m.rs[1], c.rs1) << c.selector;
    EXPECT_DOUBLE_EQ(t.m.ls[2], c.ls2) << c.selector;
    EXPECT_DOUBLE_EQ(t.m.rs[2], c.rs2) << c.selector;
    // Boundary rows take the right factor on both sides.
    EXPECT_DOUBLE_EQ(t.m.ls[3], c.rs1) << c.selector;
    EXPECT_DOUBLE_EQ(t.m.rs[4], c.rs2) << c.selector;
    EXPECT_EQ(t.m.ls[6], -1.0) << c.selector;
    EXPECT_EQ(t.m.rs[6], 1.0) << c.selector;
    EXPECT_EQ(t.m.scaled, c.selector != 0) << c.selector;
  }
}

TEST(MasterMatrixScaling, NegativeBoundaryDiagonalNegatesTheLeftFactor) {
  Layout t;
  t.m.Tmx.set_element(4, 4, 0, -3.0);
  t.m.scale_factors(t.U, t.V, t.E, 0);
  EXPECT_EQ(t.m.ls[3], 1.0);
  EXPECT_EQ(t.m.ls[4], -1.0);
  EXPECT_EQ(t.m.rs[4], 1.0);
}

TEST(MasterMatrixScaling, GlobalRowFactorFromItsNorm) {
  struct Case {
    double entry;  // the global row holds (entry, 0) and its diagonal entry 0
    double factor;
  };
  const Case cases[] = {{1e8, 1e-4}, {0.5, 1.0}, {1e-8, 1e4}, {0.0, 1.0}};
  for (const Case& c : cases) {
    Layout t;
    t.m.Tmx.set_element(5, 5, 0, 0.0);
    t.m.Tmx.set_element(5, 1, 0, c.entry);
    t.m.scale_factors(t.U, t.V, t.E, 11);
    EXPECT_DOUBLE_EQ(t.m.ls[5], c.factor) << c.entry;
    EXPECT_DOUBLE_EQ(t.m.rs[5], c.factor) << c.entry;
    t.m.scale_factors(t.U, t.V, t.E, 0);
    EXPECT_EQ(t.m.ls[5], 1.0) << c.entry;
  }
}

TEST(MasterMatrixScaling, ZeroEquationScaleGivesFactorOne) {
  Layout t;
  t.E[1] = 0.0;
  t.m.scale_factors(t.U, t.V, t.E, 34);
  EXPECT_EQ(t.m.ls[1], 1.0);
  EXPECT_EQ(t.m.rs[1], 1.0);
  EXPECT_TRUE(std::isfinite(t.m.ls[2]));
}

TEST(MasterMatrixScaling, IllegalDigitsRightFirst) {
  Layout t;
  EXPECT_EQ(raised([&] { t.m.scale_factors(t.U, t.V, t.E, 55); }), "Illegal right scaling selector");
  EXPECT_EQ(raised([&] { t.m.scale_factors(t.U, t.V, t.E, 51); }), "Illegal left scaling selector");
  EXPECT_EQ(raised([&] { t.m.scale_factors(t.U, t.V, t.E, 60); }), "Illegal left scaling selector");
}

// The interior block of `values` (row-major n x n) as the only block.
void interior_system(MasterMatrix& m, int n, const std::vector<double>& values) {
  master_systems::map_one_variable(m, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (const double a = values[static_cast<size_t>((i - 1) * n + j - 1)])
        m.Tmx.add_element(i, j, 0, a);
}

TEST(MasterMatrixScaling, LiuStopsAfterOnePassOnABalancedBlock) {
  MasterMatrix m;
  interior_system(m, 3, {1, -0.5, 0, 0.25, -1, 1, 0, 1, 0.5});
  DebugCapture debug;
  EXPECT_EQ(m.LiuEquilibration(), 3);
  EXPECT_EQ(m.equilibration_passes(), 1);
  const std::string text = debug.text();
  EXPECT_EQ(text.substr(0, text.find("  ")), "pass 1 Dmx=0");
  EXPECT_NE(text.find("Equilibration Done 1 Passes\n"), std::string::npos);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(m.ls[j], 1.0);
    EXPECT_EQ(m.rs[j], 1.0);
  }
}

TEST(MasterMatrixScaling, LiuBalancesAndLeavesTheMatrixAsItWas) {
  const std::vector<double> values = {1e6, 2, 0, 3e-3, 4, 5e4, 0, 7, 1e-5};
  MasterMatrix m;
  interior_system(m, 3, values);
  m.LiuEquilibration();
  EXPECT_GT(m.equilibration_passes(), 1);
  EXPECT_LT(m.equilibration_passes(), 100);
  for (int i = 1; i <= 3; ++i) {
    double row_max = 0;
    for (int j = 1; j <= 3; ++j) {
      const double a = values[static_cast<size_t>((i - 1) * 3 + j - 1)];
      EXPECT_NEAR(m.Tmx.get_element(i, j), a, 1e-14 * std::fabs(a)) << i << "," << j;
      row_max = std::max(row_max, std::fabs(m.ls[i] * a * m.rs[j]));
    }
    EXPECT_NEAR(row_max, 1.0, 0.01) << i;
  }
}

TEST(MasterMatrixScaling, EmptyRowOrColumnGetsFactorOne) {
  MasterMatrix m;
  interior_system(m, 3, {2, 0, 0, 0, 0, 0, 0, 0, 8});
  m.LiuEquilibration();
  EXPECT_EQ(m.ls[2], 1.0);
  EXPECT_EQ(m.rs[2], 1.0);
  EXPECT_TRUE(std::isfinite(m.ls[1] * m.ls[3] * m.rs[1] * m.rs[3]));
}

TEST(MasterMatrixScaling, EquilibratedRowsCarryTheEquationSign) {
  MasterMatrix m;
  master_systems::map_rows(m, 2, 1, 0, 0, {{'I', 1, 1}, {'I', 2, 1}});
  m.Tmx.add_element(1, 1, 0, 4.0);
  m.Tmx.add_element(2, 2, 0, 9.0);
  DVector U(2), V, E(2);
  U.fill(1.0);
  E[1] = 1.0;
  E[2] = -1.0;
  m.scale_factors(U, V, E, -11);
  EXPECT_DOUBLE_EQ(m.ls[1] * 4.0 * m.rs[1], 1.0);
  EXPECT_DOUBLE_EQ(m.ls[2] * 9.0 * m.rs[2], -1.0);
}

TEST(MasterMatrixScaling, ScaledSolveUnscaledGivesTheOriginalSolution) {
  std::mt19937 random(3);
  for (int selector : {11, 23, 42, 0, -11}) {
    // Two variables on 6 coefficients, all interior; one global and one constraint.
    MasterMatrix m;
    std::vector<master_systems::Row> rows;
    for (int c = 1; c <= 6; ++c)
      for (int v = 1; v <= 2; ++v) rows.push_back({'I', v, c});
    rows.push_back({'G', 3, 1});
    rows.push_back({'K', 4, 1});
    map_rows(m, 2, 6, 1, 1, rows);
    const int n = m.nT;
    DMatrix A;
    master_systems::random_spd(A, n, 0.5, random);
    A(n, n) = 0;  // a constraint row: no diagonal of its own
    A(n, 1) = A(1, n) = 1;
    A(n - 1, 2) *= 1e6;  // a badly scaled global row
    DVector b(n);
    for (int i = 1; i <= n; ++i) b[i] = i;
    master_systems::load_dense(m, A, b);
    const std::vector<double> expected = master_systems::dense_solve(A, b);
    ASSERT_EQ(static_cast<int>(expected.size()), n);
    DVector ranges(2), globals(1), signs(2);
    ranges[1] = 0.01;
    ranges[2] = 100;
    signs[1] = 2;
    signs[2] = -3;
    m.scale_factors(ranges, globals, signs, selector);
    m.apply_scaling();
    m.scale_rhs();
    ASSERT_EQ(m.solve_direct(m.Tmx, m.U, m.RHS), 0);
    m.unscale_solution();
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(m.U[i], expected[static_cast<size_t>(i - 1)],
                  1e-9 * (1 + std::fabs(expected[static_cast<size_t>(i - 1)])))
          << selector << " row " << i;
    // remove_scaling gives the loaded matrix back, unscale_rhs the right side.
    m.remove_scaling();
    m.unscale_rhs();
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(m.RHS[i], b[i], 1e-12 * i) << selector;
      for (int j = 1; j <= n; ++j)
        EXPECT_NEAR(m.Tmx.get_element(i, j), A(i, j), 1e-9 * std::fabs(A(i, j))) << selector;
    }
  }
}

}  // namespace
