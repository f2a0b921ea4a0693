// The Newton iteration on a small nonlinear system the test assembles: quadratic convergence
// to a manufactured solution ending with full steps, exactness for a linear solution, the same
// steps and fractions for a scaled problem, the step count rules, the merit-0 stop, failed
// solves and signals, the log lines and the console marks.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/RTException.h"
#include "problem/Evaluator.h"
#include "support/DebugCapture.h"
#include "support/IterationSystem.h"
#include "support/LogCapture.h"

namespace {

double exact(double x) { return 0.4 * std::exp(x) * std::sin(2 * x) + 0.2; }

struct NewtonRun {
  std::vector<double> fractions, norms;
  int steps = 0;
  std::string debug;
};

NewtonRun newton(IterationSystem& s) {
  DebugCapture debug;
  Evaluator E;
  CGSolve::do_nonlinear(s.p, E, 1);
  NewtonRun r;
  r.debug = debug.text();
  r.fractions = debug_values(r.debug, "N-R STEP FRACTION=", "FRACTION=");
  r.norms = debug_values(r.debug, "NEWTON STEP", "XNORM=");
  r.steps = s.lines_with("Newton Step");
  return r;
}

}  // namespace

TEST(NewtonIterationTest, ConvergesQuadraticallyToTheManufacturedSolutionWithFullSteps) {
  IterationSystem s(15);
  s.manufacture(exact);
  const NewtonRun r = newton(s);
  EXPECT_LT(s.max_error(exact), 1e-9);
  ASSERT_GE(r.norms.size(), 3u);
  EXPECT_EQ(r.fractions.back(), 1);
  EXPECT_EQ(r.fractions[r.fractions.size() - 2], 1);
  // r(k+1) / r(k)^2 over the steps whose norms are above rounding.
  for (size_t k = 0; k + 1 < r.norms.size(); ++k) {
    if (r.norms[k + 1] < 1e-12) break;
    const double ratio = r.norms[k + 1] / (r.norms[k] * r.norms[k]);
    printf("step %zu: norm %.3e ratio %.3e\n", k + 2, r.norms[k + 1], ratio);
    if (r.norms[k] < 0.1) {
      EXPECT_LT(ratio, 10.0) << "step " << k + 2;
    }
  }
  EXPECT_LE(r.norms.back(), 0.002 * 0.001);
}

TEST(NewtonIterationTest, LinearSolutionIsExactToTolerance) {
  IterationSystem s(12);
  s.manufacture([](double x) { return x; });
  for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(s.f[i], -2 * s.x(i), 1e-9);  // -((1+x^2) 1)' = -2x
  newton(s);
  EXPECT_LT(s.max_error([](double x) { return x; }), 1e-12);
}

TEST(NewtonIterationTest, ScaledProblemTakesTheSameStepsAndFractions) {
  // Started from the line between the boundary values: a zero start has no range, and the
  // trial steps' floor of 0.01 is then absolute.
  NewtonRun reference;
  {
    IterationSystem s(15);
    s.manufacture(exact);
    s.start_linear();
    reference = newton(s);
  }
  EXPECT_GT(reference.steps, 3);
  for (double scale : {1e-6, 1e6}) {
    IterationSystem s(15);
    s.scale = scale;
    s.manufacture(exact);
    s.start_linear();
    const NewtonRun r = newton(s);
    EXPECT_EQ(r.steps, reference.steps) << scale;
    ASSERT_EQ(r.fractions.size(), reference.fractions.size()) << scale;
    for (size_t i = 0; i < r.fractions.size(); ++i)
      EXPECT_NEAR(r.fractions[i], reference.fractions[i], 1e-6) << scale << " trial " << i;
    EXPECT_LT(s.max_error(exact), 1e-9 * scale);
  }
}

