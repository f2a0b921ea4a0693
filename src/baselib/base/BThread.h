// Base class of the system's own threads: each takes a slot in the thread table with its
// record and a copy of its creator's trace stack, and installs the signal handlers.
#pragma once

#include <cstdio>
#include <memory>

#include <wx/thread.h>

#include "base/ThreadRecord.h"

class BThread : public wxThread {
public:
  // The error of a thread made while the wx base library is not initialised (before
  // wxInitialize or the application's start, or after their end).
  static constexpr const char* toolkit_missing = "BThread: the wx base library is not initialised";

  // Takes a slot; raises "Thread table full" when all 255 slots are in use. The toolkit's
  // thread support exists only while its base library is initialised: before that (and
  // after it ends) the constructor raises toolkit_missing instead of touching it, so a
  // worker team made too early fails with that error too.
  BThread(FILE* log_file, FILE* debug_file);
  ~BThread() override;

  // Creates and runs the system thread; 0, or the toolkit's error code after a log line.
  int start();
  // Blocks until the thread has ended; refuses the GUI thread.
  void wait();

  ThreadIndex index() const { return index_; }
  ThreadRecord* record() const { return record_; }

protected:
  // The body of the thread.
  virtual void run() = 0;

private:
  ExitCode Entry() override;

  ThreadIndex index_ = -1;
  ThreadRecord* record_ = nullptr;
  std::unique_ptr<TraceStack> trace_;
};
