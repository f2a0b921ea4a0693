// Stops asked for in the middle of a real steady pass. The front end's request is written, as
// its Stop menu writes it, at the first poll of the second grid pass of the sine problem:
// "Stop Now!" (stop code 108 and the halt word) ends the run as a user stop, "Stop Solver"
// (107) ends the pass's solve and the run after it with a normal end. Either way the job
// thread gets its evaluators and its signal recovery point back, and the next run of the same
// job solves the problem as a run that was never stopped does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "eval/EvaluatorPool.h"
#include "expr/ThreadWorkspace.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "support/DialogRecord.h"
#include "support/SteadyJob.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// -Laplace u = 2 pi^2 sin(pi x) sin(pi y), u = 0 on the square; a coarse start, so that the
// run regrids several times before its error is below ERRLIM.
constexpr const char* sine_script =
    "VARIABLES u\nSELECT NGRID = 4 ORDER = 2 ERRLIM = 1e-4\n"
    "EQUATIONS u: -div(grad(u)) = 2*pi^2*sin(pi*x)*sin(pi*y)\n"
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

double sine(double x, double y) { return std::sin(pi * x) * std::sin(pi * y); }

// What the test's front end asks for and what it saw at the polls of the steady driver.
struct FrontEnd {
  std::atomic<int> code{0};           // the stop code written, 0: no request
  std::atomic<bool> halt{false};      // the halt word written with it ("Stop Now!")
  std::atomic<int> at_grid{2};        // the grid pass at whose first poll the request goes
  std::atomic<int> requests{0};       // requests written
  std::atomic<int> polls_after{0};    // polls of the job after its request
  std::atomic<int> first_pool_top{-1};  // the job thread's evaluators in use at the driver's first poll
  std::atomic<bool> first_armed{false};  // its recovery point armed there
  RecoveryPoint inner{};                  // the job thread's recovery point at that poll

  void reset() {
    code = 0;
    halt = false;
    at_grid = 2;
    requests = 0;
    polls_after = 0;
    first_pool_top = -1;
    first_armed = false;
    memset(static_cast<void*>(&inner), 0, sizeof inner);
  }
};
FrontEnd front;

// The engine's poll hook: it runs first in every poll of the job's record, on the job thread
// and on its workers. Only the steady driver's polls count (its grid count is 1 or more).
void front_end_poll(PDEData* p) {
  const int grid = p->grid;
  if (grid < 1) return;
  if (front.requests.load() > 0) ++front.polls_after;
  ThreadRecord* record = find_thread_record(-1);
  const bool on_job = record && p->thread && record->index == p->thread->index();
  if (on_job && front.first_pool_top.load() < 0) {
    const ThreadWorkspace* ws = record->workspace;
    front.first_pool_top = ws && ws->pool ? ws->pool->top : 0;
    front.first_armed = record->recovery.armed;
    front.inner = record->recovery;
  }
  if (grid != front.at_grid.load() || front.code.load() == 0) return;
  int none = 0;
  if (!front.requests.compare_exchange_strong(none, 1)) return;
  // As the front end's Stop menu writes it: the stop code, then (Stop Now!) the halt word.
  p->stop_code.store(front.code.load());
  if (front.halt.load()) p->interrupt_source->store(4);
}

// The job thread's state between runs (idle): evaluators in use and its recovery point.
struct IdleState {
  int pool_top = -1;
  bool armed = false;
  RecoveryPoint recovery{};
};

