// A parse error (category 100) that carries the script span it points at: the file's name,
// copied so that it outlives the file record, and the start and end lines and columns,
// counted from 1. The desktop marks the span in the script's editor.
#pragma once

#include <string>

#include "base/RTException.h"

class ParseError : public RTException {
public:
  // The position a parse error's message begins with (start line, start column); an error
  // raised without a position has line 0 and column 0 there.
  static constexpr const char* position_format = "Line %d Col %d: ";

  // An error without a location (no file, all numbers 0).
  explicit ParseError(const RTException& error) : RTException(error) {}
  ParseError(const RTException& error, const char* file, int start_line, int start_column, int end_line,
             int end_column)
      : RTException(error),
        file_(file ? file : ""),
        start_line_(start_line),
        start_column_(start_column),
        end_line_(end_line),
        end_column_(end_column) {}

  // Empty when the error has no file.
  const std::string& file() const { return file_; }
  int start_line() const { return start_line_; }
  int start_column() const { return start_column_; }
  int end_line() const { return end_line_; }
  int end_column() const { return end_column_; }

private:
  std::string file_;
  int start_line_ = 0, start_column_ = 0, end_line_ = 0, end_column_ = 0;
};
