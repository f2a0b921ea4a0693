// The kept boundary block (FULLBMATRIX) makes the system nonsymmetric; the iterative solver
// the master matrix chooses must still solve it, and give the direct solution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

TEST(KeptBoundaryKrylovTest, TheIterativeSolveMatchesTheDirectOne) {
  for (const char* equation : {"div(grad(u)) = 0", "-div(grad(u)) = 0"}) {
    for (int order : {1, 2}) {
      SCOPED_TRACE(std::string(equation) + " order " + std::to_string(order));
      const std::string script = std::string("VARIABLES u\nEQUATIONS ") + equation +
                                 "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=exp(x)*sin(y) LINE TO (1,0) TO (1,1) "
                                 "TO (0,1) TO CLOSE\nEND";
      PoissonScript direct(script, 8, order), iterative(script, 8, order);
      ASSERT_EQ(direct.error, "");
      ASSERT_EQ(iterative.error, "");
      for (PoissonScript* s : {&direct, &iterative}) {
        s->problem.settings.FULLBMATRIX = 1;
        s->strategy.direct = s == &direct;
        s->strategy.directblimit = 0;  // the small system would otherwise be solved directly
        s->master.set_strategy(s->strategy);
        Evaluator E;
        ASSERT_EQ(raised([&] { CGSolve::do_linear(s->problem, true, E, 1); }), "");
        EXPECT_EQ(s->master.boundary_eliminated, 0);
      }
      double worst = 0;
      for (int c = 1; c <= direct.mesh->meshdof; ++c)
        worst = std::max(worst, std::fabs(direct.uset->nodal[1][c] - iterative.uset->nodal[1][c]));
      EXPECT_LE(worst, 1e-6);
    }
  }
}
