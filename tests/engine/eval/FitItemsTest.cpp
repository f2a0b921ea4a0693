// The item values on solved 2D problems: partial values against central differences of a
// shifted solution, VAL just outside the mesh, time integrals and time extrema over steps,
// and which items an invalidation clears.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "support/Raised.h"
#include "support/SteadyJob.h"
#include "support/TreeBuild.h"

using namespace treeop;

namespace {

// [0,2] x [0,1] split at x = 1 into 'left' and 'right', the side x = 2 named 'east'.
std::string items_script(const std::string& equation, const std::string& definitions = "") {
  return "TITLE 'items'\nSELECT ORDER = 2\nVARIABLES u\n" + definitions + "EQUATIONS u: " + equation +
         "\nBOUNDARIES\n REGION 'left' START(0,0) VALUE(u) = x^2 + y^2 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         " REGION 'right' START(1,0) VALUE(u) = x^2 + y^2 LINE TO (2,0) LABEL 'east' LINE TO (2,1) ENDLABEL 'east'"
         " LINE TO (1,1) TO CLOSE\nEND\n";
}

class FitItems : public SteadyJob {
protected:
  FitItem& item(int k) { return *problem().fits->item(k); }
  // The number of the first item of the operator.
  int find(int op) {
    for (int k = 1; k <= problem().fits->count(); ++k)
      if (item(k).op == op) return k;
    return 0;
  }
  // Item k computed afresh on the calling thread.
  double value_of(int k) {
    PDEData& p = problem();
    BoundThread bound(thread->problem);
    BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
    item(k).valid = 0;
    Fit::validate_fits(p, {k}, *E, false);
    return item(k).value;
  }
  void shift_g(double by) { problem().current_solution->global_values[1] += by; }
};

// The partial value of an integral by a global variable is the derivative of its value under
// a shift of that variable.
TEST_F(FitItems, PartialValuesAreTheDerivativesUnderAShiftOfTheVariable) {
  ASSERT_TRUE(run(items_script("div(grad(u)) = 4\n g: g = 2 + 0.01*BINTEGRAL(g^2) + 0.01*INTEGRAL(g^3*x, 'left')"
                               " + 0.01*BINTEGRAL(g^2*y, 'east')",
                               "GLOBAL VARIABLES g\n")))
      << log();
  const double eps = 1e-4;
  int checked = 0;
  const int g = problem().variable_count + 1;
  for (int k = 1; k <= problem().fits->count(); ++k) {
    value_of(k);
    ASSERT_GE(item(k).values->partial_values.length, g);
    const double partial = item(k).values->partial_values[g][1];
    shift_g(eps);
    const double up = value_of(k);
    shift_g(-2 * eps);
    const double down = value_of(k);
    shift_g(eps);
    EXPECT_NEAR(partial, (up - down) / (2 * eps), 1e-6 * std::fabs(partial)) << "item " << k;
    EXPECT_NE(partial, 0.0);
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

// VAL read by a global variable's equation keeps, per field variable, the basis array at its
// point: dotted with the point cell's coefficients it gives the value.
TEST_F(FitItems, ValKeepsTheBasisArrayAtItsPoint) {
  ASSERT_TRUE(run(items_script("div(grad(u)) = 4\n g: g = VAL(u, 0.3, 0.6) + 1", "GLOBAL VARIABLES g\n"))) << log();
  PDEData& p = problem();
  const int k = find(valop);
  ASSERT_GT(k, 0);
  ASSERT_TRUE(item(k).has_jacobian);
  // The solution is exact up to the last linear step's change (about 1e-7 of it).
  const double value = value_of(k);
  EXPECT_NEAR(value, 0.45, 1e-5);
  const DVector& b = item(k).values->partial_values[1];
  BoundThread bound(thread->problem);
  BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
  p.mesh->load_element(*E->cell, item(k).point_cell);
  E->cell->gather_set(p.current_solution->nodal, p.vcofnum);
  const DVector& coefficients = E->cell->cslices[1];
  ASSERT_EQ(b.length, coefficients.length);
  ASSERT_GT(b.length, 1);
  double dot = 0;
  for (int i = 1; i <= b.length; ++i) dot += b[i] * coefficients[i];
  EXPECT_NEAR(dot, value, 1e-12);
}

// VAL at a point just across a boundary side (smallest barycentric coordinate -0.05) takes
// that cell and extrapolates it (exactly, for the quadratic solution); at -0.2 it is refused.
TEST_F(FitItems, ValJustOutsideTakesTheNearestCellAndFartherIsRefused) {
  ASSERT_TRUE(run(items_script("div(grad(u)) = 4", "DEFINITIONS v = VAL(u, 1.5, 0.5)\n"
                                             "PLOTS TABLE(v) POINTS=2\n")))
      << log();
  PDEData& p = problem();
  const CompMesh& m = *p.mesh;
  const int k = find(valop);
  ASSERT_GT(k, 0);
  EXPECT_NEAR(value_of(k), 2.5, 1e-9);
  // A cell with a side on x = 2 and the vertex opposite it.
  int cell = 0, side = 0;
  for (int c = 1; c <= m.ncells && !cell; ++c)
    for (int s = 1; s <= 3 && m.cell_live(c) && !cell; ++s) {
      const DPoint3& a = m.pos[m.nodix(c, s % 3 + 1)];
      const DPoint3& b = m.pos[m.nodix(c, (s + 1) % 3 + 1)];
      if (a.x == 2 && b.x == 2 && a.y > 0.2 && a.y < 0.8) cell = c, side = s;
    }
  ASSERT_GT(cell, 0);
  Tree* at = item(k).second;
  ASSERT_TRUE(at && at->left && at->right && at->left->op == realval && at->right->op == realval);
  for (double lambda : {-0.05, -0.2}) {
    DPoint3 q{0, 0, 0};
    for (int v = 1; v <= 3; ++v) {
      const double w = v == side ? lambda : (1 - lambda) / 2;
      q.x += w * m.pos[m.nodix(cell, v)].x;
      q.y += w * m.pos[m.nodix(cell, v)].y;
    }
    at->left->val = q.x;
    at->right->val = q.y;
    if (lambda > -0.1) {
      EXPECT_NEAR(value_of(k), q.x * q.x + q.y * q.y, 1e-9);
      EXPECT_EQ(item(k).point_cell, cell);
    } else {
      char text[128];
      std::snprintf(text, sizeof text, "Evaluation point(%g,%g,%g) is outside domain", q.x, q.y, 0.0);
      EXPECT_NE(raised([&] { value_of(k); }).find(text), std::string::npos) << text;
    }
  }
}

// Over steps totalling T = 1 the time integral of 3 is 3 and of t is 1/2 (the trapezoid rule
// is exact for both); the time maximum of t(1 - t) keeps the time it was reached. The items
// are entered by hand: a steady script refuses time items.
TEST_F(FitItems, TimeIntegralsSumTheStepsAndTimeExtremaKeepTheirTime) {
  ASSERT_TRUE(run(items_script("div(grad(u)) = 4"))) << log();
  PDEData& p = problem();
  FitList& fits = *p.fits;
  const int a = fits.enter_value(tb::num(3), 0, timeint, 0);
  const int b = fits.enter_value(tb::coord(6), 0, timeint, 0);
  const int c = fits.enter_value(tb::bin(mulop, tb::coord(6), tb::bin(subop, tb::num(1), tb::coord(6))), 0, timemax, 0);
  item(c).value = -1e300;
  const std::vector<int> items{a, b, c};
  BoundThread bound(thread->problem);
  BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
  const double times[] = {0, 0.1, 0.35, 0.5, 0.8, 1.0};
  E->time = 0;
  Fit::update_time_integrals(p, items, *E, 0, 0);  // primes the previous integrands
  for (int i = 1; i < 6; ++i) {
    E->time = times[i];
    Fit::update_time_integrals(p, items, *E, times[i - 1], times[i]);
  }
  EXPECT_NEAR(item(a).value, 3.0, 1e-14);
  EXPECT_NEAR(item(b).value, 0.5, 1e-14);
  EXPECT_TRUE(item(a).valid && item(b).valid && item(c).valid);
  EXPECT_DOUBLE_EQ(item(c).value, 0.25);
  EXPECT_DOUBLE_EQ(item(c).extremum_time, 0.5);
}

// An invalidation at the variables' level keeps items of constant and coordinate level valid
// unless they are marked time-dependent; a valid item is not computed again.
TEST_F(FitItems, InvalidationKeepsLowerLevelItemsAndValidItemsAreNotRecomputed) {
  ASSERT_TRUE(run(items_script("div(grad(u)) = 4", "DEFINITIONS a = INTEGRAL(1) b = INTEGRAL(x) c = INTEGRAL(u)"
                                             " d = TIMEMAX(1)\nPLOTS TABLE(a + b + c + d) POINTS=2\n")))
      << log();
  PDEData& p = problem();
  ASSERT_EQ(p.fits->count(), 4);
  const double exact[] = {2, 2, 10.0 / 3};
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(value_of(k), exact[k - 1], 1e-9) << k;
  value_of(4);
  const int levels[] = {1, 2, 3};
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(item(k).level, levels[k - 1]) << k;
  EXPECT_TRUE(item(4).time_dependent);
  // Validating a valid item again leaves its value as it is.
  item(1).value = 99;
  {
    BoundThread bound(thread->problem);
    BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
    Fit::validate_fits(p, {1, 2, 3, 4}, *E, false);
  }
  EXPECT_EQ(item(1).value, 99);
  Fit::invalidate_fits(p, 3, false);
  const bool valid[] = {true, true, false, false};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(item(k).valid != 0, valid[k - 1]) << k;
}

}  // namespace
