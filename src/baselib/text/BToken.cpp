// Tokenizer base: class table configuration, the token dispatch, block and line comments,
// and the conversion of integers and reals while they are read.
#include "text/BToken.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Exact powers of ten representable in a double without rounding.
constexpr double exact_powers[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Beyond this every product of halves overflows to infinity.
constexpr int power_table_size = 330;

// 10^n for n >= 10 is the product of the powers of its two halves (n/2 and the rest), each
// found the same way, down to the exact powers.
struct PowerTable {
  // Filled in ascending order, so both halves are already there: 10^25 is values[12] * values[13].
  // Entries past the double range hold infinity.
  double values[power_table_size];
  PowerTable() {
    for (int n = 0; n < power_table_size; ++n)
      values[n] = n <= 9 ? exact_powers[n] : values[n / 2] * values[n - n / 2];
  }
};

const PowerTable& powers() {
  static const PowerTable table;
  return table;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

double BToken::power_of_ten(int n) {
  // INT32_MIN has no positive counterpart, so negating it would overflow. Other negative n take
  // the reciprocal: -3 gives 1/1000, and where the positive power is infinite the result is 0.
  if (n < 0) return n == INT32_MIN ? 0.0 : 1.0 / power_of_ten(-n);
  if (n < power_table_size) return powers().values[n];
  return HUGE_VAL;
}

BToken::BToken() {
  classes_[0] = c_end;
  for (int c = 1; c < 256; ++c) classes_[c] = is_digit(c) ? c_digit : c_other;
}

BToken::~BToken() = default;

// Configuration -----------------------------------------------------------------------------

void BToken::set_class(int c, uint32_t cls) {
  c &= 0xFF;
  if (c == 0) return;  // byte 0 always ends the input
  const uint32_t old = classes_[c] & class_mask;
  const bool was_doubled = old == c_line_double || (classes_[c] & doubled_line_flag);
  const bool was_opener = old == c_open1 || old == c_open1_close2;
  // A character that is both a doubled line comment and the first character of a
  // four-character opener keeps the opener's class and a flag for the line comment.
  if ((cls == c_open1 || cls == c_open1_close2) && was_doubled)
    classes_[c] = cls | doubled_line_flag;
  else if (cls == c_line_double && was_opener)
    classes_[c] = old | doubled_line_flag;
  else
    classes_[c] = cls;
}

void BToken::set_default_classes() {
  set_letters_digits();
  set_spaces();
}

// Letters and digits overwrite whatever class they had, while '_' goes through add_word_char and
// turns from c_other into c_word_tail: it continues a word but does not start one. Which bytes
// count as letters follows the C locale.
void BToken::set_letters_digits() {
  for (int c = 1; c < 256; ++c) {
    if (isalpha(c)) set_class(c, c_letter);
    if (isdigit(c)) set_class(c, c_word_digit);
  }
  add_word_char('_');
}

void BToken::set_word_range(int lo, int hi) {
  for (int c = lo & 0xFF; c <= (hi & 0xFF); ++c) set_class(c, c_letter);
}

void BToken::set_word_chars(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) set_class(static_cast<uint8_t>(*p), c_letter);
}

void BToken::add_word_char(int c) {
  // A digit still starts numbers as c_word_digit, and a letter stays a letter. A class outside
  // these four, that of byte 0 included, is left alone and reported as class_conflict.
  c &= 0xFF;
  switch (char_class(c)) {
    case c_other: set_class(c, c_word_tail); break;
    case c_digit: set_class(c, c_word_digit); break;
    case c_letter:
    case c_word_tail: break;
    default: error_ = class_conflict;
  }
}

void BToken::add_word_range(int lo, int hi) {
  for (int c = lo & 0xFF; c <= (hi & 0xFF); ++c) add_word_char(c);
}

void BToken::add_word_chars(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) add_word_char(static_cast<uint8_t>(*p));
}

void BToken::add_space_char(int c) {
  c &= 0xFF;
  if (char_class(c) == c_other)
    set_class(c, c_space);
  else
    error_ = class_conflict;
}

void BToken::add_space_range(int lo, int hi) {
  for (int c = lo & 0xFF; c <= (hi & 0xFF); ++c) add_space_char(c);
}

void BToken::add_space_chars(const char* text) {
  for (const char* p = text ? text : ""; *p; ++p) add_space_char(static_cast<uint8_t>(*p));
}

