// Parsed scripts with a global unknown: its row and its column in the assembled Jacobian are
// the derivatives of the residual, and the solve gives the known global value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eval/BorrowedEvaluator.h"
#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "support/JacobianOracle.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

std::string square(const char* globals, const char* equations, const char* boundary) {
  return std::string("VARIABLES u\nGLOBAL VARIABLES ") + globals + "\nEQUATIONS " + equations +
         "\nBOUNDARIES\nREGION 1 START(0,0) " + boundary + " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

// The unit square with an inner square as a second region.
std::string two_regions(const char* equations) {
  return std::string("VARIABLES u\nGLOBAL VARIABLES g\nEQUATIONS ") + equations +
         "\nBOUNDARIES\nREGION 1 'outer' START(0,0) VALUE(u)=x LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         "REGION 2 'inner' START(0.25,0.25) LINE TO (0.75,0.25) TO (0.75,0.75) TO (0.25,0.75) TO CLOSE\nEND";
}

}  // namespace

TEST(GlobalVariableTest, TheJacobianRowsOfAGlobalAreTheDerivativesOfItsResidual) {
  struct Case {
    const char* name;
    std::string script;
    int order;
  } cases[] = {
      {"global in the field source", square("g", "u: div(grad(u)) = g g: g = INTEGRAL(u)", "VALUE(u)=x"), 1},
      {"global in the value condition", square("g", "u: div(grad(u)) = 0 g: 2*g = INTEGRAL(u)", "VALUE(u)=x+y+g"), 2},
      {"nonlinear pair of globals", square("g h", "u: div(grad(u)) = g*h g: g^2 = INTEGRAL(u^2) h: h = INTEGRAL(u*g) + g",
                                           "VALUE(u)=x*y+h"), 2},
      // Each integral varies only with the coefficients of its own region.
      {"integrals over different regions", two_regions("u: div(grad(u)) = g g: g = INTEGRAL(u, 'inner') + 3*INTEGRAL(u^2, 'outer')"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoissonScript s(c.script, 3, c.order);
    ASSERT_EQ(s.error, "");
    ASSERT_GE(s.problem.global_count, 1);
    ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
    const int nf = s.problem.variable_count, n = nf + s.problem.global_count;
    const jacobian_oracle::Comparison cmp(s);
    EXPECT_LE(cmp.worst_row(n, [nf](const RowOwner& o) { return o.variable > nf; }), 1e-6);
    EXPECT_LE(cmp.worst_column([n](const RowOwner& o) { return o.variable >= 1 && o.variable <= n; }), 1e-6);
    // Neither block between the field and the globals is empty.
    double by_global = 0, by_field = 0;
    for (int i = 1; i <= cmp.size(); ++i)
      for (int j = 1; j <= cmp.size(); ++j) {
        const int a = cmp.owner[i].variable, b = cmp.owner[j].variable;
        if (a == 1 && b > nf) by_global = std::max(by_global, std::fabs(cmp.T[i][j]));
        if (a > nf && a <= n && b == 1) by_field = std::max(by_field, std::fabs(cmp.T[i][j]));
      }
    EXPECT_GT(by_global, 1e-3);
    EXPECT_GT(by_field, 1e-3);
  }
}

TEST(GlobalVariableTest, AGlobalCoupledThroughTheBoundaryValueIsSolved) {
  // u is harmonic with u = x + y + g on the boundary, so u = x + y + g; 2 g = INTEGRAL(u) =
  // 1 + g gives g = 1. Linear elements hold the solution exactly.
  PoissonScript s(square("g", "u: div(grad(u)) = 0 g: 2*g = INTEGRAL(u)", "VALUE(u)=x+y+g"), 4, 1);
  ASSERT_EQ(s.error, "");
  s.strategy.direct = 1;
  s.master.set_strategy(s.strategy);
  ASSERT_EQ(raised([&] { CGSolve::do_nonlinear(s.problem, *BorrowedEvaluator(-1, *s.mesh, s.uset.get(), 0), 1); }), "");
  EXPECT_NEAR(s.uset->global_values[1], 1.0, 1e-10);
  const CompMesh& M = *s.mesh;
  for (int n = 1; n <= M.nnodes; ++n) EXPECT_NEAR(s.uset->nodal[1][n], M.pos[n].x + M.pos[n].y + 1, 1e-10) << n;
}

TEST(GlobalVariableTest, AGlobalEqualToTheIntegralOfTheSolutionIsSolved) {
  // -Laplace u = g on the unit square, u = 0 on the boundary, g = 1 + INTEGRAL(u): u = g w with
  // -Laplace w = 1, so g = 1 / (1 - W), W the integral of w. The first run solves w and takes W
  // as its global, so the answer is checked against the same discretisation.
  const char* boundary = "VALUE(u)=0";
  PoissonScript w(square("W", "u: -div(grad(u)) = 1 W: W = INTEGRAL(u)", boundary), 8, 2);
  ASSERT_EQ(w.error, "");
  ASSERT_EQ(raised([&] { CGSolve::do_nonlinear(w.problem, *BorrowedEvaluator(-1, *w.mesh, w.uset.get(), 0), 1); }), "");
  const double W = w.uset->global_values[1];
  EXPECT_NEAR(W, 0.0351442, 1e-4);  // the integral of the continuous solution
  PoissonScript s(square("g", "u: -div(grad(u)) = g g: g = 1 + INTEGRAL(u)", boundary), 8, 2);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(raised([&] { CGSolve::do_nonlinear(s.problem, *BorrowedEvaluator(-1, *s.mesh, s.uset.get(), 0), 1); }), "");
  const double g = s.uset->global_values[1];
  EXPECT_NEAR(g, 1 / (1 - W), 1e-9);
  for (int n = 1; n <= s.mesh->nnodes; ++n) EXPECT_NEAR(s.uset->nodal[1][n], g * w.uset->nodal[1][n], 1e-9) << n;
}
