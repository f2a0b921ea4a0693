// File tokenizer: a BToken over a C-library stream, used by the preferences reader.
// It keeps its own push-back bytes, so any number of bytes can be given back in a row.
#pragma once

#include <cstdio>

#include "text/BToken.h"

class ReadToken : public BToken {
public:
  static constexpr int push_back_room = 16;

  // BToken defaults with the default classes, the apostrophe and the double quote as quote
  // characters, and the comments of a style (compared case-insensitively): 'S' (script)
  // "{}", "/**/" and "!"; 'P' "(**)"; 'C' "/**/" and "//"; anything else none.
  explicit ReadToken(char style);
  // Closes a file still open.
  ~ReadToken() override;

  // Opens path for reading; true on success.
  bool open(const char* path);
  // Reads from a stream the caller owns (not closed by this tokenizer).
  void attach(FILE* stream);
  // Closes the file; true when the close succeeded (or nothing was open).
  bool close();

protected:
  // The next byte, 0 at the end of the file; a byte 0 in the file ends the input too, and
  // after the end every call returns 0.
  int read_char() override;
  void unread_char(int c) override;

private:
  FILE* file_ = nullptr;
  bool owned_ = false;
  bool ended_ = false;
  int pushed_count_ = 0;
  unsigned char pushed_[push_back_room] = {};
};