void BToken::set_spaces() {
  for (int c = 0; c < 256; ++c)
    if (isspace(c)) add_space_char(c);
}

void BToken::set_quote(int c) {
  c &= 0xFF;
  if (c == 0 || quote2_ != 0) {
    error_ = class_conflict;
  } else if (quote1_ == 0) {
    quote1_ = static_cast<uint8_t>(c);
    set_class(c, c_quote1);
  } else {
    quote2_ = static_cast<uint8_t>(c);
    set_class(c, c_quote2);
  }
}

void BToken::set_comment(const char* text) {
  size_t n = text ? strlen(text) : 0;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  if (n == 2 && !pair_declared_) {
    set_class(t[0], c_pair_open);
    set_class(t[1], c_pair_close);
    pair_declared_ = 1;
  } else if (n == 4 && !four_declared_) {
    if (t[0] == t[3]) {
      set_class(t[0], c_open1_close2);
    } else {
      set_class(t[0], c_open1);
      set_class(t[3], c_close2);
    }
    if (t[1] == t[2]) {
      set_class(t[1], c_open2_close1);
    } else {
      set_class(t[1], c_open2);
      set_class(t[2], c_close1);
    }
    four_declared_ = 1;
  } else {
    error_ = class_conflict;
  }
}

void BToken::set_line_comment(const char* text) {
  size_t n = text ? strlen(text) : 0;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  if (n == 1 && !line1_declared_) {
    set_class(t[0], c_line1);
    line1_declared_ = 1;
  } else if (n == 2 && !line2_declared_) {
    if (t[0] == t[1]) {
      set_class(t[0], c_line_double);
    } else {
      set_class(t[0], c_line_first);
      set_class(t[1], c_line_second);
    }
    line2_declared_ = 1;
  } else {
    error_ = class_conflict;
  }
}

void BToken::set_decimal_point() { set_class('.', c_point); }

void BToken::set_binary_marker(int c) {
  c &= 0xFF;
  if (c == 0) {
    error_ = class_conflict;
    return;
  }
  marker_ = static_cast<uint8_t>(c);
  set_class(c, c_binary);
}

// Reading -------------------------------------------------------------------------------------

int BToken::get() {
  int c = read_char();
  return c < 0 ? 0 : c & 0xFF;
}

void BToken::append_limited(BString& text, int c) {
  int n = text.length();
  if (n >= BString::max_length) {
    error_ = text_too_long;
    return;
  }
  // Asking for about twice the limit avoids growth at each character: a limit of 16 becomes 48
  // once 15 characters are in. Past max_length the character is dropped, but the caller reads on,
  // so the rest of the token is still consumed.
  if (n + 1 >= text.limit()) text.resize(n, std::min(BString::max_length, 2 * text.limit() + 16));
  text.resize(n + 1);
  text.data()[n] = static_cast<char>(c);
}

uint32_t BToken::pack_nesting() const {
  // Two open levels, a pair comment with a four-character one inside, pack as 2 | 1 << 4 | 2 << 8
  // = 0x212.
  uint32_t word = static_cast<uint32_t>(depth_) & 15u;
  for (int i = 1; i <= depth_ && i <= max_levels; ++i)
    word |= (static_cast<uint32_t>(levels_[i]) & 15u) << (4 * i);
  return word;
}

// skip_comment resets depth_ to 0 when the input ends inside a comment, so the levels then come
// from the copy it left in cut_nesting_.
uint32_t BToken::save_nesting() const { return depth_ > 0 ? pack_nesting() : cut_nesting_; }

void BToken::restore_nesting(uint32_t word) {
  cut_nesting_ = 0;
  depth_ = std::min(static_cast<int>(word & 15u), max_levels);
  for (int i = 1; i <= max_levels; ++i) levels_[i] = static_cast<int>((word >> (4 * i)) & 15u);
}

void BToken::open_level(int kind) {
  // At most seven levels are kept; a deeper opener is plain comment text.
  if (depth_ >= max_levels) return;
  levels_[++depth_] = kind;
}

