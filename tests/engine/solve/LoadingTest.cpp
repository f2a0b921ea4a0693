// Tests of the coefficient mapping on parsed, meshed squares: active, inactive and explicit
// coefficients across two regions, interior and value rows, the order-level rule, global and
// constraint rows, and the region pattern.
#include <gtest/gtest.h>

#include <string>

#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "sparse/SparseMatrix.h"
#include "support/DebugCapture.h"
#include "support/PoissonScript.h"

namespace {
const char* one_region =
    "VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) "
    "NATURAL(u)=0 LINE TO (1,1) TO (0,1) TO CLOSE\nEND";
// Region 1 is the left half, region 2 the right half of the unit square.
const char* two_regions =
    "VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (0.5,0) TO (0.5,1) "
    "TO (0,1) TO CLOSE\nREGION 2 START(0.5,0) LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE\nEND";

// Coefficients of the node at x (any y): left of, on or right of the interface.
int side_of(const PoissonScript& s, int c) {
  const CompMesh& M = *s.mesh;
  const double x = M.pos[M.ucofindex[c]].x;
  return x < 0.5 ? -1 : x > 0.5 ? 1 : 0;
}
}  // namespace

TEST(Loading, OneRegionInteriorAndValueRows) {
  PoissonScript s(one_region, 4, 1);
  ASSERT_EQ(s.error, "");
  Loading::map_active_coefficients(s.problem);
  const CoefficientClasses& k = *s.problem.coefficient_classes;
  const int n = s.mesh->meshdof;
  EXPECT_EQ(k.cofcount[1], n);
  EXPECT_EQ(k.inactive_coefficients[1].count() + k.explicit_coefficients[1].count(), 0);
  EXPECT_TRUE(s.problem.active_mapped);
  Loading::map_master(s.problem);
  const MasterMatrix& T = s.master;
  EXPECT_EQ(T.nB, 5);  // the five nodes of the bottom edge
  EXPECT_EQ(T.nI, n - 5);
  EXPECT_EQ(T.nG + T.nK, 0);
  for (int c = 1; c <= n; ++c) {
    const bool bottom = s.mesh->pos[s.mesh->ucofindex[c]].y == 0;
    EXPECT_EQ(T.row_of(1, c) > T.nI, bottom) << c;
  }
}

TEST(Loading, LevelTwoCoefficientsAreNotMappedForALinearVariable) {
  PoissonScript s(one_region, 2, 2);
  ASSERT_EQ(s.error, "");
  s.problem.variables[1].basis_order = 1;
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  const CompMesh& M = *s.mesh;
  EXPECT_EQ(s.master.nI + s.master.nB, M.nnodes);
  for (int c = 1; c <= M.meshdof; ++c) EXPECT_EQ(s.master.row_of(1, c) != 0, (M.ucofflags[c] & 7) == 1) << c;
}

TEST(Loading, ExplicitBeforeActiveBeforeInactive) {
  // The variable absent from region 2: the interface stays active. Given explicitly there:
  // the interface is explicit, and so are all of region 2's coefficients.
  for (int state : {0, 2}) {
    PoissonScript s(two_regions, 4, 1);
    ASSERT_EQ(s.error, "");
    s.problem.varactive[1][2] = static_cast<uint8_t>(state);
    Loading::map_active_coefficients(s.problem);
    const CoefficientClasses& k = *s.problem.coefficient_classes;
    for (int c = 1; c <= s.mesh->meshdof; ++c) {
      const int where = side_of(s, c);
      const bool region2 = where > 0 || (where == 0 && state == 2);
      EXPECT_EQ(k.active_coefficients[1].test(c), !region2) << state << " " << c;
      EXPECT_EQ(k.inactive_coefficients[1].test(c), state == 0 && region2) << state << " " << c;
      EXPECT_EQ(k.explicit_coefficients[1].test(c), state == 2 && region2) << state << " " << c;
    }
    for (int cell = 1; cell <= s.mesh->ncells; ++cell)
      EXPECT_EQ(k.explicit_cell.test(cell), state == 2 && s.mesh->cellreg[cell] == 2);
    Loading::map_master(s.problem);
    EXPECT_EQ(s.master.nI + s.master.nB, k.cofcount[1]);
  }
}

TEST(Loading, MislabeledRegionStateIsLogged) {
  PoissonScript s(one_region, 1, 1);
  ASSERT_EQ(s.error, "");
  s.problem.varactive[1][1] = 7;
  DebugCapture debug;
  Loading::map_active_coefficients(s.problem);
  const std::string text = debug.text();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Cell 1 Var 1 Cof 1 ISNODECOF MISLABELED 7\n");
  EXPECT_EQ(s.problem.coefficient_classes->cofcount[1], 0);
}

TEST(Loading, ConstraintsAlwaysGetRowsGlobalsOnlyInTheSet) {
  PoissonScript s(one_region, 1, 1);
  ASSERT_EQ(s.error, "");
  s.problem.global_count = 1;  // a global outside the equation set
  s.problem.constraint_count = 2;
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  EXPECT_EQ(s.master.nG, 0);
  EXPECT_EQ(s.master.nK, 2);
  s.problem.group_variables.push(2);
  Loading::map_master(s.problem);
  EXPECT_EQ(s.master.nG, 1);
}

TEST(Loading, AllActiveSkipsTheClassification) {
  PoissonScript s(one_region, 2, 2);
  ASSERT_EQ(s.error, "");
  s.problem.all_active = 1;
  Loading::map_active_coefficients(s.problem);
  EXPECT_FALSE(s.problem.active_mapped);
  Loading::map_master(s.problem);
  EXPECT_EQ(s.master.nI + s.master.nB, s.mesh->meshdof);
}

TEST(Loading, RegionPattern) {
  PoissonScript s(two_regions, 2, 1);
  ASSERT_EQ(s.error, "");
  SparseMatrix A;
  LVector list, map;
  Loading::map_region_pattern(s.problem, A, list, map, 2);
  // Region 2 is the right column of cells: the nodes at x = 0.5 and x = 1.
  const CompMesh& M = *s.mesh;
  int expected = 0;
  for (int c = 1; c <= M.meshdof; ++c) {
    const bool in = side_of(s, c) >= 0;
    expected += in;
    EXPECT_EQ(map[c] != 0, in) << c;
    if (in) {
      EXPECT_EQ(list[map[c]], c);
    }
  }
  EXPECT_EQ(list.length, expected);
  EXPECT_EQ(A.nrows(), expected);
  // Nodes of one cell are coupled, nodes of no common cell are not.
  int cell = 0;
  for (int c = 1; c <= M.ncells && cell == 0; ++c)
    if (M.cellreg[c] == 2) cell = c;
  double value = 1;
  const int a = map[M.nodecoflist[1][M.nodix(cell, 1)]], b = map[M.nodecoflist[1][M.nodix(cell, 2)]];
  EXPECT_NE(A.find_element(a, b, value), 0);
  EXPECT_EQ(value, 0);
  Loading::map_region_pattern(s.problem, A, list, map, 0);
  EXPECT_EQ(list.length, M.meshdof);
  EXPECT_EQ(map[M.meshdof], M.meshdof);
}
