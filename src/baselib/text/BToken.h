// Tokenizer base under every lexer of the system (script, table files, editor colouring, the
// preferences reader): words, integers, reals, quoted strings, nested block comments, line
// comments and single characters, driven by a table of 256 character classes.
#pragma once

#include <cstdint>

#include "base/BString.h"

// A derived class supplies the input bytes (read_char, 0 at the end of input) and takes bytes
// back (unread_char; at least two in a row, returned last first). Lexical faults never raise:
// they are recorded in the error state, which stays set until clear_error, and the token is
// still delivered.
class BToken {
public:
  // Token kinds returned by next.
  enum Kind : int {
    end_of_input = 1,
    word = 2,
    integer = 3,
    single_char = 4,
    quoted = 5,
    real = 6,
    comment = 7,
  };
  // Error states.
  enum Error : int {
    no_error = 0,
    unterminated_string = 1,
    unterminated_comment = 2,   // a block comment open at the end of input
    too_many_digits = 3,        // more than 19 significant digits, or beyond the 64-bit range
    class_conflict = 4,         // a configuration that conflicts with an earlier one
    bad_exponent_or_closer = 5, // an exponent without digits, or a closer with no comment open
    text_too_long = 6,          // a word or string beyond the longest text; the rest is dropped
  };
  // Character classes; keep in step with the dispatch in BToken::next and skip_comment.
  enum Class : uint32_t {
    c_end = 0,             // end of input (byte 0 only)
    c_other = 1,           // a single-character token
    c_space = 2,           // skipped between tokens
    c_letter = 3,          // starts and continues a word
    c_word_tail = 4,       // continues a word, does not start one
    c_digit = 5,           // starts a number, does not continue a word
    c_word_digit = 6,      // digit that also continues a word
    c_quote1 = 7,
    c_quote2 = 8,
    c_point = 9,           // decimal point that may start a real number
    c_pair_open = 10,      // two-character pair comment, as "{}"
    c_pair_close = 11,
    c_open1 = 12,          // four-character comment: first opener character
    c_open2 = 13,          // second opener character
    c_close1 = 14,         // first closer character
    c_close2 = 15,         // last closer character
    c_open1_close2 = 16,   // first opener character that is also the closer's last ("/" of "/**/")
    c_open2_close1 = 17,   // second opener character that is also the closer's first ("*")
    c_line1 = 18,          // one-character line comment
    c_line_first = 19,     // first of a two-character line comment of two characters
    c_line_second = 20,
    c_line_double = 21,    // a line comment of one character doubled, as "//"
    c_binary = 22,         // binary marker: the next 8 bytes are a little-endian double
  };
  static constexpr int max_levels = 7;
  static constexpr int max_significant_digits = 19;

  BToken();
  virtual ~BToken();
  BToken(const BToken&) = delete;
  BToken& operator=(const BToken&) = delete;

  // Configuration.
  void set_default_classes();
  void set_letters_digits();
  void set_word_range(int lo, int hi);
  void set_word_chars(const char* text);
  void add_word_char(int c);
  void add_word_range(int lo, int hi);
  void add_word_chars(const char* text);
  void add_space_char(int c);
  void add_space_range(int lo, int hi);
  void add_space_chars(const char* text);
  void set_spaces();
  void set_quote(int c);
  // "xy" declares a pair comment, "/**/" a four-character comment.
  void set_comment(const char* text);
  // "!" one character; "//" a doubled character; "--"-like pairs of two different characters.
  void set_line_comment(const char* text);
  void set_decimal_point();
  // Makes c a single-character token whatever its class was (a line end read as a token).
  void set_single_char(int c) { set_class(c, c_other); }
  void set_binary_marker(int c);
  void set_base(int n) { base_ = static_cast<int16_t>(n); }

  // Reading.
  int next();
  // The next call of next returns the same token again.
  void push_back() { pushed_ = 1; }
  // Comment state packed in a word: depth in bits 0-3, the kind of level i in bits 4i..4i+3.
  // When the last token was a comment cut off by the end of input (error state 2), the word
  // holds the levels that were open there, so that a reader going piece by piece (line by
  // line) can carry them into the next piece with restore_nesting.
  uint32_t save_nesting() const;
  // Sets depth and level kinds from such a word; the next call of next resumes the comment.
  void restore_nesting(uint32_t word);

  // The last token.
  int kind() const { return kind_; }
  const BString& token_text() const { return token_; }
  const BString& string_text() const { return string_; }
  // First character of the last token; for an integer ' ' (decimal) or 'x' (hexadecimal).
  int current_char() const { return current_; }
  int64_t int_value() const { return int_value_; }
  double real_value() const { return real_value_; }
  int error_state() const { return error_; }
  void clear_error() { error_ = no_error; }
  int comment_depth() const { return depth_; }
  int base() const { return base_; }
  uint32_t char_class(int c) const { return classes_[c & 0xFF] & class_mask; }

  // 10^n by the table of exact powers 10^0..10^9 and products of halves (reciprocal for n < 0).
  static double power_of_ten(int n);

protected:
  // The next input byte, 0 at the end of input (and again on every later call).
  virtual int read_char() = 0;
  // Gives one byte back so that the next read_char returns it.
  virtual void unread_char(int c) = 0;
  // Called once the first character of a token has been read (before it is classified), and
  // before an unfinished comment is resumed.
  virtual void begin_token() {}
  // Called when the token is complete, also after the end of input.
  virtual void end_token() {}

private:
  // Low bits of a class entry: the class; the flag marks a character that is both the first
  // opener character of the four-character comment and a doubled line comment ("/" for
  // "/**/" with "//"), so that both forms work on one character.
  static constexpr uint32_t class_mask = 0xFF;
  static constexpr uint32_t doubled_line_flag = 0x100;

  int get();
  uint32_t pack_nesting() const;
  void set_class(int c, uint32_t cls);
  void open_level(int kind);
  void skip_comment();
  void skip_line();
  void read_number(int d0);
  void read_fraction();
  void append_limited(BString& text, int c);

  BString token_;
  BString string_;
  int current_ = 0;
  int64_t int_value_ = 0;
  double real_value_ = 0;
  int error_ = 0;
  int kind_ = 0;
  int depth_ = 0;
  int16_t base_ = 10;
  int levels_[max_levels + 1] = {};  // levels_[1..7]: 1 pair comment, 2 four-character comment
  uint8_t quote1_ = 0;
  uint8_t quote2_ = 0;
  uint8_t marker_ = 0;
  uint8_t pair_declared_ = 0;
  uint8_t four_declared_ = 0;
  uint8_t line1_declared_ = 0;
  uint8_t line2_declared_ = 0;
  uint8_t pushed_ = 0;
  uint32_t classes_[256];
  uint64_t accumulated_ = 0;  // integer being read, in unsigned arithmetic (no overflow)
  uint32_t cut_nesting_ = 0;  // levels open when the last comment met the end of input
};
