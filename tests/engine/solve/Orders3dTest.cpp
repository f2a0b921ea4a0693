// Convergence orders in three dimensions through the problem's own assembly and the linear
// iteration: -Laplace u = f on uniformly refined Kuhn cubes with the exact values on the
// surface; the L2 and H1-seminorm errors, integrated by the evaluator, fall at p+1 and p,
// and the steady spatial measure's RMS estimate falls with them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "solve/Measure.h"
#include "support/CubeScript.h"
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
Tree* square(Tree* (*make)(int), int k) { return mul(make(k), make(k)); }
Tree* value_error(int) { return sub(var("u"), exact()); }
Tree* derivative_error(int k) { return sub(tagged(var("u"), k), exact_derivative(k)); }

const char* const script =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: -div(grad(u)) = sin(x)*cos(y)*exp(z)\nEND\n";

// The L2 and H1-seminorm errors of u: the cell integrals of (u - ue)^2 and |grad(u - ue)|^2.
void errors_of(CubeScript& s, double& l2, double& h1) {
  Owned l2_form(square(value_error, 0));
  Owned h1_form(add(add(square(derivative_error, XCoord), square(derivative_error, YCoord)),
                    square(derivative_error, ZCoord)));
  Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  double a = 0, b = 0;
  for (int c = 1; c <= s.mesh->ncells; ++c) {
    if (!s.mesh->cell_live(c)) continue;
    s.mesh->load_element(*E->cell, c);
    E->cell->gather_set(s.uset->nodal, s.problem.vcofnum);
    E->volume_weights();
    a += E->vol_integrate(l2_form.t, true);
    b += E->vol_integrate(h1_form.t, true);
  }
  Evaluator::release_evaluator(E);
  l2 = std::sqrt(a);
  h1 = std::sqrt(b);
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
    double l2_prev = 0, h1_prev = 0, est_prev = 0, n_prev = 0, l2_slope = 0, h1_slope = 0, est_slope = 0;
    for (int n : c.sizes) {
      auto s = std::make_unique<CubeScript>(script, exact(), n, c.order);
      ASSERT_EQ(s->error, "");
      s->problem.xerrlim = 1e-4;  // solver tolerances below the finest errors
      Evaluator E;
      ASSERT_EQ(raised([&] { CGSolve::do_linear(s->problem, false, E, 1); }), "") << "n " << n;
      double l2 = 0, h1 = 0;
      errors_of(*s, l2, h1);
      const double est = Measure::measure_ss(s->problem, *s->uset, false, nullptr);
      if (l2_prev > 0) {
        const double ratio = std::log(n / n_prev);
        l2_slope = std::log(l2_prev / l2) / ratio;
        h1_slope = std::log(h1_prev / h1) / ratio;
        est_slope = std::log(est_prev / est) / ratio;
      }
      l2_prev = l2, h1_prev = h1, est_prev = est, n_prev = n;
      printf("3D order %d n %d: unknowns %d L2 %.3e H1 %.3e estimate %.3e\n", c.order, n, s->mesh->meshdof, l2, h1,
             est);
    }
    printf("3D order %d slopes: L2 %.2f H1 %.2f estimate %.2f\n", c.order, l2_slope, h1_slope, est_slope);
    EXPECT_NEAR(l2_slope, c.order + 1, 0.2);
    EXPECT_NEAR(h1_slope, c.order, 0.2);
    EXPECT_GT(est_slope, c.order - 0.2);  // the estimate falls at least at the H1 rate
  }
}
