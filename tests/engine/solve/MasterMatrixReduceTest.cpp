// Tests of the reduction of the block system: an eliminated boundary block keeps the answer of
// the full system, the cases that forbid elimination, the symmetric part kept after a
// nonsymmetric elimination, the residual update, and gathers and scatters.
#include "solve/MasterMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrixAnalysis.h"
#include "support/DialogRecord.h"
#include "support/MasterSystems.h"
#include "support/SparseTestSupport.h"

namespace {

using master_systems::Row;

// n interior and nb boundary unknowns of one variable (plus, when asked, a global and a
// constraint) with a random SPD interior block, couplings from interior rows into boundary
// columns and boundary value rows bige (u - g) = 0: diagonal only.
struct ValueSystem {
  ValueSystem(int n, int nb, std::mt19937& random, bool with_global = false,
              bool with_constraint = false) {
    std::vector<Row> rows;
    for (int c = 1; c <= n; ++c) rows.push_back({'I', 1, c});
    for (int c = n + 1; c <= n + nb; ++c) rows.push_back({'B', 1, c});
    if (with_global) rows.push_back({'G', 2, 1});
    if (with_constraint) rows.push_back({'K', with_global ? 3 : 2, 1});
    master_systems::map_rows(m, 1, n + nb, with_global ? 1 : 0, with_constraint ? 1 : 0, rows);
    const int t = m.nT;
    DMatrix interior;
    master_systems::random_spd(interior, n, 0.4, random);
    A.Resize(t, t, 0);
    A.Fill(0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) A(i, j) = interior(i, j);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int i = 1; i <= n; ++i)
      for (int j = n + 1; j <= n + nb; ++j)
        if ((i + j) % 3 == 0) A(i, j) = value(random);
    for (int j = n + 1; j <= n + nb; ++j) A(j, j) = 1e4 * (1 + (j % 4));
    if (with_global) {
      const int g = n + nb + 1;
      A(g, g) = 3;
      A(g, 1) = A(1, g) = 0.5;
    }
    if (with_constraint) {
      A(t, 2) = A(2, t) = 1;
    }
    b.resize(t, -1);
    for (int i = 1; i <= t; ++i) b[i] = value(random) * (i > n && i <= n + nb ? 1e4 : 1);
    master_systems::load_dense(m, A, b);
  }
  MasterMatrix m;
  DMatrix A;
  DVector b;
};

TEST(MasterMatrixReduce, EliminatedBoundaryKeepsTheAnswer) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 6; ++trial) {
    ValueSystem s(30 + 7 * trial, 5 + trial, random);
    const std::vector<double> expected = master_systems::dense_solve(s.A, s.b);
    EXPECT_EQ(s.m.reduce(false), 1);
    ASSERT_EQ(s.m.boundary_eliminated, 1);
    EXPECT_EQ(s.m.IB.nrows(), s.m.nI);
    EXPECT_EQ(s.m.BB.nrows(), s.m.nB);
    EXPECT_TRUE(s.m.solver.symmetric());
    for (int r = s.m.nI + 1; r <= s.m.nM; ++r) {
      EXPECT_EQ(s.m.Tmx.row(r).length, 1);
      EXPECT_EQ(s.m.Tmx.get_element(r, r), 1.0);
    }
    ASSERT_TRUE(s.m.reduce_rhs());
    ASSERT_EQ(s.m.solve_direct(s.m.Tmx, s.m.U, s.m.RHS), 0);
    for (int i = 1; i <= s.m.nT; ++i)
      EXPECT_NEAR(s.m.U[i], expected[static_cast<size_t>(i - 1)], 1e-10) << trial << " " << i;
  }
}

TEST(MasterMatrixReduce, LargeBoundaryBlockIsSolvedIteratively) {
  std::mt19937 random(12);
  ValueSystem s(40, 60, random);  // 60 boundary rows: at least DIRECT_BLIMIT
  SolverStrategy strategy;
  s.m.set_strategy(strategy);
  const std::vector<double> expected = master_systems::dense_solve(s.A, s.b);
  s.m.reduce(false);
  ASSERT_TRUE(s.m.reduce_rhs());
  EXPECT_GT(s.m.boundary_solver.iterations(), 0);
  ASSERT_EQ(s.m.solve_direct(s.m.Tmx, s.m.U, s.m.RHS), 0);
  for (int i = 1; i <= s.m.nT; ++i)
    EXPECT_NEAR(s.m.U[i], expected[static_cast<size_t>(i - 1)], 1e-5) << i;
}

