// Convergence orders through whole job runs on mesher-made meshes: the L2 and H1-seminorm
// errors of a smooth solution, integrated by the evaluator, fall at order + 1 and order with
// the cell size, in one dimension for orders 1 to 3, and the steady spatial measure's RMS
// estimate falls with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/ConvergenceRates.h"
#include "support/SteadyJob.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

using ConvergenceOrderTest = SteadyJob;

constexpr double pi = 3.14159265358979323846;

// ue = sin(pi x) and its derivative pi cos(pi x).
Tree* exact_tree(int k) {
  Tree* a = mul(num(pi), coord(1));
  return k == 0 ? un(treeop::sinop, a) : mul(num(pi), un(treeop::cosop, a));
}

}  // namespace

TEST_F(ConvergenceOrderTest, OneDimensionalErrorsFallAtTheOrderOfTheBasis) {
  // -u'' = pi^2 sin(pi x) on (0, 1), u = 0 at both ends: u = sin(pi x).
  for (int order : {1, 2, 3}) {
    SCOPED_TRACE("order " + std::to_string(order));
    ConvergenceRates rates("1D order " + std::to_string(order));
    for (int n : {8, 16, 32}) {
      char select[96];
      snprintf(select, sizeof select, "REGRID = OFF NGRID = %d ORDER = %d", n, order);
      const std::string script = std::string("COORDINATES CARTESIAN1\nVARIABLES u\nSELECT ") + select +
                                 "\nEQUATIONS u: -div(grad(u)) = pi^2*sin(pi*x)\nBOUNDARIES\n"
                                 "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT VALUE(u)=0\nEND\n";
      ASSERT_TRUE(run(script)) << log();
      rates.add(live_cells(), problem().mesh->meshdof, field_errors(thread->problem, exact_tree),
                spatial_estimate(thread->problem));
    }
    rates.expect_orders(order, 0.2);
  }
}
