// The step-size controller: the proposal from the error (TPOWER roots, growth at zero error),
// the dead band, the rejection and its retry length, the growth cap, the maximum step, the
// failed-solve and non-finite-error retries, and the two step floors.
#include "solve/TimeSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "problem/PDEData.h"
#include "support/Raised.h"

// Each row runs propose_step and then decide_step on one step of length h. The proposal is h times
// the TPOWER-th root of limit over error: at 16 x limit with TPOWER 4 the root of 16 is 2, so d =
// 0.05 and the step is rejected. An accepted step is smoothed as 0.8 s + 0.2 d: at 2 x limit, d is
// about 0.0841 and the next step about 0.0968.
TEST(StepDecisionTest, TheProposalFollowsTheErrorAndTheDecisionItsTable) {
  const double h = 0.1, lim = 0.002, nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double error;
    int tpower;
    double s;           // smoothed proposal before
    bool plain;
    double time_limit;
    bool failed;
    bool accepted;
    double length;      // next step when accepted, retry when not
  } cases[] = {
      {"error at the limit keeps h (dead band)", lim, 4, h, true, 0, false, true, h},
      {"zero error grows by 1.1 GROWDT, smoothed", 0, 4, h, true, 0, false, true, 0.8 * h + 0.2 * 1.1 * 1.02 * h},
      {"tiny error: growth capped at 1.25", 1e-12, 4, 1.2 * h, true, 0, false, true, 1.25 * h},
      {"a maximum step caps the growth", 1e-12, 4, 1.2 * h, true, 0.11, false, true, 0.11},
      {"error 16 x limit, TPOWER 4: d = h/2 rejects", 16 * lim, 4, h, true, 0, false, false, 0.5 * h},
      {"error 4 x limit, TPOWER 2: d = h/2 rejects", 4 * lim, 2, h, true, 0, false, false, 0.5 * h},
      {"error 8 x limit, TPOWER 3: d = h/2 rejects", 8 * lim, 3, h, true, 0, false, false, 0.5 * h},
      {"a huge error retries at 0.1 h", 1e6, 4, h, true, 0, false, false, 0.1 * h},
      {"a smaller error shrinks the step smoothly", 2 * lim, 4, h, true, 0, false, true, 0.8 * h + 0.2 * h / std::pow(2, 0.25)},
      {"after a rejection the step taken is kept", 0, 4, h, false, 0, false, true, h},
      {"a failed solve retries at 0.1 h", 0, 4, h, true, 0, true, false, 0.1 * h},
      {"a non-finite error retries at 0.1 h", nan, 4, h, true, 0, false, false, 0.1 * h},
  };
  for (const Case& c : cases) {
    // A fresh problem for each row, so no flag or limit set by one case reaches the next.
    PDEData p;
    p.terrlim = lim;
    p.settings.TPOWER = c.tpower;
    p.time_limit = c.time_limit;
    p.dt_try = h;
    p.solve_failed = c.failed;
    double s = c.s;
    const double d = TimeSolve::propose_step(p, h, c.error);
    // A NaN error gives no usable proposal, so the test passes 0.1 h itself; that row checks that
    // decide_step rejects the step and hands this length back as the retry.
    const TimeSolve::StepChoice choice = TimeSolve::decide_step(p, std::isfinite(c.error) ? d : 0.1 * h, h, c.error, s, c.plain);
    EXPECT_EQ(choice.accepted, c.accepted) << c.name;
    EXPECT_NEAR(choice.accepted ? choice.next : choice.retry, c.length, 1e-12) << c.name;
  }
}

TEST(StepDecisionTest, AFixedStepIsKeptAndALargeErrorAsks) {
  PDEData p;
  p.settings.fixed_step = 1;
  p.quiet = true;
  double s = 0.1;
  TimeSolve::StepChoice c = TimeSolve::decide_step(p, 0.001, 0.1, 0.5, s, true);
  EXPECT_TRUE(c.accepted);
  EXPECT_EQ(c.next, 0.1);
  // Without dialogs the question is the run error with its text.
  const std::string asked = raised([&] { TimeSolve::decide_step(p, 0.001, 0.1, 2.0, s, true); });
  EXPECT_NE(asked.find(TimeSolve::large_error_text), std::string::npos) << asked;
  // The error is 0 and the proposal equals the step here, so the failed solve alone has to raise
  // the message.
  p.solve_failed = 1;
  p.solve_status = -3;
  const std::string failed = raised([&] { TimeSolve::decide_step(p, 0.1, 0.1, 0, s, true); });
  EXPECT_NE(failed.find("CG Failed"), std::string::npos) << failed;
}

TEST(StepDecisionTest, TheStepFloorsStopTheRun) {
  PDEData p;
  p.dt_first = 1;
  p.dt_try = 1e-3;
  // An empty string from raised means that nothing was thrown: 1e-3 of the first step is still
  // long enough.
  EXPECT_EQ(raised([&] { TimeSolve::check_dt_floor(p); }), "");
  p.halt_threshold = 1e-2;
  std::string text = raised([&] { TimeSolve::check_dt_floor(p); });
  EXPECT_NE(text.find(TimeSolve::halt_threshold_text), std::string::npos) << text;
  // The two floors have different texts; this one must come from the threshold of 1e-2, which 1e-3
  // undercuts.
  EXPECT_EQ(text.find("temporal discontinuity"), std::string::npos) << text;
  // A threshold of 0 cannot be undercut by a positive step, which leaves the built-in floor to
  // stop the run at 1e-10.
  p.halt_threshold = 0;
  p.dt_try = 1e-10;
  text = raised([&] { TimeSolve::check_dt_floor(p); });
  EXPECT_NE(text.find("halt threshold!You may have a temporal discontinuity"), std::string::npos) << text;
}