TEST(NewtonIterationTest, StepLimitsAllowTwoStepsAtLeast) {
  for (int limit : {1, 2, 3}) {
    IterationSystem s(15);
    s.manufacture(exact);
    s.p.settings.NEWTON = limit;
    EXPECT_EQ(newton(s).steps, std::max(limit, 2)) << limit;
  }
  IterationSystem s(15);
  s.manufacture(exact);
  s.p.settings.NEWTON = 0;  // 0 means 40: runs to convergence
  const NewtonRun r = newton(s);
  EXPECT_GT(r.steps, 3);
  EXPECT_LT(r.steps, 40);
}

// The outcome says whether the convergence test was met or the step limit ended the steps.
TEST(NewtonIterationTest, TheOutcomeTellsAStepLimitFromConvergence) {
  struct Case {
    int limit;
    bool converged;
  };
  for (const Case& c : {Case{2, false}, Case{0, true}}) {
    SCOPED_TRACE(c.limit);
    IterationSystem s(15);
    s.manufacture(exact);
    s.p.settings.NEWTON = c.limit;
    Evaluator E;
    DebugCapture debug;
    const CGSolve::Outcome outcome = CGSolve::do_nonlinear(s.p, E, 1);
    EXPECT_EQ(outcome.converged, c.converged);
    EXPECT_EQ(outcome.steps, s.lines_with("Newton Step"));
    EXPECT_DOUBLE_EQ(outcome.error, CGSolve::convergence(s.p));
    EXPECT_DOUBLE_EQ(outcome.target, 0.002 * 0.001);
    EXPECT_EQ(outcome.error <= outcome.target, c.converged) << outcome.error;
  }
}

TEST(NewtonIterationTest, ZeroMeritStopsTheSolves) {
  IterationSystem s(8);
  s.nonlinear = false;
  s.manufacture([](double x) { return 3 * x - 1; });
  s.residual_override = [](DVector& r) { r.fill(0.0); };
  const NewtonRun r = newton(s);
  EXPECT_EQ(r.steps, 2);
  EXPECT_EQ(s.matrix_builds, 1);  // the set-up only: step 2 assembles nothing
  EXPECT_EQ(s.p.merit, 0);
  // A vanished residual is a solution, whatever the step limit.
  s.p.settings.NEWTON = 2;
  Evaluator E;
  DebugCapture debug;
  EXPECT_TRUE(CGSolve::do_nonlinear(s.p, E, 1).converged);
}

TEST(NewtonIterationTest, NotANumberIsAFailedStepNeverApplied) {
  IterationSystem s(8);
  s.manufacture(exact);
  s.residual_override = [](DVector& r) { r[3] = std::nan(""); };
  Evaluator E;
  try {
    CGSolve::do_nonlinear(s.p, E, 1);
    FAIL() << "no error";
  } catch (const RTException& e) {
    // A run error naming the step, the grid and what is not a number; no internal-error text.
    EXPECT_STREQ(e.message(), "Newton step 1 on grid 0: the increment of the equations is not a number");
    EXPECT_EQ(e.category(), stop_exec);
  }
  for (int i = 1; i <= s.n; ++i) EXPECT_EQ(s.set.nodal[1][i], 0);
  EXPECT_EQ(s.lines_with("Newton step 1 on grid 0: the increment of the equations is not a number"), 1);
}

TEST(NewtonIterationTest, SignalInTheAssemblyEndsTheDriverWithItsName) {
  // Both iterations: the recovery names the driver the signal ended.
  struct Case {
    const char* name;
    bool nonlinear;
  };
  for (const Case& c : {Case{"CGSolve::do_nonlinear", true}, Case{"CGSolve::do_linear", false}}) {
    SCOPED_TRACE(c.name);
    IterationSystem s(8);
    s.nonlinear = c.nonlinear;
    s.manufacture(exact);
    // (A fault deep inside the assembly leaves the memory of the frames it jumps over.)
    s.fault_in_matrix = true;
    Evaluator E;
    LogCapture capture;
    try {
      if (c.nonlinear)
        CGSolve::do_nonlinear(s.p, E, 1);
      else
        CGSolve::do_linear(s.p, true, E, 1);
      ADD_FAILURE() << "no error";
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), stop_exec);
    }
    EXPECT_NE(capture.text().find(std::string("Error in ") + c.name + ": "), std::string::npos) << capture.text();
  }
}

