// Table-file tokens over a memory copy of the file: the byte source of the base, token
// positions, and the correctly rounded value of real numbers.
#include "text/TableToken.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {
// An embedded NUL byte would end the base's input; it is handed over as this byte instead,
// which no class claims, so it reads as a stray single character.
constexpr int nul_stand_in = 0x01;
}  // namespace

TableToken::TableToken() {
  set_default_classes();
  set_quote('\'');
  set_quote('"');
  set_comment("{}");
  set_comment("/**/");
  set_line_comment("!");
  set_decimal_point();
  clear_error();
}

TableToken::~TableToken() = default;

bool TableToken::open(const char* path) {
  std::string content;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "Read error";
    return false;
  }
  open_text(std::move(content), path);
  return true;
}

void TableToken::open_text(std::string t, const char* name) {
  text_ = std::move(t);
  path_ = name ? name : "";
  file_.create_empty(path_.c_str());
  pos_ = start_ = 0;
  pushed_ = false;
  seen_offset_ = 0;
  seen_line_ = seen_column_ = 1;
  kind = end;
  clear_error();
}

int TableToken::read_char() {
  last_was_end_ = pos_ >= text_.size();
  if (last_was_end_) return 0;
  const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
  return c == 0 ? nul_stand_in : c;
}

void TableToken::unread_char(int c) {
  // The end of input is not a byte: reading it did not move.
  if (c != 0 && pos_ > 0) --pos_;
}

void TableToken::begin_token() {
  // The token's first character has just been read, unless the input had ended.
  start_ = last_was_end_ ? pos_ : pos_ - 1;
}

TableToken::Kind TableToken::next() {
  if (pushed_) {
    pushed_ = false;
    return kind;
  }
  clear_error();
  if (read_plain_number()) return kind;
  kind = static_cast<Kind>(BToken::next());
  overflow = error_state() == too_many_digits;
  switch (kind) {
    case word: text.assign(token_text().c_str(), static_cast<size_t>(token_text().length())); break;
    case quoted: text.assign(string_text().c_str(), static_cast<size_t>(string_text().length())); break;
    case single_char: text.assign(1, static_cast<char>(current_char())); break;
    case comment: text.assign(text_, start_, pos_ - start_); break;
    default: text.clear();
  }
  if (kind == integer) {
    int_value = BToken::int_value();
    real_value = static_cast<double>(int_value);
  } else if (kind == real) {
    real_value = BToken::real_value();
    // The base sums digits in floating point; the digits themselves give the nearest double.
    double v = 0;
    const char* first = text_.data() + start_;
    const char* last = text_.data() + pos_;
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc() && r.ptr == last) real_value = v;
  }
  return kind;
}

bool TableToken::read_plain_number() {
  // Decimal numbers followed by a blank or the end are by far the most common tokens of
  // table and transfer files; they are read here in one pass. Anything else (hexadecimal,
  // too many digits, a number running into other characters) goes to the base from the
  // same place, so both paths give the same tokens.
  const char* const text0 = text_.data();
  const size_t n = text_.size();
  size_t p = pos_;
  while (p < n && char_class(static_cast<unsigned char>(text0[p])) == c_space) ++p;
  if (p >= n) return false;
  auto digit = [&](size_t q) { return q < n && text0[q] >= '0' && text0[q] <= '9'; };
  if (!digit(p)) return false;
  const size_t first = p;
  uint64_t value = 0;
  int significant = 0;
  while (digit(p)) {
    const int d = text0[p] - '0';
    if (significant > 0 || d != 0) ++significant;
    value = value * 10 + static_cast<uint64_t>(d);
    ++p;
    if (significant > 18) return false;
  }
  const bool is_real = p < n && (text0[p] == '.' || text0[p] == 'e' || text0[p] == 'E');
  if (is_real) {
    // The conversion reads the fraction and exponent itself; a range "1..5", an exponent
    // without digits or a number running into a word ends it before a blank.
    if (text0[p] == '.' && p + 1 < n && text0[p + 1] == '.') return false;
    double v = 0;
    const auto r = std::from_chars(text0 + first, text0 + n, v);
    // Beyond the double range the base's rule applies.
    if (r.ec != std::errc()) return false;
    p = static_cast<size_t>(r.ptr - text0);
    if (p < n && text0[p] != '\n' && char_class(static_cast<unsigned char>(text0[p])) != c_space) return false;
    real_value = v;
    kind = real;
  } else {
    if (p < n && text0[p] != '\n' && char_class(static_cast<unsigned char>(text0[p])) != c_space) return false;
    int_value = static_cast<int64_t>(value);
    real_value = static_cast<double>(value);
    kind = integer;
  }
  overflow = false;
  text.clear();
  start_ = first;
  pos_ = p;
  return true;
}

bool TableToken::read_value(double& v) {
  if (pushed_) return false;
  const char* const text0 = text_.data();
  const size_t n = text_.size();
  const size_t before = pos_;
  size_t p = pos_;
  bool negative = false;
  for (;;) {
    while (p < n && char_class(static_cast<unsigned char>(text0[p])) == c_space) ++p;
    if (p < n && (text0[p] == '+' || text0[p] == '-')) {
      negative ^= text0[p] == '-';
      ++p;
      continue;
    }
    break;
  }
  pos_ = p;
  clear_error();
  if (!read_plain_number()) {
    pos_ = before;
    return false;
  }
  // Each sign negates the value it reaches, as the readers apply them.
  v = negative ? -real_value : real_value;
  return true;
}

void TableToken::skip_line() {
  pushed_ = false;
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  if (pos_ < text_.size()) ++pos_;
}

void TableToken::locate(size_t offset, int& line, int& column) const {
  if (offset > text_.size()) offset = text_.size();
  if (offset < seen_offset_) {
    seen_offset_ = 0;
    seen_line_ = seen_column_ = 1;
  }
  for (size_t i = seen_offset_; i < offset; ++i) {
    if (text_[i] == '\n') {
      ++seen_line_;
      seen_column_ = 1;
    } else {
      ++seen_column_;
    }
  }
  seen_offset_ = offset;
  line = seen_line_;
  column = seen_column_;
}

int TableToken::line() const {
  int l, c;
  locate(start_, l, c);
  return l;
}

int TableToken::column() const {
  int l, c;
  locate(start_, l, c);
  return c;
}
