// A source range: the TextFile it belongs to and its start and end positions (file line
// numbers and 1-based columns), carried by tokens and parse values for error reports.
#pragma once

#include <cstdint>

class BString;
class TextFile;

class TextLoc {
public:
  TextLoc() = default;
  TextLoc(TextFile* file, int start_line, int start_column, int end_line, int end_column)
      : file(file), start_column(start_column), start_line(start_line), end_column(end_column),
        end_line(end_line) {}

  // No file, all positions 0.
  void clear() { *this = TextLoc(); }
  // Copies the file and the start pair of other.
  void set_start(const TextLoc& other);
  // Copies other's end pair when other belongs to the same file; otherwise nothing changes.
  void set_end(const TextLoc& other);
  // Start (or end) pair := the position of the character last delivered by the file.
  void mark_start();
  void mark_end();
  // The text of the range (TextFile::extract_range); empty without a file.
  void text(BString& out);

  // Positions are 32-bit: lines and columns beyond 65,535 stay exact.
  TextFile* file = nullptr;
  int32_t start_column = 0;
  int32_t start_line = 0;
  int32_t end_column = 0;
  int32_t end_line = 0;
};
