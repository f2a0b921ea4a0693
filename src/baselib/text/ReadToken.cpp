// File tokenizer over a C-library stream with its own push-back bytes.
#include "text/ReadToken.h"

#include <cctype>

#include "base/RTException.h"

ReadToken::ReadToken(char style) {
  set_default_classes();
  set_quote('\'');
  set_quote('"');
  switch (toupper(static_cast<unsigned char>(style))) {
    case 'S':
      set_comment("{}");
      set_comment("/**/");
      set_line_comment("!");
      break;
    case 'P':
      set_comment("(**)");
      break;
    case 'C':
      set_comment("/**/");
      set_line_comment("//");
      break;
    default:
      break;
  }
}

ReadToken::~ReadToken() { close(); }

bool ReadToken::open(const char* path) {
  close();
  file_ = fopen(path, "r");
  owned_ = file_ != nullptr;
  ended_ = false;
  pushed_count_ = 0;
  return file_ != nullptr;
}

void ReadToken::attach(FILE* stream) {
  close();
  file_ = stream;
  owned_ = false;
  ended_ = false;
  pushed_count_ = 0;
}

bool ReadToken::close() {
  bool ok = true;
  if (file_ && owned_) ok = fclose(file_) == 0;
  file_ = nullptr;
  owned_ = false;
  pushed_count_ = 0;
  return ok;
}

int ReadToken::read_char() {
  if (pushed_count_ > 0) return pushed_[--pushed_count_];
  if (ended_ || !file_) return 0;
  int c = getc(file_);
  if (c == EOF || c == 0) {
    ended_ = true;
    return 0;
  }
  return c;
}

void ReadToken::unread_char(int c) {
  // The tokenizer gives back at most two bytes in a row; the room is a generous bound.
  if (pushed_count_ >= push_back_room) uncle("ReadToken push-back overflow");
  pushed_[pushed_count_++] = static_cast<unsigned char>(c);
}
