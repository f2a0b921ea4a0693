// Source text: reading a file into a sliding window of lines, character delivery with
// push-back and positions, range text, and saving through a temporary file.
#include "text/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "base/ThreadTable.h"

namespace {

// Appends n characters of text, stopping at the longest string (range texts are for display).
void append_clipped(BString& out, const char* text, int n) {
  n = std::min(n, BString::max_length - out.length());
  if (n > 0) out.append_text(text, n);
}

}  // namespace

TextFile::TextFile() = default;

TextFile::~TextFile() {
  if (input_.state() != BFile::closed) input_.close_input();
}

void TextFile::reset_positions() {
  column_ = 1;
  current_ = 0;
  offset_ = 0;
  pushback_.assign_text("");
}

void TextFile::set_escape(char c) {
  escape_ = c;
  if (input_.state() == BFile::reading) input_.set_escape(c);
}

// Slot n must already lie within lines_.limit(), because the line is read before the length is
// raised to cover it; open and read_more see to that. A false result means the input has ended,
// yet the line just read is still stored and counted. Clearing open_ here is what tells next_line
// that nothing more can be fetched.
bool TextFile::read_entry(int n) {
  input_.read_line(lines_[n], lines_read_ + 1);
  lines_.resize(n);
  ++lines_read_;
  if (input_.at_end()) {
    input_.close_input();
    open_ = 0;
    return false;
  }
  return true;
}

// Leaves the text before its first line (current_ 0), so get_char returns 0 until next_line is
// called; load makes that call itself.
bool TextFile::open(const char* name, int max_lines) {
  if (input_.state() != BFile::closed) input_.close_input();
  open_ = 0;
  if (!input_.open(buffer_size_, name)) return false;
  input_.set_escape(escape_);
  const int m = std::max(max_lines, min_window);
  max_lines_ = m;
  int64_t estimate = input_.opened_size() / 30;
  // First capacity, guessed at 30 bytes a line and kept between 100 and the window size: 60000
  // bytes give room for 2000 lines and a growth step of 400, if m is at least 2000.
  int room = static_cast<int>(std::min<int64_t>(std::max<int64_t>(estimate, 100), m));
  int step = room < 500 ? 100 : room / 5;
  lines_.release();
  lines_.create(0, room);
  name_.assign_text(name);
  reset_positions();
  lines_read_ = 0;
  loaded_ = 1;
  for (int n = 1;; ++n) {
    if (n > lines_.limit()) lines_.resize(n - 1, std::min(lines_.limit() + step, m));
    if (!read_entry(n)) break;
    // Reached only when input remains after line m; a file that ends exactly there has left the
    // loop above with open_ still 0.
    if (n >= m) {  // the rest is read by sliding the window
      open_ = 1;
      break;
    }
  }
  return true;
}

void TextFile::drop_trailing_empty_lines() {
  // Only a wholly held file: in a window, an empty last line is followed by more lines.
  if (open_ || offset_ > 0) return;
  int n = lines_.length();
  while (n > 0 && lines_[n].length() == 0) --n;
  // A text of nothing but empty lines ends up with length 0, and next_line then returns 0.
  // lines_read_ has to follow, since seek, extract and replace check against it.
  lines_.resize(n);
  lines_read_ = n;
}

bool TextFile::load(const char* name, int max_lines) {
  bool ok = open(name, max_lines);
  if (ok) {
    drop_trailing_empty_lines();
    column_ = 1;
    current_ = 0;
    next_line();
  }
  return ok;
}

// Unlike load and load_text, this does not step to the first line: the caller calls next_line or
// rewind before reading characters.
bool TextFile::load_lines(const char* name, const BStringVector& lines) {
  if (input_.state() != BFile::closed) input_.close_input();
  open_ = 0;
  lines_.release();
  lines_.create(lines.length(), lines.limit());
  for (int i = 1; i <= lines.length(); ++i) lines_[i].assign(lines[i]);
  name_.assign_text(name);
  reset_positions();
  lines_read_ = lines_.length();
  max_lines_ = std::max(lines_.length(), min_window);
  loaded_ = 1;
  return true;
}

