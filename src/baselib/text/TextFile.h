// One source file held as a window of lines and delivered character by character to the
// lexers of scripts, table files and transfer files, with the position of every character.
#pragma once

#include <cstdio>

#include "text/BFile.h"
#include "base/BString.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"

// Large files are never held whole: at most the maximum number of lines given at open stay in
// memory, and when reading runs past them the window slides, keeping the last five lines.
// Line numbers are file line numbers (1-based); entry i of lines() holds line
// window_offset() + i.
class TextFile {
public:
  static constexpr int default_buffer_size = 32768;
  static constexpr int kept_lines = 5;
  // The smallest window that still makes progress when it slides.
  static constexpr int min_window = kept_lines + 1;

  TextFile();
  // Closes an open input stream and releases the lines.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Buffer size of the input stream at the next open.
  void set_buffer_size(int n) { buffer_size_ = n; }
  // Reads at most max_lines lines of the file (at least min_window); false when the file cannot
  // be opened (input().error_text() then holds the system's text).
  bool open(const char* name, int max_lines);
  // open, then drops the trailing empty lines (when the whole file is held) and moves to the
  // first line.
  bool load(const char* name, int max_lines);
  // Copies lines under name; positions before the first line until rewound. Always true.
  bool load_lines(const char* name, const BStringVector& lines);
  // Splits a zero-terminated text at its line ends and moves to the first line.
  bool load_text(const char* text);
  // Names the file and holds no lines. True.
  bool create_empty(const char* name);
  // Releases the lines and closes the input stream.
  void close();
  // Writes the held lines, each followed by a newline, to a temporary file beside the file and
  // renames it over the file. Any failure raises; the original file is then left unchanged.
  // A file that is not wholly held (its window has slid or lines remain unread) is refused.
  void save();
  void save_as(const char* name);
  // Every line reached is written to stream as "%5d| %s\n" and flushed (null: none).
  void set_echo(FILE* stream) { echo_ = stream; }
  // Escape character of the input stream (applies to lines read from then on, and at open).
  void set_escape(char c);
  void get_name(BString& out) const { out.assign(name_); }
  const BString& name() const { return name_; }
  BStringVector& lines() { return lines_; }
  const BStringVector& lines() const { return lines_; }

  // Moves to the next line; its index in the window, 0 at the end of the file.
  int next_line();
  // The next character, '\n' after every line, 0 at the end.
  int get_char();
  // Entry of the tokenizers: the next character of get_char.
  int read_char() { return get_char(); }
  // Gives a character back; characters given back come out last first.
  void unget(int c);
  void push_char(int c) { unget(c); }
  // Back to the first line of the file; returns next_line's result.
  int rewind();
  // The position of the next character to be delivered.
  void get_location(TextLoc& out);
  void mark_start(TextLoc& range);
  void mark_end(TextLoc& range);
  // Positioning and line access within the held window; outside it these raise
  // "SEEK outside buffer.", "EXTRACT outside buffer." and "REPLACE outside buffer.".
  void seek(int line, int column);
  void extract(BString& out, int line);
  void replace(int line, const BString& text);
  // The text of a range (its end line clamped into the window and written back). Lines of a
  // range that spans several lines are joined with one blank; an end column past the end of
  // its line gives the rest of the line and one blank.
  void extract_range(BString& out, TextLoc& range);

  int column() const { return column_; }
  int current_line() const { return current_; }
  int window_offset() const { return offset_; }
  int lines_read() const { return lines_read_; }
  bool loaded() const { return loaded_ != 0; }
  // True while the input stream stays open because lines remain to be read.
  bool input_open() const { return open_ != 0; }
  int pushed_back() const { return pushback_.length(); }
  const BFile& input() const { return input_; }

private:
  // Slides the window: the last five held lines move to the front, the rest is refilled.
  void read_more();
  // Reads the next stream line into entry n, closing the stream at its end; false then.
  bool read_entry(int n);
  void drop_trailing_empty_lines();
  void reset_positions();

  int buffer_size_ = default_buffer_size;
  BString name_;
  int column_ = 1;
  int current_ = 0;
  int offset_ = 0;
  int lines_read_ = 0;
  BStringVector lines_;
  BFile input_;
  BFile output_;
  uint8_t loaded_ = 1;
  uint8_t open_ = 0;
  BString pushback_;
  FILE* echo_ = nullptr;
  int max_lines_ = 0;
  char escape_ = 0;
};
