// The main script and every file it includes, with the stack of files being read: an included
// file is entered at its INCLUDE and left at its end, and reading resumes after the INCLUDE.
#pragma once

#include <cstdio>
#include <memory>

#include "text/BStringVector.h"
#include "text/TextFile.h"

// Index 1 is the main file. At most 100 files fit, and a file is never entered while it is
// already being read (directly or through the files it includes): both raise a clear error.
class TextFileGroup {
public:
  static constexpr int max_files = 100;
  static constexpr int max_depth = 100;
  // Lines held per file read from the disk.
  static constexpr int file_lines = 65536;

  TextFileGroup() = default;
  ~TextFileGroup() { destruct(); }
  TextFileGroup(const TextFileGroup&) = delete;
  TextFileGroup& operator=(const TextFileGroup&) = delete;

  // Enters a file: one of the group with that name is rewound and reused; otherwise a new file
  // is loaded from lines (an editor buffer) or from the disk. False when it cannot be loaded
  // (missing, a folder, or not a regular file such as a pipe or a device, which is refused
  // without reading it); then depth and current file are unchanged and error_text() holds
  // "<name>: <the system's reason>".
  bool nest_file(const char* name, const BStringVector* lines = nullptr);
  // Why the last nest_file failed; empty after one that succeeded.
  const BString& error_text() const { return error_; }
  // Leaves the current file for the one that included it; false when none remains.
  bool pop_file();
  // Rewinds every file in index order, the main file with the echo stream, and makes the main
  // file current at depth 1. The main file must have been entered.
  void reset(FILE* echo);
  // Deletes every file, the last first.
  void destruct();

  TextFile* current() const { return current_; }
  int depth() const { return depth_; }
  int file_count() const { return count_; }
  int current_index() const { return current_index_; }
  // File i, 1..file_count(); null otherwise.
  TextFile* file(int i) const { return i >= 1 && i <= count_ ? files_[i].get() : nullptr; }

private:
  // True when file index is being read: the current file or one on the include stack.
  bool being_read(int index) const;
  void push_current();

  int depth_ = 0;
  int count_ = 0;
  int current_index_ = 0;
  int stack_[max_depth + 1] = {};
  std::unique_ptr<TextFile> files_[max_files + 1];
  TextFile* current_ = nullptr;
  BString error_;
};
