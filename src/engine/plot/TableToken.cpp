// Table and transfer file tokens over a memory copy of the file.
#include "plot/TableToken.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TableToken::open(const char* path) {
  // The scan state is cleared before the file is opened, so after a failed open next() finds no
  // text and reports end.
  text_.clear();
  pos_ = 0;
  line_at_ = column_at_ = 1;
  pushed_ = false;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text_.append(buffer, n);
  // A zero from fread means either the end or an error; ferror tells them apart and has to be
  // asked before the stream is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) error = "Read error";
  return !failed;
}

void TableToken::open_text(std::string t) {
  text_ = std::move(t);
  pos_ = 0;
  line_at_ = column_at_ = 1;
  pushed_ = false;
}

// Moves byte by byte so that line_at_ and column_at_ follow every newline, and stops at the end of
// the text, so a caller may ask for more than is left.
void TableToken::advance(size_t n) {
  for (size_t i = 0; i < n && pos_ < text_.size(); ++i, ++pos_) {
    if (text_[pos_] == '\n') {
      ++line_at_;
      column_at_ = 1;
    } else {
      ++column_at_;
    }
  }
}

void TableToken::skip_line() {
  pushed_ = false;
  while (pos_ < text_.size() && text_[pos_] != '\n') advance(1);
  advance(1);
}

TableToken::Kind TableToken::next() {
  // kind, text and the values still belong to the last token, so returning it again only means not
  // scanning. One token can be pushed back, not two.
  if (pushed_) {
    pushed_ = false;
    return kind;
  }
  while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) advance(1);
  line = line_at_;
  column = column_at_;
  text.clear();
  overflow = false;
  if (pos_ >= text_.size()) return kind = end;
  const char c = text_[pos_];
  auto at = [&](size_t k) { return pos_ + k < text_.size() ? text_[pos_ + k] : '\0'; };
  if (c == '{' || (c == '/' && at(1) == '*') || c == '!') {
    // Comments: a block ends at its closer (or the end of the file), a line comment at the
    // line end.
    const char* closer = c == '{' ? "}" : c == '/' ? "*/" : "\n";
    const size_t stop = text_.find(closer, pos_ + (c == '/' ? 2 : 1));
    const size_t upto = stop == std::string::npos ? text_.size() : stop + std::strlen(closer);
    text.assign(text_, pos_, upto - pos_);
    advance(upto - pos_);
    return kind = comment;
  }
  if (c == '\'' || c == '"') {
    const size_t stop = text_.find(c, pos_ + 1);
    const size_t upto = stop == std::string::npos ? text_.size() : stop;
    text.assign(text_, pos_ + 1, upto - pos_ - 1);
    // For 'abc' the text is 3 bytes and 5 are consumed. Without a closing quote the string runs to
    // the end of the text, where advance() stops.
    advance(upto - pos_ + 1);
    return kind = string;
  }
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    size_t k = 1;
    while (std::isalnum(static_cast<unsigned char>(at(k))) || at(k) == '_') ++k;
    text.assign(text_, pos_, k);
    advance(k);
    return kind = identifier;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(at(1))))) {
    size_t k = 0;
    while (std::isdigit(static_cast<unsigned char>(at(k)))) ++k;
    bool is_real = false;
    if (at(k) == '.') {
      is_real = true;
      ++k;
      while (std::isdigit(static_cast<unsigned char>(at(k)))) ++k;
    }
    // An exponent counts only with a digit behind it: "2e5" is one real, while "2e" gives the
    // integer 2 and then the identifier e.
    if ((at(k) == 'e' || at(k) == 'E') &&
        (std::isdigit(static_cast<unsigned char>(at(k + 1))) ||
         ((at(k + 1) == '+' || at(k + 1) == '-') && std::isdigit(static_cast<unsigned char>(at(k + 2)))))) {
      is_real = true;
      k += 2;
      while (std::isdigit(static_cast<unsigned char>(at(k)))) ++k;
    }
    const std::string number(text_, pos_, k);
    advance(k);
    real_value = std::strtod(number.c_str(), nullptr);
    if (is_real) return kind = real;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise mark a good number.
    errno = 0;
    const long long v = std::strtoll(number.c_str(), nullptr, 10);
    overflow = errno == ERANGE;
    int_value = v;
    return kind = integer;
  }
  text.assign(1, c);
  advance(1);
  return kind = punct;
}
