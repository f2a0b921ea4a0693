// Tests of SELECT THREADS in job runs: it sets the job's worker count, within the cap.
#include <string>

#include <gtest/gtest.h>

#include "job/PDEThread.h"
#include "support/SteadyJob.h"

namespace {

std::string with_threads(int n) {
  return "VARIABLES u\nSELECT THREADS = " + std::to_string(n) +
         "\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x LINE TO (1,0) TO (1,1) "
         "TO (0,1) TO CLOSE\nEND\n";
}

class JobThreadsSelect : public SteadyJob {};

TEST_F(JobThreadsSelect, TheSelectorSetsTheWorkerCountWithinTheCap) {
  const struct {
    int selected, workers;
  } cases[] = {{1, 1}, {3, 3}, {99, 24}};
  for (const auto& c : cases) {
    ASSERT_TRUE(run(with_threads(c.selected))) << log();
    EXPECT_EQ(thread->threads, c.workers) << c.selected;
    EXPECT_NE(log().find(" " + std::to_string(c.workers) + " Threads "), std::string::npos) << log();
  }
}

}  // namespace
