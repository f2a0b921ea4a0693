// Convergence orders in three dimensions through the problem's own assembly and the linear
// iteration: -Laplace u = f on uniformly refined Kuhn cubes with the exact values on the
// surface; the L2 and H1-seminorm errors, integrated by the evaluator, fall at p+1 and p,
// and the steady spatial measure's RMS estimate falls with them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "support/ConvergenceRates.h"
#include "support/CubeScript.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// ue = sin(x) cos(y) e^z, so -Laplace ue = ue; its derivatives by x, y and z.
Tree* exact() { return mul(mul(un(treeop::sinop, coord(1)), un(treeop::cosop, coord(2))), un(treeop::expop, coord(3))); }
Tree* exact_derivative(int k) {
  switch (k) {
    case XCoord: return mul(mul(un(treeop::cosop, coord(1)), un(treeop::cosop, coord(2))), un(treeop::expop, coord(3)));
    case YCoord:
      return mul(num(-1), mul(mul(un(treeop::sinop, coord(1)), un(treeop::sinop, coord(2))), un(treeop::expop, coord(3))));
    default: return exact();
  }
}
Tree* exact_tree(int k) { return k == 0 ? exact() : exact_derivative(k); }

// The same value on the bottom, the top and the sides: one condition entry for the two
// surfaces (entry 1) and one for the path's sides (entry 2).
const char* const script =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: -div(grad(u)) = sin(x)*cos(y)*exp(z)\nEXTRUSION z = 0, 1\nBOUNDARIES\n"
    "SURFACE 1 VALUE(u) = sin(x)*cos(y)*exp(z)\nSURFACE 2 VALUE(u) = sin(x)*cos(y)*exp(z)\n"
    "REGION 1 START(0,0) VALUE(u) = sin(x)*cos(y)*exp(z) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

cube_script::Conditions value_faces() {
  cube_script::Conditions c;
  for (int f = 1; f <= 6; ++f) c.faces[f] = 2;
  c.faces[cube_script::face(2, 0)] = c.faces[cube_script::face(2, 1)] = 1;
  return c;
}

}  // namespace

TEST(Orders3dTest, PoissonErrorsFallAtTheOrdersOfTheBasis) {
  struct Case {
    int order;
    std::vector<int> sizes;
  };
  // The finest order-3 mesh has 15625 coefficients; the whole table runs in a few seconds.
  const Case cases[] = {{1, {2, 4, 8, 16}}, {2, {2, 4, 8}}, {3, {2, 4, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order));
    ConvergenceRates rates("3D order " + std::to_string(c.order));
    for (int n : c.sizes) {
      auto s = std::make_unique<PoissonScript>(script, c.order, cube_script::kuhn_cube(n, value_faces()));
      ASSERT_EQ(s->error, "");
      ASSERT_EQ(s->problem.formulas->bcs.count, 2);
      s->problem.xerrlim = 1e-4;  // solver tolerances below the finest errors
      Evaluator E;
      ASSERT_EQ(raised([&] { CGSolve::do_linear(s->problem, false, E, 1); }), "") << "n " << n;
      rates.add(n, s->mesh->meshdof, field_errors(s->slot, exact_tree), spatial_estimate(s->slot));
    }
    rates.expect_orders(c.order, 0.2);
  }
}
