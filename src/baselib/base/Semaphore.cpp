// Counting semaphore: an atomic count with a short spin in front of the toolkit's semaphore,
// with logged failures.
#include "base/Semaphore.h"

#include <chrono>

#include "base/ProgramLog.h"

namespace {

inline void cpu_relax() { __builtin_ia32_pause(); }

}  // namespace

Semaphore::Semaphore() : sem_(0, 0) {}
Semaphore::~Semaphore() = default;

bool Semaphore::spin_take() {
  using clock = std::chrono::steady_clock;
  const clock::time_point end = clock::now() + std::chrono::nanoseconds(spin_nanoseconds);
  for (int k = 1;; ++k) {
    int c = count_.load(std::memory_order_relaxed);
    while (c > 0)
      if (count_.compare_exchange_weak(c, c - 1, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return true;
    cpu_relax();
    if (k % 32 == 0 && clock::now() >= end) return false;
  }
}

void Semaphore::wait_error(const char* name) {
  log_line("Semaphore %p ERROR in %s\n", static_cast<void*>(this), name ? name : "");
  throw RTException("Semaphore Error", stop_exec);
}

void Semaphore::wait(const char* name) {
  if (spin_take()) return;
  // Announce a sleeper; a post taken meanwhile shows as a count that was still positive.
  if (count_.fetch_sub(1, std::memory_order_acquire) > 0) return;
  if (sem_.Wait() != wxSEMA_NO_ERROR) {
    count_.fetch_add(1, std::memory_order_relaxed);
    wait_error(name);
  }
}

bool Semaphore::wait_timeout(const char* name, unsigned long ms) {
  if (spin_take()) return true;
  if (count_.fetch_sub(1, std::memory_order_acquire) > 0) return true;
  const wxSemaError rc = sem_.WaitTimeout(ms);
  if (rc == wxSEMA_NO_ERROR) return true;
  // Withdraw as a sleeper. When the count is no longer negative a poster has already counted
  // this waiter and posts (or has posted) the semaphore for it: take that post instead.
  int c = count_.load(std::memory_order_relaxed);
  while (c < 0)
    if (count_.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) {
      if (rc == wxSEMA_TIMEOUT) return false;
      wait_error(name);
    }
  if (sem_.Wait() != wxSEMA_NO_ERROR) wait_error(name);
  return true;
}

void Semaphore::post(const char* name) {
  // Wake a sleeper only when there is one; a spinning waiter sees the count itself.
  if (count_.fetch_add(1, std::memory_order_release) >= 0) return;
  if (sem_.Post() != wxSEMA_NO_ERROR) {
    log_line("Semaphore %p ERROR Bad Signal by %s\n", static_cast<void*>(this),
             name ? name : "");
    throw RTException("Semaphore Overflow", stop_exec);
  }
}
