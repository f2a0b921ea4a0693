// The editor's tokenizer: the shared tokenizer read over the bytes of the editor's text (the
// styled text control's UTF-8 positions), keeping the first and last position of each token
// so that the colouring can style exactly its characters.
#pragma once

#include "text/BToken.h"

namespace wxw {

class EditToken : public BToken {
public:
  // Letters start words; digits continue words and start numbers; '_' is a word character.
  EditToken();
  // Quotes ' and ", block comments "{}" and "/**/", line comment "!". No decimal-point class,
  // so a number never begins with '.'.
  void set_syntax();
  // Reads text[start .. end); position end reads as the text end (0).
  void set_range(const char* text, int start, int end);

  int position() const { return position_; }
  int token_start() const { return token_start_; }
  int token_end() const { return token_end_; }

protected:
  int read_char() override;
  void unread_char(int c) override;
  void begin_token() override { token_start_ = position_ - 1; }
  void end_token() override { token_end_ = position_ - 1; }

private:
  const char* text_ = nullptr;
  int position_ = 0;
  int end_ = 0;
  int token_start_ = 0;
  int token_end_ = 0;
};

}  // namespace wxw
