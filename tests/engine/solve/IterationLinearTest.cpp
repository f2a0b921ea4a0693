// The linear iteration on a small linear system the test assembles: the solution, the one-step
// stop when the first norm is small, the step limit, the first pass's tolerance factor, the
// correction step's tolerance, the
// log line, the problem assembly's refusal without a solver strategy, and the convergence
// orders of a Poisson problem solved through the problem's own assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "solve/Measure.h"
#include "support/DebugCapture.h"
#include "support/IterationSystem.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {
double line(double x) { return 40 * x - 7; }
double curve(double x) { return std::cos(3 * x); }

IterationSystem& linear(IterationSystem& s, double (*w)(double)) {
  s.nonlinear = false;
  s.manufacture(w);
  return s;
}
}  // namespace

TEST(IterationLinearTest, SolvesTheSystemAndStopsOnceTheNormIsSmall) {
  IterationSystem s(12);
  linear(s, curve);
  Evaluator E;
  CGSolve::do_linear(s.p, false, E, 2);
  EXPECT_LT(s.max_error(curve), 1e-12);
  // The first solve finds the solution, the second measures a rounding-size correction.
  EXPECT_EQ(s.lines_with("Linear Step"), 2);
  EXPECT_EQ(s.matrix_builds, 1);
}

TEST(IterationLinearTest, ConvergesInOneStepWhenTheFirstNormIsSmall) {
  IterationSystem s(12);
  linear(s, curve);
  for (int i = 1; i <= s.n; ++i) s.set.nodal[1][i] = curve(s.x(i)) + 1e-9;
  Evaluator E;
  DebugCapture debug;
  CGSolve::do_linear(s.p, false, E, 1);
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_EQ(s.log[0].rfind("(1)Linear Step 1 Error=", 0), 0u) << s.log[0];
  EXPECT_NE(s.log[0].find(" Direct(0)\n"), std::string::npos) << s.log[0];
  EXPECT_NE(debug.text().find("Linear Step 1 Error="), std::string::npos);
  EXPECT_LT(s.max_error(curve), 1e-12);
}

TEST(IterationLinearTest, StepLimitAndFirstPassTolerance) {
  for (bool first : {true, false}) {
    IterationSystem s(12);
    linear(s, line);
    s.p.settings.LINUPDATE = 1;
    Evaluator E;
    CGSolve::do_linear(s.p, first, E, 1);
    EXPECT_EQ(s.lines_with("Linear Step"), 1);
    const double t0 = 0.002 * 0.0001;
    EXPECT_DOUBLE_EQ(s.strategy.Relerr, first ? 10 * t0 : t0);
  }
}

// The step limit ends an iteration whose last norm is above the target unconverged; a single
// allowed step is judged by its own solve.
TEST(IterationLinearTest, TheOutcomeTellsAStepLimitFromConvergence) {
  struct Case {
    int steps, iterations;  // LINUPDATE, ITERATE (0: automatic)
    bool converged;
    int made;
  };
  const Case cases[] = {
      {5, 0, true, 2},   // the second step measures a rounding-size correction
      {1, 0, true, 1},   // one solve to its tolerance
      {1, 2, false, 1},  // one solve cut short by its iteration limit
      {3, 2, false, 3},  // corrections that stay above the target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, " << c.iterations << " iterations");
    IterationSystem s(60);  // above the small-system limit: the Krylov solver
    linear(s, curve);
    s.p.settings.LINUPDATE = c.steps;
    s.p.settings.ITERATE = c.iterations;
    Evaluator E;
    DebugCapture debug;
    const CGSolve::Outcome outcome = CGSolve::do_linear(s.p, false, E, 1);
    EXPECT_EQ(outcome.converged, c.converged) << outcome.error;
    EXPECT_EQ(outcome.steps, c.made);
    EXPECT_EQ(s.lines_with("Linear Step"), c.made);
    EXPECT_DOUBLE_EQ(outcome.target, 0.002 * 0.001);
  }
}

namespace {
// The solver's iteration count at the end of a "Linear Step" line ("...(N)\n").
int iterations_of(const std::string& line) {
  const size_t open = line.rfind('(');
  return open == std::string::npos ? -1 : std::atoi(line.c_str() + open + 1);
}
}  // namespace

