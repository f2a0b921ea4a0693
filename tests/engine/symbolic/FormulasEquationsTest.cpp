// Field equations: the weak forms per region against hand-derived ones, every Jacobian
// against the Gateaux derivative of its form, the coupling map, the nonlinear and
// point-equation marks, time forms, group limits, skipped regions and the bad-input errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "support/AnalysisProblem.h"
#include "support/DomainRecords.h"
#include "support/GateauxEvaluator.h"
#include "support/Raised.h"

using namespace treeop;
using namespace tb;

namespace {

// Random values for every field quantity, the basis and the weight.
void randomize(GateauxEvaluator& g, int variables, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> pick(-1.5, 1.5);
  auto fill = [&](GateauxEvaluator::Field& f) {
    f.value = pick(random);
    for (int i = 1; i <= 3; ++i) {
      f.d[i] = pick(random);
      for (int j = 1; j <= i; ++j) f.dd[i][j] = f.dd[j][i] = pick(random);
    }
    f.rate = pick(random);
  };
  for (int v = 1; v <= variables; ++v) fill(g.fields[v]);
  fill(g.phi);
  fill(g.psi);
  for (int c = 1; c <= 3; ++c) g.coords[c] = pick(random);
}

// Every Jacobian [region 1][v] of every equation equals the Gateaux derivative of its form
// along v, at several random points; also for the time forms when the equation has them.
void expect_gateaux(AnalysisProblem& a, const char* what) {
  GateauxEvaluator g(&a.problem);
  const int N = a.problem.variable_count;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    randomize(g, N, seed);
    for (int e = 1; e <= a.problem.equations.count; ++e) {
      const Equation& E = *a.problem.equations[e];
      for (int v = 1; v <= N; ++v) {
        const double expected = g.gateaux(E.volume_form[1], v);
        const double jacobian = g.eval(E.volume_jacobian[1][v]);
        EXPECT_NEAR(jacobian, expected, 1e-6 * std::max(1.0, std::fabs(expected)))
            << what << " equation " << e << " by " << v << " seed " << seed;
        if (E.time_form.length >= 1 && E.time_form[1]) {
          const double te = g.gateaux(E.time_form[1], v);
          const double tj = g.eval(E.time_jacobian_by_region[1][v]);
          EXPECT_NEAR(tj, te, 1e-6 * std::max(1.0, std::fabs(te)))
              << what << " time, equation " << e << " by " << v << " seed " << seed;
        }
      }
    }
  }
}

Tree* u() { return var("u", 1); }
Tree* v() { return var("v", 2); }
Tree* square(Tree* t) { return mul(t, Tree::copy_tree(t)); }

TEST(FieldEquations, PoissonWeakFormsAreTheHandDerivedOnes) {
  AnalysisProblem a({"u"});
  a.problem.settings.POINTEQS = 1;
  Equation& E = a.equation(1, add(divergence(gradient(u())), num(1)));
  a.build_equations();
  ASSERT_EQ(E.volume_form.length, 1);
  GateauxEvaluator g(&a.problem);
  for (unsigned seed = 1; seed <= 3; ++seed) {
    randomize(g, 1, seed);
    const auto& U = g.fields[1];
    const auto& psi = g.psi;
    // -(grad u . grad psi), the natural-boundary flux (grad u . n) psi, the source -psi.
    EXPECT_NEAR(g.eval(E.volume_form[1]), -(U.d[1] * psi.d[1] + U.d[2] * psi.d[2]), 1e-12);
    EXPECT_NEAR(g.eval(E.surface_form[1]),
                (U.d[1] * g.normal[1] + U.d[2] * g.normal[2]) * psi.value, 1e-12);
    EXPECT_NEAR(g.eval(E.source_form[1]), -psi.value, 1e-12);
    EXPECT_NEAR(g.eval(E.volume_jacobian[1][1]),
                -(g.phi.d[1] * psi.d[1] + g.phi.d[2] * psi.d[2]), 1e-12);
  }
  EXPECT_EQ(E.nonlinear, 0);
  EXPECT_EQ(E.point_equation, 0);  // second order
  EXPECT_EQ(a.problem.point_equation_count, 0);
  EXPECT_EQ(a.problem.coupling_map[1][1], 1);
  ASSERT_EQ(E.space_coupled.length, 1);
  EXPECT_EQ(E.space_coupled.data[1], 1);
  EXPECT_EQ(E.no_space_coupling, 0);
  for (const LVector* c : {&E.space_complexity, &E.source_complexity, &E.volume_complexity,
                           &E.surface_complexity}) {
    ASSERT_EQ(c->length, 1);
    EXPECT_GT(c->data[1], 0);
  }
  EXPECT_EQ(E.volume_jacobian_complexity[1].data[1], Tree::count_nodes(E.volume_jacobian[1][1]));
  EXPECT_EQ(E.time_form.length, 0);  // steady problem: no time forms
  EXPECT_EQ(a.problem.progress.label, "Analyze Equations");
  EXPECT_EQ(a.problem.progress.maximum, 1);
  EXPECT_EQ(a.problem.progress.steps, 1);
}

