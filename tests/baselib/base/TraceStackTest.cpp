// Trace stack growth, errors, chain and traceback texts, cut back and unwinding.
#include "base/TraceStack.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FnThread.h"
#include "support/LogCapture.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {
const char kA[] = "Test::a";
const char kB[] = "Test::b";
const char kC[] = "Test::c";
}  // namespace

TEST(TraceStack, GrowsBy64KeepingOrder) {
  TraceStack t;
  EXPECT_EQ(t.count(), 0);
  static char names[130][16];
  for (int i = 0; i < 65; ++i) {
    snprintf(names[i], sizeof names[i], "n%d", i);
    t.push(names[i]);
    EXPECT_EQ(t.count(), i < 64 ? 64 : 128);
  }
  EXPECT_EQ(t.depth(), 65);
  EXPECT_EQ(t.top(), 63);
  for (int i = 64; i >= 0; --i) {
    EXPECT_EQ(t.entry(0), names[i]);
    t.leave(names[i]);
  }
  EXPECT_EQ(t.depth(), 0);
}

TEST(TraceStack, OverflowPast8192) {
  LogCapture log;
  TraceStack t;
  for (int i = 0; i < 8192; ++i) t.push(kA);
  EXPECT_EQ(t.count(), 8192);
  try {
    t.push(kB);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "TRACEBACK OVERFLOW.");
  }
  EXPECT_EQ(t.depth(), 8192);
  EXPECT_EQ(t.entry(0), kA);
}

TEST(TraceStack, MismatchedPopRaisesAndLeavesTop) {
  LogCapture log;
  TraceStack t;
  t.push(kA);
  t.push(kB);
  try {
    t.leave(kA);
    FAIL();
  } catch (const RTException& e) {
    char expected[80];
    snprintf(expected, sizeof expected, "STACK ERROR LEAVING %p(%p)%s\nTOP ENTRY IS (%p)%s",
             static_cast<void*>(&t), static_cast<const void*>(kA), kA, static_cast<const void*>(kB), kB);
    EXPECT_STREQ(e.message(), expected);
    EXPECT_LT(strlen(e.message()), 80u);
  }
  EXPECT_EQ(t.entry(0), kB);
  EXPECT_EQ(t.depth(), 2);
}

TEST(TraceStack, TracebackFoldsRecursion) {
  TraceStack t;
  EXPECT_STREQ(t.traceback_text(10), "*NO TRACEBACK DATA*");
  EXPECT_STREQ(t.chain_text(5), "*NO TRACEBACK DATA*");
  t.push(kA);
  for (int i = 0; i < 5; ++i) t.push(kB);
  EXPECT_STREQ(t.traceback_text(10), "(  5)Called from Test::b\n-----Called from Test::a\n");
  EXPECT_STREQ(t.chain_text(3), "<-Test::b <-Test::b <-Test::b ");
  t.push(kC);
  // At most n+1 lines.
  EXPECT_STREQ(t.traceback_text(1), "-----Called from Test::c\n(  5)Called from Test::b\n");
  t.leave(kC);
  for (int i = 0; i < 5; ++i) t.leave(kB);
  t.leave(kA);
  EXPECT_STREQ(t.traceback_text(10), "");
}

TEST(TraceStack, TextsStayBelowLimit) {
  TraceStack t;
  static char names[200][24];
  for (int i = 0; i < 200; ++i) {
    snprintf(names[i], sizeof names[i], "Class%03d::method", i);
    t.push(names[i]);
  }
  EXPECT_LT(strlen(t.traceback_text(500)), 1024u);
  EXPECT_LT(strlen(t.chain_text(500)), 1024u);
}

TEST(TraceStack, EntriesCutBackAndCopy) {
  TraceStack t;
  t.push(kA);
  t.push(kB);
  t.push(kC);
  EXPECT_EQ(t.entry(2), kA);
  EXPECT_EQ(t.entry(3), nullptr);
  EXPECT_STREQ(t.entry_text(3), "(null)");
  auto copy = TraceStack::copy(t);
  EXPECT_EQ(copy->depth(), 3);
  EXPECT_EQ(copy->entry(0), kC);
  t.cut_back(kA);
  EXPECT_EQ(t.entry(0), kA);
  t.cut_back("not there");
  EXPECT_EQ(t.depth(), 0);
  EXPECT_EQ(copy->depth(), 3);  // independent of the original
}