// The correction step solves the residual the first step left: a change of the first solve's
// error size, wanted only to the base tolerance of the first increment (and well inside the
// stop target). Its absolute tolerance is that, so it takes a fraction of the first step's
// iterations, and the solution is the one a full correction gives.
TEST(IterationLinearTest, TheCorrectionIsSolvedToTheToleranceOfTheWholeIncrement) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first pass" : "later pass");
    IterationSystem s(200);
    linear(s, curve);
    // Start values of the solution's size: the ranges do not move, so no step rescales.
    for (int i = 1; i <= s.n; ++i) s.set.nodal[1][i] = 0.5 * curve(s.x(i));
    // The diagonal preconditioner: the first solve takes about as many iterations as rows.
    s.strategy.Precon = krylov_codes::dinv;
    Evaluator E;
    DebugCapture debug;
    const CGSolve::Outcome outcome = CGSolve::do_linear(s.p, first, E, 1);
    EXPECT_TRUE(outcome.converged);
    ASSERT_EQ(outcome.steps, 2);
    ASSERT_EQ(s.log.size(), 2u);
    const int one = iterations_of(s.log[0]), two = iterations_of(s.log[1]);
    EXPECT_GT(one, 150) << s.log[0];
    EXPECT_GE(two, 11) << s.log[1];
    EXPECT_LT(two, one / 4) << s.log[1];
    const double t0 = 0.002 * 0.0001;
    const double e1 = std::atof(s.log[0].c_str() + s.log[0].find("Error=") + 6);
    EXPECT_NEAR(s.strategy.Abserr, std::min(t0 * e1, 0.1 * outcome.target), 1e-3 * t0 * e1);
    EXPECT_DOUBLE_EQ(s.strategy.Relerr, t0);
    EXPECT_LT(s.max_error(curve), 1e-12);
  }
}

// A zero right side is solved by the zero increment: its norm is 0, not the Krylov driver's
// starting value, so one step ends the iteration.
TEST(IterationLinearTest, AZeroRightSideConvergesInOneStep) {
  IterationSystem s(60);
  linear(s, curve);
  for (int i = 1; i <= s.n; ++i) s.set.nodal[1][i] = curve(s.x(i));
  s.residual_override = [](DVector& r) { r.fill(0.0); };
  Evaluator E;
  DebugCapture debug;
  const CGSolve::Outcome outcome = CGSolve::do_linear(s.p, false, E, 1);
  EXPECT_TRUE(outcome.converged);
  EXPECT_EQ(outcome.steps, 1);
  EXPECT_EQ(outcome.error, 0);
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_NE(s.log[0].find("Error= 0.000000 "), std::string::npos) << s.log[0];
  EXPECT_LT(s.max_error(curve), 1e-15);
}

TEST(IterationLinearTest, TheProblemAssemblyNeedsASolverStrategy) {
  PDEData p;
  Evaluator E;
  try {
    CGSolve::do_linear(p, true, E, 1);
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Steady iteration without a solver strategy");
  }
}

namespace {
// L2 and H1-seminorm errors of variable 1 against u and its gradient, by the cell rule.
void errors_of(PoissonScript& s, const std::function<double(double, double)>& u,
               const std::function<DPoint3(double, double)>& grad, double& l2, double& h1) {
  Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  double a = 0, b = 0;
  for (int c = 1; c <= s.mesh->ncells; ++c) {
    if (!s.mesh->cell_live(c)) continue;
    s.mesh->load_element(*E->cell, c);
    E->cell->gather_set(s.uset->nodal, s.problem.vcofnum);
    E->volume_weights();
    for (int i = 1; i <= E->vq_count; ++i) {
      BasisPoint& q = E->quadloc[0][i];
      const double d = q.value(E->cell->cslices[1]) - u(q.point.x, q.point.y);
      const DPoint3 g = q.gradient(E->cell->cslices[1]), e = grad(q.point.x, q.point.y);
      a += q.weight * d * d;
      b += q.weight * ((g.x - e.x) * (g.x - e.x) + (g.y - e.y) * (g.y - e.y));
    }
  }
  Evaluator::release_evaluator(E);
  l2 = std::sqrt(a);
  h1 = std::sqrt(b);
}
}  // namespace

