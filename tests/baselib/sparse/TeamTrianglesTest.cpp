// Tests of the symmetric factor's solves by patches on the team: bitwise the serial solves on
// a factor whose rows are numbered in no spatial order (2, 3, 4 and 8 workers, in place, rows
// emptied so that others read the value they leave), the same through the ILU
// preconditioner, and the factors the patches do not serve (grid-numbered, a row without its
// pivot, one worker); the layouts built on teams of 2, 3 and 8 threads equal the one built
// without a team, for factors the patches serve and factors they refuse; the factorisation
// by the patches is bitwise the serial one, with the patches of the serial factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/LevelSchedule.h"
#include "sparse/PackedTriangles.h"
#include "sparse/SparseMatrix.h"
#include "sparse/TeamTriangles.h"
#include "support/ArithmeticForms.h"
#include "support/KrylovSystems.h"
#include "support/SparseTestSupport.h"
#include "vector/DVectorPool.h"

namespace {

using krylov_systems::laplacian_2d;
using krylov_systems::pseudo_random;

// The symmetric factor of the m x m Laplacian with its rows scattered.
void scattered_factor(SparseMatrix& C, int m) {
  SparseMatrix grid, A;
  laplacian_2d(grid, m);
  krylov_systems::scattered(A, grid, 7);
  ASSERT_TRUE(C.icholesky_of(A, 0));
}

TEST(TeamTrianglesTest, ScatteredFactorSolvesAreBitwiseTheSerialSolves) {
  SparseMatrix C;
  scattered_factor(C, 150);
  const int n = C.nrows();
  // Emptied factor rows leave y as it was; the rows that still store their column read it.
  SparseMatrix E;
  E.copy_rows(C, 0, 0);
  for (int i = 37; i <= n; i += 101) E.edit_row(i).length = 0;
  DVector b, start;
  pseudo_random(b, n, 4);
  pseudo_random(start, n, 5);
  for (const SparseMatrix* F : {&C, &E})
    for (int workers : {2, 3, 4, 8}) {
      ServiceThreadVector team(workers, stdout, stdout);
      TeamTriangles patches;
      patches.build(*F, workers);
      ASSERT_TRUE(patches.usable(&team, n)) << workers << " estimate " << patches.estimate();
      ASSERT_LT(patches.levels(0), 60) << workers;
      DVector serial, on_team;
      for (int pass = 0; pass < 2; ++pass) {
        serial.copy(start);
        on_team.copy(start);
        if (pass == 0) {
          F->forward_solve(serial, b);
          F->forward_solve(on_team, b, patches, &team);
        } else {
          F->backward_solve(serial, b);
          F->backward_solve(on_team, b, patches, &team);
        }
        EXPECT_TRUE(same_elements(serial, on_team)) << workers << " pass " << pass;
      }
      // In place, forward then backward, as the preconditioner applies its halves.
      serial.copy(b);
      on_team.copy(b);
      F->forward_solve(serial, serial);
      F->backward_solve(serial, serial);
      for (int repeat = 0; repeat < 3; ++repeat) {
        DVector y;
        y.copy(b);
        F->forward_solve(y, y, patches, &team);
        F->backward_solve(y, y, patches, &team);
        EXPECT_TRUE(same_elements(serial, y)) << workers << " in place " << repeat;
      }
    }
}

// A factor of between 64 and 128 rows per worker and level on average (the scattered
// 100 x 100 grid on 8 workers, 13 levels; a mid-size engine system of 18,762 rows has 22) is
// served by patches, and its solves on 8 workers are bitwise the serial ones.
TEST(TeamTrianglesTest, FactorOfAboutAHundredRowsPerWorkerAndLevelIsServed) {
  SparseMatrix C;
  scattered_factor(C, 100);
  const int n = C.nrows();
  constexpr int workers = 8;
  ServiceThreadVector team(workers, stdout, stdout);
  TeamTriangles patches;
  patches.build(C, workers);
  ASSERT_TRUE(patches.usable(&team, n)) << "estimate " << patches.estimate();
  const int levels = std::max(patches.levels(0), patches.levels(1));
  EXPECT_LE(levels * workers * 64, n) << levels;
  EXPECT_GT(levels * workers * 128, n) << levels;
  DVector b, serial, on_team;
  pseudo_random(b, n, 6);
  C.forward_solve(serial, b);
  C.forward_solve(on_team, b, patches, &team);
  EXPECT_TRUE(same_elements(serial, on_team));
  C.backward_solve(serial, b);
  C.backward_solve(on_team, b, patches, &team);
  EXPECT_TRUE(same_elements(serial, on_team));
}

TEST(TeamTrianglesTest, FactorsThePatchesDoNotServe) {
  struct Case {
    const char* name;
    bool grid_numbered;
    bool cut_pivot;
    int workers;
  };
  const Case cases[] = {{"grid numbered: a level per anti-diagonal", true, false, 4},
                        {"a row without its pivot", false, true, 4},
                        {"one worker", false, false, 1}};
  for (const Case& c : cases) {
    SparseMatrix C;
    if (c.grid_numbered) {
      SparseMatrix A;
      laplacian_2d(A, 150);
      ASSERT_TRUE(C.icholesky_of(A, 0));
    } else {
      scattered_factor(C, 150);
    }
    if (c.cut_pivot) {
      // The first row from 500 on that has lower pairs keeps only those.
      int i = 500;
      while (C.row(i).keys[1] >= i) ++i;
      LDVector& r = C.edit_row(i);
      int p = 1;
      while (p <= r.length && r.keys[p] < i) ++p;
      r.length = p - 1;
    }
    ServiceThreadVector team(c.workers, stdout, stdout);
    TeamTriangles patches;
    patches.build(C, c.workers);
    EXPECT_FALSE(patches.usable(&team, C.nrows())) << c.name;
    // The solves fall back to the serial ones (the bad row is raised as they raise it).
    DVector b, serial, fallback;
    pseudo_random(b, C.nrows(), 2);
    if (c.cut_pivot) {
      EXPECT_EQ(sparse_test::raised([&] { C.forward_solve(fallback, b, patches, &team); }),
                "BAD MATRIX DATA ROW");
    } else {
      C.forward_solve(serial, b);
      C.forward_solve(fallback, b, patches, &team);
      EXPECT_TRUE(same_elements(serial, fallback)) << c.name;
    }
  }
}

// The ILU preconditioner of a scattered symmetric matrix takes the patches on a team; its
// applications (team and serial forms alternate at first) equal the serial preconditioner's.
TEST(TeamTrianglesTest, IluByPatchesActsBitwiseAsTheSerialOne) {
  sparse_test::ParallelRows rows(100);
  sparse_test::IluTeamRows team_rows(100);
  DVectorPool pool;
  ServiceThreadVector team(4, stdout, stdout);
  SparseMatrix grid, A;
  laplacian_2d(grid, 150);
  krylov_systems::scattered(A, grid, 3);
  PreconditionerSetup serial_setup, team_setup;
  serial_setup.matrix = team_setup.matrix = &A;
  serial_setup.symmetric = team_setup.symmetric = true;
  serial_setup.pool = team_setup.pool = &pool;
  team_setup.team = &team;
  IluPreconditioner serial, on_team;
  ASSERT_TRUE(serial.build(serial_setup));
  ASSERT_TRUE(on_team.build(team_setup));
  EXPECT_FALSE(on_team.serial_actions());
  DVector v;
  pseudo_random(v, A.nrows(), 11);
  for (int k = 0; k < 10; ++k) {
    DVector a, b, left_a, left_b;
    serial.apply(a, v, nullptr);
    on_team.apply(b, v, nullptr);
    EXPECT_TRUE(same_elements(a, b)) << "apply " << k;
    serial.apply_left(left_a, v);
    on_team.apply_left(left_b, v);
    EXPECT_TRUE(same_elements(left_a, left_b)) << "left " << k;
    serial.apply_right(left_a, v);
    on_team.apply_right(left_b, v);
    EXPECT_TRUE(same_elements(left_a, left_b)) << "right " << k;
  }
}

// The layout does not depend on the team that builds it: rows, places, levels, packed terms,
// waits and estimate as without one, and the same refusals.
// Whether every row's columns strictly ascend from 1 on.
bool ascending(const SparseMatrix& F) {
  for (int i = 1; i <= F.nrows(); ++i) {
    const LDVector& r = F.row(i);
    for (int p = 1, previous = 0; p <= r.length; previous = r.keys[p], ++p)
      if (r.keys[p] <= previous) return false;
  }
  return true;
}

TEST(TeamTrianglesTest, LayoutBuiltOnATeamIsTheOneBuiltWithout) {
  SparseMatrix C;
  scattered_factor(C, 150);
  const int n = C.nrows();
  struct Case {
    const char* name;
    bool serves;
    SparseMatrix F;
    bool mirrored = false;  // every upper pair has its mirror
  };
  std::vector<Case> cases(7);
  cases[0].name = "scattered";
  cases[0].serves = true;
  cases[0].mirrored = true;
  cases[0].F.copy_rows(C, 0, 0);
  // Emptied rows keep their values in y.
  cases[1].name = "emptied rows";
  cases[1].serves = true;
  cases[1].F.copy_rows(C, 0, 0);
  for (int i = 37; i <= n; i += 101) cases[1].F.edit_row(i).length = 0;
  // A pattern that is not symmetric: the last (upper) pair of some rows dropped, so that the
  // search for the patches lists both directions apart.
  cases[2].name = "not symmetric";
  cases[2].serves = true;
  cases[2].F.copy_rows(C, 0, 0);
  for (int i = 5; i <= n; i += 7) {
    LDVector& r = cases[2].F.edit_row(i);
    if (r.length > 1 && r.keys[r.length] > i) --r.length;
  }
  cases[3].name = "grid numbered";
  cases[3].serves = false;
  cases[3].mirrored = true;
  {
    SparseMatrix A;
    laplacian_2d(A, 150);
    ASSERT_TRUE(cases[3].F.icholesky_of(A, 0));
  }
  cases[4].name = "a row without its pivot";
  cases[4].serves = false;
  cases[4].F.copy_rows(C, 0, 0);
  {
    int i = 500;
    while (cases[4].F.row(i).keys[1] >= i) ++i;
    LDVector& r = cases[4].F.edit_row(i);
    int p = 1;
    while (p <= r.length && r.keys[p] < i) ++p;
    r.length = p - 1;
  }
  cases[5].name = "a column outside the rows";
  cases[5].serves = false;
  cases[5].F.copy_rows(C, 0, 0);
  {
    LDVector& r = cases[5].F.edit_row(n);
    r.keys[r.length] = n + 1;
  }
  // Two lower pairs of some rows exchanged: the rows no longer ascend.
  cases[6].name = "rows out of order";
  cases[6].serves = true;
  cases[6].F.copy_rows(C, 0, 0);
  for (int i = 3; i <= n; i += 11) {
    LDVector& r = cases[6].F.edit_row(i);
    if (r.length > 2 && r.keys[2] < i) {
      std::swap(r.keys[1], r.keys[2]);
      std::swap(r.values[1], r.values[2]);
    }
  }
  ASSERT_FALSE(ascending(cases[6].F));
  ASSERT_TRUE(ascending(cases[0].F));
  for (const Case& c : cases)
    for (int workers : {1, 2, 3, 8}) {
      TeamTriangles serial;
      serial.build(c.F, workers);
      ServiceThreadVector run(workers, stdout, stdout);
      EXPECT_EQ(serial.usable(&run, n), c.serves && workers > 1) << c.name << " " << workers;
      for (int threads : {2, 3, 8}) {
        ServiceThreadVector builder(threads, stdout, stdout);
        TeamTriangles on_team;
        on_team.build(c.F, workers, &builder);
        EXPECT_TRUE(on_team.same_layout(serial)) << c.name << " " << workers << " on " << threads;
        EXPECT_EQ(on_team.usable(&run, n), serial.usable(&run, n)) << c.name << " " << workers;
        EXPECT_EQ(on_team.estimate(), serial.estimate()) << c.name << " " << workers;
        // A layout with rows tells the rows' order as the matrix does.
        if (on_team.usable(&run, n)) {
          EXPECT_EQ(on_team.rows_ascend(), ascending(c.F)) << c.name << " " << workers;
        }
        // The caller's work beside the cut: every part once, at most one per thread, and
        // the same layout, whether the layout serves, is refused after the cut or before.
        {
          std::vector<std::atomic<int>> ran(static_cast<size_t>(threads));
          std::atomic<int> asked{0}, wrong{0};
          TeamTriangles with_beside;
          with_beside.build_pattern(c.F, workers, &builder, false, [&](int part, int parts) {
            if (parts < 1 || parts > threads || part < 0 || part >= parts) {
              ++wrong;
              return;
            }
            asked = parts;
            ++ran[static_cast<size_t>(part)];
          });
          with_beside.pack_values(c.F, &builder);
          EXPECT_EQ(wrong.load(), 0) << c.name << " " << workers << " on " << threads;
          ASSERT_GE(asked.load(), 1) << c.name << " " << workers << " on " << threads;
          for (int part = 0; part < threads; ++part)
            EXPECT_EQ(ran[static_cast<size_t>(part)].load(), part < asked.load() ? 1 : 0)
                << c.name << " " << workers << " on " << threads << " part " << part;
          EXPECT_TRUE(with_beside.same_layout(serial)) << c.name << " " << workers << " on " << threads;
        }
        // Told that the pattern is mirrored, the layout takes it without its own search.
        if (!c.mirrored) continue;
        TeamTriangles told;
        told.build_pattern(c.F, workers, &builder, true);
        told.pack_values(c.F, &builder);
        EXPECT_TRUE(told.same_layout(serial)) << c.name << " " << workers << " on " << threads;
      }
    }
  // The comparison sees a change: another factor's values, another team size.
  TeamTriangles a, b, c;
  a.build(cases[0].F, 4);
  b.build(cases[1].F, 4);
  c.build(cases[0].F, 3);
  EXPECT_TRUE(a.same_layout(a));
  EXPECT_FALSE(a.same_layout(b));
  EXPECT_FALSE(a.same_layout(c));
}

// The factor whose rows are factored by the patches' forward pass (or by the lower schedule
// where the patches refuse A's pattern) is the serial factor pair for pair, and its patches
// are those of the serial factor: after mirrors the transpose inserted too, and a refused
// pivot fails as the serial factorisation fails, leaving the same factor and no patches.
TEST(TeamTrianglesTest, FactorByPatchesIsTheSerialFactorWithItsPatches) {
  struct Case {
    const char* name;
    int negative_pivot_row;
    bool ok;
    bool patches;  // whether the patches serve
    bool mirrored;  // A's upper pairs all have their mirrors
  };
  SparseMatrix grid, skewed_rows, indefinite_grid, symmetric, skewed, skewed_across, indefinite;
  laplacian_2d(grid, 150);
  krylov_systems::scattered(symmetric, grid, 7);
  krylov_systems::skewed_grid(skewed_rows, 150);
  krylov_systems::scattered(skewed, skewed_rows, 7);
  // The same pattern with its triangles exchanged.
  skewed_across.transpose(skewed);
  laplacian_2d(indefinite_grid, 150);
  indefinite_grid.add_element(2000, 2000, 0, -10.0);
  krylov_systems::scattered(indefinite, indefinite_grid, 5);
  const std::vector<std::pair<Case, const SparseMatrix*>> cases = {
      {{"scattered", 0, true, true, true}, &symmetric},
      {{"missing mirrors", 0, true, true, false}, &skewed},
      {{"missing mirrors across", 0, true, true, false}, &skewed_across},
      {{"refused negative pivot", 0, false, false, true}, &indefinite},
      {{"accepted negative pivot", -1, true, true, true}, &indefinite},
      {{"grid numbered", 0, true, false, true}, &grid},
  };
  for (const auto& [c, A] : cases)
    for (int workers : {2, 3, 8}) {
      ServiceThreadVector team(workers, stdout, stdout);
      SparseMatrix serial, on_team;
      const bool ok = serial.icholesky_of(*A, c.negative_pivot_row);
      EXPECT_EQ(ok, c.ok) << c.name;
      LevelSchedule lower, reference_lower;
      TeamTriangles patches, reference;
      EXPECT_EQ(on_team.icholesky_of(*A, c.negative_pivot_row, lower, patches, workers, &team), ok)
          << c.name << " " << workers;
      ASSERT_EQ(on_team.nrows(), serial.nrows()) << c.name;
      for (int i = 1; i <= serial.nrows(); ++i) {
        const LDVector& a = serial.row(i);
        const LDVector& t = on_team.row(i);
        ASSERT_EQ(a.length, t.length) << c.name << " " << workers << " row " << i;
        for (int p = 1; p <= a.length; ++p) {
          ASSERT_EQ(a.keys[p], t.keys[p]) << c.name << " " << workers << " row " << i;
          ASSERT_EQ(memcmp(&a.values[p], &t.values[p], sizeof(double)), 0)
              << c.name << " " << workers << " row " << i;
        }
      }
      if (ok) reference.build(serial, workers);
      EXPECT_EQ(patches.usable(&team, A->nrows()), c.patches) << c.name << " " << workers;
      EXPECT_TRUE(patches.same_layout(reference)) << c.name << " " << workers;
      // Where the patches do not serve, the lower schedule is the one the form without
      // patches leaves.
      SparseMatrix scheduled;
      scheduled.icholesky_of(*A, c.negative_pivot_row, reference_lower, &team);
      EXPECT_EQ(lower.usable(&team), !c.patches && reference_lower.usable(&team)) << c.name << " " << workers;
      if (lower.usable(&team)) {
        EXPECT_EQ(lower.levels(), reference_lower.levels()) << c.name;
      }
      // Told that A's pattern is mirrored: the same factor and the same patches.
      if (!c.mirrored) continue;
      SparseMatrix told;
      LevelSchedule told_lower;
      TeamTriangles told_patches;
      EXPECT_EQ(told.icholesky_of(*A, c.negative_pivot_row, told_lower, told_patches, workers, &team, true), ok)
          << c.name << " " << workers;
      EXPECT_TRUE(told_patches.same_layout(patches)) << c.name << " " << workers;
      EXPECT_EQ(told_lower.usable(&team), lower.usable(&team)) << c.name << " " << workers;
      ASSERT_EQ(told.nrows(), on_team.nrows()) << c.name;
      for (int i = 1; i <= told.nrows(); ++i) {
        const LDVector& a = on_team.row(i);
        const LDVector& t = told.row(i);
        ASSERT_EQ(a.length, t.length) << c.name << " " << workers << " row " << i;
        for (int p = 1; p <= a.length; ++p) {
          ASSERT_EQ(a.keys[p], t.keys[p]) << c.name << " " << workers << " row " << i;
          ASSERT_EQ(memcmp(&a.values[p], &t.values[p], sizeof(double)), 0)
              << c.name << " " << workers << " row " << i;
        }
      }
    }
}

}  // namespace
