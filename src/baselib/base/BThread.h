// Base class of the system's own threads: each takes a slot in the thread table with its
// record and a copy of its creator's trace stack, and installs the signal handlers.
#pragma once

#include <cstdio>
#include <memory>

#include <wx/thread.h>

#include "base/ThreadRecord.h"

class BThread : public wxThread {
public:
  // Takes a slot; raises "Thread table full" when all 255 slots are in use.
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
