// Test helper: points the calling thread's debug file at a temporary file for the life of the
// object and returns what was written to it.
#pragma once

#include <cstdio>
#include <string>

#include "base/ThreadTable.h"

class DebugCapture {
public:
  DebugCapture() : file_(tmpfile()), record_(find_thread_record(-1)), saved_(record_->debug_file) {
    record_->debug_file = file_;
  }
  ~DebugCapture() {
    record_->debug_file = saved_;
    fclose(file_);
  }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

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