bool TextFile::load_text(const char* text) {
  if (input_.state() != BFile::closed) input_.close_input();
  open_ = 0;
  if (!text) text = "";
  lines_.release();
  lines_.create(0, 100);
  // Positions and the line count are int: texts of any length split correctly.
  int position = 1;
  int n = 0;
  do {
    ++n;
    if (n > lines_.limit()) lines_.resize(n - 1, lines_.limit() + 100);
    // position counts from 1, so text[position - 1] is the next unread character. The do loop
    // stores one line even for an empty or null text.
    position = lines_[n].take_line(text, position);
    lines_.resize(n);
  } while (text[position - 1] != '\0');
  reset_positions();
  lines_read_ = n;
  max_lines_ = std::max(n, min_window);
  loaded_ = 1;
  next_line();
  return true;
}

bool TextFile::create_empty(const char* name) {
  if (input_.state() != BFile::closed) input_.close_input();
  open_ = 0;
  name_.assign_text(name);
  lines_.release();
  reset_positions();
  lines_read_ = 0;
  loaded_ = 1;
  return true;
}

void TextFile::close() {
  lines_.release();
  if (input_.state() != BFile::closed) input_.close_input();
  open_ = 0;
  loaded_ = 0;
  reset_positions();
  lines_read_ = 0;
}

void TextFile::read_more() {
  const int held = lines_.length();
  // Computed before the loop below, because read_entry raises lines_read_.
  offset_ = lines_read_ - kept_lines;
  for (int i = 1; i <= kept_lines; ++i) lines_.swap(i, held - kept_lines + i);
  lines_.resize(kept_lines);
  for (int n = kept_lines + 1; n <= lines_.limit(); ++n)
    if (!read_entry(n)) break;
  if (!open_) {
    // The end of the file: trailing empty lines not yet delivered are dropped, as by load.
    int n = lines_.length();
    while (n > current_ - offset_ && lines_[n].length() == 0) --n;
    lines_.resize(n);
    lines_read_ = offset_ + n;
  }
}

int TextFile::next_line() {
  // A loop, not a single test: read_more may reach the end and drop the empty lines it found,
  // leaving nothing to deliver. The second pass then sees open_ cleared and returns 0 with the
  // position unchanged. Otherwise the result is the slot of the line, not its file line number.
  while (current_ - offset_ >= lines_.length()) {
    if (!open_) return 0;
    read_more();
  }
  column_ = 1;
  ++current_;
  if (echo_) {
    fprintf(echo_, "%5d| %s\n", current_, lines_[current_ - offset_].c_str());
    fflush(echo_);
  }
  return current_ - offset_;
}

int TextFile::get_char() {
  if (pushback_.length() > 0) return static_cast<unsigned char>(pushback_.pop());
  for (;;) {
    if (current_ <= offset_ || current_ - offset_ > lines_.length()) return 0;
    const BString& line = lines_[current_ - offset_];
    const int length = line.length();
    if (column_ < 1) column_ = 1;
    if (column_ <= length) return static_cast<unsigned char>(line[column_++ - 1]);
    // The line end is delivered as a character of its own at column length + 1. For "ab" the
    // columns 1 to 3 give a, b and the newline; column 4 makes the next call move on to the
    // following line.
    if (column_ == length + 1) {
      ++column_;
      return '\n';
    }
    if (next_line() == 0) return 0;
  }
}

void TextFile::unget(int c) { pushback_.push(static_cast<char>(c)); }

int TextFile::rewind() {
  if (offset_ > 0 && name_.length() > 0) {
    // The window has slid past the first lines: read the file again from its start.
    int m = max_lines_;
    if (!open(name_.c_str(), m)) {
      char text[ThreadRecord::scratch_size];
      snprintf(text, sizeof text, "REWIND cannot reopen %s: %s", name_.c_str(),
               input_.error_text().c_str());
      uncle(text);
    }
    drop_trailing_empty_lines();
  }
  column_ = 1;
  current_ = offset_;
  lines_read_ = offset_ + lines_.length();
  pushback_.assign_text("");
  return next_line();
}

void TextFile::get_location(TextLoc& out) {
  out.file = this;
  // Characters given back have already advanced column_, so their number is subtracted: column_ 8
  // with two pushed back gives 6. This holds while they belong to the current line.
  out.start_column = out.end_column = column_ - pushback_.length();
  out.start_line = out.end_line = current_;
}

