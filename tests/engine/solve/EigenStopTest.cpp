// An eigenvalue run stopped in the middle of a pass, as the console's "q" answered "Y" stops
// it: at the first poll of the job thread after the second pass's line (an assembly inside a
// later pass), the poll writes
// "User Interrupt" to the job log and raises the close. The run then ends through the close
// path: the log ends whole (the interrupt, the END line and the stop banner; no pass after the
// stopped one, no error), no eigenvalue file comes from the unfinished pass, the job thread
// ends, and a new run of the same script gives the unstopped run's eigenvalues (to 1e-10: the team's
// sums may round differently).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "support/SteadyJob.h"

namespace {

// The rectangle's eigenvalue problem on a small quadratic mesh, from a seeded start.
constexpr const char* rectangle_script =
    "VARIABLES u\nSELECT MODES = 4 ERRLIM = 1e-7 ORDER = 2 REGRID = OFF NGRID = 6 RANDOM_SEED = 3\n"
    "EQUATIONS u: div(grad(u)) + lambda*u = 0\nBOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u) = 0 LINE TO (2,0) NATURAL(u) = 0 LINE TO (2,1) VALUE(u) = 0 LINE TO (0,1) "
    "TO CLOSE\nEND\n";

struct StopRequest {
  std::atomic<bool> armed{false};
  std::atomic<int> fired{0};
  std::atomic<int> mode_at_stop{-1};
  std::atomic<int> passes_at_stop{-1};  // pass lines in the log when the stop came
  std::string log_path;
};
StopRequest request;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}


int count_in(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The poll hook: on the job thread, once the log holds the second pass's line, the answer
// "Y" to the console's question, as the console's poll gives it.
void stop_after_second_pass(PDEData* p) {
  if (!request.armed.load() || request.fired.load() > 0 || p->grid < 1 || !p->thread) return;
  ThreadRecord* record = find_thread_record(-1);
  if (!record || record->index != p->thread->index()) return;
  if (p->thread->log_file) fflush(p->thread->log_file);
  const std::string text = read_text(request.log_path);
  if (text.find(" Pass 2 Lambda Err=") == std::string::npos) return;
  request.fired = 1;
  request.passes_at_stop = count_in(text, " Pass ");
  request.mode_at_stop = p->current_mode;
  p->thread->log_line("User Interrupt");
  throw RTException(stop_close);
}

class EigenStopTest : public SteadyJob {
 protected:
  void SetUp() override {
    SteadyJob::SetUp();
    request.armed = false;
    request.fired = 0;
    request.mode_at_stop = -1;
    request.passes_at_stop = -1;
    request.log_path = dir.file("job_log.txt");
    PDEData::key_poll = stop_after_second_pass;
  }
  void TearDown() override {
    SteadyJob::TearDown();
    PDEData::key_poll = nullptr;
  }
};

}  // namespace

TEST_F(EigenStopTest, AQuitInThePassesEndsTheRunWithItsLogWholeAndTheNextRunSolves) {
  // The run never stopped: its eigenvalues and its pass count.
  ASSERT_TRUE(run(rectangle_script)) << log();
  const int passes = count(" Pass ");
  ASSERT_GE(passes, 4) << log();
  const std::vector<double> solved(problem().eigen_real.begin() + 1, problem().eigen_real.begin() + 5);
  close(thread);
  ASSERT_EQ(std::remove(dir.file("job_eigen.txt").c_str()), 0) << "the run writes its eigenvalue file";

  // The stopped run: the question answered "Y" at the first poll after the second pass.
  request.armed = true;
  std::ofstream(script) << rectangle_script;
  clear_front_end_calls();
  thread = make();
  thread->run_command(0);
  drain_until([&] { return closed_job().load() == thread.get(); });
  EXPECT_EQ(request.fired.load(), 1);
  EXPECT_GE(request.mode_at_stop.load(), 1) << "stopped inside the passes";
  EXPECT_EQ(thread->state.load(), PDEEnded);
  EXPECT_EQ(thread->interrupt.load(), 0);
  const std::string text = log();
  EXPECT_EQ(count_in(text, " Pass 2 Lambda Err="), 1) << text;
  EXPECT_GE(request.passes_at_stop.load(), 2);
  EXPECT_LT(request.passes_at_stop.load(), passes) << "stopped before the passes ended";
  EXPECT_EQ(count_in(text, " Pass "), request.passes_at_stop.load()) << "the stopped pass never reports: " << text;
  EXPECT_EQ(count_in(text, "GRID 1 Nodes="), 0) << text;
  EXPECT_EQ(count_in(text, "User Interrupt\n"), 1) << text;
  EXPECT_EQ(count_in(text, "***** "), 0) << text;
  EXPECT_EQ(count_in(text, "--DONE--"), 0) << text;
  // The log is whole: the interrupt line, the close's END line, then the stop banner. No
  // eigenvalue file is written from the unfinished pass.
  const size_t interrupt = text.find("User Interrupt\n"), end = text.find("END job "), banner = text.rfind(" Stop Time:");
  ASSERT_NE(end, std::string::npos) << text;
  ASSERT_NE(banner, std::string::npos) << text;
  EXPECT_LT(interrupt, end) << text;
  EXPECT_LT(end, banner) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_FALSE(std::ifstream(dir.file("job_eigen.txt")).good());
  thread.reset();

  // The next run of the same script solves as the first did.
  request.armed = false;
  ASSERT_TRUE(run(rectangle_script)) << log();
  EXPECT_EQ(count(" Pass "), passes);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(problem().eigen_real[static_cast<size_t>(k)], solved[static_cast<size_t>(k) - 1],
                1e-10 * solved[static_cast<size_t>(k) - 1]) << k;
  EXPECT_TRUE(std::ifstream(dir.file("job_eigen.txt")).good());
}
