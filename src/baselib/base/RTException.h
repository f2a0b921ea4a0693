// The one exception class of the system and its raisers.
// Every failure travels as an RTException: a category, the saved system error number,
// a message and a traceback; construction logs itself to the program log.
#pragma once

#include <cstdio>
#include <memory>

// Exception categories; keep in step with the category table in RTException.cpp.
enum RTCategory : int {
  stop_exec = 1,
  sys_err = 2,
  stop_parse = 100,
  stop_close = 101,
  stop_stages = 102,
  stop_grids = 103,
  stop_resits = 104,
  stop_modes = 105,
  stop_step = 106,
  stop_solver = 107,
  stop_now = 108,
  stop_quit = 255,
};

class RTException {
public:
  // Empty exception: used for the exception slots of thread records and worker teams.
  RTException() = default;
  // The general constructor; category 2 saves errno and appends the system's text.
  RTException(const char* message, int category);
  // Bare category: message and traceback null (category 2: the system text and a traceback).
  explicit RTException(int category);
  // Rebuilt exception (after a caught signal or a foreign exception): origin becomes the traceback.
  RTException(const char* message, const char* origin, int category);

  // Stores a copy of text as the second text and returns the copy.
  const char* set_info(const char* text);
  // Logs "%s Catches RTException ..." and writes the message and traceback to file.
  void report(FILE* file, const char* name) const;

  int category() const { return category_; }
  int system_error() const { return system_error_; }
  // Texts are null when absent; the addresses stay valid while any copy lives.
  const char* message() const { return message_.get(); }
  const char* info() const { return info_.get(); }
  const char* traceback() const { return traceback_.get(); }

private:
  using Text = std::shared_ptr<const char[]>;
  static Text copy_text(const char* text);

  int category_ = 0;
  int system_error_ = 0;
  Text message_;
  Text info_;
  Text traceback_;
};

// Row of the category table for code, the terminator row when the code is not listed.
int category_index(int code);
// Name printed for a category in reports: "" for category 1, "no_more" when unlisted.
const char* category_name(int code);

// Caller errors: logs "TRAP: %s" and throws category 1.
[[noreturn]] void trap(const char* message);
// Internal consistency failures: logs "UNCLE: %s" and throws category 1.
[[noreturn]] void uncle(const char* message);
// "Index Error [%d] of %d in %s (%s)" through the trap.
[[noreturn]] void index_error(int index, int size, const char* where, const char* what);
// "Length Error %d:%d in %s" through the trap.
[[noreturn]] void length_error(int a, int b, const char* where);

[[noreturn]] void throw_stop_close();
[[noreturn]] void throw_stop_close_text(const char* message);
[[noreturn]] void throw_stop_now();
