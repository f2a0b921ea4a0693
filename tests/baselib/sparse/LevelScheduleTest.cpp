// Tests of the level schedules and the team forms of the triangular solves: the level count
// of the 5-point Laplacian, the team solves bitwise equal to the serial ones for both
// factorisations, the serial fall-back of a chain, and the bad-row error after a team pass.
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
    s.build(A, direction, 4, 8);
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
  s.build(A, LevelSchedule::forward, 4, 8);
  EXPECT_FALSE(s.usable(&team_));
  SparseMatrix B;
  laplacian_2d(B, 9);  // 81 rows, below the threshold
  s.build(B, LevelSchedule::forward, 4, 8);
  EXPECT_FALSE(s.usable(&team_));
  laplacian_2d(B, 80);  // 159 levels of 40 rows: too narrow for the default width
  s.build(B, LevelSchedule::forward, 4);
  EXPECT_FALSE(s.usable(&team_));
  laplacian_2d(B, 80);
  s.build(B, LevelSchedule::forward, 1, 8);  // one worker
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
    lower.build(*F, LevelSchedule::forward, 4, 8);
    upper.build(*F, LevelSchedule::backward, 4, 8);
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
  lower.build(C, LevelSchedule::forward, 4, 8);
  ASSERT_TRUE(lower.usable(&team_));
  // Row 6400 keeps only its lower pairs: no pivot at or after the diagonal.
  LDVector& r = C.edit_row(6400);
  r.length = 2;
  DVector b, y;
  pseudo_random(b, A.nrows(), 2);
  EXPECT_EQ(sparse_test::raised([&] { C.forward_solve(y, b, lower, &team_); }),
            "BAD MATRIX DATA ROW");
}

}  // namespace