TEST(NewtonIterationTest, LogLinesAndConsoleMarks) {
  IterationSystem s(6);
  s.manufacture(exact);
  s.p.settings.NEWTON = 2;
  s.p.console = true;
  s.p.grid_dots = 48;
  testing::internal::CaptureStdout();
  const NewtonRun r = newton(s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "..\n(50)");
  ASSERT_EQ(s.log.size(), 2u);
  char expected[128];
  BString value;
  value.set_real(CGSolve::convergence(s.p));  // the last step's increment and ranges
  // The first step's debug line carries the limit and the merit; later ones the norms.
  EXPECT_NE(r.debug.find("NEWTON STEP 1/2 NORM="), std::string::npos) << r.debug;
  EXPECT_NE(r.debug.find("NEWTON STEP 2 XNORM="), std::string::npos) << r.debug;
  EXPECT_EQ(s.log[0].rfind("(1)Newton Step 1 Error=", 0), 0u) << s.log[0];
  snprintf(expected, sizeof expected, "(1)Newton Step 2 Error=%s Direct(0)\n", value.c_str());
  EXPECT_EQ(s.log[1], expected);
}

TEST(NewtonIterationTest, BacktrackingCandidates) {
  struct Case {
    int trial;
    double lambda, lambda2, f, f2, f0, g, expected;
  };
  const Case cases[] = {
      // Quadratic model: 0.5 g / (f - f0 + g).
      {1, 1, 1, 3, 0, 1, 1, 0.5 * 1 / 3.0},
      // A tenth of the fraction bounds it from below.
      {1, 1, 1, 100, 0, 1, 1, 0.1},
      // Cubic with a = 0: g / (2b), b = 4.
      {2, 0.5, 1, 1.5, 4, 1, 1, 0.125},
      // Negative discriminant: the quadratic candidate 0.98, capped at half the fraction
      // (the cubic root would be no number and give a tenth).
      {2, 0.5, 1, 0.51, 0.03, 1, 1, 0.25},
      // An ordinary cubic step.
      {2, 0.5, 1, 2, 3, 1, 1, -1},
  };
  for (const Case& c : cases) {
    // The cases of the two cubic branches: check that they are those branches.
    if (c.trial == 2) {
      const double s = -c.g, r1 = c.f - c.f0 - c.lambda * s, r2 = c.f2 - c.f0 - c.lambda2 * s;
      const double a = (r1 / (c.lambda * c.lambda) - r2 / (c.lambda2 * c.lambda2)) / (c.lambda - c.lambda2);
      const double b = (-c.lambda2 * r1 / (c.lambda * c.lambda) + c.lambda * r2 / (c.lambda2 * c.lambda2)) /
                       (c.lambda - c.lambda2);
      if (c.f2 == 4) {
        EXPECT_EQ(a, 0);
      }
      if (c.f2 == 0.03) {
        EXPECT_LT(b * b - 3 * a * s, 0);
      }
      if (c.expected < 0) {
        const double cubic = (std::sqrt(b * b - 3 * a * s) - b) / (3 * a);
        EXPECT_DOUBLE_EQ(CGSolve::backtrack(c.trial, c.lambda, c.lambda2, c.f, c.f2, c.f0, c.g),
                         std::max(0.1 * c.lambda, std::min(cubic, 0.5 * c.lambda)));
        continue;
      }
    }
    EXPECT_DOUBLE_EQ(CGSolve::backtrack(c.trial, c.lambda, c.lambda2, c.f, c.f2, c.f0, c.g), c.expected)
        << c.trial << " " << c.f << " " << c.f2;
  }
}
