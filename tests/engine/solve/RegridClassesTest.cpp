// The coefficient classification across a regrid: compaction clears the tabulated and mapped
// flags, and a run that regrids ends with a classification of the refined mesh's coefficient
// count that equals a fresh one; the solution of the last pass satisfies the system assembled
// afresh on the refined mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "support/LargestMagnitude.h"
#include "support/Raised.h"
#include "support/SteadyJob.h"

namespace {

// u lives in the left square only (INACTIVE on the right), v on the whole strip, so the
// classification is not the all-active shortcut.
std::string strip(const std::string& select) {
  return "VARIABLES u v\nSELECT " + select +
         "\nEQUATIONS\n u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\n v: -div(grad(v)) = 1 + u\n"
         "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 VALUE(v)=0 LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE\n"
         "REGION 2 INACTIVE(u) START(1,0) LINE TO (2,0) TO (2,1) TO (1,1) TO CLOSE\nEND\n";
}

std::vector<std::vector<bool>> bits(const BitVector2& set, int rows, int n) {
  std::vector<std::vector<bool>> out(rows + 1, std::vector<bool>(n + 1, false));
  for (int v = 1; v <= rows; ++v)
    for (int c = 1; c <= n; ++c) out[v][c] = set[v].test(c);
  return out;
}

using RegridClassesTest = SteadyJob;

}  // namespace

TEST_F(RegridClassesTest, TheClassificationOfTheRefinedMeshEqualsAFreshOne) {
  ASSERT_TRUE(run(strip("REGRID = OFF NGRID = 4 ORDER = 2"))) << log();
  const int first_count = problem().mesh->meshdof;
  ASSERT_TRUE(run(strip("NGRID = 4 ORDER = 2 ERRLIM = 1e-3"))) << log();
  ASSERT_GT(count("GRID "), 1) << "the run regridded\n" << log();
  PDEData& p = problem();
  CompMesh& M = *p.mesh;
  const int ndof = M.meshdof;
  ASSERT_GT(ndof, first_count);
  ASSERT_EQ(p.all_active, 0);
  ASSERT_EQ(p.active_mapped, 1);
  ASSERT_TRUE(p.coefficient_classes);

  // What the run left behind: sized for the refined mesh, with u inactive somewhere.
  CoefficientClasses& k = *p.coefficient_classes;
  const auto active = bits(k.active_coefficients, 2, ndof), inactive = bits(k.inactive_coefficients, 2, ndof);
  const LVector counts = [&] {
    LVector c;
    c.copy(k.cofcount);
    return c;
  }();
  for (int v = 1; v <= 2; ++v) EXPECT_LE(k.active_coefficients[v].length, ndof) << "no entry beyond the mesh";
  EXPECT_EQ(counts[2], ndof) << "v is active everywhere";
  EXPECT_GT(counts[1], 0);
  EXPECT_LT(counts[1], ndof) << "u is inactive on the right";

  // Compaction clears both flags, so the next solve classifies afresh.
  p.bc_tabulated = 1;
  M.mesh_compress(0x13F, 0);
  EXPECT_EQ(p.active_mapped, 0);
  EXPECT_EQ(p.bc_tabulated, 0);

  // The fresh classification is the one the run used.
  ThreadWorkspace::of_thread(-1).bind(&thread->problem);
  auto* team = p.service_team;
  p.service_team = nullptr;
  Loading::map_active_coefficients(p);
  EXPECT_EQ(bits(k.active_coefficients, 2, ndof), active);
  EXPECT_EQ(bits(k.inactive_coefficients, 2, ndof), inactive);
  for (int v = 1; v <= 2; ++v) EXPECT_EQ(k.cofcount[v], counts[v]) << v;

  // The system assembled afresh on the refined mesh: the run's solution leaves only the
  // iteration's remainder, far below the residual of the zero solution.
  ASSERT_EQ(raised([&] {
              Loading::map_master(p);
              Residual::build_residual(p, *p.current_solution, false, false, 0);
            }),
            "");
  const double solved = largest_magnitude(p.master->RHS);
  SolutionSet zero(p.variable_count, p.global_count, false);
  for (int v = 1; v <= p.variable_count; ++v) {
    zero.nodal[v].resize(ndof, ndof);
    zero.nodal[v].fill(0.0);
  }
  ASSERT_EQ(raised([&] { Residual::build_residual(p, zero, false, false, 0); }), "");
  const double unsolved = largest_magnitude(p.master->RHS);
  p.service_team = team;
  ThreadWorkspace::of_thread(-1).bind(nullptr);
  EXPECT_GT(unsolved, 1e-3);
  EXPECT_LT(solved, 1e-7 * unsolved) << solved << " of " << unsolved;
}
