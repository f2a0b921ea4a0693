// The tokenizer of table and transfer files over the whole file held in memory: identifiers,
// integers, reals, strings in ' or ", single punctuation characters, and comments between
// "{" and "}", "/*" and "*/" and from "!" to the end of the line.
#pragma once

#include <cstdint>
#include <string>

class TableToken {
public:
  enum Kind : int { end = 0, identifier = 1, integer = 2, real = 3, string = 4, punct = 5, comment = 6 };

  // Reads the file; false (with the system's text in error) when it cannot be read.
  bool open(const char* path);
  // Takes the text itself (tests and in-memory files).
  void open_text(std::string text);

  // The next token; comments are returned as tokens so that a reader can refuse them where
  // they are not allowed. A pushed-back token is returned again first.
  Kind next();
  void push_back() { pushed_ = true; }
  // Drops the rest of the current line (the line of the last token read).
  void skip_line();
  // Bytes not read yet: the most a count of file entities can be backed by.
  size_t remaining() const { return text_.size() - pos_; }

  Kind kind = end;
  std::string text;       // identifier, string or punctuation text
  int64_t int_value = 0;  // integer (saturated beyond the 64-bit range; see overflow)
  double real_value = 0;  // real, and integers as doubles
  bool overflow = false;  // an integer with more digits than 64 bits hold
  int line = 1, column = 1;  // where the last token starts
  std::string error;

private:
  void advance(size_t n);
  std::string text_;
  size_t pos_ = 0;
  int line_at_ = 1, column_at_ = 1;
  bool pushed_ = false;
};
