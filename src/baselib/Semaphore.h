// Counting semaphore (initial count 0, no maximum) that carries every hand-over between
// threads: writes before post are visible to the waiter after wait.
#pragma once

#include <wx/thread.h>

class Semaphore {
public:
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
  wxSemaphore sem_;
};
