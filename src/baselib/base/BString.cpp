// The system's own text type: storage in 16-byte steps, editing, comparison, the rotating
// hash, number texts by width and the file-path splitter.
#include "base/BString.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "base/ProgramLog.h"
#include "base/RTException.h"

namespace {

// The largest capacity, 65,520, still fits the 16-bit limit field.
static_assert(BString::max_length + 1 <= 0xFFFF);

// Capacity for room characters: the next multiple of 16 above room.
int capacity_for(int room) {
  if (room > BString::max_length) room = BString::max_length;
  if (room < 0) room = 0;
  return (room + 16) & ~15;
}

// Default width of BString::set_real; read by every thread, set at start-up.
std::atomic<int> real_digits{8};

// Number of characters of text, reading at most n of them when n > 0.
int text_length(const char* text, int n) {
  size_t count = n > 0 ? strnlen(text, static_cast<size_t>(n)) : strlen(text);
  return count > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(count);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Storage

int BString::checked_length(long long length) {
  if (length > max_length) length_error(length > INT32_MAX ? INT32_MAX : static_cast<int>(length),
                                        max_length, "BString");
  return length < 0 ? 0 : static_cast<int>(length);
}

void BString::grow(int room) {
  int capacity = capacity_for(room);
  int current = text_ ? limit_ + 1 : 0;
  if (capacity <= current) return;
  char* text = new char[capacity];
  int keep = text_ ? limit_ + 1 : 0;
  if (keep) memcpy(text, text_, keep);
  memset(text + keep, 0, capacity - keep);
  delete[] text_;
  text_ = text;
  limit_ = static_cast<uint16_t>(capacity - 1);
}

BString::BString(int length, int capacity) { allocate(length, capacity); }

BString::BString(const char* text) {
  int n = text ? checked_length(text_length(text, 0)) : 0;
  grow(n);
  if (n) memcpy(text_, text, n);
  length_ = static_cast<uint16_t>(n);
}

BString::BString(const BString& other) {
  if (other.limit_ == 0 || !other.text_) return;
  text_ = new char[other.limit_ + 1];
  memset(text_, 0, other.limit_ + 1);
  memcpy(text_, other.text_, other.length_);
  limit_ = other.limit_;
  length_ = other.length_;
}

BString::BString(BString&& other) noexcept { take(other); }

BString& BString::operator=(const BString& other) {
  assign(other);
  return *this;
}

BString& BString::operator=(BString&& other) noexcept {
  take(other);
  return *this;
}

BString::~BString() { release(); }

void BString::allocate(int length, int capacity) {
  int n = checked_length(length);
  int room = std::max(n, checked_length(capacity));
  release();
  grow(room);
  length_ = static_cast<uint16_t>(n);
}

void BString::resize(int length, int capacity) {
  int n = checked_length(length);
  int room = std::max(n, checked_length(capacity));
  if (room >= limit_) grow(room);
  length_ = static_cast<uint16_t>(n);
  text_[n] = '\0';
}

void BString::release() {
  if (limit_ != 0) {
    if (text_)
      delete[] text_;
    else
      log_line("BAD RELEASE BString(%p) LIMIT=%d ACCESS=%p\n", static_cast<void*>(this),
               static_cast<int>(limit_), static_cast<void*>(text_));
  }
  text_ = nullptr;
  length_ = 0;
  limit_ = 0;
}

void BString::take(BString& other) noexcept {
  if (&other == this) return;
  if (limit_ != 0) delete[] text_;
  text_ = other.text_;
  length_ = other.length_;
  limit_ = other.limit_;
  other.text_ = nullptr;
  other.length_ = 0;
  other.limit_ = 0;
}

// ---------------------------------------------------------------------------------------
// Assignment and building

namespace {
// True when p points into the string's own buffer, whose growth would free it.
bool points_into(const char* p, const char* text, int limit) {
  return text && p >= text && p <= text + limit;
}
}  // namespace

void BString::assign(const BString& other) {
  if (&other == this) return;
  int n = other.length_;
  if (n >= limit_) grow(n);
  if (n) memcpy(text_, other.text_, n);
  text_[n] = '\0';
  length_ = static_cast<uint16_t>(n);
}

void BString::assign_text(const char* text, int n) {
  if (!text) {
    if (text_) text_[0] = '\0';
    length_ = 0;
    return;
  }
  int count = checked_length(text_length(text, n));
  // A text inside this string never needs a reallocation: it is no longer than the limit.
  if (count >= limit_) grow(count);
  memmove(text_, text, count);
  text_[count] = '\0';
  length_ = static_cast<uint16_t>(count);
}

void BString::append(const BString& other) {
  if (&other == this) {
    BString copy(other);
    append(copy);
    return;
  }
  int sum = checked_length(static_cast<long long>(length_) + other.length_);
  if (sum >= limit_) grow(sum + 1);
  if (other.length_) memcpy(text_ + length_, other.text_, other.length_);
  length_ = static_cast<uint16_t>(sum);
  text_[sum] = '\0';
}

void BString::append_text(const char* text, int n) {
  if (!text) return;
  int count = text_length(text, n);
  int sum = checked_length(static_cast<long long>(length_) + count);
  if (sum >= limit_) {
    long offset = points_into(text, text_, limit_) ? text - text_ : -1;
    grow(sum + 1);
    if (offset >= 0) text = text_ + offset;
  }
  memmove(text_ + length_, text, count);
  length_ = static_cast<uint16_t>(sum);
  text_[sum] = '\0';
}

void BString::concat(const char* t1, const char* t2, const char* t3, const char* t4,
                     const char* t5, const char* t6) {
  // Build in a separate string: any of the parts may be this string's own text.
  BString result;
  result.assign_text(t1 ? t1 : "");
  for (const char* t : {t2, t3, t4, t5, t6})
    if (t) result.append_text(t);
  take(result);
}

void BString::push(char c) {
  int n = checked_length(static_cast<long long>(length_) + 1);
  if (n >= limit_) grow(limit_ + 16);
  text_[length_] = c;
  length_ = static_cast<uint16_t>(n);
  text_[n] = '\0';
}

char BString::pop() {
  if (length_ == 0) return '\0';
  char c = text_[--length_];
  text_[length_] = '\0';
  return c;
}

void BString::fill(char c) {
  if (length_) memset(text_, static_cast<unsigned char>(c), length_);
}

void BString::substring(const BString& other, int pos, int n) {
  if (pos < 1) pos = 1;
  int count = pos > other.length_ || n <= 0 ? 0 : std::min(n, other.length_ - pos + 1);
  const char* from = count ? other.text_ + pos - 1 : "";
  if (count >= limit_) grow(count);  // only grows when other is another string
  memmove(text_, from, count);
  text_[count] = '\0';
  length_ = static_cast<uint16_t>(count);
}

int BString::token(const BString& other, int pos, const char* delimiters) {
  if (pos < 1) pos = 1;
  int count = 0;
  if (pos <= other.length_) {
    const char* from = other.text_ + pos - 1;
    int rest = other.length_ - pos + 1;
    while (count < rest && !(delimiters && from[count] && strchr(delimiters, from[count])))
      ++count;
  }
  substring(other, pos, count);
  return count;
}

int BString::take_line(const char* text, int pos) {
  if (!text) return 0;
  if (pos < 1) pos = 1;
  const char* from = text + pos - 1;
  int count = 0;
  while (from[count] && from[count] != '\r' && from[count] != '\n') ++count;
  int next = pos + count;  // position of the character that ended the line
  if (from[count] == '\r' && from[count + 1] == '\n')
    next += 2;
  else if (from[count])
    next += 1;
  checked_length(count);
  if (count >= limit_) {
    long offset = points_into(from, text_, limit_) ? from - text_ : -1;
    grow(count + 1);  // the room a character-by-character copy in 16-byte steps would reach
    if (offset >= 0) from = text_ + offset;
  }
  memmove(text_, from, count);
  text_[count] = '\0';
  length_ = static_cast<uint16_t>(count);
  return next;
}

void BString::erase(int pos, int n) {
  if (pos < 1) pos = 1;
  if (pos > length_ || n <= 0) return;
  n = std::min(n, length_ - pos + 1);
  memmove(text_ + pos - 1, text_ + pos - 1 + n, length_ - (pos - 1 + n) + 1);
  length_ = static_cast<uint16_t>(length_ - n);
}

void BString::erase_text(const char* pattern) {
  if (!pattern || !*pattern) return;
  if (int pos = find(pattern)) erase(pos, static_cast<int>(strlen(pattern)));
}

void BString::insert(const BString& other, int pos) {
  if (&other == this) {
    BString copy(other);
    insert(copy, pos);
    return;
  }
  if (other.length_ == 0) return;
  pos = std::clamp(pos, 1, length_ + 1);
  int n = checked_length(static_cast<long long>(length_) + other.length_);
  if (n >= limit_) grow(n);
  memmove(text_ + pos - 1 + other.length_, text_ + pos - 1, length_ - (pos - 1) + 1);
  memcpy(text_ + pos - 1, other.text_, other.length_);
  length_ = static_cast<uint16_t>(n);
}

void BString::trim() {
  if (length_ == 0) return;
  int end = length_;
  while (end > 0 && text_[end - 1] == ' ') --end;
  if (end == 0) end = 1;  // blanks only: one blank stays
  int start = 0;
  while (start < end - 1 && text_[start] == ' ') ++start;
  memmove(text_, text_ + start, end - start);
  length_ = static_cast<uint16_t>(end - start);
  text_[length_] = '\0';
}

void BString::replace_char(char from, char to) {
  if (from == to) return;
  for (int i = 0; i < length_; ++i)
    if (text_[i] == from) text_[i] = to;
}

void BString::to_upper() {
  for (int i = 0; i < length_; ++i)
    text_[i] = static_cast<char>(toupper(static_cast<unsigned char>(text_[i])));
}

void BString::to_lower() {
  for (int i = 0; i < length_; ++i)
    text_[i] = static_cast<char>(tolower(static_cast<unsigned char>(text_[i])));
}

void upper_text(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

void lower_text(char* text) {
  for (; text && *text; ++text) *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
}

// ---------------------------------------------------------------------------------------
// Comparison and search

namespace {
int upper(char c) { return toupper(static_cast<unsigned char>(c)); }

// 0-based offset of pattern in text (both by length), compared by upper case; -1 when absent.
int search(const char* text, int length, const char* pattern, int n, bool nocase) {
  if (n == 0) return 0;
  for (int i = 0; i + n <= length; ++i) {
    int j = 0;
    if (nocase)
      while (j < n && upper(text[i + j]) == upper(pattern[j])) ++j;
    else
      while (j < n && text[i + j] == pattern[j]) ++j;
    if (j == n) return i;
  }
  return -1;
}
}  // namespace

int BString::compare(const BString& other) const {
  if (length_ != other.length_) return length_ < other.length_ ? -1 : 1;
  return length_ ? memcmp(text_, other.text_, length_) : 0;
}

int BString::compare_nocase(const BString& other) const {
  if (length_ != other.length_) return length_ < other.length_ ? -1 : 1;
  for (int i = 0; i < length_; ++i)
    if (int d = upper(text_[i]) - upper(other.text_[i])) return d;
  return 0;
}

int BString::compare_text(const char* text) const { return strcmp(c_str(), text ? text : ""); }

int BString::compare_nocase_text(const char* text) const {
  return strcasecmp(c_str(), text ? text : "");
}

int BString::find(const char* pattern) const {
  if (!pattern) return 0;
  return search(c_str(), length_, pattern, text_length(pattern, 0), false) + 1;
}

int BString::find(const BString& pattern) const {
  return search(c_str(), length_, pattern.c_str(), pattern.length_, false) + 1;
}

int BString::find_nocase(const BString& pattern) const {
  return search(c_str(), length_, pattern.c_str(), pattern.length_, true) + 1;
}

namespace {
uint32_t rotate_hash(uint32_t h, unsigned char c) { return ((h << 1) | (h >> 31)) ^ c; }
}  // namespace

uint32_t BString::hash() const {
  uint32_t h = 0;
  for (int i = 0; i < length_; ++i) h = rotate_hash(h, static_cast<unsigned char>(text_[i]));
  return h;
}

uint32_t hash_text(const char* text) {
  uint32_t h = 0;
  for (; text && *text; ++text) h = rotate_hash(h, static_cast<unsigned char>(*text));
  return h;
}

int BString::to_int(int base) const {
  const char* p = c_str();
  bool negative = *p == '-';
  if (negative) ++p;
  uint32_t sum = 0;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (*p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else if (*p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else
      break;
    if (digit >= base) break;
    sum = sum * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  if (negative) sum = 0u - sum;
  return static_cast<int>(sum);  // two's-complement wrap of the unsigned sum
}

// ---------------------------------------------------------------------------------------
// Numbers to text

namespace {

constexpr int real_buffer_size = 44;

// The mantissa is scaled and its digits are taken in the extended format: in double the
// scaling error (12 / 10 is not exact) would show in the last digits of 17- and 18-character
// fields, printing 12 as 11.999999999999999.
using Mantissa = long double;

// Exact powers of ten 10^0 .. 10^17, the rounding steps of fields up to 18 characters.
constexpr Mantissa powers_of_ten[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,
                                      1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L,
                                      1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L};

// Half a unit of the last of `digits` significant digits of a mantissa in [1, 10).
Mantissa half_unit(int digits) { return 5.0L / powers_of_ten[std::clamp(digits, 0, 17)]; }

// Adds the rounding step and keeps the mantissa below 10.
void round_mantissa(Mantissa& m, int& e, Mantissa step) {
  m += step;
  if (m >= 10) {
    m /= 10;
    ++e;
  }
}

// Writes the digits of mantissa m into count characters, with a point after point_after digits
// (no point when the field fills first). Returns the end of the written text.
char* write_mantissa(char* p, int count, Mantissa m, int point_after) {
  for (int i = 0; i < count; ++i) {
    if (i == point_after) {
      *p++ = '.';
      continue;
    }
    int digit = std::clamp(static_cast<int>(m), 0, 9);
    *p++ = static_cast<char>('0' + digit);
    m = (m - digit) * 10;
  }
  return p;
}

// Drops trailing zeros after a point; with drop_point a point left at the end goes too.
char* trim_zeros(char* begin, char* end, bool drop_point) {
  if (!memchr(begin, '.', end - begin)) return end;  // integer digits are never dropped
  while (end > begin && end[-1] == '0') --end;
  if (drop_point && end > begin && end[-1] == '.') --end;
  return end;
}

// The text of format_significant into buffer (real_buffer_size bytes); returns its length.
int format_real(char* buffer, int n, bool trim, bool wide, double x) {
  if (n < 1 || n > 18) n = 18;
  char* p = buffer;
  bool negative = x < 0;
  *p++ = negative ? '-' : ' ';
  if (negative) x = -x;

  if (!std::isfinite(x)) {
    // Infinities and NaN have no decimal exponent; they fill the field like any number.
    const char* word = std::isnan(x) ? "nan" : "inf";
    int len = snprintf(p, real_buffer_size - 1, "%-*s", trim ? 0 : n, word);
    return 1 + len;
  }

  Mantissa m = x;
  int e = 0;
  if (m >= 10) {
    while (m >= 10) {
      m /= 10;
      ++e;
    }
  } else if (m > 0 && m < 1) {
    while (m < 1) {
      m *= 10;
      --e;
    }
  }
  int magnitude = e < 0 ? -e : e;
  int w = magnitude <= 9 ? 3 : magnitude <= 99 ? 4 : magnitude <= 999 ? 5 : 6;
  bool exponent_form = n <= e + 1 || e > 8 || (wide ? e < -2 : e < -w);

  if (!exponent_form) {
    char* begin = p;
    if (e >= 0) {
      round_mantissa(m, e, half_unit(n - 1));
    } else if (std::max(n, 2) - 1 + e >= 0) {
      // A one-character field shows the units digit, as "0." does in two characters.
      round_mantissa(m, e, half_unit(std::max(n, 2) - 1 + e));
    }
    // else: the field ends before the first significant digit, so it shows only zeros.
    if (e >= 0) {
      p = write_mantissa(p, n, m, e + 1);
    } else {
      // "0." and the leading zeros of the fraction, then the mantissa's digits.
      int room = n;
      *p++ = '0';
      --room;
      if (room > 0) {
        *p++ = '.';
        --room;
      }
      for (int z = 0; z < -e - 1 && room > 0; ++z, --room) *p++ = '0';
      p = write_mantissa(p, room, m, -1);
    }
    if (trim) p = trim_zeros(begin, p, true);
    *p = '\0';
    return static_cast<int>(p - buffer);
  }

  int k = wide ? n : n - w;
  if (k < 2) k = 2;  // room for at least one digit and the point
  round_mantissa(m, e, half_unit(k - 1));
  char* begin = p;
  p = write_mantissa(p, k, m, 1);
  if (trim) p = trim_zeros(begin, p, false);
  // "e", the sign and the exponent's digits without leading zeros (one value in many files,
  // so spelled out here rather than through a printf-family call).
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  char digits[8];
  int count = 0;
  for (int rest = e < 0 ? -e : e; count == 0 || rest > 0; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) *p++ = digits[--count];
  *p = '\0';
  return static_cast<int>(p - buffer);
}

}  // namespace

void format_significant(BString& string, int width, bool trim, bool wide_exponent, double x) {
  char buffer[real_buffer_size];
  int len = format_real(buffer, width, trim, wide_exponent, x);
  string.assign_text(buffer, len);
}

int set_real_digits(int n) { return real_digits.exchange(n, std::memory_order_relaxed); }

void BString::set_real(double x) {
  format_significant(*this, real_digits.load(std::memory_order_relaxed), false, false, x);
}

void BString::set_real_trimmed(double x) {
  format_significant(*this, real_digits.load(std::memory_order_relaxed), true, false, x);
}

// Integer texts are formatted into 24 characters; widths are held within that room.
namespace {
constexpr int int_buffer_size = 24;
}

void BString::set_int(int i) {
  char buffer[int_buffer_size];
  snprintf(buffer, sizeof buffer, "%d", i);
  assign_text(buffer);
}

void BString::set_int_width(int i, int width) {
  char buffer[int_buffer_size];
  width = std::clamp(width, -(int_buffer_size - 1), int_buffer_size - 1);
  snprintf(buffer, sizeof buffer, "%*d", width, i);
  assign_text(buffer);
}

void BString::set_hex(int i) {
  char buffer[int_buffer_size];
  snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(i));
  assign_text(buffer);
}

void BString::set_hex_width(unsigned u, int width) {
  char buffer[int_buffer_size];
  width = std::clamp(width, 0, int_buffer_size - 1);
  snprintf(buffer, sizeof buffer, "%*.*x", width, width, u);
  assign_text(buffer);
}

// ---------------------------------------------------------------------------------------
// Output

void BString::print(FILE* file, const char* prefix, const char* suffix) const {
  if (!file) return;
  if (prefix) fputs(prefix, file);
  if (length_) fputs(text_, file);
  if (suffix) fputs(suffix, file);
}

void BString::print_line(FILE* file) const {
  if (!file) return;
  if (length_) fputs(text_, file);
  fputc('\n', file);
}

void BString::print_padded(FILE* file, int column, const char* suffix) const {
  if (!file) return;
  if (length_) fputs(text_, file);
  for (int i = length_; i < column; ++i) fputc(' ', file);
  if (suffix) fputs(suffix, file);
}

void BString::print_header(FILE* file, const char* prefix, const char* suffix) const {
  if (!file) return;
  if (prefix) fputs(prefix, file);
  fprintf(file, "(%d,%d,%p)", static_cast<int>(length_), static_cast<int>(limit_),
          static_cast<const void*>(text_));
  if (length_) fputs(text_, file);
  fputs(suffix ? suffix : "\n", file);
}

void fprint_real(FILE* file, int width, int field, double x) {
  if (!file) return;
  char buffer[real_buffer_size];
  format_real(buffer, width, false, false, x);
  fprintf(file, "%*s", field, buffer);
}

void fprint_real_line(FILE* file, int width, int field, double x) {
  if (!file) return;
  fprint_real(file, width, field, x);
  fputc('\n', file);
}

// ---------------------------------------------------------------------------------------
// File paths

void split_path(const char* path, BString& directory, BString& base, BString& extension,
                char separator) {
  BString work(path ? path : "");
  int n = work.length();
  while (n > 0 && work[n - 1] == ' ') --n;
  work.resize(n);

  extension.assign_text("");
  for (int i = n - 1; i >= 0; --i) {
    if (work[i] == separator) break;
    if (work[i] == '.') {
      extension.assign_text(work.c_str() + i);
      work.resize(i);
      break;
    }
  }

  n = work.length();
  int cut = 0;  // characters of the directory part
  for (int i = n - 1; i >= 0; --i)
    if (work[i] == separator || work[i] == ':') {
      cut = i + 1;
      break;
    }
  directory.substring(work, 1, cut);
  base.substring(work, cut + 1, n - cut);
}
