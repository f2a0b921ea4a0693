// Boundary-condition forms and constraints: region lists (each region once, end joints
// included), the residual forms by kind with their Jacobians against the Gateaux derivative,
// the time derivative of a value residual, EXPL left alone, the 1D refusal of edge
// conditions, and constraint Jacobians.
#include <gtest/gtest.h>

#include <cmath>

#include "support/BoundaryProblem.h"
#include "support/GateauxEvaluator.h"
#include "support/Raised.h"

using namespace treeop;
using namespace tb;

namespace {

struct Boundary : ::testing::Test, BoundaryProblem {
  Boundary() { a.equation(1, add(divergence(gradient(var("u"))), num(1))); }
};

TEST_F(Boundary, NaturalConditionOnceForEachRegion) {
  // NAT = u*u on the shared edge: a nonlinear flux.
  const int k = condition(1, bc_natural, mul(var("u"), var("u")));
  a.formulas.build_bcs(false);
  const BCEntry& e = a.formulas.bcs.entry(k);
  ASSERT_EQ(e.regions.length, 2);
  EXPECT_EQ(e.regions.data[1], 1);
  EXPECT_EQ(e.regions.data[2], 2);
  GateauxEvaluator g(&a.problem);
  g.fields[1].value = 0.6;
  g.phi.value = -1.2;
  g.psi.value = 0.5;
  for (int p = 1; p <= 2; ++p) {
    ASSERT_NE(e.forms2[p], nullptr);
    EXPECT_EQ(e.forms2[p]->op, bintegral);
    EXPECT_NEAR(g.eval(e.forms2[p]), 0.36 * 0.5, 1e-12);
    EXPECT_NEAR(g.eval(e.rows1[p][1]), g.gateaux(e.forms2[p], 1), 1e-6);
    EXPECT_NEAR(g.eval(e.rows1[p][1]), 2 * 0.6 * -1.2 * 0.5, 1e-12);
  }
  EXPECT_EQ(a.problem.equations[1]->nonlinear, 1);  // "BUILD_BCS" on u's equation
}

TEST_F(Boundary, ValueConditionResidualJacobianAndTimeDerivative) {
  a.problem.time_dependent = 1;
  // VAL = x + 1 on edge 2: its region list is region 1 (edge and end joints).
  const int k = condition(2, bc_value, add(coord(1), num(1)));
  a.formulas.build_bcs(false);
  const BCEntry& e = a.formulas.bcs.entry(k);
  ASSERT_EQ(e.regions.length, 2);  // joint 2 also touches region 2
  GateauxEvaluator g(&a.problem);
  g.coords[1] = 0.3;
  g.fields[1].value = 2.0;
  g.fields[1].rate = 0.7;
  // u - (x + 1), its Jacobian the basis leaf, its time derivative dt(u).
  EXPECT_NEAR(g.eval(e.forms2[1]), 2.0 - 1.3, 1e-12);
  ASSERT_NE(e.rows1[1][1], nullptr);
  EXPECT_EQ(e.rows1[1][1]->op, febasis);
  ASSERT_NE(e.forms3[1], nullptr);
  EXPECT_NEAR(g.eval(e.forms3[1]), 0.7, 1e-12);
  EXPECT_NEAR(g.eval(e.forms1[1]), 1.3, 1e-12);  // the analysed value
  EXPECT_EQ(a.problem.equations[1]->nonlinear, 0);
}

TEST_F(Boundary, ExplicitConditionsAreNotAnalysed) {
  const int k = condition(1, bc_explicit, num(3));
  a.formulas.build_bcs(false);
  const BCEntry& e = a.formulas.bcs.entry(k);
  EXPECT_EQ(e.regions.length, 0);
  EXPECT_EQ(e.forms2.length, 0);
  EXPECT_EQ(e.rows1.length, 0);
}

TEST_F(Boundary, EdgeConditionsRefusedIn1D) {
  a.problem.dimension = 1;
  condition(1, bc_value, num(0));
  EXPECT_EQ(raised([&] { a.formulas.build_bcs(false); }), "Error: Use POINT conditions in 1D\n");
}

TEST(Constraints, IntegralOfUSquaredIsNonlinear) {
  AnalysisProblem a({"u"});
  const int item = a.fits.add(mul(var("u"), var("u")));
  Equation& c = a.equation(1, sub(leaf(volint, item), num(1)));
  c.kind = ConstraintEquation;
  Equation& linear = a.equation(1, sub(leaf(volint, a.fits.add(var("u"))), num(1)));
  linear.kind = ConstraintEquation;
  a.formulas.build_constraints(false);
  ASSERT_EQ(c.volume_jacobian.length, 1);
  ASSERT_NE(c.volume_jacobian[1][1], nullptr);
  EXPECT_EQ(c.volume_jacobian[1][1]->op, integral);  // differentiated under the integral
  EXPECT_EQ(c.nonlinear, 1);
  EXPECT_EQ(linear.nonlinear, 0);
  EXPECT_EQ(a.problem.integral_jacobian, 0);  // the mode is switched off again
  GateauxEvaluator g(&a.problem);
  g.fields[1].value = 0.8;
  g.phi.value = 1.5;
  g.psi.value = 1;
  // d/du of the integrand u*u along phi: 2 u phi.
  EXPECT_NEAR(g.eval(c.volume_jacobian[1][1]->left), 2 * 0.8 * 1.5, 1e-12);
}

}  // namespace
