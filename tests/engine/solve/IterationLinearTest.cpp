// The linear iteration on a small linear system the test assembles: the solution, the one-step
// stop when the first norm is small, the step limit, the first pass's tolerance factor, the
// log line, and the problem assembly's refusal without a solver strategy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/RTException.h"
#include "problem/Evaluator.h"
#include "support/DebugCapture.h"
#include "support/IterationSystem.h"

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
