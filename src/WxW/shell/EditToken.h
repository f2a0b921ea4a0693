// The editor's tokenizer: reads the editor's text (the styled text control's UTF-8 bytes)
// straight from a plain buffer, one token at a time, keeping the first and last position of
// each token so that the colouring can style exactly its characters. It reads as the shared
// tokenizer (BToken) does with the editor's syntax, without a call per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wxw {

class EditToken {
public:
  // What the colouring tells apart; numbers and single characters are plain.
  enum Kind : int {
    plain = 0,
    word = 1,
    quoted = 2,
    comment = 3,
  };
  struct Token {
    Kind kind = plain;
    int start = 0;  // first byte
    int last = 0;   // last byte, always inside the text
  };

  // Letters (as the C library classifies them) start words; digits and '_' continue them;
  // digits start numbers. Quotes ' and " (a string also ends at a control character, which
  // it includes), nested block comments "{}" and "/**/" (seven levels kept, deeper openers
  // are comment text), line comment "!" through its line feed. Byte 0 ends any token, as the
  // end of the text does, and is a plain token itself.
  explicit EditToken(std::string_view text);

  // The next token; false once only spaces (or nothing) are left.
  bool next(Token& token);

private:
  // Keep the order: letter .. digit continue a word, brace_open .. end stop a comment's text.
  enum Class : uint8_t {
    c_other,
    c_space,
    c_letter,
    c_word_tail,  // continues a word: '_'
    c_digit,      // starts a number, continues a word
    c_quote,
    c_bang,
    c_brace_open,
    c_brace_close,
    c_slash,
    c_star,
    c_end,  // byte 0
  };

  // The byte at i, 0 at and past the end.
  int at(size_t i) const { return i < size_ ? static_cast<unsigned char>(text_[i]) : 0; }
  // Each returns the position after what it reads.
  size_t skip_comment(size_t i, int kind) const;
  size_t skip_line(size_t i) const;
  size_t skip_number(size_t i) const;
  size_t skip_fraction(size_t i) const;

  const char* text_;
  size_t size_;
  size_t position_ = 0;
  uint8_t classes_[256];
};

}  // namespace wxw