namespace {
void inner_throws() {
  TRACE_ROUTINE("Test::inner_throws");
  throw RTException("inner", "origin", 1);
}
void outer_calls() {
  TRACE_ROUTINE("Test::outer_calls");
  inner_throws();
}
}  // namespace

TEST(TraceGuard, UnwindingPopsEveryLevel) {
  LogCapture log;
  TraceStack* t = find_thread_record(-1)->trace;
  int depth = t->depth();
  EXPECT_THROW(outer_calls(), RTException);
  EXPECT_EQ(t->depth(), depth);
}

TEST(TraceGuard, LeaveQuietlyRepairsAbandonedEntries) {
  TraceStack t;
  t.push(kA);
  t.push(kB);
  t.push(kC);
  // kC and kB were abandoned (as after a jump); leaving kA drops them too, without raising.
  EXPECT_FALSE(t.leave_quietly(kA));
  EXPECT_EQ(t.depth(), 0);
}

namespace {
// Name of the entry at depth j (1 = bottom) in the concurrent tests: the depth is read back
// from the name, so a chain shows whether it came from one state of the stack.
const char* depth_name(int j) {
  static char names[97][8] = {};
  static const bool filled = [] {
    for (int k = 0; k < 97; ++k) snprintf(names[k], sizeof names[k], "e%02d", k);
    return true;
  }();
  (void)filled;
  return names[j % 97];
}
}  // namespace

// The owner pushes and pops through every growth to the limit while another thread dumps:
// each chain read is one state of the stack (consecutive depths, down to the bottom when it
// is short) and never touches a freed array.
TEST(TraceStack, DumpOnAnotherThreadReadsOneState) {
  TraceStack t;
  depth_name(0);
  std::atomic<bool> done{false};
  std::thread owner([&] {
    for (int peak = 1; peak <= TraceStack::max_entries; peak += 61) {
      for (int j = t.depth() + 1; j <= peak; ++j) t.push(depth_name(j));
      for (int j = peak; j > peak / 2; --j) t.leave(depth_name(j));
    }
    done.store(true);
  });
  constexpr int shown = 40;
  int dumps = 0, bad = 0;
  char text[TraceStack::text_limit];
  while (!done.load() || dumps < 100) {
    t.build_chain(text, shown);
    ++dumps;
    if (strcmp(text, "*NO TRACEBACK DATA*") == 0) continue;
    std::vector<int> depths;
    for (const char* at = text; (at = strstr(at, "<-e")); at += 3) depths.push_back(atoi(at + 3));
    bool ok = depths.size() <= shown;
    for (size_t k = 1; k < depths.size(); ++k) ok = ok && (depths[k - 1] + 96) % 97 == depths[k];
    if (!depths.empty() && depths.size() < shown) ok = ok && depths.back() == 1;
    if (!ok) ++bad;
  }
  owner.join();
  EXPECT_EQ(bad, 0) << "of " << dumps << " dumps";
}

// The program log's dump of all threads while a registered thread pushes, pops and ends.
// The worker holds its outer frame for the whole round and churns an inner one, so every
// consistent snapshot taken during the round shows the outer frame (a snapshot of the inner
// churn alone may rightly be empty between two pushes, and a reader that waits for a still
// moment is drawn to exactly those gaps).
TEST(TraceStack, TraceAllWhileAnotherThreadChangesItsStack) {
  static const char kLoop[] = "Test::loop";
  constexpr int rounds = 5, dumps = 50;
  FILE* sink = tmpfile();
  ASSERT_NE(sink, nullptr);
  for (int round = 0; round < rounds; ++round) {
    std::atomic<bool> stop{false}, running{false};
    FnThread worker([&] {
      TRACE_ROUTINE("Test::worker");
      running.store(true);
      while (!stop.load(std::memory_order_relaxed))
        for (int j = 1; j <= 100; ++j) TraceGuard inner(trace_record, kLoop);
    });
    ASSERT_EQ(worker.start(), 0);
    while (!running.load()) std::this_thread::yield();
    for (int k = 0; k < dumps; ++k) trace_all(sink);
    stop.store(true);
    worker.wait();
  }
  rewind(sink);
  char line[256];
  int called = 0;
  while (fgets(line, sizeof line, sink))
    if (strstr(line, "Called from Test::worker")) ++called;
  fclose(sink);
  EXPECT_EQ(called, rounds * dumps);
}
