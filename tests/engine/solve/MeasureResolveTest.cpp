// The RESOLVE measure on meshed squares: an expression the basis holds is fitted exactly and
// raises no cell error; one it does not hold raises the cells' errors by the fit's departure,
// which falls under refinement at the rate of the projection; the fit itself reproduces the
// interpolant of a polynomial of the basis's degree, and a tree list of the wrong length is
// refused.
#include "solve/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "eval/Fit.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

std::string square(const char* resolve) {
  return std::string("VARIABLES u\nEQUATIONS div(grad(u)) = 0\n") + resolve +
         "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

double resolve_of(PoissonScript& s, double& before_max) {
  s.mesh->measure.resize(s.mesh->ncells, 0);
  s.mesh->measure.fill(0.0);
  Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  double r = 0;
  const std::string failed = raised([&] { r = Measure::resolve(s.problem, *E); });
  Evaluator::release_evaluator(E);
  EXPECT_EQ(failed, "");
  before_max = *std::max_element(&s.mesh->measure[1], &s.mesh->measure[1] + s.mesh->ncells);
  return r;
}

}  // namespace

TEST(MeasureResolveTest, FitReproducesAPolynomialOfTheBasisDegree) {
  for (int order : {1, 2}) {
    PoissonScript s(square(order == 1 ? "RESOLVE (2*x - 3*y + 1)" : "RESOLVE (x*y + y^2 - x)"), 3, order);
    ASSERT_EQ(s.error, "");
    const Tree* f = FitList::item_tree(s.problem.fits, s.problem.resolve_items[0], 1, 0);
    ASSERT_NE(f, nullptr);
    DVector fitted;
    ASSERT_EQ(raised([&] {
                Fit::fit_matrix(s.problem, 0, nullptr, 0, false);
                Fit::fit_field(s.problem, fitted, 0, {f}, 0, false);
              }),
              "");
    if (order == 1)
      s.set_solution(1, [](double x, double y) { return 2 * x - 3 * y + 1; });
    else
      s.set_solution(1, [](double x, double y) { return x * y + y * y - x; });
    ASSERT_EQ(fitted.length, s.mesh->meshdof);
    for (int c = 1; c <= fitted.length; ++c) EXPECT_NEAR(fitted[c], s.uset->nodal[1][c], 1e-8) << order << " " << c;
    // One tree per region or a single tree: two trees for one region are refused.
    const std::string refused = raised([&] { Fit::fit_field(s.problem, fitted, 0, {f, f}, 0, false); });
    EXPECT_NE(refused.find(Fit::incomplete_list_text), std::string::npos) << refused;
  }
}

TEST(MeasureResolveTest, AnExpressionTheBasisHoldsRaisesNoError) {
  PoissonScript s(square("RESOLVE (x*y + y^2 - x)"), 4, 2);
  ASSERT_EQ(s.error, "");
  for (int type : {0, 1, 2}) {
    s.problem.settings.RESOLVETYPE = type;
    double merged = 0;
    EXPECT_LT(resolve_of(s, merged), 1e-7) << type;
    EXPECT_LT(merged, 1e-7) << type;
    ASSERT_EQ(s.problem.resolve_maxima.size(), 1u);
  }
}

TEST(MeasureResolveTest, DepartureOfTheFitFallsUnderRefinement) {
  // sin(3x) + y^3 is not in the quadratic space: the root-mean-square departure of its L2 fit
  // falls as h^3 per cell.
  double previous = 0;
  for (int n : {4, 8}) {
    PoissonScript s(square("RESOLVE (sin(3*x) + y^3)"), n, 2);
    ASSERT_EQ(s.error, "");
    s.problem.settings.RESOLVETYPE = 2;
    double merged = 0;
    const double r = resolve_of(s, merged);
    EXPECT_GT(r, 0);
    EXPECT_DOUBLE_EQ(merged, r);  // every cell's error was 0 before: the merge raised it to R
    EXPECT_DOUBLE_EQ(s.problem.resolve_maxima[0], r);
    if (previous > 0) {
      printf("resolve departure %g -> %g, slope %.2f\n", previous, r, std::log2(previous / r));
      EXPECT_GT(std::log2(previous / r), 2.5);
    }
    previous = r;
  }
}
