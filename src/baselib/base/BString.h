// The system's own text type: a zero-terminated byte string with a 16-bit length and limit,
// plus the number formatting by width, the rotating hash and the file-path splitter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// A byte string that owns its text. Capacities are multiples of 16 bytes; the limit is the
// capacity minus 1 and 0 when nothing is owned. The text is always zero-terminated, so c_str()
// can go straight to C-library and printf-style functions. Positions given to the editing and
// search operations count from 1; positions past the end are clipped.
class BString {
public:
  // Longest text a string can hold (capacity 65,520); asking for more raises a length error.
  static constexpr int max_length = 65519;

  // A string that owns nothing (limit 0).
  BString() noexcept = default;
  // Room for max(length, capacity) characters by the 16-byte rule; all bytes zero.
  BString(int length, int capacity);
  // Room for the text and a copy of it; a null text gives an empty string.
  explicit BString(const char* text);
  // Same capacity as other and a copy of its text.
  BString(const BString& other);
  BString(BString&& other) noexcept;
  BString& operator=(const BString& other);
  BString& operator=(BString&& other) noexcept;
  ~BString();

  int length() const { return length_; }
  int limit() const { return limit_; }
  bool empty() const { return length_ == 0; }
  // The text; "" when the string owns nothing.
  const char* c_str() const { return text_ ? text_ : ""; }
  // The owned text address, null when the string owns nothing.
  char* data() { return text_; }
  const char* data() const { return text_; }
  std::string_view view() const { return std::string_view(c_str(), length_); }
  // Character at 0-based offset i, 0 outside 0..length-1.
  char operator[](int i) const { return i >= 0 && i < length_ ? text_[i] : '\0'; }

  // Storage.
  void allocate(int length, int capacity);
  // Grows when max(length, capacity) >= limit, keeping the old bytes; then sets the length.
  void resize(int length, int capacity = 0);
  void release();
  // Takes other's text; other becomes empty and owns nothing.
  void take(BString& other) noexcept;

  // Assignment and building; n = 0 means the whole text.
  void assign(const BString& other);
  void assign_text(const char* text, int n = 0);
  void append(const BString& other);
  void append_text(const char* text, int n = 0);
  void concat(const char* t1, const char* t2, const char* t3 = nullptr, const char* t4 = nullptr,
              const char* t5 = nullptr, const char* t6 = nullptr);
  void push(char c);
  // Removes and returns the last character; 0 when empty.
  char pop();
  void fill(char c);
  // At most n characters of other from position pos.
  void substring(const BString& other, int pos, int n);
  // Characters of other from pos up to the first one in delimiters; returns their number.
  int token(const BString& other, int pos, const char* delimiters);
  // Copies the line of text starting at pos; returns the position where the next line starts
  // (the NUL's position at the end of the text), 0 for a null text.
  int take_line(const char* text, int pos);
  void erase(int pos, int n);
  // Removes the first occurrence of pattern, if any.
  void erase_text(const char* pattern);
  // Inserts other's characters before position pos.
  void insert(const BString& other, int pos);
  // Removes trailing, then leading blanks; a text of blanks only keeps one blank.
  void trim();
  void replace_char(char from, char to);
  void to_upper();
  void to_lower();

  // Comparison: the shorter string orders first; equal lengths compare their characters.
  int compare(const BString& other) const;
  int compare_nocase(const BString& other) const;
  // Plain comparison of the zero-terminated texts, without the length rule.
  int compare_text(const char* text) const;
  int compare_nocase_text(const char* text) const;
  // 1-based position of the first occurrence, 0 when absent; an empty pattern gives 1.
  int find(const char* pattern) const;
  int find(const BString& pattern) const;
  int find_nocase(const BString& pattern) const;
  uint32_t hash() const;
  // Optional '-', then digits below base (0-9, A-F, a-f); the first other character ends it.
  int to_int(int base) const;

  // Numbers to text; each replaces the content.
  void set_real(double x);
  void set_real_trimmed(double x);
  void set_int(int i);
  void set_int_width(int i, int width);
  void set_hex(int i);
  // Zero-padded to width hexadecimal digits.
  void set_hex_width(unsigned u, int width);

  // Output to a text file; null prefixes and suffixes are skipped.
  void print(FILE* file, const char* prefix, const char* suffix) const;
  void print_line(FILE* file) const;
  void print_padded(FILE* file, int column, const char* suffix) const;
  // prefix, "(length,limit,address)", the text, then the suffix or a newline.
  void print_header(FILE* file, const char* prefix, const char* suffix) const;

private:
  // Makes room for at least room characters plus the terminator, keeping the text.
  void grow(int room);
  static int checked_length(long long length);

  uint16_t length_ = 0;
  uint16_t limit_ = 0;
  char* text_ = nullptr;
};

// Rotating hash of a zero-terminated text: h = rotl(h, 1) ^ c per byte; 0 for an empty text.
uint32_t hash_text(const char* text);
// Case conversion in place of a plain zero-terminated text.
void upper_text(char* text);
void lower_text(char* text);

// Writes x in a field of width significant characters after a sign column ('-' or a blank),
// in fixed form when the integer part fits and the exponent is moderate, else with an exponent.
// width < 1 or > 18 is taken as 18. trim drops trailing zeros (and a bare trailing point in
// fixed form); wide_exponent keeps the whole width for the mantissa and moves to exponent form
// below 0.01. Infinities and NaN give "inf", "-inf" and "nan".
void format_significant(BString& string, int width, bool trim, bool wide_exponent, double x);
// Sets the default width of BString::set_real (8 at start) and returns the previous one.
int set_real_digits(int n);
// x by format_significant (width, no trim), right-aligned in field characters.
void fprint_real(FILE* file, int width, int field, double x);
void fprint_real_line(FILE* file, int width, int field, double x);

// Splits path into directory (up to and including the last separator or ':'), base and
// extension (from the last '.' after that separator, included); trailing blanks are ignored.
void split_path(const char* path, BString& directory, BString& base, BString& extension,
                char separator = '/');
