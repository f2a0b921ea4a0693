// The rows of a transfer-file block formatted in chunks of rows, each chunk into its own text
// (on the job's worker team when there is one), then written in row order: the file gets the
// bytes of a row-by-row write, whichever thread formats a chunk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "base/BString.h"

class ServiceThreadVector;

// One chunk's text and the forms its rows are made of.
class RowText {
public:
  // " %d".
  void put_int(int v);
  // The text and one blank after it.
  void put_word(const char* text);
  void put(const char* text) { text_.append(text); }
  void put(char c) { text_.push_back(c); }
  // Numbers with 12 significant digits (trailing zeros kept or trimmed) and with 7, trimmed.
  const char* twelve(double x);
  const char* twelve_trimmed(double x);
  const char* seven(double x);
  std::string& text() { return text_; }

private:
  std::string text_;
  BString number_;
};

// Rows 1..count, each formatted by row(text, r), written to file in order.
void write_rows(FILE* file, ServiceThreadVector* team, int count, const std::function<void(RowText&, int)>& row);
