// The debugging aids of the Jacobian assembly: the matrix diagonal reaches exactly the
// Jacobian-element items of the named variable pair, and the element-matrix dump's text.
#include "solve/Coupling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dense/DMatrix.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "sparse/SparseMatrix.h"
#include "support/PoissonScript.h"

TEST(CouplingDebugTest, DiagonalGoesToTheItemsOfTheNamedPair) {
  // The two equations name the same variables in opposite order, so a lookup that ignored the
  // order of the pair would fill both items and fail the last check.
  PoissonScript s(
      "VARIABLES u v\nEQUATIONS u: div(grad(u)) = JACOBIAN(u, v) v: div(grad(v)) = JACOBIAN(v, u)\nBOUNDARIES\n"
      "REGION 1 START(0,0) VALUE(u)=0 VALUE(v)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
      2, 1);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.problem.jacobian_items.size(), 2u);
  const int n = s.mesh->nnodes;
  SparseMatrix S;
  S.resize1(n, n);
  // Each diagonal entry differs, 11 for node 1 and 12 for node 2, so a shifted or permuted copy
  // shows.
  for (int j = 1; j <= n; ++j) S.set_element(j, j, 0, 10.0 + j);
  Coupling::get_jdiag(s.problem, S, 1, 2);
  const FitItem& uv = *s.problem.fits->item(s.problem.jacobian_items[0]);
  const FitItem& vu = *s.problem.fits->item(s.problem.jacobian_items[1]);
  ASSERT_EQ(uv.values->field_result.length, n);
  for (int j = 1; j <= n; ++j) EXPECT_EQ(uv.values->field_result[j], 10.0 + j);
  // The pair (2, 1) was not requested, so its result stays empty.
  EXPECT_EQ(vu.values->field_result.length, 0);
}

TEST(CouplingDebugTest, PrintMatrixWritesTheLabelAndOneLineARow) {
  DMatrix M(2, 3);
  M(1, 1) = 1;
  M(1, 2) = 2.5;
  M(1, 3) = -3;
  // The rest of row 2 is left unset and is expected to print as 0.
  M(2, 1) = 1e-7;
  char buffer[256] = {};
  FILE* f = fmemopen(buffer, sizeof buffer, "w");
  Coupling::print_matrix(f, 2, 3, M, "JM");
  // Closing flushes the stream, so the buffer must not be read before this.
  fclose(f);
  EXPECT_EQ(std::string(buffer), "JM  1 2.5 -3\n 1e-07 0 0\n");
}
