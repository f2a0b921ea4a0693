// Counting semaphore over the toolkit's semaphore, with logged failures.
#include "Semaphore.h"

#include "ProgramLog.h"

// With a count of 0 the first wait blocks until a post; the second 0 tells wxWidgets that there is
// no maximum.
Semaphore::Semaphore() : sem_(0, 0) {}
Semaphore::~Semaphore() = default;

void Semaphore::wait(const char* name) {
  if (sem_.Wait() != wxSEMA_NO_ERROR) {
    // Logged before the throw, because the exception text carries neither the object nor the
    // caller's name.
    log_line("Semaphore %p ERROR in %s\n", static_cast<void*>(this), name ? name : "");
    throw RTException("Semaphore Error", stop_exec);
  }
}

bool Semaphore::wait_timeout(const char* name, unsigned long ms) {
  wxSemaError rc = sem_.WaitTimeout(ms);
  // A timeout is an ordinary outcome, so it is sorted out before the test that treats other codes
  // as errors.
  if (rc == wxSEMA_TIMEOUT) return false;
  if (rc != wxSEMA_NO_ERROR) {
    log_line("Semaphore %p ERROR in %s\n", static_cast<void*>(this), name ? name : "");
    throw RTException("Semaphore Error", stop_exec);
  }
  return true;
}

void Semaphore::post(const char* name) {
  if (sem_.Post() != wxSEMA_NO_ERROR) {
    log_line("Semaphore %p ERROR Bad Signal by %s\n", static_cast<void*>(this), name ? name : "");
    throw RTException("Semaphore Overflow", stop_exec);
  }
}
