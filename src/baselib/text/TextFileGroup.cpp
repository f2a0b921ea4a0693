// Include nesting: entering, leaving and rewinding the files of a script.
#include "text/TextFileGroup.h"

#include <cstring>

#include "base/RTException.h"
#include "base/ThreadRecord.h"

// The stack slots 1 to depth_-1 hold the including files and the current file is kept apart, so at
// depth 3 the loop checks slots 1 and 2 after the test of current_index_.
bool TextFileGroup::being_read(int index) const {
  if (depth_ < 1) return false;
  if (current_index_ == index) return true;
  for (int i = 1; i < depth_ && i <= max_depth; ++i)
    if (stack_[i] == index) return true;
  return false;
}

void TextFileGroup::push_current() {
  // Slot 100 is the last one in stack_, so a push is accepted up to depth_ 100 and refused from
  // 101.
  if (depth_ > max_depth) trap("INCLUDE nesting deeper than 100 levels");
  stack_[depth_] = current_index_;
  ++depth_;
}

bool TextFileGroup::nest_file(const char* name, const BStringVector* lines) {
  const char* wanted = name ? name : "";
  const int wanted_length = static_cast<int>(strlen(wanted));
  error_.release();
  for (int i = 1; i <= count_; ++i) {
    const BString& have = files_[i]->name();
    // Names match byte for byte, so two spellings of one path count as two files. Comparing the
    // lengths first keeps memcmp inside both texts.
    if (have.length() != wanted_length || memcmp(have.c_str(), wanted, wanted_length) != 0)
      continue;
    if (being_read(i)) {
      char text[ThreadRecord::scratch_size];
      snprintf(text, sizeof text, "Recursive INCLUDE of \"%s\"", wanted);
      trap(text);
    }
    // On reuse the lines argument is ignored: the file keeps the lines it already holds and is
    // only rewound.
    push_current();
    current_index_ = i;
    current_ = files_[i].get();
    current_->rewind();
    return true;
  }
  if (count_ >= max_files) trap("Too many INCLUDE files (more than 100)");
  // push_current makes the same test, but here it comes before the load, so no file is read that
  // could not be entered.
  if (depth_ > max_depth) trap("INCLUDE nesting deeper than 100 levels");
  auto file = std::make_unique<TextFile>();
  bool ok = lines ? file->load_lines(wanted, *lines) : file->load(wanted, file_lines);
  if (!ok) {
    error_.assign_text(wanted);
    error_.append_text(": ");
    error_.append_text(file->input().error_text().c_str());
    return false;
  }
  // Pushed only after the load succeeded; this is what leaves depth and current file unchanged on
  // a failure.
  push_current();
  ++count_;
  files_[count_] = std::move(file);
  current_index_ = count_;
  current_ = files_[count_].get();
  return true;
}

// Undoes push_current: at depth 3 it drops to 2 and resumes the file in slot 2. When the main file
// is left, depth becomes 0 but current_ and current_index_ still name it.
bool TextFileGroup::pop_file() {
  if (depth_ > 0) --depth_;
  if (depth_ > 0) {
    current_index_ = stack_[depth_];
    current_ = file(current_index_);
    return true;
  }
  return false;
}

void TextFileGroup::reset(FILE* echo) {
  if (count_ < 1) uncle("TextFileGroup reset without a main file");
  // The echo is attached first, so that the main file's first line is echoed too.
  files_[1]->set_echo(echo);
  for (int i = 1; i <= count_; ++i) files_[i]->rewind();
  current_ = files_[1].get();
  current_index_ = 1;
  // Slots above the new depth keep old indices; being_read does not look at them and later pushes
  // overwrite them.
  depth_ = 1;
}

void TextFileGroup::destruct() {
  for (int i = count_; i >= 1; --i) files_[i].reset();
  count_ = 0;
  depth_ = 0;
  current_index_ = 0;
  current_ = nullptr;
}
