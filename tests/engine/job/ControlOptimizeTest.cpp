// The start of an optimisation run through a job: the search's tolerance from ERRLIM or
// OPTERRLIM, and the first point written into the optimised parameter.
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "job/Control.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "support/JobRun.h"

namespace {

// What the optimisation stage saw when it started the search.
double seen_opterrlim = -1;
std::vector<double> seen_point;
bool seen_started = false;

void watched_optimize(PDEData* p) {
  Control::do_optimize(p);
  seen_opterrlim = p->settings.OPTERRLIM;
  seen_point = p->optimise_point;
  seen_started = p->thread && p->thread->optimizer.started();
}

class ControlOptimizeTest : public JobRun {
protected:
  void SetUp() override {
    JobRun::SetUp();
    stages = passing_stages();
    stages.optimize = watched_optimize;
    stages.finalplots = [](PDEData*) { return static_cast<int>(PDEEndStage); };
    stages.nextstage = [](PDEData*) { return static_cast<int>(PDEDone); };
    seen_opterrlim = -1;
    seen_point.clear();
    seen_started = false;
  }
};

}  // namespace

TEST_F(ControlOptimizeTest, TheSearchTakesItsToleranceFromErrlimUnlessOpterrlimIsGiven) {
  struct Case {
    const char* select;
    double opterrlim;
  } cases[] = {
      {"", 2e-7},                          // ERRLIM 0.002 by default
      {"SELECT ERRLIM = 1e-3\n", 1e-7},
      {"SELECT OPTERRLIM = 1e-5\n", 1e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    std::ofstream(script) << "TITLE 'opt'\n" << c.select
                          << "VARIABLES u\nDEFINITIONS p = 1\nEQUATIONS u: div(grad(u)) + p = 0\nBOUNDARIES\n"
                             "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                             "MINIMIZE (p - 2)^2 VS p(3, 2)\nEND\n";
    clear_front_end_calls();
    auto thread = make();
    thread->run_command(0);
    drain_until_idle(1);
    EXPECT_TRUE(seen_started);
    EXPECT_NEAR(seen_opterrlim, c.opterrlim, 1e-12 * c.opterrlim);
    // The first point is the last vertex: start + step/2.
    EXPECT_EQ(seen_point, std::vector<double>{4.0});
    close(thread);
  }
}
