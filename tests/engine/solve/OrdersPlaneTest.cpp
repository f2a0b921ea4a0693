// Convergence orders of a plane Poisson problem with a source, orders 1 to 3: on structured
// squares solved by the linear iteration through the problem's own assembly, and on
// mesher-made meshes through whole job runs. The L2 and H1-seminorm errors, integrated by the
// evaluator, fall at p+1 and p, and the steady spatial measure's RMS estimate falls with them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "support/ConvergenceRates.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/SteadyJob.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// ue = sin(x) cos(2y), so -Laplace ue = 5 ue; its derivatives by x and y.
Tree* exact_tree(int k) {
  Tree* sx = un(k == XCoord ? treeop::cosop : treeop::sinop, coord(1));
  Tree* cy = un(k == YCoord ? treeop::sinop : treeop::cosop, mul(num(2), coord(2)));
  Tree* u = mul(sx, cy);
  return k == YCoord ? mul(num(-2), u) : u;
}

std::string poisson(const std::string& select) {
  return "VARIABLES u\n" + select +
         "EQUATIONS u: -div(grad(u)) = 5*sin(x)*cos(2*y)\nBOUNDARIES\nREGION 1 START(0,0) "
         "VALUE(u)=sin(x)*cos(2*y) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
}

using OrdersPlaneTest = SteadyJob;

}  // namespace

TEST_F(OrdersPlaneTest, StructuredSquaresThroughTheLinearIteration) {
  for (int order : {1, 2, 3}) {
    SCOPED_TRACE("order " + std::to_string(order));
    ConvergenceRates rates("structured order " + std::to_string(order));
    for (int n : {4, 8, 16}) {
      PoissonScript s(poisson(""), n, order);
      ASSERT_EQ(s.error, "");
      s.problem.xerrlim = 1e-4;  // solver tolerances below the finest errors
      Evaluator E;
      ASSERT_EQ(raised([&] { CGSolve::do_linear(s.problem, false, E, 1); }), "") << "n " << n;
      rates.add(n, s.mesh->meshdof, field_errors(s.slot, exact_tree), spatial_estimate(s.slot));
    }
    rates.expect_orders(order, 0.2);
  }
}

TEST_F(OrdersPlaneTest, MesherMadeMeshesThroughWholeRuns) {
  // The cell size is taken as 1 / sqrt(cells): the mesher's cell counts do not double exactly.
  for (int order : {1, 2, 3}) {
    SCOPED_TRACE("order " + std::to_string(order));
    ConvergenceRates rates("meshed order " + std::to_string(order));
    for (int n : {8, 16, 32}) {
      char select[96];
      snprintf(select, sizeof select, "SELECT REGRID = OFF NGRID = %d ORDER = %d XERRLIM = 1e-4\n", n, order);
      ASSERT_TRUE(run(poisson(select))) << log();
      rates.add(std::sqrt(static_cast<double>(live_cells())), problem().mesh->meshdof,
                field_errors(thread->problem, exact_tree), spatial_estimate(thread->problem));
    }
    rates.expect_orders(order, 0.2);
  }
}
