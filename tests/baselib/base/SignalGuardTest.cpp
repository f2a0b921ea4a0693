// Fatal signals inside guarded regions come back as ordinary run-time errors.
#include <csignal>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/Mutex.h"
#include "base/Platform.h"
#include "base/TraceGuard.h"

namespace {

// A hardware integer division by zero, outside C++'s own semantics so that the
// sanitizers see no undefined behaviour: the processor raises SIGFPE.
void divide_by_zero() {
  int zero = 0, result = 0;
  // The clobber list matters here: it keeps the zero divisor out of eax, where the first
  // instruction would overwrite it with 1 and turn the division into a harmless 1 / 1. cltd
  // extends the sign of eax into edx, because idivl takes its dividend from the pair. volatile
  // keeps the block although its result is discarded.
  asm volatile("movl $1, %%eax\n\tcltd\n\tidivl %1\n\tmovl %%eax, %0"
               : "=r"(result)
               : "r"(zero)
               : "eax", "edx", "cc");
  (void)result;
}

// Recurses so that the fault strikes with several trace entries pushed: deep_fault(3) enters for
// levels 3, 2, 1 and 0, and only the last divides.
void deep_fault(int levels) {
  TRACE_ROUTINE("SignalGuardTest::deep_fault");
  if (levels > 0)
    deep_fault(levels - 1);
  else
    divide_by_zero();
}

}  // namespace

TEST(SignalGuard, IntegerDivisionByZeroBecomesRTException) {
  LogCapture log;
  TRACE_ROUTINE("SignalGuardTest::guarding");
  TraceStack* trace = trace_record->trace;
  // Taken before the guarded region, so the depth after recovery can be compared with it.
  int depth = trace->depth();
  try {
    platform::guarded(trace_name, [] { deep_fault(3); });
    FAIL() << "no exception";
  } catch (const RTException& e) {
    EXPECT_EQ(e.category(), 1);
    // An exact match, including the leading blank and the trailing newline; it also relies on the
    // test running on the thread with index 0.
    EXPECT_STREQ(e.message(), " Floating Point Error SIGNAL 8 Thread 0\n");
    EXPECT_NE(std::string(e.traceback()).find("(  4)Called from SignalGuardTest::deep_fault"),
              std::string::npos)
        << e.traceback();
  }
  // The jump skipped the pops of deep_fault; the stack is cut back to the guarding routine.
  EXPECT_EQ(trace->depth(), depth);
  EXPECT_EQ(trace->entry(0), trace_name);
  std::string text = log.text();
  EXPECT_NE(text.find("Error in SignalGuardTest::guarding:  Floating Point Error SIGNAL 8 Thread 0\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n\n TRACE_ALL("), std::string::npos);
  EXPECT_FALSE(trace_record->recovery.armed);
}

TEST(SignalGuard, RecoveryPointsNest) {
  LogCapture log;
  TRACE_ROUTINE("SignalGuardTest::outer");
  ThreadRecord* r = trace_record;
  bool inner_caught = false, outer_caught = false;
  try {
    // Two faults in a row: the inner region must catch the first and hand back the outer recovery
    // point, which the second then needs. The armed flag alone can't tell which point is set; the
    // division landing in the outer handler can.
    platform::guarded(trace_name, [&] {
      try {
        platform::guarded(trace_name, [] { raise(SIGSEGV); });
      } catch (const RTException& e) {
        inner_caught = true;
        EXPECT_STREQ(e.message(), " Memory Protection Fault SIGNAL 11 Thread 0\n");
      }
      EXPECT_TRUE(r->recovery.armed);  // the outer point is back
      divide_by_zero();
    });
  } catch (const RTException&) {
    outer_caught = true;
  }
  EXPECT_TRUE(inner_caught);
  EXPECT_TRUE(outer_caught);
  EXPECT_FALSE(r->recovery.armed);
}

