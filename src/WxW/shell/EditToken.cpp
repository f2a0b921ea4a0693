// The editor's tokenizer over the text's bytes.
#include "shell/EditToken.h"

namespace wxw {

EditToken::EditToken() { set_default_classes(); }

void EditToken::set_syntax() {
  set_quote('\'');
  set_quote('"');
  set_comment("{}");
  set_comment("/**/");
  set_line_comment("!");
}

void EditToken::set_range(const char* text, int start, int end) {
  text_ = text;
  position_ = start;
  end_ = end;
  token_start_ = token_end_ = start;
}

// At and past the end the text end (0) is read; past it the position no longer moves, so no
// reader can run away beyond the text.
int EditToken::read_char() {
  if (position_ > end_) return 0;
  const int c = position_ < end_ ? static_cast<unsigned char>(text_[position_]) : 0;
  ++position_;
  return c;
}

void EditToken::unread_char(int) {
  if (position_ > 0) --position_;
}

}  // namespace wxw
