// A stop asked for in the middle of a time run, as the front end's Stop menu writes it: a stop
// code above 102 ends the step and the loop at the cycle that sees it; the stage ends with
// "--STOP--", the files already written stay whole, the job thread gets its evaluators back,
// and the next run of the same job runs to its end time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "eval/EvaluatorPool.h"
#include "expr/ThreadWorkspace.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "support/HeatLadder.h"
#include "support/SteadyJob.h"

namespace {

// The rod of the heat_rod example, to t = 0.05, tables at t = 0.01 and 0.05.
constexpr const char* rod_script =
    "TITLE 'rod'\nCOORDINATES CARTESIAN1\nVARIABLES u\nEQUATIONS u: dt(u) = div(grad(u))\n"
    "INITIAL VALUES u = sin(3*pi*x/2)\n"
    "BOUNDARIES REGION 1 START(0) POINT VALUE(u) = 0 LINE TO (1)\n"
    "TIME 0 TO 0.05\nPLOTS FOR T = 0.01 0.05 TABLE(u) POINTS=(11) EXPORT\nEND\n";

constexpr double stop_after = 0.02;

struct FrontEnd {
  std::atomic<int> code{0};      // the stop code to write, 0: none
  std::atomic<int> requests{0};  // requests written
  std::atomic<double> asked_at{0};  // the time level when it was written
  void reset() {
    code = 0;
    requests = 0;
    asked_at = 0;
  }
};
FrontEnd front;

// The engine's poll hook: once the run is past stop_after, the stop code is written once.
void front_end_poll(PDEData* p) {
  if (front.code.load() == 0 || !(p->current_time > stop_after)) return;
  int none = 0;
  if (!front.requests.compare_exchange_strong(none, 1)) return;
  front.asked_at = p->current_time;
  p->stop_code.store(front.code.load());
}

class TimeStopTest : public SteadyJob {
protected:
  void SetUp() override {
    SteadyJob::SetUp();
    front.reset();
    PDEData::key_poll = front_end_poll;
  }
  void TearDown() override {
    SteadyJob::TearDown();
    PDEData::key_poll = nullptr;
  }
  void run_again() {
    clear_front_end_calls();
    thread->run_command(0);
    drain_until_idle(0);
  }
  int pool_top() const {
    const ThreadRecord* record = record_at(thread->index());
    return record && record->workspace && record->workspace->pool ? record->workspace->pool->top : -1;
  }
  static int count_in(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  std::vector<double> table(int k) {
    return heat_ladder::data_block(TempDir::read_file(dir.file("job_01_" + std::to_string(k) + ".tbl")), "u");
  }
};

TEST_F(TimeStopTest, AStopRequestEndsTheStepLoopAndLeavesTheFilesWhole) {
  // The run to its end first.
  std::ofstream(script) << rod_script;
  clear_front_end_calls();
  thread = make();
  thread->run_command(0);
  drain_until_idle(1);
  ASSERT_EQ(thread->outcome.load(), 0) << log();
  const std::vector<double> whole = table(1);
  ASSERT_EQ(whole.size(), 11u) << log();
  EXPECT_EQ(problem().current_time, 0.05);
  const int idle_top = pool_top();

  // The stopped run.
  front.reset();
  front.code = 103;
  run_again();
  const std::string text = log();
  EXPECT_EQ(front.requests.load(), 1) << text;
  EXPECT_EQ(count_in(text, "--STOP--"), 1) << text;
  EXPECT_EQ(count_in(text, "***** "), 0) << text;
  // The request came during a step's solves: that step is abandoned (never logged) and no
  // step follows it.
  const auto steps = heat_ladder::steps_of(text);
  ASSERT_FALSE(steps.empty());
  EXPECT_GT(front.asked_at.load(), stop_after);
  EXPECT_GT(steps.back().first, 0.01);
  EXPECT_LT(steps.back().first, front.asked_at.load()) << text;
  // The table written before the stop is whole and the same as the run to the end gave.
  const std::vector<double> before_stop = table(1);
  ASSERT_EQ(before_stop.size(), 11u);
  for (size_t j = 0; j < before_stop.size(); ++j) EXPECT_EQ(before_stop[j], whole[j]) << j;
  EXPECT_EQ(pool_top(), idle_top) << "every evaluator is returned";

  // The next run of the same job runs to its end.
  front.reset();
  run_again();
  EXPECT_EQ(thread->outcome.load(), 0) << log();
  EXPECT_EQ(problem().current_time, 0.05);
  EXPECT_EQ(table(2).size(), 11u);
}

}  // namespace
