// Test helper: a job thread run from the test's main thread, which drains the task queue as
// the console program does and joins the thread when it asks to be closed (task 8).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "job/JobFrontEnd.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/TaskList.h"
#include "support/DialogRecord.h"
#include "support/TempDir.h"

// The job thread the last close task joined.
inline std::atomic<PDEThread*>& closed_job() {
  static std::atomic<PDEThread*> job{nullptr};
  return job;
}

// Task 8 as the shell runs it: join the job thread; the test then deletes it.
inline void close_job_task(const TaskRecord& r) {
  auto* thread = static_cast<PDEThread*>(r.pointer2);
  thread->wait();
  closed_job() = thread;
}

// The stage table with the stages that are not built yet (meshing, analysis, solve) replaced
// by ones that succeed at once, so that a job walks every state.
inline JobStages passing_stages() {
  JobStages stages;
  stages.gridgen = [](PDEData*) { return static_cast<int>(PDEGridded); };
  stages.analyze = [](PDEData*) { return static_cast<int>(PDEAnalyzed); };
  stages.runjob = [](PDEData*) { return static_cast<int>(PDESolved); };
  return stages;
}

class JobRun : public ::testing::Test {
protected:
  void SetUp() override {
    task_list().set_handler(task_close_job, close_job_task);
    closed_job() = nullptr;
    clear_front_end_calls();
    dialog_texts().clear();
    script = dir.file("job.pde");
  }
  std::unique_ptr<PDEThread> make() {
    closed_job() = nullptr;  // a new thread may take the address of one closed before
    auto thread = PDEThread::create(BString(script.c_str()), false, nullptr, options, stages);
    EXPECT_TRUE(thread && !thread->failed);
    return thread;
  }
  // Console-form loop: runs queued tasks until done() holds.
  template <class Done> void drain_until(Done done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      if (task_list().pushes().wait_timeout("JobRun", 1)) task_list().run_all(gui_thread_index);
    }
    task_list().run_all(gui_thread_index);
    ASSERT_TRUE(done());
  }
  // Waits until the thread is idle again after idle_count earlier idles.
  void drain_until_idle(int idle_count) {
    drain_until([&] {
      auto calls = front_end_calls();
      return std::count(calls.begin(), calls.end(), "activetab 0") > idle_count;
    });
  }
  void close(std::unique_ptr<PDEThread>& thread) {
    thread->request_close();
    drain_until([&] { return closed_job().load() == thread.get(); });
    EXPECT_EQ(thread->state.load(), PDEEnded);
    EXPECT_EQ(thread->interrupt.load(), 0);
    thread.reset();
  }

  TempDir dir;
  std::string script;
  JobOptions options;
  JobStages stages = passing_stages();
};
