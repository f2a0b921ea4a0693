// Test helper: sends the program log (and optionally the thread's own log) to a temporary
// file for the life of the object and returns what was written.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

class LogCapture {
public:
  explicit LogCapture(bool own_log_too = false)
      : file_(tmpfile()), saved_(program_log_file()), record_(find_thread_record(-1)),
        saved_own_(record_->log_file) {
    set_log_file(file_, false);
    if (own_log_too) record_->log_file = file_;
  }
  ~LogCapture() {
    set_log_file(saved_, false);
    record_->log_file = saved_own_;
    fclose(file_);
  }
  std::string text() {
    fflush(file_);
    std::string out;
    long end = ftell(file_);
    rewind(file_);
    out.resize(end);
    if (end > 0 && fread(out.data(), 1, end, file_) != static_cast<size_t>(end)) out.clear();
    fseek(file_, 0, SEEK_END);
    return out;
  }
  FILE* file() { return file_; }

private:
  FILE* file_;
  FILE* saved_;
  ThreadRecord* record_;
  FILE* saved_own_;
};

// The messages of the log lines in text, without the "[T n] time " prefix of each.
inline std::vector<std::string> log_messages(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t close = line.find("] ");
    const size_t space = close == std::string::npos ? close : line.find(' ', close + 2);
    out.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return out;
}