struct GateauxCase {
  const char* what;
  std::function<void(AnalysisProblem&)> build;
  bool nonlinear;
};

TEST(FieldEquations, JacobiansAreGateauxDerivativesOfTheirForms) {
  const GateauxCase cases[] = {
      {"div(grad u) + 1", [](AnalysisProblem& a) { a.equation(1, add(divergence(gradient(u())), num(1))); },
       false},
      {"divergence((1 + u^2) grad u)",
       [](AnalysisProblem& a) { a.equation(1, divergence(mul(add(num(1), square(u())), gradient(u())))); },
       true},
      {"u^2 dx(u) - divergence(x grad u)",
       [](AnalysisProblem& a) {
         a.equation(1, sub(mul(square(u()), D(1, u())), divergence(mul(coord(1), gradient(u())))));
       },
       true},
  };
  for (const GateauxCase& c : cases) {
    AnalysisProblem a({"u"});
    c.build(a);
    a.build_equations();
    expect_gateaux(a, c.what);
    EXPECT_EQ(a.problem.equations[1]->nonlinear, c.nonlinear) << c.what;
  }
}

TEST(FieldEquations, CoupledPairJacobiansAndCouplingMap) {
  AnalysisProblem a({"u", "v"});
  // div(grad u) - u v + 1 = 0;  div((1 + u) grad v) + u^2 - v = 0.
  a.equation(1, add(sub(divergence(gradient(u())), mul(u(), v())), num(1)));
  a.equation(2, sub(add(divergence(mul(add(num(1), u()), gradient(v()))), square(u())), v()));
  a.build_equations();
  expect_gateaux(a, "coupled pair");
  for (int e = 1; e <= 2; ++e) {
    EXPECT_EQ(a.problem.coupling_map[e][1], 1) << e;
    EXPECT_EQ(a.problem.coupling_map[e][2], 1) << e;
    EXPECT_EQ(a.problem.equations[e]->space_coupled.length, 2) << e;
    EXPECT_EQ(a.problem.equations[e]->nonlinear, 1) << e;
  }
}

