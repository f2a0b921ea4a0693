// Cost of the console job machinery: one keyboard poll (a task exchange with the main
// thread) beside a bare semaphore hand-over between two threads, and a whole parse-only job
// of the adaptive example (job thread, logs, parse, close, job end on the main thread).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ConsoleIO.h"
#include "ConsoleTasks.h"
#include "KeyPoll.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "problem/TaskList.h"

namespace {

// Runs the queue on this (main) thread until done is set.
void drain_until(const std::atomic<bool>& done) {
  TaskList& tasks = task_list();
  while (!done.load()) {
    if (tasks.pushes().wait_timeout("bench", 1)) tasks.run_all(gui_thread_index);
  }
  tasks.run_all(gui_thread_index);
}

// Reference: the smallest cross-thread exchange, a post answered by a post.
void BM_SemaphoreRoundTrip(benchmark::State& state) {
  Semaphore ping, pong;
  std::atomic<bool> stop{false};
  std::thread partner([&] {
    for (;;) {
      ping.wait("partner");
      if (stop.load()) return;
      pong.post("partner");
    }
  });
  for (auto _ : state) {
    ping.post("bench");
    pong.wait("bench");
  }
  stop.store(true);
  ping.post("bench");
  partner.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SemaphoreRoundTrip)->UseRealTime();

// One poll as a job thread makes it: task 40 to the main thread and the wait for its answer
// (no key pending: standard input is /dev/null). The main thread drains the queue meanwhile.
void BM_KeyPoll(benchmark::State& state) {
  install_console_tasks(task_list());
  console_io().answers = true;
  FILE* no_keys = freopen("/dev/null", "r", stdin);
  char folder[] = "/tmp/varnoke-bench-XXXXXX";
  if (!no_keys || !mkdtemp(folder)) {
    state.SkipWithError("no input or no temporary folder");
    return;
  }
  const std::string script = std::string(folder) + "/idle.pde";
  std::ofstream(script) << "TITLE 'idle'\nEND\n";
  JobOptions options;
  options.console = true;
  std::unique_ptr<PDEThread> job = PDEThread::create(BString(script.c_str()), false, nullptr, options);
  PDEData problem;
  problem.thread = job.get();
  const int64_t polls = 20000;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread poller([&] {
      for (int64_t i = 0; i < polls; ++i) console_key_poll(&problem);
      done.store(true);
    });
    drain_until(done);
    poller.join();
  }
  static std::atomic<bool> ended{false};
  ended.store(false);
  job_ended_hook = [](PDEThread*) { ended.store(true); };
  job->request_close();
  drain_until(ended);
  job_ended_hook = nullptr;
  job.reset();
  std::string cleanup = std::string("rm -rf '") + folder + "'";
  if (std::system(cleanup.c_str()) != 0) state.SkipWithError("cleanup failed");
  state.SetItemsProcessed(state.iterations() * polls);
}
BENCHMARK(BM_KeyPoll)->UseRealTime()->Unit(benchmark::kMillisecond);

// A parse-only job of the adaptive example, start to job end.
void BM_ParseOnlyJob(benchmark::State& state) {
  install_console_tasks(task_list());
  std::ifstream in(EXAMPLES_DIR "/adaptive_lshape.pde");
  std::stringstream text;
  text << in.rdbuf();
  char folder[] = "/tmp/varnoke-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string script = std::string(folder) + "/adaptive_lshape.pde";
  std::ofstream(script) << text.str();
  JobOptions options;
  options.console = true;
  options.quiet = true;
  options.parse_only = true;
  options.exit_after_last_job = true;
  static std::atomic<bool> ended{false};
  job_ended_hook = [](PDEThread*) { ended.store(true); };
  for (auto _ : state) {
    ended.store(false);
    std::unique_ptr<PDEThread> job = PDEThread::create(BString(script.c_str()), false, nullptr, options);
    job->run_command(0);
    drain_until(ended);
  }
  job_ended_hook = nullptr;
  std::string cleanup = std::string("rm -rf '") + folder + "'";
  if (std::system(cleanup.c_str()) != 0) state.SkipWithError("cleanup failed");
}
BENCHMARK(BM_ParseOnlyJob)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
