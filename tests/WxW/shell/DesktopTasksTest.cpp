// The desktop task bodies: a worker's heap summary and dump run on the GUI thread (tasks 38
// and 39) and hand back the GUI thread's answer; the exit task (11) clears the running flag.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/HeapReport.h"
#include "base/ThreadTable.h"
#include "problem/TaskList.h"
#include "shell/DesktopTasks.h"
#include "shell/MainWindow.h"
#include "shell/PageStack.h"
#include "support/FnThread.h"
#include "support/GuiLoop.h"

namespace {

std::string contents(FILE* file) {
  fflush(file);
  std::string out;
  const long end = ftell(file);
  rewind(file);
  out.resize(static_cast<size_t>(end));
  if (end > 0 && fread(out.data(), 1, static_cast<size_t>(end), file) != static_cast<size_t>(end)) out.clear();
  return out;
}

class DesktopTasksTest : public testing::Test {
protected:
  void SetUp() override {
    frame_ = new wxw::MainWindow(wxw::DisplayArea{0, 0, 800, 600}, "Varnoke8");
    global_data().notebook = new wxw::PageStack(frame_);
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    global_data().notebook = nullptr;
    run_until([] { return wxw::main_frame() == nullptr; }, 2);
  }
  wxw::MainWindow* frame_ = nullptr;
};

TEST_F(DesktopTasksTest, AWorkersHeapReportsRunOnTheGuiThread) {
  FILE* direct = tmpfile();
  FILE* queued = tmpfile();
  const bool here = global_data().heapsummary(direct, "here");
  std::atomic<int> answer{-1};
  std::atomic<bool> dumped{false};
  FnThread worker([&] {
    answer = global_data().heapsummary(queued, "there") ? 1 : 0;
    global_data().heapdump(queued, "there", false);
    dumped = true;
  });
  ASSERT_EQ(worker.start(), 0);
  // The loop runs until both reports are through: the dump waits on this thread's loop too,
  // so waiting for the worker any earlier would hold both threads.
  ASSERT_TRUE(run_until([&] { return answer.load() >= 0 && dumped.load(); }));
  worker.wait();
  EXPECT_EQ(answer.load(), here ? 1 : 0);
  const std::string text = contents(queued);
  EXPECT_NE(text.find("HeapSummary: there"), std::string::npos) << text;
  EXPECT_NE(contents(direct).find("HeapSummary: here"), std::string::npos);
  fclose(direct);
  fclose(queued);
}

TEST_F(DesktopTasksTest, TheExitTaskClearsTheRunningFlag) {
  global_data().running = 1;
  FnThread worker([] {
    task_list().push(wxw::task_exit_all, nullptr, 0, nullptr, 0, nullptr, nullptr, current_thread_index(-1));
  });
  ASSERT_EQ(worker.start(), 0);
  worker.wait();
  EXPECT_TRUE(run_until([] { return global_data().running == 0; }));
}

}  // namespace
