// Test helper: points the calling thread's own log (a job's log) at a stream, or silences it
// with null, for the life of the object.
#pragma once

#include <cstdio>

#include "base/ThreadTable.h"

// Points the calling thread's log (the job's log) at a stream for the life of the object.
class ThreadLog {
public:
  explicit ThreadLog(FILE* stream) : thread_(find_thread_record(-1)), saved_(thread_->log_file) {
    thread_->log_file = stream;
  }
  ~ThreadLog() { thread_->log_file = saved_; }

private:
  ThreadRecord* thread_;
  FILE* saved_;
};
