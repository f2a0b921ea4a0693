// Tests of the level schedules and the team forms of the triangular solves: the level count
// of the 5-point Laplacian, the team solves (rows read in place and packed, plain and
// transposed) bitwise equal to the serial ones for both factorisations, the Cholesky
// factorisation with its rows on the team bitwise the serial one (also when it fails), the
// serial fall-back of a chain, the bad-row error after a team pass, and every shape of
// schedule (one block a worker or several round the team) bitwise the serial solves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/LevelSchedule.h"
#include "sparse/SparseMatrix.h"
#include "support/ArithmeticForms.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"

namespace {

using krylov_systems::convection_diffusion_1d;
using krylov_systems::laplacian_2d;
using krylov_systems::pseudo_random;
using krylov_systems::skewed_grid;

class LevelScheduleTest : public ::testing::Test {
protected:
  sparse_test::ParallelRows rows_{100};
  ServiceThreadVector team_{4, stdout, stdout};
};

// On the m x m grid in natural order row (i, j) reads (i-1, j) and (i, j-1): its level is
// i + j - 1, so both directions have 2m - 1 levels.
TEST_F(LevelScheduleTest, LaplacianLevelsAreTheGridsAntiDiagonals) {
  const int m = 80;
  SparseMatrix A;
  laplacian_2d(A, m);
  for (auto direction : {LevelSchedule::forward, LevelSchedule::backward}) {
    LevelSchedule s;
    s.build(A, direction, 4, 8, LevelSchedule::always);
    EXPECT_EQ(s.levels(), 2 * m - 1);
    EXPECT_EQ(s.rows(), m * m);
    EXPECT_TRUE(s.usable(&team_));
    EXPECT_FALSE(s.usable(nullptr));
  }
}

// A chain (each row reads the one before) has one row per level: no team form.
TEST_F(LevelScheduleTest, ChainsAndSmallMatricesStaySerial) {
  SparseMatrix A;
  convection_diffusion_1d(A, 1000, 0.5);
  LevelSchedule s;
  s.build(A, LevelSchedule::forward, 4, 8, LevelSchedule::always);
  EXPECT_FALSE(s.usable(&team_));
  SparseMatrix B;
  laplacian_2d(B, 9);  // 81 rows, below the threshold
  s.build(B, LevelSchedule::forward, 4, 8, LevelSchedule::always);
  EXPECT_FALSE(s.usable(&team_));
  laplacian_2d(B, 30);  // 900 rows: less than one block of the default size
  s.build(B, LevelSchedule::forward, 4);
  EXPECT_FALSE(s.usable(&team_));
  laplacian_2d(B, 80);
  s.build(B, LevelSchedule::forward, 1, 8, LevelSchedule::always);  // one worker
  EXPECT_FALSE(s.usable(&team_));
}

TEST_F(LevelScheduleTest, TeamSolvesAreBitwiseTheSerialSolves) {
  SparseMatrix A;
  laplacian_2d(A, 80);
  // A non-symmetric twist so that the two triangles differ.
  for (int i = 1; i <= A.nrows(); i += 7) A.add_element(i, i, 0, 0.5);
  DVector b;
  pseudo_random(b, A.nrows(), 9);
  SparseMatrix C, L;
  ASSERT_TRUE(C.icholesky_of(A, 0));
  DVector d;
  L.ilu_factor_of(A, d);
  for (SparseMatrix* F : {&C, &L}) {
    LevelSchedule lower, upper;
    lower.build(*F, LevelSchedule::forward, 4, 8, LevelSchedule::always);
    upper.build(*F, LevelSchedule::backward, 4, 8, LevelSchedule::always);
    ASSERT_TRUE(lower.usable(&team_) && upper.usable(&team_));
    DVector serial, team;
    if (F == &C) {
      C.lu_solve(serial, b);
      C.lu_solve(team, b, lower, upper, &team_);
      EXPECT_TRUE(same_elements(serial, team));
      C.forward_solve(serial, b);
      C.forward_solve(team, b, lower, &team_);
      EXPECT_TRUE(same_elements(serial, team));
      C.backward_solve(serial, b);
      C.backward_solve(team, b, upper, &team_);
      EXPECT_TRUE(same_elements(serial, team));
    } else {
      L.ilu_solve(serial, d, b);
      const std::vector<int32_t> serial_diagonals(L.diag_pos.data + 1,
                                                  L.diag_pos.data + 1 + L.diag_pos.length);
      for (int repeat = 0; repeat < 3; ++repeat) {
        team.fill(0.0);
        L.ilu_solve(team, d, b, lower, upper, &team_);
        EXPECT_TRUE(same_elements(serial, team)) << repeat;
      }
      for (int i = 1; i <= L.nrows(); ++i)
        ASSERT_EQ(L.diag_pos[i], serial_diagonals[static_cast<size_t>(i - 1)]) << i;
      // In place: y is b.
      DVector inplace;
      inplace.copy(b);
      L.ilu_solve(inplace, d, inplace, lower, upper, &team_);
      EXPECT_TRUE(same_elements(serial, inplace));
    }
  }
}

TEST_F(LevelScheduleTest, ARowWithoutItsPivotIsRaisedAfterTheTeamPass) {
  SparseMatrix A;
  laplacian_2d(A, 80);
  SparseMatrix C;
  ASSERT_TRUE(C.icholesky_of(A, 0));
  LevelSchedule lower;
  lower.build(C, LevelSchedule::forward, 4, 8, LevelSchedule::always);
  ASSERT_TRUE(lower.usable(&team_));
  // Row 6400 keeps only its lower pairs: no pivot at or after the diagonal.
  LDVector& r = C.edit_row(6400);
  r.length = 2;
  DVector b, y;
  pseudo_random(b, A.nrows(), 2);
  EXPECT_EQ(sparse_test::raised([&] { C.forward_solve(y, b, lower, &team_); }),
            "BAD MATRIX DATA ROW");
}

// Every packed form, on 2, 3 and 4 workers, gives bitwise the serial result, the in-place
// solves too, and the LU solve leaves the serial diagonal positions.
TEST_F(LevelScheduleTest, PackedTeamSolvesAreBitwiseTheSerialSolves) {
  SparseMatrix A;
  skewed_grid(A, 70);
  SparseMatrix S;
  laplacian_2d(S, 70);
  DVector b;
  pseudo_random(b, A.nrows(), 4);
  SparseMatrix C, L;
  ASSERT_TRUE(C.icholesky_of(S, 0));
  DVector d;
  L.ilu_factor_of(A, d);
  for (int workers : {2, 3, 4}) {
    ServiceThreadVector team(workers, stdout, stdout);
    const int width = 8;
    LevelSchedule cl, cu, ll, lu, tu, tl;
    cl.build(C, LevelSchedule::forward, workers, width, LevelSchedule::always);
    cu.build(C, LevelSchedule::backward, workers, width, LevelSchedule::always);
    ll.build(L, LevelSchedule::forward, workers, width, LevelSchedule::always);
    lu.build(L, LevelSchedule::backward, workers, width, LevelSchedule::always);
    tu.build_transposed(L, LevelSchedule::forward, workers, width, LevelSchedule::always);
    tl.build_transposed(L, LevelSchedule::backward, workers, width, LevelSchedule::always);
    cl.pack(C, LevelSchedule::cholesky_forward);
    cu.pack(C, LevelSchedule::cholesky_backward);
    ll.pack(L, LevelSchedule::lu_forward);
    lu.pack(L, LevelSchedule::lu_backward);
    tu.pack(L, LevelSchedule::transposed);
    tl.pack(L, LevelSchedule::transposed);
    for (const LevelSchedule* s : {&cl, &cu, &ll, &lu, &tu, &tl}) {
      ASSERT_TRUE(s->usable(&team)) << workers;
      ASSERT_NE(s->form(), LevelSchedule::unpacked) << workers;
    }
    DVector serial, on_team;
    C.forward_solve(serial, b);
    C.forward_solve(on_team, b, cl, &team);
    EXPECT_TRUE(same_elements(serial, on_team)) << workers;
    C.backward_solve(serial, b);
    C.backward_solve(on_team, b, cu, &team);
    EXPECT_TRUE(same_elements(serial, on_team)) << workers;
    C.lu_solve(serial, b);
    on_team.copy(b);
    C.lu_solve(on_team, on_team, cl, cu, &team);
    EXPECT_TRUE(same_elements(serial, on_team)) << workers;
    L.ilu_solve(serial, d, b);
    const std::vector<int32_t> diagonals(L.diag_pos.data + 1, L.diag_pos.data + 1 + L.diag_pos.length);
    L.diag_pos.fill(0);
    L.ilu_solve(on_team, d, b, ll, lu, &team);
    EXPECT_TRUE(same_elements(serial, on_team)) << workers;
    for (int i = 1; i <= L.nrows(); ++i)
      ASSERT_EQ(L.diag_pos[i], diagonals[static_cast<size_t>(i - 1)]) << workers << " " << i;
    L.ilu_solve_transposed(serial, d, b);
    for (int repeat = 0; repeat < 2; ++repeat) {
      on_team.fill(0.0);
      L.ilu_solve_transposed(on_team, d, b, tu, tl, &team);
      EXPECT_TRUE(same_elements(serial, on_team)) << workers << " " << repeat;
    }
    // The transposed schedules read in place give the same.
    LevelSchedule pu, pl;
    pu.build_transposed(L, LevelSchedule::forward, workers, width, LevelSchedule::always);
    pl.build_transposed(L, LevelSchedule::backward, workers, width, LevelSchedule::always);
    L.ilu_solve_transposed(on_team, d, b, pu, pl, &team);
    EXPECT_TRUE(same_elements(serial, on_team)) << workers;
  }
}

// Every shape of schedule (one block a worker, or several dealt round the team, on teams
// whose size does not divide the blocks' rows) gives bitwise the serial result in every
// form, packed and read in place.
TEST_F(LevelScheduleTest, EveryBlockShapeGivesBitwiseTheSerialSolves) {
  struct Case {
    int workers;
    int blocks_per_worker;
    int cholesky_blocks;  // of the forward schedules of the two factors
    int lu_blocks;
  };
  // At 8 workers the 64 narrow blocks of the Cholesky factor's forward schedule are
  // estimated slower than one block a worker, so it keeps one.
  const Case cases[] = {
      {2, 1, 2, 2}, {3, 1, 3, 3}, {2, 4, 8, 8}, {3, 8, 24, 24}, {5, 8, 40, 40}, {8, 8, 8, 64},
  };
  const int m = 70;
  SparseMatrix A, S;
  skewed_grid(A, m);
  laplacian_2d(S, m);
  DVector b;
  pseudo_random(b, A.nrows(), 6);
  SparseMatrix C, L;
  ASSERT_TRUE(C.icholesky_of(S, 0));
  DVector d;
  L.ilu_factor_of(A, d);
  DVector lu_serial, ilu_serial, transposed_serial;
  C.lu_solve(lu_serial, b);
  L.ilu_solve(ilu_serial, d, b);
  L.ilu_solve_transposed(transposed_serial, d, b);
  for (const Case& c : cases) {
    ServiceThreadVector team(c.workers, stdout, stdout);
    const int width = 8;
    const auto always = LevelSchedule::always;
    for (bool packed : {true, false}) {
      LevelSchedule cl, cu, ll, lu, tu, tl;
      cl.build(C, LevelSchedule::forward, c.workers, width, always, c.blocks_per_worker);
      cu.build(C, LevelSchedule::backward, c.workers, width, always, c.blocks_per_worker);
      ll.build(L, LevelSchedule::forward, c.workers, width, always, c.blocks_per_worker);
      lu.build(L, LevelSchedule::backward, c.workers, width, always, c.blocks_per_worker);
      tu.build_transposed(L, LevelSchedule::forward, c.workers, width, always, c.blocks_per_worker);
      tl.build_transposed(L, LevelSchedule::backward, c.workers, width, always, c.blocks_per_worker);
      if (packed) {
        cl.pack(C, LevelSchedule::cholesky_forward);
        cu.pack(C, LevelSchedule::cholesky_backward);
        ll.pack(L, LevelSchedule::lu_forward);
        lu.pack(L, LevelSchedule::lu_backward);
        tu.pack(L, LevelSchedule::transposed);
        tl.pack(L, LevelSchedule::transposed);
      }
      for (const LevelSchedule* s : {&cl, &cu, &ll, &lu, &tu, &tl})
        ASSERT_TRUE(s->usable(&team)) << c.workers << " " << c.blocks_per_worker;
      EXPECT_EQ(cl.blocks(), c.cholesky_blocks) << c.workers << " " << c.blocks_per_worker;
      EXPECT_EQ(ll.blocks(), c.lu_blocks) << c.workers << " " << c.blocks_per_worker;
      DVector y;
      for (int repeat = 0; repeat < 2; ++repeat) {
        y.fill(0.0);
        C.lu_solve(y, b, cl, cu, &team);
        EXPECT_TRUE(same_elements(lu_serial, y)) << c.workers << " " << c.blocks_per_worker << " " << packed;
        y.fill(0.0);
        L.ilu_solve(y, d, b, ll, lu, &team);
        EXPECT_TRUE(same_elements(ilu_serial, y)) << c.workers << " " << c.blocks_per_worker << " " << packed;
        y.fill(0.0);
        L.ilu_solve_transposed(y, d, b, tu, tl, &team);
        EXPECT_TRUE(same_elements(transposed_serial, y))
            << c.workers << " " << c.blocks_per_worker << " " << packed;
      }
    }
  }
}

// The Cholesky factor with its rows on the team equals the serial factor pair for pair; with
// mirrors missing (a non-symmetric pattern) the transpose pass inserts them as the serial one
// does; a refused pivot fails as the serial factorisation fails, leaving the same factor.
TEST_F(LevelScheduleTest, TeamCholeskyIsBitwiseTheSerialFactor) {
  struct Case {
    const char* name;
    int negative_pivot_row;
    bool ok;
    bool schedule;  // whether the factor's own forward schedule serves the team at the end
  };
  SparseMatrix symmetric, skewed, indefinite;
  // Large enough for the default block size to give the team several blocks.
  laplacian_2d(symmetric, 150);
  skewed_grid(skewed, 150);
  laplacian_2d(indefinite, 150);
  indefinite.add_element(2000, 2000, 0, -10.0);
  const std::vector<std::pair<Case, const SparseMatrix*>> cases = {
      {{"symmetric", 0, true, true}, &symmetric},
      // The inserted mirrors chain every third row to the one two after it: too few rows per
      // level for the team.
      {{"missing mirrors", 0, true, false}, &skewed},
      {{"refused negative pivot", 0, false, false}, &indefinite},
      {{"accepted negative pivot", 1000, true, true}, &indefinite},
  };
  for (const auto& [c, A] : cases) {
    SparseMatrix serial, on_team;
    const bool ok = serial.icholesky_of(*A, c.negative_pivot_row);
    LevelSchedule lower;
    EXPECT_EQ(on_team.icholesky_of(*A, c.negative_pivot_row, lower, &team_), ok) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
    // A failure is found again serially and leaves no schedule.
    EXPECT_EQ(lower.usable(&team_), c.schedule) << c.name;
    ASSERT_EQ(on_team.nrows(), serial.nrows()) << c.name;
    for (int i = 1; i <= serial.nrows(); ++i) {
      const LDVector& a = serial.row(i);
      const LDVector& t = on_team.row(i);
      ASSERT_EQ(a.length, t.length) << c.name << " row " << i;
      for (int p = 1; p <= a.length; ++p) {
        ASSERT_EQ(a.keys[p], t.keys[p]) << c.name << " row " << i;
        ASSERT_EQ(memcmp(&a.values[p], &t.values[p], sizeof(double)), 0) << c.name << " row " << i;
      }
    }
  }
}

}  // namespace
