// Parsed scripts with an integral constraint: the constraint's row in the assembled Jacobian
// is the derivative of its residual, and the solved field satisfies the constraint.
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

// Laplace u = 2 with the flux of x^2 on the right side and none elsewhere: u = x^2 + c, the
// constant fixed only by the constraint.
std::string neumann(const char* constraint) {
  return std::string("VARIABLES u\nEQUATIONS u: div(grad(u)) = 2\nCONSTRAINTS ") + constraint +
         "\nBOUNDARIES\nREGION 1 START(0,0) NATURAL(u)=0 LINE TO (1,0) NATURAL(u)=2 LINE TO (1,1) "
         "NATURAL(u)=0 LINE TO (0,1) TO CLOSE\nEND";
}

}  // namespace

TEST(ConstraintTest, TheConstraintRowIsTheDerivativeOfItsResidual) {
  for (const char* constraint : {"INTEGRAL(u) = 1", "INTEGRAL(u^2) = 1"}) {
    SCOPED_TRACE(constraint);
    PoissonScript s(neumann(constraint), 3, 2);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.problem.constraint_count, 1);
    ASSERT_EQ(jacobian_oracle::assemble_kept_boundary(s), "");
    const int n = s.problem.variable_count + s.problem.global_count;
    const jacobian_oracle::Comparison c(s);
    EXPECT_LE(c.worst_row(n, [n](const RowOwner& o) { return o.variable > n; }), 1e-6);
    EXPECT_LE(c.worst_column([n](const RowOwner& o) { return o.variable >= 1 && o.variable <= n; }), 1e-6);
    // The constraint's column in the interior rows is its row transposed (the coupling the
    // assembly adds twice), not a derivative of the field residual.
    const int interior = s.master.nI;
    for (int k = 1; k <= c.size(); ++k) {
      if (c.owner[k].variable <= n) continue;
      int coupled = 0;
      for (int i = 1; i <= interior; ++i) {
        EXPECT_NEAR(c.T[i][k], c.T[k][i], 1e-12 * std::fabs(c.T[k][i])) << "row " << i;
        coupled += c.T[k][i] != 0;
      }
      EXPECT_GT(coupled, 0);
    }
  }
}

TEST(ConstraintTest, TheSolvedFieldHoldsTheConstraint) {
  struct Case {
    const char* constraint;
    double c;  // u = x^2 + c
  } cases[] = {{"INTEGRAL(u) = 1", 2.0 / 3}, {"INTEGRAL(u) = -2", -7.0 / 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.constraint);
    PoissonScript s(neumann(k.constraint), 4, 2);
    ASSERT_EQ(s.error, "");
    s.strategy.direct = 1;
    s.master.set_strategy(s.strategy);
      ASSERT_EQ(raised([&] { CGSolve::do_nonlinear(s.problem, *BorrowedEvaluator(-1, *s.mesh, s.uset.get(), 0), 1); }), "");
    const CompMesh& M = *s.mesh;
    for (int v = 1; v <= M.nnodes; ++v) EXPECT_NEAR(s.uset->nodal[1][v], M.pos[v].x * M.pos[v].x + k.c, 1e-9) << v;
  }
}
