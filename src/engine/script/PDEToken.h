// The script tokenizer: the character classes of the script language on the tokenizer base,
// reading from the current source file and keeping the range of the last token.
#pragma once

#include <cstdio>

#include "text/BToken.h"
#include "text/TextLoc.h"

class TextFile;

class PDEToken : public BToken {
public:
  PDEToken();

  // Makes file the current source and sets its echo file.
  void set_source(TextFile* file, FILE* echo);

  TextLoc location;  // the current source file and the range of the last token

protected:
  int read_char() override;
  void unread_char(int c) override;
  void begin_token() override { location.mark_start(); }
  void end_token() override { location.mark_end(); }
};