// Every handled signal is caught again and again on one thread, and each recovery leaves the
// thread's signal mask as it was on entry to the region (no signal stays blocked).
TEST(SignalGuard, RepeatedFaultsRecoverWithTheMaskUnchanged) {
  LogCapture log;
  TRACE_ROUTINE("SignalGuardTest::repeated");
  sigset_t before;
  // With a null new set this only reads the mask; the first argument has no effect.
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  for (int signal : {SIGSEGV, SIGFPE, SIGBUS, SIGABRT, SIGILL}) {
    // Repetition exposes a signal left blocked by the first recovery: a raised one would then stay
    // pending, the lambda would return normally and caught would remain false.
    for (int round = 0; round < 3; ++round) {
      bool caught = false;
      try {
        platform::guarded(trace_name, [&] {
          if (signal == SIGFPE)
            divide_by_zero();
          else
            raise(signal);
        });
      } catch (const RTException& e) {
        caught = e.category() == 1;
      }
      EXPECT_TRUE(caught) << "signal " << signal << " round " << round;
      sigset_t after;
      pthread_sigmask(SIG_SETMASK, nullptr, &after);
      // Covers the standard signals 1 to 31; real-time signals are not compared.
      for (int s = 1; s < 32; ++s)
        EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << "signal " << signal << " mask bit " << s;
    }
  }
}

TEST(SignalGuard, LocksTakenInsideAreReleased) {
  LogCapture log;
  TRACE_ROUTINE("SignalGuardTest::locks");
  Mutex m;
  EXPECT_THROW(platform::guarded(trace_name,
                                 [&] {
                                   // The fault strikes while this lock is held, and leaving by a
                                   // jump skips the destructor that would normally release it, so
                                   // recovery has to do so.
                                   Locker hold(m, "SignalGuardTest::holder", 0);
                                   divide_by_zero();
                                 }),
               RTException);
  EXPECT_TRUE(m.trylock("SignalGuardTest::after", 0));
  m.unlock("SignalGuardTest::after");
  // The trylock and unlock above cancel out, so a count other than zero would come from the lock
  // taken in the faulting region.
  EXPECT_EQ(trace_record->held_count, 0);
}

TEST(SignalGuard, OrdinaryExceptionsPassThroughAndDisarm) {
  LogCapture log;
  ThreadRecord* r = find_thread_record(-1);
  // trap raises no signal: its exception unwinds through guarded as ordinary C++, a separate way
  // out that must disarm the recovery point too.
  EXPECT_THROW(platform::guarded("SignalGuardTest::plain", [] { trap("plain"); }), RTException);
  EXPECT_FALSE(r->recovery.armed);
  int ran = 0;
  platform::guarded("SignalGuardTest::plain", [&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

// These names are separate from the exception texts: signal 8 is hyphenated here but not in the
// message of a caught fault. Signals 7 and 11 share one text, and 31 gets the fallback.
TEST(SignalGuard, SignalNames) {
  struct Case {
    int signal;
    const char* text;
  } cases[] = {{8, "Floating-Point Error"},
               {7, "Memory Protection Fault"},
               {11, "Memory Protection Fault"},
               {25, " File size limit exceeded (4.2BSD); see setrlimit(2)"},
               {27, "Profiling timer expired "},
               {31, "Unknown Signal"}};
  for (const Case& c : cases) EXPECT_STREQ(platform::signal_name(c.signal), c.text);
}

TEST(SignalGuardDeathTest, UnguardedFaultEndsTheProcessWithItsText) {
  // This style runs the test binary afresh for the dying child instead of continuing from a bare
  // fork, which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(divide_by_zero(), "Fatal signal outside a guarded region: Floating Point Error");
}

TEST(SignalGuard, GlibMessagesReachEveryRegisteredThreadsLog) {
  LogCapture log(true);
  Platform::glogfunc("Gtk", 16, "widget trouble");
  std::string text = log.text();
  EXPECT_NE(text.find("GLib error widget trouble\n"), std::string::npos);
  char line[100];
  // Built at run time because the addresses of the record and its trace stack differ from run to
  // run.
  snprintf(line, sizeof line, "Thread 0 TLS @%p (0) tb=%p\n", static_cast<void*>(record_at(0)),
           static_cast<void*>(record_at(0)->trace));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find("GLib error widget trouble Thread 0\n"), std::string::npos);
}