TEST(FieldEquations, TimeFormsAndTheirJacobians) {
  AnalysisProblem a({"u", "v"});
  a.problem.time_dependent = 1;
  // (1 + u^2) dt(u) - div(grad u) = 0;  v - u = 0 has no time term.
  Equation& E = a.equation(1, sub(mul(add(num(1), square(u())), D(6, u())), divergence(gradient(u()))));
  Equation& F = a.equation(2, sub(v(), u()));
  a.build_equations();
  expect_gateaux(a, "time");
  EXPECT_EQ(E.time_dependent, 1);
  ASSERT_EQ(E.time_form.length, 1);
  ASSERT_NE(E.time_form[1], nullptr);
  EXPECT_NE(E.time_jacobian_by_region[1][1], nullptr);
  EXPECT_EQ(E.time_coupled.length, 1);
  EXPECT_EQ(E.nonlinear, 1);
  // The equation without a time term has a zero time form and no time coupling.
  ASSERT_EQ(F.time_form.length, 1);
  ASSERT_NE(F.time_form[1], nullptr);
  EXPECT_EQ(GateauxEvaluator(&a.problem).eval(F.time_form[1]), 0);
  EXPECT_EQ(F.time_coupled.length, 0);
  EXPECT_EQ(F.no_time_coupling, 1);
  // Its own variable has a nonzero space Jacobian, so the combined flag is clear.
  EXPECT_EQ(F.no_space_coupling, 0);
  EXPECT_EQ(a.problem.coupling_map[2][1], 1);
  EXPECT_EQ(a.problem.coupling_map[2][2], 1);
}

TEST(FieldEquations, TimeOnlyEquationKeepsItsPointMark) {
  AnalysisProblem a({"u"});
  a.problem.time_dependent = 1;
  a.problem.settings.POINTEQS = 1;
  Equation& E = a.equation(1, sub(D(6, u()), num(2)));
  a.build_equations();
  ASSERT_NE(E.space_part[1], nullptr);
  EXPECT_EQ(E.space_part[1]->op, realval);
  EXPECT_EQ(E.space_part[1]->val, 0);
  ASSERT_NE(E.time_form[1], nullptr);
  GateauxEvaluator g(&a.problem);
  randomize(g, 1, 5);
  // The time form is dt(u) psi; its Jacobian dotwate phi psi.
  EXPECT_NEAR(g.eval(E.time_form[1]), g.fields[1].rate * g.psi.value, 1e-12);
  EXPECT_NEAR(g.eval(E.time_jacobian_by_region[1][1]), g.dt_weight * g.phi.value * g.psi.value, 1e-12);
  EXPECT_EQ(E.point_equation, 1);
  EXPECT_EQ(a.problem.point_equation_count, 1);
  EXPECT_EQ(E.no_space_coupling, 0);  // its time coupling exists
  EXPECT_EQ(E.no_time_coupling, 0);
}

TEST(FieldEquations, OwnCouplingMissingInSpaceAndTime) {
  AnalysisProblem a({"u", "v"});
  a.problem.time_dependent = 1;
  a.equation(1, sub(divergence(gradient(u())), v()));
  Equation& F = a.equation(2, sub(divergence(gradient(u())), num(1)));  // no v at all
  a.build_equations();
  EXPECT_EQ(F.no_space_coupling, 1);
  EXPECT_EQ(F.no_time_coupling, 1);
  EXPECT_EQ(a.problem.coupling_map[2][2], 0);
}

TEST(FieldEquations, VariablesOutsideTheGroupGetNoJacobian) {
  AnalysisProblem a({"u", "v"});
  a.equation(1, sub(divergence(gradient(u())), mul(u(), v())));
  a.equation(2, sub(divergence(gradient(v())), u()));
  a.group({1});
  a.problem.equations[1]->group = 1;
  a.problem.equations[2]->group = 1;
  a.build_equations();
  const Equation& E = *a.problem.equations[1];
  EXPECT_NE(E.volume_jacobian[1][1], nullptr);
  EXPECT_EQ(E.volume_jacobian[1][2], nullptr);
  EXPECT_EQ(a.problem.coupling_map[1][2], 0);
  EXPECT_EQ(E.volume_jacobian_complexity[1].data[2], -1);
}

