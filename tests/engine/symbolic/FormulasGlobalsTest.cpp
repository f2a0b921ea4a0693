// Global-variable equations and initial values: space and time forms with their Jacobians
// against the Gateaux derivative, the Jacobian by globals taken once from compartment 0,
// Real Zero for missing initial values and the empty INITIAL DT pass.
#include <gtest/gtest.h>

#include <cmath>

#include "support/AnalysisProblem.h"
#include "support/GateauxEvaluator.h"

using namespace treeop;
using namespace tb;

namespace {

// u is a field variable (1), g a global variable (2).
struct Globals : ::testing::Test {
  AnalysisProblem a{{"u"}};
  Globals() {
    a.problem.variables.add(BString("g"), 2);
    a.problem.variable_count = 1;
    a.problem.global_count = 1;
    a.problem.var_global_count = 2;
    a.problem.basis_slot.assign(3, 1);
  }
  Equation& global(Tree* definition) {
    Equation& e = a.equation(2, definition);
    e.kind = GlobalEquation;
    return e;
  }
  Tree* g() { return leaf(globalvar, 2); }
};

TEST_F(Globals, SpaceAndTimeFormsWithTheirJacobians) {
  a.problem.time_dependent = 1;
  // dt(g) + g*g - 3 = 0.
  Equation& E = global(sub(add(D(6, g()), mul(g(), g())), num(3)));
  a.formulas.build_globals(false);
  GateauxEvaluator e(&a.problem);
  e.fields[2].value = 1.7;
  e.fields[2].rate = -0.4;
  e.phi.value = 0.9;
  ASSERT_NE(E.space_galerkin, nullptr);
  EXPECT_NEAR(e.eval(E.space_galerkin), 1.7 * 1.7 - 3, 1e-12);
  ASSERT_NE(E.time_galerkin, nullptr);
  EXPECT_NEAR(e.eval(E.time_galerkin), -0.4, 1e-12);
  ASSERT_EQ(E.space_jacobian.length, 1);
  ASSERT_EQ(E.time_jacobian.length, 1);
  // The Jacobians by g times the direction are the Gateaux derivatives of the forms.
  EXPECT_NEAR(e.eval(E.space_jacobian[1]) * e.phi.value, e.gateaux(E.space_galerkin, 2), 1e-6);
  EXPECT_NEAR(e.eval(E.time_jacobian[1]) * e.phi.value, e.gateaux(E.time_galerkin, 2), 1e-6);
  EXPECT_EQ(E.nonlinear, 1);  // 2g depends on g
  // Nothing depends on the field variable u.
  ASSERT_EQ(E.volume_jacobian.length, 1);
  EXPECT_EQ(e.eval(E.volume_jacobian[1][1]), 0);
}

TEST_F(Globals, TimeOnlyAndTimelessEquations) {
  a.problem.time_dependent = 1;
  Equation& T = global(D(6, g()));
  Equation& S = global(sub(g(), num(2)));
  a.formulas.build_globals(false);
  GateauxEvaluator e(&a.problem);
  e.fields[2].value = 4;
  EXPECT_EQ(e.eval(T.space_galerkin), 0);
  ASSERT_NE(T.time_galerkin, nullptr);
  EXPECT_NE(T.time_jacobian[1], nullptr);
  // A timeless equation of a time-dependent problem still has a (zero) time form.
  ASSERT_NE(S.time_galerkin, nullptr);
  EXPECT_EQ(e.eval(S.time_galerkin), 0);
  EXPECT_EQ(e.eval(S.space_galerkin), 2);
  EXPECT_EQ(S.nonlinear, 0);
}

TEST_F(Globals, JacobianByGlobalsComesFromCompartmentZero) {
  a.problem.region_count = 2;
  const int k = a.define("k", num(1));
  a.formulas.params.define(k, 2, 0, num(5));
  a.formulas.params.entry(k)->regional = 1;
  // g*k - 1 = 0: the Jacobian by g is k, whose global definition is 1.
  Equation& E = global(sub(mul(g(), a.ref(k)), num(1)));
  a.formulas.build_globals(false);
  GateauxEvaluator e(&a.problem);
  ASSERT_EQ(E.space_jacobian.length, 1);
  EXPECT_EQ(e.eval(E.space_jacobian[1]), 1);
  ASSERT_EQ(E.volume_jacobian.length, 2);
}

TEST(InitialValues, EveryVariableAndRegionGetsATree) {
  AnalysisProblem a({"u", "v"});
  a.problem.region_count = 2;
  a.formulas.define_initial_value(1, add(coord(1), num(2)));
  a.formulas.define_initial_value(2, num(7), true);
  EXPECT_EQ(a.problem.variables[2].has_initial_rate, 1);
  Formulas& f = a.formulas;
  f.build_init(f.initial_values, f.analysed_initial_values, a.problem.initial_fits, "INITIAL VAL");
  f.build_init(f.initial_rates, f.analysed_initial_rates, a.problem.initial_dt_fits, "INITIAL DT");
  GateauxEvaluator e(&a.problem);
  e.coords[1] = 0.25;
  ASSERT_EQ(f.analysed_initial_values.length, 2);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(e.eval(f.analysed_initial_values[1][r]), 2.25) << r;
    ASSERT_NE(f.analysed_initial_values[2][r], nullptr);
    EXPECT_EQ(f.analysed_initial_values[2][r]->op, realzero) << r;
    ASSERT_NE(f.analysed_initial_rates[1][r], nullptr);
    EXPECT_EQ(f.analysed_initial_rates[1][r]->op, realzero) << r;
    EXPECT_EQ(e.eval(f.analysed_initial_rates[2][r]), 7) << r;
  }
  EXPECT_EQ(f.initial_values[2]->op, realzero);
}

TEST(InitialValues, EmptyRateSetGivesRealZeroEverywhere) {
  AnalysisProblem a({"u", "v"});
  Formulas& f = a.formulas;
  f.build_init(f.initial_rates, f.analysed_initial_rates, a.problem.initial_dt_fits, "INITIAL DT");
  ASSERT_EQ(f.analysed_initial_rates.length, 2);
  for (int v = 1; v <= 2; ++v) {
    ASSERT_EQ(f.analysed_initial_rates[v].length, 1);
    ASSERT_NE(f.analysed_initial_rates[v][1], nullptr);
    EXPECT_EQ(f.analysed_initial_rates[v][1]->op, realzero);
  }
}

}  // namespace
