// Tests of the front-end task queue: order, growth, the dispatcher's error frame and replies,
// and sync from a worker, drained by a console-form loop on the test's main thread.
#include "problem/TaskList.h"

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "support/DialogRecord.h"
#include "support/FnThread.h"

namespace {

// Holds the numbers of the tasks run so far, in run order. The vector is static and outlives each
// test, so SetUp has to empty it.
std::vector<int>& ran() {
  static std::vector<int> order;
  return order;
}

void record_task(const TaskRecord& r) { ran().push_back(r.integer1); }
void throwing_task(const TaskRecord&) { throw RTException("Task failed\n", stop_exec); }
// An int is not an RTException, so only a catch-all frame in the dispatcher can stop it.
void foreign_task(const TaskRecord&) { throw 7; }
void segv_task(const TaskRecord&) { raise(SIGSEGV); }

class TaskListTest : public ::testing::Test {
protected:
  void SetUp() override {
    ran().clear();
    dialog_texts().clear();
    list.set_handler(1, record_task);
  }
  // Console form: wait for a push, then run what is queued, until done says stop.
  void drain_until(const std::atomic<bool>& done) {
    // The wait is bounded so that done is read again even when no further push arrives; an
    // unbounded wait could sleep on after the poster has finished.
    while (!done.load()) {
      if (list.pushes().wait_timeout("TaskListTest", 10)) list.run_all(gui_thread_index);
    }
    // A task may be pushed after the last run_all and before done is seen, so the queue is emptied
    // once more.
    list.run_all(gui_thread_index);
  }
  TaskList list{TaskList::initial_capacity};
};

TEST_F(TaskListTest, TheProcessListExistsEmptyWithRoomForAHundred) {
  // This is the process-wide list, not the fixture's, so the zero count also relies on nothing
  // having been left in it earlier.
  EXPECT_EQ(task_list().capacity(), 100);
  EXPECT_EQ(task_list().count(), 0);
}

TEST_F(TaskListTest, GrowsOnThe101stPushAndKeepsTheOrder) {
  // With nothing pulled in between, push returns the number of queued tasks; the 100th still fits,
  // and only the next one makes the list grow.
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(list.push(1, nullptr, i, nullptr, 0, nullptr, nullptr, 0), i);
  EXPECT_EQ(list.capacity(), 100);
  EXPECT_EQ(list.push(1, nullptr, 101, nullptr, 0, nullptr, nullptr, 0), 101);
  EXPECT_EQ(list.capacity(), 225);
  EXPECT_EQ(list.largest(), 101);
  list.run_all(gui_thread_index);
  ASSERT_EQ(ran().size(), 101u);
  for (int i = 1; i <= 101; ++i) EXPECT_EQ(ran()[i - 1], i);
  EXPECT_EQ(list.count(), 0);
  TaskRecord none;
  EXPECT_FALSE(list.try_pull(none, 0));
}

TEST_F(TaskListTest, PullCopiesTheRecordWhole) {
  int a = 0, b = 0, c = 0;
  list.push(33, &a, 4, &b, 5, &c, nullptr, 0);
  TaskRecord r;
  ASSERT_TRUE(list.try_pull(r, 0));
  EXPECT_EQ(r.code, 33);
  EXPECT_EQ(r.integer1, 4);
  EXPECT_EQ(r.integer2, 5);
  EXPECT_EQ(r.pointer1, &a);
  EXPECT_EQ(r.pointer2, &b);
  EXPECT_EQ(r.pointer3, &c);
  EXPECT_EQ(r.reply, nullptr);
  EXPECT_EQ(r.poster_is_main, 1);
  EXPECT_EQ(list.count(), 0);
}

// The fixture installs a handler for code 1 only, so each code here must be refused and its reply
// still posted. An unreleased poster would never set done, and the drain loop would not end.
TEST_F(TaskListTest, CodesWithoutAHandlerAreIllegalAndReleaseTheirPoster) {
  const int codes[] = {0, 15, 16, 26, 27, 32, 37, 40, 49, 51, -1};
  std::atomic<bool> done{false};
  FnThread poster([&] {
    for (int code : codes) {
      // The semaphore lives for one iteration on the poster's stack, so the wait below must return
      // before it goes out of scope.
      Semaphore reply;
      list.push(code, nullptr, 0, nullptr, 0, nullptr, &reply, 1);
      reply.wait("TaskListTest");
    }
    done = true;
  });
  ASSERT_EQ(poster.start(), 0);
  drain_until(done);
  poster.wait();
  ASSERT_EQ(dialog_texts().size(), std::size(codes));
  for (const std::string& text : dialog_texts()) EXPECT_EQ(text, "askok Error: Illegal Task");
}

TEST_F(TaskListTest, AFailingHandlerIsReportedOnceAndThePosterReleased) {
  list.set_handler(2, throwing_task);
  std::atomic<bool> done{false};
  FnThread poster([&] {
    Semaphore reply;
    list.push(2, nullptr, 0, nullptr, 0, nullptr, &reply, 1);
    reply.wait("TaskListTest");
    done = true;
  });
  ASSERT_EQ(poster.start(), 0);
  drain_until(done);
  poster.wait();
  ASSERT_EQ(dialog_texts().size(), 1u);
  const std::string& text = dialog_texts()[0];
  // rfind from position 0 tests a prefix; the text after "(1," is left open, as is the address
  // after errmsg=0x.
  EXPECT_EQ(text.rfind("halt Error: TaskList Catches RTException (1,", 0), 0u) << text;
  EXPECT_NE(text.find("\nerrmsg=0x"), std::string::npos) << text;
  // The first newline after the message is the exception's own; the second is added by the report.
  EXPECT_NE(text.find("\nerrmsg: Task failed\n\n"), std::string::npos) << text;
}

TEST_F(TaskListTest, StopMenuTaskRaisesAnInternalError) {
  list.push(task_stop_menu, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
  list.run_all(gui_thread_index);
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_NE(dialog_texts()[0].find("errmsg: Error: StopMenu Task\n"), std::string::npos);
}

TEST_F(TaskListTest, AForeignExceptionIsReportedAsUnknown) {
  list.set_handler(2, foreign_task);
  list.push(2, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
  list.run_all(gui_thread_index);
  ASSERT_EQ(dialog_texts().size(), 1u);
  EXPECT_EQ(dialog_texts()[0].rfind("halt Error: Unknown exception in Task_loop\n", 0), 0u);
}

// The queue is signal, record 9, signal: the 9 shows that the run goes on after a recovery, and
// the second report shows that the recovery point works again for a later task. After the run it
// must no longer be armed.
TEST_F(TaskListTest, AFatalSignalInAHandlerLandsInTheDispatcherAndTheOuterPointHolds) {
  list.set_handler(3, segv_task);
  list.push(3, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
  list.push(1, nullptr, 9, nullptr, 0, nullptr, nullptr, 0);
  list.push(3, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
  list.run_all(gui_thread_index);
  ASSERT_EQ(dialog_texts().size(), 2u);
  for (const std::string& text : dialog_texts())
    EXPECT_EQ(text.rfind("halt Error: TaskList Catches RTException (1,", 0), 0u) << text;
  EXPECT_EQ(ran(), std::vector<int>{9});
  EXPECT_FALSE(find_thread_record(gui_thread_index)->recovery.armed);
}

TEST_F(TaskListTest, SyncFromAWorkerReturnsAfterEveryEarlierTask) {
  std::atomic<bool> done{false};
  std::atomic<int> seen{-1};
  FnThread poster([&] {
    // These pushes carry no reply semaphore, so the worker does not wait for them; only the sync
    // holds it until all ten have run.
    for (int i = 1; i <= 10; ++i) list.push(1, nullptr, i, nullptr, 0, nullptr, nullptr, 1);
    list.sync("TaskListTest", 1);
    seen = static_cast<int>(ran().size());
    done = true;
  });
  ASSERT_EQ(poster.start(), 0);
  drain_until(done);
  poster.wait();
  EXPECT_EQ(seen.load(), 10);
}

// No other thread drains this list, so a sync that waited here would block forever.
TEST_F(TaskListTest, SyncOnTheMainThreadRunsTheQueueInsteadOfWaiting) {
  for (int i = 1; i <= 3; ++i) list.push(1, nullptr, i, nullptr, 0, nullptr, nullptr, 0);
  list.sync("TaskListTest", gui_thread_index);
  EXPECT_EQ(ran(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskListTest, DesktopFormWakesOnlyOnTheFirstPush) {
  // Being static, the counter is usable in the lambda without a capture, but it keeps its value
  // between runs and is reset first.
  static std::atomic<int> wakes;
  wakes = 0;
  list.set_wake([] { ++wakes; });
  for (int i = 1; i <= 3; ++i) list.push(1, nullptr, i, nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(wakes.load(), 1);
  // With a wake function set, pushes do not post the semaphore, so this wait times out.
  EXPECT_FALSE(list.pushes().wait_timeout("TaskListTest", 1));
  list.run_all(gui_thread_index);
  // run_all has emptied the queue, so this push is a first one again and brings the wakes from 1
  // to 2.
  list.push(1, nullptr, 4, nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(wakes.load(), 2);
}

}  // namespace
