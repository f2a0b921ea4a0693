// The tokenizer of table files, transfer files and the plot viewer's mesh import: a BToken
// with the default character classes, strings in ' or ", block comments {} and /* */, line
// comments after !, and the decimal point. The file is held in memory and handed to the
// base one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/BToken.h"
#include "text/TextFile.h"

class TableToken : public BToken {
public:
  // The readers' names for the base's token kinds.
  static constexpr Kind end = end_of_input;
  static constexpr Kind identifier = word;
  static constexpr Kind string = quoted;
  static constexpr Kind punct = single_char;

  TableToken();
  ~TableToken() override;

  // Reads the whole file; false (with the system's text in error) when it cannot be read.
  bool open(const char* path);
  // Takes the text itself (tests and in-memory files), named as a file for messages.
  void open_text(std::string text, const char* name = "");
  // Makes character c a token of its own instead of a blank (a line end for line-by-line
  // readers).
  void set_line_end(int c) { set_single_char(c); }

  // The next token; comments are delivered as tokens so that a reader can refuse them where
  // they are not allowed. The error state is cleared first, so it belongs to this token. A
  // pushed-back token is returned again first.
  Kind next();
  void push_back() { pushed_ = true; }
  // A number with any leading + and - signs (each - negates), when a plain decimal number
  // follows them: its value, the signs applied; the token is the number. Otherwise false,
  // and nothing is consumed.
  bool read_value(double& v);
  // Drops the rest of the current line (the line where reading stands after the last token).
  void skip_line();
  // Bytes not read yet: the most a count of file entities can be backed by.
  size_t remaining() const { return text_.size() - pos_; }
  // Where the last token starts (file line and column, 1-based).
  int line() const;
  int column() const;
  // The file as a location holder for parse errors (TextLoc::file).
  TextFile* file() { return &file_; }
  const std::string& path() const { return path_; }

  // The last token, for the readers: kind, its text (word, string contents, the single
  // character, a comment's source), its integer value and its value as a double (reals
  // rounded correctly from their digits; integers converted).
  Kind kind = end;
  std::string text;
  int64_t int_value = 0;
  double real_value = 0;
  // An integer of more than 19 significant digits (or beyond 64 bits).
  bool overflow = false;
  std::string error;

protected:
  int read_char() override;
  void unread_char(int c) override;
  void begin_token() override;

private:
  // A plain decimal number read in place; false (nothing consumed) for the base to read.
  bool read_plain_number();
  // Line and column of a byte offset, scanning on from the last position asked for.
  void locate(size_t offset, int& line, int& column) const;

  std::string text_;
  std::string path_;
  size_t pos_ = 0;
  size_t start_ = 0;
  bool pushed_ = false;
  bool last_was_end_ = false;
  TextFile file_;
  mutable size_t seen_offset_ = 0;
  mutable int seen_line_ = 1, seen_column_ = 1;
};
