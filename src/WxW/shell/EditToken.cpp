// The editor's tokenizer over a plain buffer: a class per byte from a table, tight loops over
// words, spaces and comment bodies, and numbers read as far as the shared tokenizer reads them
// (a word may start right after a number: "2END" is the number "2E" and the word "ND").
#include "shell/EditToken.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wxw {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A digit's value in base 16, 99 for anything else.
int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  const int lower = c | 0x20;
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
}

constexpr int max_levels = 7;

}  // namespace

EditToken::EditToken(std::string_view text) : text_(text.data()), size_(text.size()) {
  classes_[0] = c_end;
  for (int c = 1; c < 256; ++c) {
    if (std::isalpha(c))
      classes_[c] = c_letter;
    else if (is_digit(c))
      classes_[c] = c_digit;
    else if (c == '_')
      classes_[c] = c_word_tail;
    else if (std::isspace(c))
      classes_[c] = c_space;
    else
      classes_[c] = c_other;
  }
  classes_[static_cast<unsigned char>('\'')] = c_quote;
  classes_[static_cast<unsigned char>('"')] = c_quote;
  classes_[static_cast<unsigned char>('!')] = c_bang;
  classes_[static_cast<unsigned char>('{')] = c_brace_open;
  classes_[static_cast<unsigned char>('}')] = c_brace_close;
  classes_[static_cast<unsigned char>('/')] = c_slash;
  classes_[static_cast<unsigned char>('*')] = c_star;
}

bool EditToken::next(Token& token) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_);
  size_t i = position_;
  while (i < size_ && classes_[bytes[i]] == c_space) ++i;
  if (i >= size_) {
    position_ = i;
    return false;
  }
  const int c = bytes[i];
  Kind kind = plain;
  size_t j = i + 1;
  switch (classes_[c]) {
    case c_letter:
      while (j < size_ && classes_[bytes[j]] >= c_letter && classes_[bytes[j]] <= c_digit) ++j;
      kind = word;
      break;
    case c_digit:
      j = skip_number(i);
      break;
    case c_quote:
      // The closing quote, or the control character (or the end) that cuts the string short,
      // belongs to the string.
      for (;;) {
        const int d = at(j++);
        if (d == c || d < 32) break;
      }
      kind = quoted;
      break;
    case c_bang:
      j = skip_line(j);
      kind = comment;
      break;
    case c_brace_open:
      j = skip_comment(j, 1);
      kind = comment;
      break;
    case c_slash:
      if (at(j) == '*') {
        j = skip_comment(j + 1, 2);
        kind = comment;
      }
      break;
    default:  // a single character: '_' alone, a closer with no comment open, byte 0, ...
      break;
  }
  token.kind = kind;
  token.start = static_cast<int>(i);
  token.last = static_cast<int>(std::min(j, size_) - 1);
  position_ = j;
  return true;
}

// Levels are 1 for "{}" and 2 for "/**/"; a closer ends only the innermost level of its own
// kind. Byte 0 or the end of the text leaves the comment open and is not read.
size_t EditToken::skip_comment(size_t i, int kind) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_);
  int levels[max_levels + 1] = {0, kind};
  int depth = 1;
  while (depth > 0) {
    while (i < size_ && classes_[bytes[i]] < c_brace_open) ++i;  // comment text
    const int c = at(i);
    if (c == 0) return i;
    ++i;
    switch (classes_[c]) {
      case c_brace_open:
        if (depth < max_levels) levels[++depth] = 1;
        break;
      case c_brace_close:
        if (levels[depth] == 1) --depth;
        break;
      case c_slash:
        if (at(i) == '*') {
          ++i;
          if (depth < max_levels) levels[++depth] = 2;
        }
        break;
      case c_star:
        if (levels[depth] == 2 && at(i) == '/') {
          ++i;
          --depth;
        }
        break;
      default:
        break;
    }
  }
  return i;
}

// Through the line feed; byte 0 or the end of the text stops it unread.
size_t EditToken::skip_line(size_t i) const {
  if (i >= size_) return i;
  const char* from = text_ + i;
  const char* end = text_ + size_;
  const auto* feed = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
  const char* stop = feed ? feed : end;
  const auto* zero = static_cast<const char*>(std::memchr(from, 0, static_cast<size_t>(stop - from)));
  if (zero) return static_cast<size_t>(zero - text_);
  return feed ? static_cast<size_t>(feed - text_) + 1 : size_;
}

// Decimal digits, or hexadecimal ones after an "x" that follows a zero value; then a
// fraction after '.' (not before a second '.': "1..5" is a range) or an exponent.
size_t EditToken::skip_number(size_t i) const {
  uint64_t value = static_cast<uint64_t>(at(i) - '0');  // wraps as the shared tokenizer's does
  uint64_t base = 10;
  size_t j = i + 1;
  int c;
  for (;;) {
    c = at(j++);
    const int v = hex_value(c);
    if (static_cast<uint64_t>(v) < base) {
      value = value * base + static_cast<uint64_t>(v);
      continue;
    }
    if ((c == 'x' || c == 'X') && value == 0) {
      base = 16;
      continue;
    }
    break;
  }
  if (c == '.') return at(j) == '.' ? j - 1 : skip_fraction(j);
  if (c == 'e' || c == 'E') return skip_fraction(j - 1);
  return j - 1;
}

// Digits, then an exponent: 'e' or 'E', a sign, digits. An exponent without digits still
// takes its 'e' and sign.
size_t EditToken::skip_fraction(size_t j) const {
  int c;
  do c = at(j++);
  while (is_digit(c));
  if (c != 'e' && c != 'E') return j - 1;
  c = at(j++);
  if (c == '-' || c == '+') c = at(j++);
  while (is_digit(c)) c = at(j++);
  return j - 1;
}

}  // namespace wxw
