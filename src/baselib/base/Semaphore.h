// Counting semaphore (initial count 0, no maximum) that carries every hand-over between
// threads: writes before post are visible to the waiter after wait.
#pragma once

#include <atomic>

#include <wx/thread.h>

// A hand-over costs a kernel wake-up and a scheduling delay (tens of microseconds) when the
// waiter sleeps, which is what a worker team pays on every dispatch. So the count lives in an
// atomic word in front of the toolkit's semaphore: a waiter first spins for a short while on
// the word and takes a post without sleeping when one arrives in time; only a waiter that
// finds none sleeps on the semaphore, and only a post that finds sleepers posts it.
//
// count_ > 0: posts not yet taken; count_ < 0: minus the number of waiters that gave up
// spinning and sleep (or are about to) on the semaphore.
class Semaphore {
public:
  // How long a waiter spins before it sleeps.
  static constexpr long spin_nanoseconds = 50000;

  Semaphore();
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Waits until the count is positive and lowers it; raises "Semaphore Error" on failure.
  void wait(const char* name);
  // Waits at most ms milliseconds; false on timeout.
  bool wait_timeout(const char* name, unsigned long ms);
  // Raises the count, waking one waiter; raises "Semaphore Overflow" on failure.
  void post(const char* name);

private:
  // Takes a post by spinning on the count; false when none came within the spin time.
  bool spin_take();
  [[noreturn]] void wait_error(const char* name);

  std::atomic<int> count_{0};
  wxSemaphore sem_;
};
