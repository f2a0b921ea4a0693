// Whole backward-difference steps on parsed problems: the order of accuracy of each TORDER
// measured by halving a fixed step of du/dt = -u (a global variable), the level shift, and the
// controlled run of a heat-equation mode whose error and step count follow the error limit.
#include "solve/TimeSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "support/ConvergenceRates.h"
#include "support/DebugCapture.h"
#include "support/FieldL2.h"
#include "support/TimeStepSystem.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// u stays 0; the global g decays: dg/dt = -g.
std::string decay_script(int torder) {
  return "SELECT FIXDT TORDER = " + std::to_string(torder) +
         "\nVARIABLES u\nGLOBAL VARIABLES g\nEQUATIONS u: div(grad(u)) = 0 g: dt(g) = -g\n"
         "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nTIME 0 TO 1\nEND";
}

// u_t = u_xx with u = 0 at x = 0 and natural conditions elsewhere: the mode
// u = exp(-9 pi^2 t / 4) sin(3 pi x / 2) on the square (constant in y).
std::string rod_script(double terrlim, int torder) {
  char text[512];
  snprintf(text, sizeof text,
           "SELECT TERRLIM = %g TORDER = %d\nVARIABLES u\nEQUATIONS u: dt(u) = div(grad(u))\n"
           "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) VALUE(u)=0 LINE TO CLOSE\n"
           "TIME 0 TO 0.05\nEND",
           terrlim, torder);
  return text;
}

}  // namespace

TEST(TimeStepTest, AFixedStepConvergesAtTheOrderOfTheFormula) {
  const double exact = std::exp(-1.0);
  for (int torder : {1, 2, 3}) {
    ConvergenceRates rates("TORDER " + std::to_string(torder));
    for (int steps : {20, 40, 80}) {
      TimeStepSystem t(decay_script(torder), 2, 1);
      ASSERT_EQ(t.s.error, "");
      ASSERT_EQ(t.p.global_count, 1);
      ASSERT_TRUE(t.p.settings.fixed_step);
      const double h = 1.0 / steps;
      t.seed_global(1, 0, h, [](double x) { return std::exp(-x); }, [](double x) { return -std::exp(-x); });
      DebugCapture debug;
      EXPECT_EQ(t.run_to(1.0), steps);
      // A linear group takes one iteration; the report names the global.
      EXPECT_NE(debug.text().find("EQset 1 Linear Step 1 of 1 DNORM="), std::string::npos);
      EXPECT_NE(debug.text().find("Global 1(G)\nRMS Time Errors: "), std::string::npos);
      EXPECT_EQ(t.rejections, 0);
      EXPECT_NEAR(t.p.time_new, 1.0, 1e-12);
      const double e = std::fabs(t.p.uset->global_values[1] - exact);
      rates.add(steps, 1, FieldErrors{e, e}, e);
    }
    const double slope = rates.slope(&ConvergenceRates::Row::l2);
    printf("TORDER %d: slope %.3f\n", torder, slope);
    EXPECT_NEAR(slope, torder, 0.15) << torder;
  }
}

TEST(TimeStepTest, TheShiftRotatesTheLevelsAndStartsFromTheLastOne) {
  TimeStepSystem t(decay_script(2), 2, 1);
  ASSERT_EQ(t.s.error, "");
  PDEData& p = t.p;
  SolutionSet* sets[4] = {p.uset.get(), p.usetn.get(), p.usetm.get(), p.usetl.get()};
  const double* storage[4];
  for (int k = 0; k < 4; ++k) {
    sets[k]->nodal[1][1] = 10 + k;
    sets[k]->global_values[1] = 20 + k;
    storage[k] = &sets[k]->nodal[1][1];
  }
  p.uset->global_rates[1] = -5;
  p.time_new = 4, p.time_now = 3, p.time_prev = 2, p.time_prev2 = 1, p.dt_try = 1;
  TimeSolve::timeshift(p);
  // "usetn" holds the new level's storage, "usetm" and "usetl" the older ones.
  EXPECT_EQ(&p.usetn->nodal[1][1], storage[0]);
  EXPECT_EQ(&p.usetm->nodal[1][1], storage[1]);
  EXPECT_EQ(&p.usetl->nodal[1][1], storage[2]);
  EXPECT_EQ(&p.uset->nodal[1][1], storage[3]);
  EXPECT_EQ(p.uset->nodal[1][1], 10);
  EXPECT_EQ(p.usetm->nodal[1][1], 11);
  EXPECT_EQ(p.usetl->global_values[1], 22);
  EXPECT_EQ(p.uset->global_values[1], 20);
  EXPECT_EQ(p.usetn->global_rates[1], -5);
  EXPECT_EQ(p.time_now, 4);
  EXPECT_EQ(p.time_prev, 3);
  EXPECT_EQ(p.time_prev2, 2);
  EXPECT_EQ(p.dt_last, 1);
}

