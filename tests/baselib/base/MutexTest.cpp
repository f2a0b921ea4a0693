// Mutex owner diagnostics, Locker, Semaphore hand-over and the stop-flag poll.
#include "base/Mutex.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/Semaphore.h"
#include "base/TestStop.h"

using namespace std::chrono_literals;

namespace {
// The report goes to a stream, so it is caught in a temporary file and read back. Rewinding
// between writing and reading is required by stdio when a stream changes direction. At most 199
// bytes come back.
std::string report_of(Mutex& m) {
  FILE* f = tmpfile();
  m.report(f);
  rewind(f);
  char buf[200] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  return std::string(buf, n);
}
}  // namespace

TEST(Mutex, TrylockOnHeldMutexFailsAndReportNamesHolder) {
  Mutex m;
  EXPECT_EQ(m.owner_index(), -1);
  ASSERT_TRUE(m.lock("Test::holder", 0));
  std::atomic<bool> got{true};
  // The attempt runs on a second thread while this one holds the mutex. The result starts as true,
  // so a refusal must really be stored for the check to pass.
  std::thread other([&] { got = m.trylock("Test::other", -1); });
  other.join();
  EXPECT_FALSE(got.load());
  EXPECT_STREQ(m.owner_name(), "Test::holder");
  // The refused attempt must leave no trace: the count covers the holder alone and the owner's
  // name is still the first one.
  EXPECT_EQ(m.count(), 1);
  char head[64];
  snprintf(head, sizeof head, "[T 0] TryLock %p is ", static_cast<void*>(&m));
  EXPECT_EQ(report_of(m), std::string(head) + "Held by Test::holder\n");
  EXPECT_TRUE(m.unlock("Test::holder"));
  snprintf(head, sizeof head, "[T -1] TryLock %p is Free\n", static_cast<void*>(&m));
  EXPECT_EQ(report_of(m), head);
}

TEST(Mutex, WaitingLockerIsCountedAndOwnerClearsAtTheEnd) {
  Mutex m;
  std::atomic<bool> second_has_it{false};
  std::optional<Locker> first;
  // The optional lets the test end this Locker at a chosen point with reset() instead of at the
  // end of the scope.
  first.emplace(m, "Test::first", 0);
  std::thread second([&] {
    Locker hold(m, "Test::second", -1);
    second_has_it = true;
  });
  while (m.count() < 2) std::this_thread::sleep_for(1ms);
  // The count includes the holder and the thread still waiting, 1 + 1 = 2, while the owner's name
  // stays that of the holder.
  EXPECT_EQ(m.count(), 2);
  EXPECT_STREQ(m.owner_name(), "Test::first");
  EXPECT_FALSE(second_has_it.load());
  // The release must come before the join, because the second thread cannot finish until it gets
  // the mutex.
  first.reset();
  second.join();
  EXPECT_TRUE(second_has_it.load());
  EXPECT_EQ(m.count(), 0);
  EXPECT_EQ(m.owner_name(), nullptr);
  EXPECT_EQ(m.owner_index(), -1);
}

TEST(Mutex, LockerRegistersAndReleasesOnRecordsList) {
  Mutex a, b;
  ThreadRecord* r = find_thread_record(-1);
  // The record may already list locks, so the checks are relative to this starting count. With two
  // Lockers alive, the second one sits at index base + 1.
  int base = r->held_count;
  {
    Locker la(a, "Test::a", 0);
    Locker lb(b, "Test::b", 0);
    EXPECT_EQ(r->held_count, base + 2);
    EXPECT_EQ(r->held_locks[base + 1], &b);
  }
  EXPECT_EQ(r->held_count, base);
  // Abandoned locks (as after a jump) are released by the recovery path.
  a.lock("Test::abandoned", 0);
  // The entry is put on the list by hand, which leaves the record as it looks when a Locker's
  // destructor did not run.
  r->held_locks[r->held_count++] = &a;
  release_abandoned_locks(r, base);
  EXPECT_EQ(r->held_count, base);
  // A shorter list alone would not prove a release, so taking the mutex again shows that it was
  // really unlocked.
  EXPECT_TRUE(a.trylock("Test::again", 0));
  a.unlock("Test::again");
}