void BToken::skip_comment() {
  while (depth_ > 0) {
    int c = get();
    if (c == 0) {
      unread_char(0);
      // The levels must be packed before depth_ is cleared. With depth_ at 0 the next call of next
      // reports the end of input instead of another comment.
      cut_nesting_ = pack_nesting();
      depth_ = 0;
      error_ = unterminated_comment;
      return;
    }
    uint32_t cls = char_class(c);
    if (cls == c_pair_open) {
      open_level(1);
    } else if (cls == c_pair_close) {
      if (levels_[depth_] == 1) --depth_;
    } else if (cls == c_open1 || cls == c_open1_close2) {
      int c2 = get();
      uint32_t k2 = char_class(c2);
      if (k2 == c_open2 || k2 == c_open2_close1)
        open_level(2);
      else
        unread_char(c2);
    } else if (cls == c_close1 || cls == c_open2_close1) {
      if (levels_[depth_] == 2) {
        int c2 = get();
        uint32_t k2 = char_class(c2);
        if (k2 == c_close2 || k2 == c_open1_close2)
          --depth_;
        else
          unread_char(c2);
      }
    }
  }
}

void BToken::skip_line() {
  for (;;) {
    int c = get();
    if (c == '\n') return;
    if (c == 0) {
      unread_char(0);  // the end stays visible to the next call
      return;
    }
  }
}

int BToken::next() {
  if (pushed_) {
    pushed_ = 0;
    return kind_;
  }
  cut_nesting_ = 0;
  // skip_comment leaves depth_ at 0 whenever it returns, so this branch is reached only after
  // restore_nesting has set open levels.
  if (depth_ > 0) {
    begin_token();
    skip_comment();
    kind_ = comment;
    end_token();
    return kind_;
  }
  int c;
  do c = get();
  while (char_class(c) == c_space);
  begin_token();
  if (c == 0) {
    kind_ = end_of_input;
    end_token();
    return kind_;
  }
  current_ = c;
  kind_ = single_char;
  const uint32_t entry = classes_[c];
  switch (entry & class_mask) {
    case c_letter: {
      token_.resize(0, token_.limit() == 0 ? 16 : 0);
      append_limited(token_, c);
      for (;;) {
        int d = get();
        uint32_t k = char_class(d);
        // A digit continues the word only as c_word_digit: "a1" is one word after
        // set_letters_digits, but a word and an integer while digits are c_digit.
        if (k != c_letter && k != c_word_tail && k != c_word_digit) {
          unread_char(d);
          break;
        }
        append_limited(token_, d);
      }
      kind_ = word;
      break;
    }
    case c_digit:
    case c_word_digit:
      read_number(c);
      break;
    case c_quote1:
    case c_quote2: {
      string_.resize(0, string_.limit() == 0 ? 16 : 0);
      for (;;) {
        int d = get();
        if (d == c) break;
        if (d < 32) {  // a control character (the end of input too) ends it unterminated
          error_ = unterminated_string;
          break;
        }
        append_limited(string_, d);
      }
      kind_ = quoted;
      break;
    }
    case c_point: {
      // Looks one byte ahead and returns it at once. For ".5" the whole part must be zeroed, or
      // read_fraction would add accumulated_ from the previous number.
      int d = get();
      unread_char(d);
      uint32_t k = char_class(d);
      if (k == c_digit || k == c_word_digit) {
        accumulated_ = 0;
        int_value_ = 0;
        read_fraction();
      }
      break;
    }
    case c_pair_open:
      open_level(1);
      skip_comment();
      kind_ = comment;
      break;
    case c_pair_close:
      error_ = bad_exponent_or_closer;
      break;
    case c_open1:
    case c_open1_close2: {
      int d = get();
      uint32_t k = char_class(d);
      // The block comment is tried first; only if the second character does not open it can the
      // flag make a doubled character a line comment.
      if (k == c_open2 || k == c_open2_close1) {
        open_level(2);
        skip_comment();
        kind_ = comment;
      } else if ((entry & doubled_line_flag) && d == c) {
        skip_line();
        kind_ = comment;
      } else {
        unread_char(d);
      }
      break;
    }
    case c_line1:
      skip_line();
      kind_ = comment;
      break;
    case c_line_first:
    case c_line_double: {
      int d = get();
      uint32_t want = (entry & class_mask) == c_line_first ? c_line_second : c_line_double;
      if (char_class(d) == want) {
        skip_line();
        kind_ = comment;
      } else {
        unread_char(d);
      }
      break;
    }
    case c_binary: {
      uint8_t raw[8];
      // Raw bytes bypass the class table, so values equal to spaces, quotes or digits are taken as
      // data; bytes past the end of input read as 0.
      for (uint8_t& b : raw) b = static_cast<uint8_t>(get());
      memcpy(&real_value_, raw, sizeof real_value_);
      kind_ = real;
      break;
    }
    default:
      break;
  }
  end_token();
  return kind_;
}

