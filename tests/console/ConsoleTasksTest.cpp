// Tests of the console task bodies and the keyboard poll: illegal codes, a failing task that
// still releases its poster, the key poll with and without a pending key, and the "q" dialogue.
#include "ConsoleTasks.h"

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KeyPoll.h"
#include "base/RTException.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace {

// Standard input replaced by a pipe for the life of the object; keys() types into it.
class StdinPipe {
public:
  StdinPipe() {
    saved_ = dup(STDIN_FILENO);
    if (pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
    dup2(ends_[0], STDIN_FILENO);
    clearerr(stdin);
  }
  ~StdinPipe() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
    clearerr(stdin);
  }
  void keys(const char* text) {
    if (write(ends_[1], text, strlen(text)) < 0) ADD_FAILURE() << "pipe write";
  }

private:
  int saved_ = -1;
  int ends_[2] = {-1, -1};
};

int spare_code_calls = 0;
void failing_task(const TaskRecord&) {
  ++spare_code_calls;
  throw RTException("task failed", stop_exec);
}

class ConsoleTasksTest : public ::testing::Test {
protected:
  void SetUp() override { install_console_tasks(task_list()); }
};

}  // namespace

TEST_F(ConsoleTasksTest, AnUnservedCodeShowsIllegalTask) {
  ConsoleCapture terminal("", false);
  task_list().push(46, nullptr, 0, nullptr, 0, nullptr, nullptr, gui_thread_index);
  task_list().run_all(gui_thread_index);
  EXPECT_EQ(terminal.take(), "Error: Illegal Task: OK to continue? \n");
}

TEST_F(ConsoleTasksTest, AFailingTaskIsShownAndItsPosterStillReleased) {
  ConsoleCapture terminal("", false);
  task_list().set_handler(26, failing_task);
  std::thread poster([] {
    Semaphore reply;
    task_list().push(26, nullptr, 0, nullptr, 0, nullptr, &reply, current_thread_index(-1));
    reply.wait("poster");
  });
  while (task_list().count() == 0) std::this_thread::yield();
  task_list().run_all(gui_thread_index);
  poster.join();  // returns only because the reply was posted
  task_list().set_handler(26, nullptr);
  EXPECT_EQ(spare_code_calls, 1);
  const std::string shown = terminal.take();
  EXPECT_EQ(shown.rfind("Halt: Error: TaskList Catches RTException (1,", 0), 0u) << shown;
  EXPECT_NE(shown.find("errmsg: task failed\n"), std::string::npos) << shown;
}

TEST_F(ConsoleTasksTest, TheKeyPollAnswersZeroOrThePendingKeyAndNeverBlocks) {
  StdinPipe input;
  char key = 'x';
  task_list().push(task_key_poll, &key, 0, nullptr, 0, nullptr, nullptr, gui_thread_index);
  task_list().run_all(gui_thread_index);
  EXPECT_EQ(key, 0);
  input.keys("q");
  task_list().push(task_key_poll, &key, 0, nullptr, 0, nullptr, nullptr, gui_thread_index);
  task_list().run_all(gui_thread_index);
  EXPECT_EQ(key, 'q');
}

TEST_F(ConsoleTasksTest, QAsksUntilAnsweredAndYesClosesTheJob) {
  TempDir dir;
  const std::string script = dir.file("job.pde");
  std::ofstream(script) << "TITLE 'job'\nEND\n";
  JobOptions options;
  options.console = true;
  std::unique_ptr<PDEThread> job = PDEThread::create(BString(script.c_str()), false, nullptr, options);
  ASSERT_TRUE(job && !job->failed);
  PDEData problem;
  problem.thread = job.get();

  struct Case {
    const char* keys;
    const char* typed;
    int category;  // 0: the poll returns
    const char* printed;
  } cases[] = {
      {"a", "", 0, ""},                      // another key is read and dropped
      {"q", "n\n", 0, "\nTerminate job (Y/N)?"},
      {"q", "", 0, "\nTerminate job (Y/N)?"},  // end of input counts as no
      {"Q", "x\ny\n", stop_close, "\nTerminate job (Y/N)?\nTerminate job (Y/N)?"},
  };
  for (const Case& c : cases) {
    StdinPipe input;
    input.keys(c.keys);
    ConsoleCapture terminal(c.typed);
    std::atomic<int> category{-1};
    std::thread poller([&] {
      try {
        console_key_poll(&problem);
        category = 0;
      } catch (const RTException& e) {
        category = e.category();
      }
    });
    while (category < 0) {
      if (task_list().pushes().wait_timeout("test", 10)) task_list().run_all(gui_thread_index);
    }
    poller.join();
    EXPECT_EQ(category.load(), c.category) << c.keys << c.typed;
    EXPECT_EQ(terminal.take(), c.printed) << c.keys << c.typed;
  }
  // The job goes the console way: its close posts the job end (37), run here without a record.
  static PDEThread* ended = nullptr;
  job_ended_hook = [](PDEThread* thread) { ended = thread; };
  job->request_close();
  while (ended != job.get()) {
    if (task_list().pushes().wait_timeout("test", 10)) task_list().run_all(gui_thread_index);
  }
  job_ended_hook = nullptr;
  EXPECT_EQ(job->state.load(), PDEEnded);
}