TEST(MasterMatrixReduce, FailedBoundarySolveLeavesTheRightSide) {
  std::mt19937 random(13);
  ValueSystem s(10, 3, random);
  s.m.Vnames.push_text("u");
  s.m.reduce(false);
  s.m.BB.set_element(2, 2, 0, 0.0);  // the value row of coefficient 12 collapses
  DVector before;
  before.copy(s.m.RHS);
  paused_texts().clear();
  EXPECT_FALSE(s.m.reduce_rhs());
  for (int i = 1; i <= s.m.nT; ++i) EXPECT_EQ(s.m.RHS[i], before[i]) << i;
  ASSERT_EQ(paused_texts().size(), 1u);
  EXPECT_EQ(paused_texts()[0], "Matrix is singular at row 12 (u.12): \n");
}

TEST(MasterMatrixReduce, WhatPreventsElimination) {
  struct Case {
    const char* name;
    bool global, constraint, keep_boundary, couple;
  };
  const Case cases[] = {
      {"global", true, false, false, false},
      {"constraint", false, true, false, false},
      {"FULLBMATRIX", false, false, true, false},
      {"bi_coupled", false, false, false, true},
  };
  std::mt19937 random(5);
  for (const Case& c : cases) {
    ValueSystem s(12, 3, random, c.global, c.constraint);
    s.m.keep_boundary = c.keep_boundary;
    if (c.couple) {
      LVector L;
      L.push(13);
      L.push(1);
      DMatrix E(2, 2);
      E(1, 2) = 0.25;
      s.m.load_submatrix("BM", L, E, 1, 1);
      s.A(13, 1) += 0.25;
    }
    const std::vector<double> expected = master_systems::dense_solve(s.A, s.b);
    s.m.reduce(false);
    EXPECT_EQ(s.m.boundary_eliminated, 0) << c.name;
    EXPECT_TRUE(s.m.reduce_rhs()) << c.name;
    ASSERT_EQ(s.m.solve_direct(s.m.Tmx, s.m.U, s.m.RHS), 0) << c.name;
    for (int i = 1; i <= s.m.nT; ++i)
      EXPECT_NEAR(s.m.U[i], expected[static_cast<size_t>(i - 1)], 1e-10) << c.name << " " << i;
  }
}

// Interior rows 1, 2 and boundary row 3: a12 = 1, a21 = 1 + d; the interior rows couple to the
// boundary column with weight w, which loosens the first symmetry test (its tolerance grows
// with the row).
void small_system(MasterMatrix& m, double d, double w) {
  master_systems::map_one_variable(m, 2, 1);
  DMatrix A(3, 3);
  A(1, 1) = A(2, 2) = 4;
  A(1, 2) = 1;
  A(2, 1) = 1 + d;
  A(1, 3) = A(2, 3) = w;
  A(3, 3) = 1;
  DVector b(3);
  b.fill(1.0);
  master_systems::load_dense(m, A, b);
}

TEST(MasterMatrixReduce, SymmetrizesOnlyWhenTheRetestAfterEliminationFails) {
  struct Case {
    double d, w;
    bool symmetrize;
    int symmetrized;
    bool symmetric;
  };
  const Case cases[] = {
      {1e-3, 1e4, false, 0, false},  // passes the first test, fails the retest
      {1e-3, 1e4, true, 1, true},
      {0.5, 1.0, true, 0, false},    // fails the first test: no elimination, no symmetrizing
      {0.0, 1.0, true, 0, true},     // symmetric throughout
  };
  for (const Case& c : cases) {
    MasterMatrix m;
    small_system(m, c.d, c.w);
    m.reduce(c.symmetrize);
    EXPECT_EQ(m.symmetrized, c.symmetrized) << c.d << " " << c.symmetrize;
    EXPECT_EQ(m.solver.symmetric(), c.symmetric) << c.d << " " << c.symmetrize;
    if (c.symmetrized) {
      EXPECT_DOUBLE_EQ(m.Tmx.get_element(1, 2), 1 + c.d / 2);
      EXPECT_DOUBLE_EQ(m.Tmx.get_element(2, 1), 1 + c.d / 2);
      EXPECT_NEAR(m.Tnonsym.get_element(2, 1), c.d / 2, 1e-15);
    }
  }
}