void BToken::read_number(int d0) {
  kind_ = integer;
  current_ = ' ';
  int base = base_;
  uint64_t value = static_cast<uint64_t>(d0 - '0');
  int significant = d0 != '0' ? 1 : 0;
  bool overflow = false;
  int c;
  for (;;) {
    c = get();
    // 'F' is 70, so 70 - 55 gives 15; 99 marks a non-digit. In base 10 an 'e' counts 14, fails the
    // test and reaches the exponent check below, while in base 16 it is a digit.
    int v = is_digit(c) ? c - '0' : isxdigit(c) ? toupper(c) - 55 : 99;
    if (v < base) {
      // Leading zeros are not counted: "007" has one significant digit. Capping the count at 20
      // keeps it from overflowing on very long input.
      if (significant > 0 || v != 0) {
        if (++significant > max_significant_digits) error_ = too_many_digits;
        significant = std::min(significant, max_significant_digits + 1);
      }
      // Unsigned arithmetic: a number beyond 64 bits wraps without undefined behaviour.
      if (value > (UINT64_MAX - static_cast<uint64_t>(v)) / static_cast<uint64_t>(base)) overflow = true;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(v);
      continue;
    }
    // For "0x1F" the base changes after the zero, then the digits 1 and 15 give 1 * 16 + 15 = 31.
    if ((c == 'x' || c == 'X') && value == 0) {
      current_ = 'x';
      base = 16;
      significant = 0;
      continue;
    }
    break;
  }
  accumulated_ = value;
  int_value_ = static_cast<int64_t>(value);
  if (c == '.') {
    int d = get();
    unread_char(d);
    if (d == '.') {  // a range "1..5": the integer ends before the first point
      // Bytes go back last first: the second '.' is already returned, now the first follows, so
      // the input must accept two in a row.
      unread_char('.');
    } else {
      read_fraction();
      return;
    }
  } else if (c == 'e' || c == 'E') {
    unread_char(c);
    read_fraction();
    return;
  } else {
    unread_char(c);
  }
  // A decimal integer must fit a signed 64-bit value, a hexadecimal one 64 bits.
  if (overflow || (current_ == ' ' && value > static_cast<uint64_t>(INT64_MAX)))
    error_ = too_many_digits;
}

void BToken::read_fraction() {
  kind_ = real;
  const double whole = static_cast<double>(accumulated_);
  double fraction = 0;
  int k = 0;
  int c;
  // Digits are collected as one whole number with their count k and scaled once at the end: "3.25"
  // gives fraction 25 and k = 2.
  for (;;) {
    c = get();
    if (!is_digit(c)) break;
    // Digits past these limits cannot change the value (they only risk overflowing F or k).
    if (fraction < 1e290 && k < 100000) {
      fraction = 10 * fraction + (c - '0');
      ++k;
    }
  }
  int e = 0;
  if (c == 'e' || c == 'E') {
    c = get();
    bool negative = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      c = get();
    }
    if (!is_digit(c)) {
      // In "2e+" the 'e' and the sign are consumed and only the byte after them goes back; e stays
      // 0 and the real 2 is still delivered.
      error_ = bad_exponent_or_closer;
      unread_char(c);
    } else {
      while (is_digit(c)) {
        if (e <= 100000) e = 10 * e + (c - '0');
        c = get();
      }
      unread_char(c);
      if (e > 299) {
        real_value_ = negative ? 0.0 : 1e299;
        return;
      }
      if (negative) e = -e;
    }
  } else {
    unread_char(c);
  }
  // "3.25e2" gives 3 * 10^2 + 25 * 10^0 = 325; subtracting k from the exponent merges both
  // scalings into one power.
  real_value_ = whole * power_of_ten(e) + fraction * power_of_ten(e - k);
  // Like an exponent above 299, a value beyond the double range becomes 1e299.
  if (!std::isfinite(real_value_)) real_value_ = 1e299;
}
