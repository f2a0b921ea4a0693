// Test helper: points the calling thread's own log (where a job's failing trees are written)
// at a temporary file for the life of the object and returns what was written to it. The
// program log is left where it is.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "support/LogCapture.h"

class OwnLogCapture {
public:
  OwnLogCapture() : file_(tmpfile()), record_(find_thread_record(-1)), saved_(record_->log_file) {
    record_->log_file = file_;
  }
  ~OwnLogCapture() {
    record_->log_file = saved_;
    fclose(file_);
  }
  OwnLogCapture(const OwnLogCapture&) = delete;
  OwnLogCapture& operator=(const OwnLogCapture&) = delete;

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

// As raised() (support/Raised.h), but the program log alone is captured (and dropped): the
// thread's own log stays where the caller pointed it, an OwnLogCapture for instance.
inline std::string raised_keeping_own_log(const std::function<void()>& body) {
  LogCapture program_log(false);
  try {
    body();
  } catch (const RTException& e) {
    std::string message = e.message() ? e.message() : "";
    if (e.category() != stop_exec) message = "category " + std::to_string(e.category()) + ": " + message;
    return message;
  }
  return "";
}