TEST(MasterMatrixReduce, SymmetryTestsOnATeamAgreeWithTheSerialOnes) {
  // A chain of n interior rows and 20 boundary rows (tridiagonal, coupled into the boundary
  // columns only through the last interior row) with one entry changed per case; the team
  // splits the rows in blocks, so faults sit at the first row, at block edges and at the end.
  constexpr int n = 400, nb = 20;
  struct Case {
    const char* name;
    int row, column;
    double add;
    bool symmetric;
  };
  const Case cases[] = {
      {"symmetric", 0, 0, 0, true},
      {"first row", 1, 2, 1e-3, false},
      {"block edge", 101, 100, 1e-3, false},
      {"last interior row", n, n - 1, -1e-3, false},
      {"within the tolerance", 200, 201, 1e-9, true},
      {"unmirrored and small", 50, 300, 1e-9, true},
      {"unmirrored", 50, 300, 1e-2, false},
      {"boundary block", n + 5, n + 6, 1e-3, true},  // only the eliminated block's own test sees it
  };
  sparse_test::ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  for (const Case& c : cases) {
    MasterMatrix serial, parallel;
    for (MasterMatrix* m : {&serial, &parallel}) {
      master_systems::map_one_variable(*m, n, nb);
      for (int i = 1; i <= n + nb; ++i) {
        m->Tmx.add_element(i, i, 0, 4.0);
        if (i > 1 && i != n + 1) {
          m->Tmx.add_element(i, i - 1, 0, -1.0);
          m->Tmx.add_element(i - 1, i, 0, -1.0);
        }
      }
      m->Tmx.add_element(n, n + 1, 0, -1.0);
      if (c.row > 0) m->Tmx.add_element(c.row, c.column, 0, c.add);
    }
    serial.reduce(false);
    parallel.reduce(false, &team);
    EXPECT_EQ(parallel.solver.symmetric(), c.symmetric) << c.name;
    EXPECT_EQ(serial.solver.symmetric(), c.symmetric) << c.name;
    EXPECT_EQ(parallel.boundary_eliminated, serial.boundary_eliminated) << c.name;
    EXPECT_EQ(parallel.boundary_solver.symmetric(), serial.boundary_solver.symmetric()) << c.name;
  }
}

TEST(MasterMatrixReduce, ResidualOfTheSolvedSystemVanishes) {
  std::mt19937 random(8);
  ValueSystem s(20, 4, random, true, true);
  DVector ranges(1), globals(1), signs(1);
  ranges[1] = 4;
  signs[1] = 1;
  s.m.scale_factors(ranges, globals, signs, 11);
  s.m.apply_scaling();
  s.m.scale_rhs();
  ASSERT_EQ(s.m.solve_direct(s.m.Tmx, s.m.U, s.m.RHS), 0);
  DVector scaled_rhs;
  scaled_rhs.copy(s.m.RHS);
  s.m.update_residual(true);
  for (int i = 1; i <= s.m.nT; ++i) EXPECT_NEAR(s.m.RHS[i], 0.0, 1e-9 * (1 + std::fabs(scaled_rhs[i])));
  // The unscaled form: with U the unscaled solution the residual of the original system is 0.
  s.m.RHS.copy(scaled_rhs);
  s.m.unscale_solution();
  s.m.update_residual(false);
  DVector r;
  r.copy(s.b);
  for (int i = 1; i <= s.m.nT; ++i)
    for (int j = 1; j <= s.m.nT; ++j) r[i] -= s.A(i, j) * s.m.U[j];
  for (int i = 1; i <= s.m.nT; ++i) EXPECT_NEAR(s.m.RHS[i], r[i], 1e-9) << i;
}