TEST(TimeStepTest, TheControlledRodFollowsTheErrorLimit) {
  auto exact = [](double x, double t) { return std::exp(-9 * pi * pi * t / 4) * std::sin(1.5 * pi * x); };
  const double size = std::exp(-9 * pi * pi * 0.05 / 4) / std::sqrt(2.0);  // L2 norm of the answer
  for (int torder : {2, 3}) {
    int previous_steps = 0;
    double previous_error = 0;
    for (double terrlim : {4e-4, 2e-4, 1e-4}) {
      TimeStepSystem t(rod_script(terrlim, torder), 16, 2);
      ASSERT_EQ(t.s.error, "");
      t.p.terrlim = terrlim;
      t.set_field(1, [](double x, double) { return std::sin(1.5 * pi * x); });
      t.start(0, 1e-4);
      DebugCapture debug;
      const int steps = t.run_to(0.05);
      EXPECT_NE(debug.text().find("CYCLE 5 Max Time Err="), std::string::npos);
      ASSERT_NEAR(t.p.time_new, 0.05, 1e-12);
      const double e = field_l2_error(t.s.slot, 1, [&](double x, double) { return exact(x, 0.05); }) / size;
      printf("TORDER %d TERRLIM %g: %d steps, %d rejected, relative L2 error %.3e\n", torder, terrlim, steps,
             t.rejections, e);
      EXPECT_LT(e, 0.01) << terrlim;
      if (previous_steps > 0) {
        EXPECT_GT(steps, previous_steps) << torder << " " << terrlim;
        EXPECT_LT(e, previous_error) << torder << " " << terrlim;
      }
      previous_steps = steps;
      previous_error = e;
    }
  }
}

TEST(TimeStepTest, ATooLongFirstStepIsRejectedAndRetriedShorter) {
  // A first step of 0.01 is far longer than TERRLIM allows for the mode: once four levels
  // give an estimate, steps are rejected and retried shorter, and the run still ends on time.
  // (This plain driver takes its first two steps without an estimate, which costs about 2 %
  // of the answer; the start-up test of the time driver is what controls those.)
  TimeStepSystem t(rod_script(1e-4, 2), 16, 2);
  ASSERT_EQ(t.s.error, "");
  t.p.terrlim = 1e-4;
  t.set_field(1, [](double x, double) { return std::sin(1.5 * pi * x); });
  t.start(0, 0.01);
  DebugCapture debug;
  t.run_to(0.05);
  EXPECT_NEAR(t.p.time_new, 0.05, 1e-12);
  const double size = std::exp(-9 * pi * pi * 0.05 / 4) / std::sqrt(2.0);
  const double e = field_l2_error(t.s.slot, 1, [&](double x, double) {
    return std::exp(-9 * pi * pi * 0.05 / 4) * std::sin(1.5 * pi * x);
  }) / size;
  printf("first step 0.01: %d cycles, %d rejected, relative L2 error %.3e\n", t.cycles, t.rejections, e);
  EXPECT_GT(t.rejections, 0);
  EXPECT_LT(e, 0.05);
  // The spatial error of the new level: quadratics on 16 x 16 cells resolve the mode well
  // inside the default limit.
  BorrowedEvaluator E(-1, *t.s.mesh, t.p.uset.get(), t.p.time_new);
  TimeSolve::tmeasure(t.p, *E);
  EXPECT_GT(t.p.rms_error, 0);
  EXPECT_LT(t.p.rms_error, t.p.xerrlim);
  EXPECT_GE(t.p.max_error, t.p.rms_error);
}

TEST(TimeStepTest, OnlyVariablesWithoutAGivenInitialRateTakeTheNewDerivative) {
  TimeStepSystem t(decay_script(2), 2, 1);
  ASSERT_EQ(t.s.error, "");
  PDEData& p = t.p;
  p.usetn->nodal_rates[1].fill(1.0);
  p.uset->nodal_rates[1].fill(2.0);
  p.usetn->global_rates[1] = 3;
  p.uset->global_rates[1] = 4;
  p.variables[1].has_initial_rate = 1;  // the field's initial rate was given
  TimeSolve::reset_dtinit(p, *p.usetn, *p.uset);
  EXPECT_EQ(p.usetn->nodal_rates[1][1], 1.0);
  EXPECT_EQ(p.usetn->global_rates[1], 4.0);
}

TEST(TimeStepTest, ASolveStoppedAtItsIterationLimitIsDampedAtMostThreeTimes) {
  // Two solver iterations cannot solve the rod's system: the linear group takes its one
  // iteration, damped (0.1 in the first), and at most three more.
  TimeStepSystem t(rod_script(1e-3, 2), 16, 2);
  ASSERT_EQ(t.s.error, "");
  ASSERT_EQ(t.s.strategy.direct, 0);
  t.set_field(1, [](double x, double) { return std::sin(1.5 * pi * x); });
  t.start(0, 1e-4);
  t.solver_limit = 2;
  DebugCapture debug;
  t.cycle(0.05);
  const std::string text = debug.text();
  EXPECT_NE(text.find("CG FlagILimit it=2 limit=2 "), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("backtrack=0.1\n"), std::string::npos);
  EXPECT_NE(text.find("EQset 1 Linear Step 4 of 4 DNORM="), std::string::npos);
  EXPECT_EQ(text.find("Linear Step 5 "), std::string::npos);
}
