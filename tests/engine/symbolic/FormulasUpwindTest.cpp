// Upwind data and moving-mesh terms: the convection vector of first-order terms, none for
// pure diffusion (whose forms then carry no upwind integrals), none at all on moving meshes,
// where the time derivatives give mesh-advection terms instead.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/AnalysisProblem.h"
#include "support/GateauxEvaluator.h"

using namespace treeop;
using namespace tb;

namespace {

Tree* u() { return var("u", 1); }

// Whether the tree holds an upwind-weighted volume integral (weights 2 and 3).
bool has_upwind(const Tree* t) {
  if (!t) return false;
  if (t->op == integral && (t->index == 2 || t->index == 3)) return true;
  for (int k = 1; k <= t->nleaf; ++k)
    if (has_upwind(t->child(k))) return true;
  return false;
}

TEST(Upwind, ConvectionAlongYOnly) {
  AnalysisProblem a({"u"}, 3);
  // div(grad u) + x * dy(u) = 0.
  Equation& E = a.equation(1, add(divergence(gradient(u())), mul(coord(1), D(2, u()))));
  a.build_equations();
  EXPECT_EQ(E.upwind, 1);
  ASSERT_GE(E.upwind_convection.length, 1);
  const Tree* c = E.upwind_convection[1];
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->op, vector);
  EXPECT_EQ(c->nleaf, 3);
  EXPECT_EQ(infix(c->child(1)), infix(Owned(num(0)).t));
  EXPECT_EQ(infix(c->child(2)), infix(Owned(coord(1)).t));
  EXPECT_EQ(infix(c->child(3)), infix(Owned(num(0)).t));
  EXPECT_TRUE(has_upwind(E.volume_form[1]));
  // The diffusion is the unit Laplacian's.
  const Tree* k = E.upwind_diffusion[1];
  ASSERT_NE(k, nullptr);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(infix(k->child(j)), infix(Owned(num(1)).t)) << j;
}

TEST(Upwind, PureDiffusionHasNoConvectionAndNoUpwindIntegrals) {
  AnalysisProblem a({"u"});
  a.problem.time_dependent = 1;
  Equation& E = a.equation(1, sub(D(6, u()), divergence(mul(add(num(1), coord(1)), gradient(u())))));
  a.build_equations();
  EXPECT_EQ(E.upwind, 0);
  EXPECT_TRUE(E.upwind_convection.length == 0 || E.upwind_convection[1] == nullptr);
  ASSERT_GE(E.upwind_diffusion.length, 1);
  const Tree* k = E.upwind_diffusion[1];
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->nleaf, 2);
  // The equation carries -div(k grad u): the diffusion is -k.
  const std::string coefficient = infix(Owned(un(negateop, add(num(1), coord(1)))).t);
  EXPECT_EQ(infix(k->child(1)), coefficient);
  EXPECT_EQ(infix(k->child(2)), coefficient);
  for (const Tree* t : {E.volume_form[1], E.source_form[1], E.volume_jacobian[1][1],
                        E.time_form[1], E.time_jacobian_by_region[1][1]})
    EXPECT_FALSE(has_upwind(t)) << infix(t);
}

TEST(Upwind, SwitchedOffBySelect) {
  AnalysisProblem a({"u"});
  a.problem.settings.select_loads.push_back({BString("UPWIND"), SelectorSettings::flag_type, 0});
  Equation& E = a.equation(1, add(divergence(gradient(u())), mul(coord(1), D(2, u()))));
  a.build_equations();
  EXPECT_EQ(E.upwind, 0);
  EXPECT_FALSE(has_upwind(E.volume_form[1]));
}

struct Moving : ::testing::Test {
  // w moves with the mesh whose x position is the variable xm (2); y is fixed.
  AnalysisProblem a{{"w", "xm"}};
  Moving() {
    a.problem.MOVING = 1;
    a.problem.time_dependent = 1;
    a.problem.coordinate_mover[1] = 2;
    a.problem.variables[2].moved_coordinate = 1;
  }
};

TEST_F(Moving, AdvectionTermOfOneTimeDerivative) {
  Owned dt(D(6, var("w", 1)));
  Owned term(a.formulas.mesh_advection(dt.t));
  ASSERT_EQ(term->op, vdot);
  const Tree* velocity = term->left;
  ASSERT_EQ(velocity->op, vector);
  ASSERT_EQ(velocity->child(1)->op, vardot);
  EXPECT_EQ(velocity->child(1)->index, 2);
  EXPECT_EQ(velocity->child(2)->op, realval);
  EXPECT_EQ(velocity->child(2)->val, 0);
  EXPECT_EQ(velocity->child(3), nullptr);  // 2D: no third component
  ASSERT_EQ(term->right->op, grad);
  EXPECT_EQ(infix(term->right->left), infix(Owned(var("w", 1)).t));
  // Inside a larger tree every time derivative is replaced, the rest kept.
  Owned sum(a.formulas.find_time_derivatives(add(mul(coord(2), D(6, var("w", 1))), coord(1))));
  EXPECT_EQ(sum->left->right->op, vdot);
  EXPECT_EQ(sum->right->op, coordop);
}

TEST_F(Moving, MotionTermIsTakenOffTheVolumeForm) {
  // dt(w) - div(grad w) + x dx(w) = 0, with upwinding selected.
  Equation& E = a.equation(1, add(sub(D(6, var("w", 1)), divergence(gradient(var("w", 1)))),
                                   mul(coord(1), D(1, var("w", 1)))));
  a.equation(2, divergence(gradient(var("xm", 2))));
  a.build_equations();
  EXPECT_EQ(E.upwind, 0);  // no upwind data on moving meshes
  EXPECT_TRUE(E.upwind_convection.length == 0 || E.upwind_convection[1] == nullptr);
  ASSERT_GE(E.motion_term.length, 1);
  ASSERT_NE(E.motion_term[1], nullptr);
  EXPECT_EQ(E.nonlinear, 1);  // "MOVING MESH"
  GateauxEvaluator g(&a.problem);
  g.fields[1].d[1] = 0.4;
  g.fields[1].d[2] = -0.9;
  g.fields[2].rate = 2.5;  // mesh velocity in x
  g.psi.value = 1.5;
  // The motion term: (dt(xm) dx(w)) psi.
  EXPECT_NEAR(g.eval(E.motion_term[1]), 2.5 * 0.4 * 1.5, 1e-12);
  // Its Jacobians: by w (steady) dt(xm) dx(phi) psi; by xm (time) w_new phi dx(w) psi, the
  // derivative of dt(xm) by xm carrying the leading backward-difference weight.
  g.phi.d[1] = 0.3;
  g.phi.value = 0.8;
  EXPECT_NEAR(g.eval(E.motion_jacobian_steady[1][1]), 2.5 * 0.3 * 1.5, 1e-12);
  EXPECT_NEAR(g.eval(E.motion_jacobian_timedep[1][2]), g.dt_weight * 0.8 * 0.4 * 1.5, 1e-12);
  // The equation of the mesh position itself is not converted.
  const Equation& M = *a.problem.equations[2];
  EXPECT_TRUE(M.motion_term.length == 0 || M.motion_term[1] == nullptr);
}

}  // namespace