TEST(MasterMatrixReduce, GatherAndScatterRoundTrip) {
  MasterMatrix m;
  master_systems::map_rows(m, 2, 3, 1, 1,
                           {{'I', 1, 1}, {'I', 2, 1}, {'I', 1, 3}, {'B', 2, 2}, {'G', 3, 1},
                            {'K', 4, 1}});
  DVector2 arrays;
  arrays.resize_all(2, 3);
  for (int v = 1; v <= 2; ++v)
    for (int c = 1; c <= 3; ++c) arrays[v][c] = 10 * v + c;
  DVector globals(1), constraints(1), row_values;
  globals[1] = 7;
  constraints[1] = 8;
  m.gather(row_values, arrays, globals, constraints);
  const double expected[] = {11, 21, 13, 22, 7, 8};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(row_values[r], expected[r - 1]) << r;
  DVector2 back;
  back.resize_all(2, 3);
  back[1][2] = 99;  // unmapped: scatter clears it
  DVector g, k;
  m.scatter(back, g, k, row_values);
  EXPECT_EQ(back[1][2], 0.0);
  EXPECT_EQ(back[2][1], 21.0);
  EXPECT_EQ(g.length, 1);
  EXPECT_EQ(k[1], 8.0);
  m.scatter_axpy(back, g, k, row_values, 0.5);
  EXPECT_EQ(back[1][3], 19.5);
  EXPECT_EQ(g[1], 10.5);
  m.scatter_add(back, g, k, row_values);
  EXPECT_EQ(k[1], 20.0);
}

}  // namespace

TEST(MasterMatrixReduce, TheInteriorTestsBeforeAndAfterTheCutAgreeWithTestsOfBothMatrices) {
  // A chain of n interior rows against nb boundary columns, with boundary couplings that
  // raise some rows' tolerance, and one change per case. The oracle tests a copy as it
  // stands and again after its boundary columns are cut: elimination follows the first
  // test, the solver's symmetry the second.
  constexpr int n = 300, nb = 12;
  constexpr double tolerance = 1e-6;
  struct Case {
    const char* name;
    int row, column;
    double value;
  };
  const Case cases[] = {
      {"symmetric", 0, 0, 0},
      // Row 30 holds 1e3 in a boundary column: within its whole row's tolerance, beyond
      // its cut row's.
      {"within the whole row only", 30, 31, 1e-4},
      {"beyond both", 30, 31, 1e-2},
      {"within both", 30, 31, 1e-7},
      {"unmirrored within the whole row only", 30, 200, 1e-4},
      // Row 150 stores only boundary columns: once cut, its mirror entries face an empty row.
      {"mirror empty once cut", 149, 150, 0.0},
      {"interior fault in another chunk", 260, 259, 1e-3},
  };
  auto fill = [&](SparseMatrix& A, const Case& c) {
    for (int i = 1; i <= n + nb; ++i) {
      if (i == 150) continue;
      A.add_element(i, i, 0, 4.0);
      if (i > 1 && i != n + 1 && i != 150 && i - 1 != 150) {
        A.add_element(i, i - 1, 0, -1.0);
        A.add_element(i - 1, i, 0, -1.0);
      }
    }
    A.add_element(30, n + 3, 0, 1e3);
    A.add_element(150, n + 5, 0, 2.0);
    A.add_element(n, n + 1, 0, -1.0);
    if (c.row > 0) {
      if (c.value == 0)
        A.set_element(c.row, c.column, 0, 0.0);
      else
        A.add_element(c.row, c.column, 0, c.value);
    }
  };
  sparse_test::ParallelRows all(0);
  ServiceThreadVector team(4, stdout, stdout);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SparseMatrix oracle(n + nb, n + nb, -1);
    fill(oracle, c);
    const bool whole = sparse_analysis::check_symmetry(oracle, 1, n, tolerance);
    SparseMatrix cut_out;
    oracle.cut_block(cut_out, 1, n + 1, n, nb);
    const bool cut = sparse_analysis::check_symmetry(oracle, 1, n, tolerance);
    std::string serial_rows, serial_block;
    for (ServiceThreadVector* t : {static_cast<ServiceThreadVector*>(nullptr), &team}) {
      SCOPED_TRACE(t ? "team" : "serial");
      MasterMatrix m;
      master_systems::map_one_variable(m, n, nb);
      fill(m.Tmx, c);
      m.reduce(false, t);
      EXPECT_EQ(m.boundary_eliminated, whole ? 1 : 0);
      EXPECT_EQ(m.solver.symmetric(), whole && cut);
      // The boundary columns cut out on the team: the same rows left and the same block.
      if (!t) {
        serial_rows = sparse_test::matrix_text(m.Tmx);
        serial_block = sparse_test::matrix_text(m.IB);
      } else {
        EXPECT_EQ(sparse_test::matrix_text(m.Tmx), serial_rows);
        EXPECT_EQ(sparse_test::matrix_text(m.IB), serial_block);
      }
    }
  }
}