TEST(Semaphore, OnePassPerPostInEitherOrder) {
  Semaphore s;
  s.post("Test::early");  // post before wait
  s.wait("Test::wait");
  // The early post was used up by the wait before it, so this wait must run into its 20 ms limit.
  EXPECT_FALSE(s.wait_timeout("Test::wait", 20));
  std::atomic<int> passed{0};
  std::thread waiter([&] {
    s.wait("Test::waiter");
    ++passed;
    s.wait("Test::waiter");
    ++passed;
  });
  // The pause gives the waiter time to pass wrongly. A slow machine can hide such an error here
  // but cannot cause a false failure.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(passed.load(), 0);
  s.post("Test::post");
  while (passed.load() < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(passed.load(), 1);
  s.post("Test::post");
  waiter.join();
  EXPECT_EQ(passed.load(), 2);
}

// Posters and waiters racing, some waiters with short timeouts (which withdraw as sleepers
// or take a post that was counted for them): every post lets exactly one wait pass, however
// the spinning and sleeping paths interleave.
TEST(Semaphore, RacingPostsAndWaitsBalance) {
  constexpr int posters = 4, waiters = 4, posts_each = 20000;
  Semaphore s;
  std::atomic<int> passed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < waiters; ++w)
    threads.emplace_back([&, w] {
      while (!stop.load()) {
        // Even waiters give up after 1 ms and so withdraw often; odd ones stay up to 50 ms and are
        // more likely to be woken by a post.
        if (w % 2 == 0) {
          if (s.wait_timeout("Test::timed", 1)) ++passed;
        } else if (passed.load() < posters * posts_each) {
          // Plain waits only while posts remain to be taken, so that none blocks forever.
          if (s.wait_timeout("Test::timed", 50)) ++passed;
        }
      }
    });
  std::vector<std::thread> producers;
  for (int p = 0; p < posters; ++p)
    producers.emplace_back([&, p] {
      for (int k = 0; k < posts_each; ++k) {
        s.post("Test::post");
        // Adding p staggers the pauses: poster 0 rests at k = 0, 1000, ... and poster 1 at k =
        // 999, 1999, ... The gaps give waiters time to fall asleep, so the sleeping path is used
        // too.
        if ((k + p) % 1000 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  for (auto& t : producers) t.join();
  while (passed.load() < posters * posts_each) std::this_thread::sleep_for(1ms);
  // Stopping comes after all 80000 passes are counted; earlier, the waiters could leave posts
  // untaken and the loop above would not end.
  stop = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(passed.load(), posters * posts_each);
  // Nothing is left over: no stray post, no stray sleeper count.
  EXPECT_FALSE(s.wait_timeout("Test::after", 5));
  s.post("Test::after");
  s.wait("Test::after");
}

TEST(TestStop, Values) {
  EXPECT_EQ(test_stop(nullptr), 0);
  std::atomic<int> flag{0};
  EXPECT_EQ(test_stop(&flag), 0);
  flag = 5;
  EXPECT_EQ(test_stop(&flag), 5);
  flag = 2;
  LogCapture log;
  try {
    test_stop(&flag);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "TEST_STOP INTERRUPT");
    EXPECT_EQ(e.category(), 1);
  }
  // Raising also clears the flag, so the next poll does not raise for the same request.
  EXPECT_EQ(flag.load(), 0);
}

TEST(TestStop, PauseHoldsUntilTheFlagChanges) {
  struct Case {
    int next;
    bool raises;
  } cases[] = {{3, false}, {2, true}, {0, false}};
  for (const Case& c : cases) {
    LogCapture log;
    std::atomic<int> flag{1};
    std::atomic<bool> returned{false};
    // No case uses -1 as its next value, so a result that was not stored cannot look like a
    // correct one.
    int result = -1;
    bool raised = false;
    std::thread poller([&] {
      // The exception has to be caught inside the thread, since one that leaves a thread function
      // ends the whole program.
      try {
        result = test_stop(&flag);
      } catch (const RTException&) {
        raised = true;
      }
      returned = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(returned.load());
    flag = c.next;
    // Joining makes the plain variables result and raised readable here without a data race.
    poller.join();
    EXPECT_EQ(raised, c.raises);
    if (c.raises) {
      EXPECT_EQ(flag.load(), 0);
    } else {
      EXPECT_EQ(result, c.next);
    }
  }
}