// The same harmonic problem written with either sign of the equation (the negative-definite
// form gets a negative equation scale) and with the boundary block eliminated or kept gives
// the same solution, whose errors fall at the orders of the basis.
TEST(IterationLinearTest, PoissonErrorsFallAtTheOrdersOfTheBasis) {
  // u = e^x sin y is harmonic: -Laplace u = 0 with its own values on the boundary.
  // The kept boundary block makes the system nonsymmetric: it is solved directly.
  struct Case {
    const char* equation;
    int keep_boundary;
  };
  const Case cases[] = {
      {"div(grad(u)) = 0", 0}, {"-div(grad(u)) = 0", 0}, {"div(grad(u)) = 0", 1}, {"-div(grad(u)) = 0", 1}};
  auto u = [](double x, double y) { return std::exp(x) * std::sin(y); };
  auto grad = [](double x, double y) { return DPoint3{std::exp(x) * std::sin(y), std::exp(x) * std::cos(y), 0}; };
  for (const Case& c : cases) {
    const std::string script = std::string("VARIABLES u\nEQUATIONS ") + c.equation +
                               "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=exp(x)*sin(y) LINE TO (1,0) TO (1,1) TO "
                               "(0,1) TO CLOSE\nEND";
    for (int order : {1, 2}) {
      SCOPED_TRACE(std::string(c.equation) + (c.keep_boundary ? " FULLBMATRIX" : "") + " order " +
                   std::to_string(order));
      double l2_prev = 0, h1_prev = 0, est_prev = 0, l2_slope = 0, h1_slope = 0, est_slope = 0;
      for (int n : {4, 8, 16}) {
        PoissonScript s(script, n, order);
        ASSERT_EQ(s.error, "");
        s.problem.settings.FULLBMATRIX = c.keep_boundary;
        s.strategy.direct = static_cast<uint8_t>(c.keep_boundary);
        s.master.set_strategy(s.strategy);
        Evaluator E;
        const std::string failed = raised([&] { CGSolve::do_linear(s.problem, true, E, 1); });
        if (!failed.empty()) {
          ADD_FAILURE() << failed << " at n " << n;
          break;
        }
        EXPECT_EQ(s.master.boundary_eliminated, c.keep_boundary ? 0 : 1);
        double l2 = 0, h1 = 0;
        errors_of(s, u, grad, l2, h1);
        const double est = Measure::measure_ss(s.problem, *s.uset, false, nullptr);
        if (l2_prev > 0) {
          l2_slope = std::log2(l2_prev / l2);
          h1_slope = std::log2(h1_prev / h1);
          est_slope = std::log2(est_prev / est);
        }
        l2_prev = l2, h1_prev = h1, est_prev = est;
        printf("%s order %d n %d: L2 %.3e H1 %.3e estimate %.3e\n", c.equation, order, n, l2, h1, est);
      }
      printf("%s order %d slopes: L2 %.2f H1 %.2f estimate %.2f\n", c.equation, order, l2_slope, h1_slope,
             est_slope);
      EXPECT_NEAR(l2_slope, order + 1, 0.2);
      EXPECT_NEAR(h1_slope, order, 0.2);
      EXPECT_GT(est_slope, order - 0.2);  // the estimate falls at least at the H1 rate
    }
  }
}

TEST(IterationLinearTest, PoissonSourceProblemGivesTheSameCentreValueInBothSignForms) {
  // -Laplace u = 1 on the unit square with u = 0 on its boundary: u(0.5, 0.5) = 0.0736713533.
  for (const char* equation : {"u: div(grad(u)) + 1 = 0", "u: -div(grad(u)) = 1"}) {
    SCOPED_TRACE(equation);
    const std::string script = std::string("VARIABLES u\nEQUATIONS ") + equation +
                               "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO "
                               "CLOSE\nEND";
    PoissonScript s(script, 16, 2);
    ASSERT_EQ(s.error, "");
    Evaluator E;
    ASSERT_EQ(raised([&] { CGSolve::do_linear(s.problem, true, E, 1); }), "");
    int centre = 0;
    for (int n = 1; n <= s.mesh->nnodes; ++n)
      if (std::hypot(s.mesh->pos[n].x - 0.5, s.mesh->pos[n].y - 0.5) < 1e-12) centre = n;
    ASSERT_GT(centre, 0);
    EXPECT_NEAR(s.uset->nodal[1][centre], 0.0736713533, 2e-5);
  }
}