void TextFile::mark_start(TextLoc& range) {
  range.start_column = column_ - pushback_.length();
  range.start_line = current_;
}

void TextFile::mark_end(TextLoc& range) {
  range.end_column = column_ - pushback_.length();
  range.end_line = current_;
}

void TextFile::seek(int line, int column) {
  if (!(offset_ < line && line <= lines_read_)) uncle("SEEK outside buffer.");
  current_ = line;
  column_ = std::max(column, 1);
}

void TextFile::extract(BString& out, int line) {
  if (!(offset_ < line && line <= lines_read_)) uncle("EXTRACT outside buffer.");
  out.assign(lines_[line - offset_]);
}

void TextFile::replace(int line, const BString& text) {
  if (!(offset_ < line && line <= lines_read_)) uncle("REPLACE outside buffer.");
  lines_[line - offset_].assign(text);
}

void TextFile::extract_range(BString& out, TextLoc& range) {
  out.assign_text("");
  const int first_held = offset_ + 1;
  const int last_held = std::min(lines_read_, offset_ + lines_.length());
  if (last_held < first_held) {
    range.end_line = std::max(range.end_line, offset_);
    return;
  }
  const int end = std::clamp(range.end_line, first_held, last_held);
  range.end_line = end;
  const int first = std::clamp(range.start_line, first_held, end);
  for (int l = first; l <= end; ++l) {
    const BString& line = lines_[l - offset_];
    const int length = line.length();
    // The start column counts only on the range's own start line; when that line is no longer
    // held, the text begins at column 1 of the first held line.
    const int from = l == range.start_line ? std::max(range.start_column, 1) : 1;
    if (l > first) append_clipped(out, " ", 1);
    if (l < end) {
      if (from <= length) append_clipped(out, line.c_str() + from - 1, length - from + 1);
      continue;
    }
    const int to = range.end_column;
    // An end column past the text takes in the line end, shown as a blank.
    if (to > length) {
      if (from <= length) append_clipped(out, line.c_str() + from - 1, length - from + 1);
      append_clipped(out, " ", 1);
    } else if (from <= to) {
      append_clipped(out, line.c_str() + from - 1, to - from + 1);
    }
  }
}

void TextFile::save() {
  if (input_.state() != BFile::closed) input_.close_input();
  // Writing a partly held file would replace it with just the lines in the window.
  if (open_ || offset_ > 0) {
    char text[ThreadRecord::scratch_size];
    snprintf(text, sizeof text, "SAVE of %s refused: the file is only partly held", name_.c_str());
    open_ = 0;
    uncle(text);
  }
  // The target: a symbolic link is followed, so the link stays and its file is replaced.
  std::string target = name_.c_str();
  if (char* real = realpath(name_.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  static std::atomic<int> serial{0};
  // The temporary file lies beside the target, so the rename stays within one file system and the
  // old file remains intact until then. Process id and serial number keep simultaneous saves
  // apart.
  std::string temporary =
      target + ".save" + std::to_string(getpid()) + "_" + std::to_string(serial++) + "~";
  try {
    output_.create(buffer_size_ > 0 ? buffer_size_ : default_buffer_size, temporary.c_str());
    for (int i = 1; i <= lines_.length(); ++i) output_.write_line(lines_[i]);
    if (output_.state() != BFile::writing) output_.state_error();
    output_.close_output();
  } catch (...) {
    // A second failure while closing is swallowed, so that the caller receives the original
    // exception.
    try {
      output_.close_output();
    } catch (...) {
    }
    unlink(temporary.c_str());
    throw;
  }
  struct stat facts;
  // Must precede the rename, while target still names the old file whose permission bits are
  // carried over. A new target keeps the mode it was created with.
  if (stat(target.c_str(), &facts) == 0) chmod(temporary.c_str(), facts.st_mode & 07777);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    // unlink and the calls after it may overwrite errno, so the rename's error is kept and put
    // back before the throw.
    int error = errno;
    unlink(temporary.c_str());
    ThreadRecord* record = find_thread_record(-1);
    snprintf(record->scratch(), ThreadRecord::scratch_size, "Save: %s", name_.c_str());
    errno = error;
    throw RTException(record->scratch(), sys_err);
  }
}

void TextFile::save_as(const char* name) {
  // The new name stays in force even when save throws.
  name_.assign_text(name);
  save();
}
