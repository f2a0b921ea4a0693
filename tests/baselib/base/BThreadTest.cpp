// Thread table slots, record lookups, mismatch reports and the BThread life cycle.
#include "base/BThread.h"

#include <atomic>
#include <functional>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/FnThread.h"
#include "base/ServiceThreadVector.h"

#include "support/LogCapture.h"
#include "base/Semaphore.h"
#include "base/ThreadWorkRecord.h"
#include "base/TraceGuard.h"

TEST(ThreadTable, MainThreadIsSlotZero) {
  EXPECT_EQ(current_thread_index(-1), 0);
  EXPECT_EQ(find_thread_record(-1), record_at(0));
  EXPECT_TRUE(is_thread_owner(0));
  // record_at takes its index literally: -1 gives null here, while for find_thread_record it means
  // the calling thread.
  EXPECT_EQ(record_at(-1), nullptr);
  EXPECT_EQ(record_at(254), nullptr);
  EXPECT_NO_THROW(check_gui_thread("Test::gui"));
}

TEST(ThreadTable, UnregisteredThreadActsAsSlotZero) {
  ThreadIndex index = -1;
  bool raised = false;
  std::string message;
  // A plain std::thread has no table slot, so its lookup falls back to 0. check_gui_thread must
  // still refuse it, which means index 0 alone does not prove that the caller is the main thread.
  std::thread foreign([&] {
    LogCapture log;
    index = current_thread_index(-1);
    // Caught inside the thread, because an exception leaving a std::thread function ends the
    // program.
    try {
      check_gui_thread("Test::foreign");
    } catch (const RTException& e) {
      raised = true;
      message = e.message();
    }
  });
  foreign.join();
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(raised);
  EXPECT_EQ(message, "Call Test::foreign from wrong thread!");
}

TEST(BThread, SlotIsTakenInConstructorAndReusedAfterDelete) {
  auto a = std::make_unique<FnThread>([] {});
  int slot = a->index();
  EXPECT_GT(slot, 0);
  ASSERT_NE(record_at(slot), nullptr);
  // The constructor reserves the slot with a placeholder identity, so no other thread can take it
  // before this one starts.
  EXPECT_EQ(slot_identity(slot), thread_placeholder);
  EXPECT_FALSE(is_thread_owner(slot));  // lookups on the new slot fail until it runs
  // Deleting a thread that was never started must free its slot as well; the next thread then gets
  // the same number.
  a.reset();
  EXPECT_EQ(record_at(slot), nullptr);
  EXPECT_EQ(slot_identity(slot), 0u);
  FnThread b([] {});
  EXPECT_EQ(b.index(), slot);
}

TEST(BThread, RunsWithOwnRecordAndCopiedTrace) {
  // Has to be active while t is created and started: the new thread's trace begins with a copy of
  // its creator's entries, so this name becomes entry 0.
  TRACE_ROUTINE("BThreadTest::creator");
  std::atomic<int> seen_index{-1};
  std::atomic<bool> owner{false};
  std::string first_entry;
  FnThread t([&] {
    ThreadRecord* r = find_thread_record(-1);
    seen_index = r->index;
    owner = is_thread_owner(r->index);
    first_entry = r->trace->entry_text(0);
  });
  ASSERT_EQ(t.start(), 0);
  t.wait();
  EXPECT_EQ(seen_index.load(), t.index());
  EXPECT_TRUE(owner.load());
  EXPECT_EQ(first_entry, "BThreadTest::creator");
}

TEST(BThread, EscapingExceptionIsKeptInRecord) {
  LogCapture log;
  FnThread t([] { throw RTException("worker failed", "here", 1); });
  ASSERT_EQ(t.start(), 0);
  // The exception ends run but not the program. The record belongs to t's slot and stays readable
  // after wait, as long as t exists.
  t.wait();
  EXPECT_STREQ(t.record()->exception.message(), "worker failed");
}

// The toolkit is ended in a child process only, so that the other tests keep it.
TEST(BThreadDeathTest, RefusedWhileTheToolkitIsNotInitialised) {
  auto refused = [] {
    wxUninitialize();
    // Pass 0 builds a single thread and pass 1 a team. Each must raise the toolkit_missing
    // message; no exception, or another message, reaches _exit(1).
    for (int k = 0; k < 2; ++k) {
      try {
        if (k == 0)
          FnThread thread([] {});
        else
          ServiceThreadVector team(2, nullptr, nullptr);
      } catch (const RTException& e) {
        if (std::string(e.message()) == BThread::toolkit_missing) continue;
      }
      _exit(1);
    }
    _exit(0);
  };
  EXPECT_EXIT(refused(), testing::ExitedWithCode(0), "");
}

TEST(BThread, TableFullIsAnOrderlyError) {
  LogCapture log;
  std::vector<std::unique_ptr<FnThread>> threads;
  bool full = false;
  try {
    // The main thread already holds slot 0, so fewer than max_threads new ones fit and the loop
    // must hit the error. The threads are never started, since construction alone takes a slot.
    for (int i = 0; i < max_threads; ++i) threads.push_back(std::make_unique<FnThread>([] {}));
  } catch (const RTException& e) {
    full = true;
    EXPECT_STREQ(e.message(), "Thread table full");
  }
  EXPECT_TRUE(full);
  EXPECT_EQ(thread_count(), max_threads);
  EXPECT_NE(record_at(0), nullptr);  // the main thread's record is untouched
  EXPECT_EQ(record_at(0)->index, 0);
  // Destroying the threads returns their slots, so a new one can be created after the table was
  // full.
  threads.clear();
  FnThread again([] {});
  EXPECT_GT(again.index(), 0);
}

TEST(ThreadTable, MismatchIsReportedNotRaised) {
  LogCapture log;
  std::atomic<bool> done{false};
  FnThread t([&] {
    // With the second flag off, a wrong explicit index is logged but a lookup by -1 stays silent.
    // Turning it on logs the -1 lookup too. Neither raises, so the body reaches done.
    set_thread_checks(true, false);
    thread_record(3, "Test::expects_three");
    thread_record(-1, "Test::expects_nothing");
    set_thread_checks(true, true);
    thread_record(-1, "Test::unbound");
    set_thread_checks(false, false);
    done = true;
  });
  ASSERT_EQ(t.start(), 0);
  t.wait();
  ASSERT_TRUE(done);
  std::string text = log.text();
  char want[100];
  snprintf(want, sizeof want, "Thread Mismatch was 3 is %d(", t.index());
  EXPECT_NE(text.find(want), std::string::npos) << text;
  EXPECT_EQ(text.find("Test::expects_nothing"), std::string::npos);
  EXPECT_NE(text.find(") in Test::unbound\n"), std::string::npos);
}

namespace {
struct CountedWork {
  // Static because Slot creates the object itself and the test holds no instance to ask.
  static inline std::atomic<int> released{0};
  void release() { ++released; }
};
}  // namespace

TEST(BThread, EndingThreadReleasesItsWorkRecords) {
  using Slot = ThreadWorkRecord<CountedWork, 1>;
  CountedWork::released = 0;
  ThreadRecord* seen = nullptr;
  FnThread t([&] {
    seen = find_thread_record(-1);
    // Creates the work record in slot 1 and does not release it, so the single release counted
    // below comes from the thread's end.
    Slot::get(seen);
  });
  ASSERT_EQ(t.start(), 0);
  t.wait();
  EXPECT_EQ(CountedWork::released.load(), 1);
  EXPECT_EQ(t.record()->work[1], nullptr);
}
