// Test helper: points one of the calling thread's files (its debug file, or its own log, where
// a job's failing trees are written) at a temporary file for the life of the object and
// returns what was written to it.
#pragma once

#include <cstdio>
#include <string>

#include "base/ThreadTable.h"

template <FILE* ThreadRecord::*File>
class ThreadFileCapture {
public:
  ThreadFileCapture() : file_(tmpfile()), record_(find_thread_record(-1)), saved_(record_->*File) {
    record_->*File = file_;
  }
  ~ThreadFileCapture() {
    record_->*File = saved_;
    fclose(file_);
  }
  ThreadFileCapture(const ThreadFileCapture&) = delete;
  ThreadFileCapture& operator=(const ThreadFileCapture&) = delete;

  std::string text() {
    fflush(file_);
    const long end = ftell(file_);
    std::string out(static_cast<size_t>(end), '\0');
    rewind(file_);
    if (end > 0 && fread(out.data(), 1, static_cast<size_t>(end), file_) != static_cast<size_t>(end))
      out.clear();
    fseek(file_, 0, SEEK_END);
    return out;
  }

private:
  FILE* file_;
  ThreadRecord* record_;
  FILE* saved_;
};