class JobStopTest : public SteadyJob {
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
  // Another run of the same job, whose thread is idle.
  void run_again() {
    clear_front_end_calls();
    dialog_texts().clear();
    front.first_pool_top = -1;
    thread->run_command(0);
    drain_until_idle(0);
  }
  IdleState idle() const {
    IdleState s;
    const ThreadRecord* record = record_at(thread->index());
    if (!record) return s;
    s.pool_top = record->workspace && record->workspace->pool ? record->workspace->pool->top : 0;
    s.armed = record->recovery.armed;
    s.recovery = record->recovery;
    return s;
  }
  static bool same_point(const RecoveryPoint& a, const RecoveryPoint& b) {
    return a.armed == b.armed && memcmp(&a.env, &b.env, sizeof a.env) == 0;
  }
  int count_in(const std::string& text, const std::string& needle) const {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(JobStopTest, StopNowInTheSecondPassEndsTheRunAsAUserStop) {
  // The unstopped run first: its idle state and the solution the later run must match.
  ASSERT_TRUE(run(sine_script)) << log();
  const int passes = count("GRID ");
  ASSERT_GE(passes, 3) << "the run regrids: " << log();
  const double solved_error = l2_error(1, sine);
  EXPECT_LT(solved_error, 1e-3);
  const IdleState before = idle();
  const int pool_at_driver = front.first_pool_top.load();
  ASSERT_GE(pool_at_driver, 1) << "the driver holds its evaluator";
  EXPECT_TRUE(front.first_armed.load()) << "the driver's recovery point is armed";

  // The stopped run, on the same job thread.
  front.reset();
  front.code = 108;
  front.halt = true;
  run_again();
  const std::string text = log();
  EXPECT_EQ(front.requests.load(), 1);
  EXPECT_EQ(thread->outcome.load(), 108) << text;
  EXPECT_EQ(count_in(text, "GRID 1 Nodes="), 1) << text;
  EXPECT_EQ(count_in(text, "GRID 2 Nodes="), 0) << "the stopped pass never reports: " << text;
  // The halt is served at the poll that saw it: nothing polls after it.
  EXPECT_EQ(front.polls_after.load(), 0);
  // A user stop: the warning, the " User Interrupt" line of the stop and that of the done
  // state, no stage end.
  EXPECT_EQ(dialog_texts(), (std::vector<std::string>{"warning Interrupt: Program Stopped by User!"}));
  const std::string& after = text;
  EXPECT_EQ(count_in(after, " User Interrupt\n"), 2) << after;
  EXPECT_EQ(count_in(after, "--DONE--"), 0) << after;
  EXPECT_EQ(count_in(after, "--STOP--"), 0) << after;
  EXPECT_EQ(count_in(after, "***** "), 0) << after;
  EXPECT_EQ(thread->interrupt.load(), 0) << "the halt word is served";
  // The job thread is back where it was after the normal run.
  const IdleState stopped_idle = idle();
  EXPECT_EQ(stopped_idle.pool_top, before.pool_top) << "every evaluator is returned";
  EXPECT_TRUE(stopped_idle.armed);
  EXPECT_FALSE(same_point(stopped_idle.recovery, front.inner)) << "not the driver's recovery point";
  EXPECT_TRUE(same_point(stopped_idle.recovery, before.recovery)) << "the job thread's own recovery point";

  // The next run of the same job solves the problem as the first did.
  front.reset();
  run_again();
  ASSERT_EQ(thread->outcome.load(), 0) << log();
  EXPECT_EQ(front.first_pool_top.load(), pool_at_driver) << "no evaluator left from the stopped run";
  EXPECT_NEAR(l2_error(1, sine), solved_error, 1e-12 + 1e-9 * solved_error);
  EXPECT_NEAR(value_at(1, 0.5, 0.5), 1, 1e-3);
  EXPECT_EQ(count("GRID "), passes) << "the new run passes as the first";
}

TEST_F(JobStopTest, StopSolverInTheSecondPassFinishesThePassAndEndsTheRun) {
  ASSERT_TRUE(run(sine_script)) << log();
  const int passes = count("GRID ");
  ASSERT_GE(passes, 3) << log();
  const double solved_error = l2_error(1, sine);
  const IdleState before = idle();
  const int pool_at_driver = front.first_pool_top.load();

  front.reset();
  front.code = 107;
  run_again();
  const std::string text = log();
  EXPECT_EQ(front.requests.load(), 1);
  EXPECT_EQ(thread->outcome.load(), 0) << "a solver stop ends the run normally: " << text;
  EXPECT_EQ(problem().stop_code.load(), 107);
  const std::string& after = text;
  // The stopped pass reports its grid line, no pass follows it, the stage ends once.
  EXPECT_EQ(count_in(after, "GRID 2 Nodes="), 1) << after;
  EXPECT_EQ(count_in(after, "GRID 3 Nodes="), 0) << after;
  EXPECT_EQ(count_in(after, "--DONE-- "), 1) << after;
  EXPECT_EQ(count_in(after, "--STOP--"), 0) << after;
  EXPECT_EQ(count_in(after, " User Interrupt\n"), 1) << "the done state notes the stop code: " << after;
  EXPECT_EQ(count_in(after, "***** "), 0) << after;
  EXPECT_TRUE(dialog_texts().empty());
  const IdleState stopped_idle = idle();
  EXPECT_EQ(stopped_idle.pool_top, before.pool_top);
  EXPECT_TRUE(same_point(stopped_idle.recovery, before.recovery));

  front.reset();
  run_again();
  ASSERT_EQ(thread->outcome.load(), 0) << log();
  EXPECT_EQ(front.first_pool_top.load(), pool_at_driver);
  EXPECT_NEAR(l2_error(1, sine), solved_error, 1e-12 + 1e-9 * solved_error);
  EXPECT_NEAR(value_at(1, 0.5, 0.5), 1, 1e-3);
}

// A new job in the same process after a stopped one solves its problem.
TEST_F(JobStopTest, ANewJobAfterAStoppedOneSolvesItsProblem) {
  std::ofstream(script) << sine_script;
  clear_front_end_calls();
  thread = make();
  front.reset();
  front.code = 108;
  front.halt = true;
  thread->run_command(0);
  drain_until_idle(1);
  ASSERT_EQ(thread->outcome.load(), 108) << log();
  close(thread);
  front.reset();
  ASSERT_TRUE(run(sine_script)) << log();
  EXPECT_EQ(thread->outcome.load(), 0);
  EXPECT_LT(l2_error(1, sine), 1e-3);
  EXPECT_NEAR(value_at(1, 0.5, 0.5), 1, 1e-3);
}

}  // namespace