// The parse numbers plane regions layer 1 and the layered build numbers its volumes by
// layer: a region's layer number never keeps it out of the analysis.
TEST(FieldEquations, RegionsOfAnyLayerNumberAreAnalysed) {
  AnalysisProblem a({"u"});
  DomainRecords d;
  d.regions.add_region(includereg, 0, 1);  // as the parse creates it
  d.regions.add_region(includereg, 0, 2);  // a volume of the second layer
  a.problem.domain = &d.domain;
  a.problem.region_count = 2;
  Equation& E = a.equation(1, add(divergence(gradient(u())), num(1)));
  a.build_equations();
  ASSERT_EQ(E.volume_form.length, 2);
  EXPECT_NE(E.volume_form[1], nullptr);
  EXPECT_NE(E.volume_form[2], nullptr);
  for (const LVector* c : {&E.space_complexity, &E.source_complexity, &E.volume_complexity,
                           &E.surface_complexity}) {
    EXPECT_GT(c->data[1], 0);
    EXPECT_GT(c->data[2], 0);
  }
  EXPECT_EQ(a.problem.progress.steps, 2);
}

TEST(FieldEquations, BadEquations) {
  struct Case {
    const char* what;
    std::function<Tree*()> definition;
    const char* message;
  };
  const Case cases[] = {
      {"source only", [] { return add(num(1), coord(1)); }, "Error: Equation is Empty in Region 1\n"},
      {"third order", [] { return D(1, D(1, D(1, u()))); },
       "Error: Varnoke cannot model equations of order 3\n"},
      // Refused vector operators: the working trees go with the failure (the sanitizer
      // build's leak check holds these rows to it).
      {"div of a scalar", [] { return add(divergence(u()), num(1)); },
       "Error: Divergence requires a Vector argument\n"},
      {"div of a scalar source", [] { return add(divergence(gradient(u())), divergence(coord(1))); },
       "Error: Divergence requires a Vector argument\n"},
  };
  for (const Case& c : cases) {
    AnalysisProblem a({"u"});
    a.equation(1, c.definition());
    EXPECT_EQ(raised([&] { a.formulas.build_equations(false); }), c.message) << c.what;
    // The record is whole after the failure: a second run fails the same way.
    EXPECT_EQ(raised([&] { a.formulas.build_equations(false); }), c.message) << c.what;
  }
}

TEST(FieldEquations, SourceOnlyWhereTheVariableIsInactive) {
  AnalysisProblem a({"u"});
  a.problem.varactive = {{}, {0, 0}};  // u inactive in region 1
  Equation& E = a.equation(1, add(num(1), coord(1)));
  EXPECT_EQ(raised([&] { a.formulas.build_equations(false); }), "");
  GateauxEvaluator g(&a.problem);
  randomize(g, 1, 3);
  EXPECT_EQ(g.eval(E.volume_form[1]), 0);
  EXPECT_EQ(g.eval(E.source_form[1]), 0);
}

TEST(FieldEquations, CommonSubexpressionsLinkAfterStripping) {
  AnalysisProblem a({"u"});
  a.problem.settings.CSE = 1;
  // div(grad u) + exp(u) (1 + exp(u)): exp(u) repeats inside one integrand.
  Equation& E = a.equation(1, add(divergence(gradient(u())),
                                  mul(un(expop, u()), add(num(1), un(expop, u())))));
  a.build_equations();
  // Every table entry is a definition node inside one of the stored trees.
  std::function<bool(const Tree*, const void*)> holds = [&](const Tree* t, const void* p) {
    if (!t) return false;
    if (t == p) return true;
    for (int k = 1; k <= t->nleaf; ++k)
      if (holds(t->child(k), p)) return true;
    return false;
  };
  EXPECT_GT(a.problem.common_table.length, 0);
  for (int i = 1; i <= a.problem.common_table.length; ++i) {
    const void* d = a.problem.common_table.data[i];
    bool found = holds(E.volume_form[1], d) || holds(E.surface_form[1], d) ||
                 holds(E.source_form[1], d) || holds(E.volume_jacobian[1][1], d) ||
                 holds(E.surface_jacobian[1][1], d);
    EXPECT_TRUE(found) << "entry " << i;
  }
  expect_gateaux(a, "linked");
}

}  // namespace
