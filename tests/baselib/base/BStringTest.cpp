// Tests of BString: storage steps, length bound, editing, ordering, hash, integer reading,
// line and path splitting, and the number texts of format_significant.
#include "base/BString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "support/PrintCapture.h"

namespace {

TEST(BString, CapacityGrowsInSixteenByteSteps) {
  BString s(0, 0);
  EXPECT_EQ(s.limit(), 15);
  for (int i = 0; i < 14; ++i) s.push('a');
  EXPECT_EQ(s.limit(), 15);
  EXPECT_EQ(s.length(), 14);
  // Growth in push comes before the buffer is full: the 15th character would fit a limit of 15,
  // yet the limit moves to 31. The constructor differs, since a length of 15 keeps limit 15.
  s.push('b');
  EXPECT_EQ(s.limit(), 31);
  EXPECT_STREQ(s.c_str(), "aaaaaaaaaaaaaab");

  struct Case { int length, capacity, limit; };
  // The limit is one less than a multiple of 16 and covers the larger of length and capacity.
  // Length 16 needs 31, capacity 31 fits exactly, and capacity 32 with length 3 goes up to 47.
  const Case cases[] = {{0, 0, 15}, {15, 0, 15}, {16, 0, 31}, {0, 31, 31}, {3, 32, 47}};
  for (const Case& c : cases) {
    BString t(c.length, c.capacity);
    EXPECT_EQ(t.limit(), c.limit) << c.length << "," << c.capacity;
    EXPECT_EQ(t.length(), c.length);
    // The loop includes index limit() itself: the buffer has limit + 1 bytes, the last one kept
    // for the terminator, and all of them start as zero.
    for (int i = 0; i <= t.limit(); ++i) EXPECT_EQ(t.data()[i], '\0');
  }
}

TEST(BString, StorageOwnershipAndRelease) {
  BString none;
  EXPECT_EQ(none.limit(), 0);
  EXPECT_EQ(none.data(), nullptr);
  // c_str gives an empty text even when no buffer is owned, while data() gives null, so callers of
  // data() have to allow for null.
  EXPECT_STREQ(none.c_str(), "");

  BString a("hello");
  a.resize(40);  // grows, keeps the text's bytes
  a.resize(5);
  BString copy(a);
  // The copy reproduces the source's limit after its growing and shrinking, not a limit refitted
  // to the five characters.
  EXPECT_EQ(copy.limit(), a.limit());
  EXPECT_STREQ(copy.c_str(), "hello");

  BString b;
  // take hands over the buffer and leaves the source like a default-constructed string: no data,
  // length 0 and limit 0.
  b.take(a);
  EXPECT_STREQ(b.c_str(), "hello");
  EXPECT_EQ(a.limit(), 0);
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a.data(), nullptr);

  BString moved(std::move(b));
  EXPECT_STREQ(moved.c_str(), "hello");
  // Reading b after the move is intended here: the move constructor promises a source that owns
  // nothing.
  EXPECT_EQ(b.limit(), 0);
  moved.release();
  EXPECT_EQ(moved.limit(), 0);
  EXPECT_EQ(moved.data(), nullptr);

  // A string that owns nothing gets room when it is given a substring.
  BString sub;
  // Position 9 lies past the end of the five-character text, so the result is empty, but sub still
  // receives a 16-byte buffer.
  sub.substring(copy, 9, 3);
  EXPECT_EQ(sub.limit(), 15);
  EXPECT_STREQ(sub.c_str(), "");
}

TEST(BString, LengthBeyondTheLimitRaises) {
  std::string longest(BString::max_length, 'x');
  BString s;
  s.assign_text(longest.c_str());
  EXPECT_EQ(s.length(), 65519);
  // The bound 65519 is 16 * 4095 - 1, so it fits the sixteen-byte steps and a string of maximum
  // length has a limit equal to its length.
  EXPECT_EQ(s.limit(), 65519);

  struct Attempt { const char* what; void (*run)(BString&); };
  const Attempt attempts[] = {
      {"push", [](BString& t) { t.push('y'); }},
      {"append", [](BString& t) { t.append_text("yz"); }},
      {"insert", [](BString& t) { t.insert(BString("y"), 1); }},
      {"resize", [](BString& t) { t.resize(70000); }},
  };
  // The attempts share one full string. Each expected message counts from length 65519, so a
  // failed operation that changed the string would also upset the attempts after it.
  for (const Attempt& a : attempts) {
    try {
      a.run(s);
      // ADD_FAILURE does not leave the loop, so the state checks below still run for an operation
      // that failed to raise.
      ADD_FAILURE() << a.what << " did not raise";
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), 1) << a.what;
      // The message gives the requested length, then the bound. Appending two characters asks for
      // 65521, push and insert ask for 65520, and resize reports its argument. The std::string
      // conversion makes == compare the texts rather than the pointers.
      EXPECT_STREQ(e.message(), a.what == std::string("append") ? "Length Error 65521:65519 in BString"
                               : a.what == std::string("resize") ? "Length Error 70000:65519 in BString"
                                                                 : "Length Error 65520:65519 in BString")
          << a.what;
    }
    EXPECT_EQ(s.length(), 65519) << a.what;  // the string is left as it was
    EXPECT_EQ(s.c_str()[65519], '\0');
  }
  // The constructor from text keeps the same bound: one more character makes 65520. This changes
  // longest itself, so it has to stay the last use.
  EXPECT_THROW(BString(longest.append("x").c_str()), RTException);
}

TEST(BString, AssignmentAndEditing) {
  struct Case { std::string (*run)(); const char* expected; };
  // Positions count from 1. erase(2, 3) on "hello" removes "ell"; a count past the end is cut, and
  // a start past the end removes nothing, whereas insert past the end appends. concat skips a null
  // argument instead of stopping there, and erase_text removes the first match. Where the string
  // is its own argument, as in append(s), insert(s, 2) or concat with s.c_str(), the old text must
  // still be readable while the result is built.
  const Case cases[] = {
      {[] { BString s("abc"); s.append_text("defgh", 2); return std::string(s.c_str()); }, "abcde"},
      {[] { BString s("ab"); s.append(s); s.append(s); return std::string(s.c_str()); }, "abababab"},
      {[] { BString s("abcdef"); s.assign_text("xyz", 2); return std::string(s.c_str()); }, "xy"},
      {[] { BString s("abc"); s.assign_text(nullptr); return std::string(s.c_str()); }, ""},
      {[] { BString s; s.concat("a", "b", nullptr, "d"); return std::string(s.c_str()); }, "abd"},
      {[] { BString s("x"); s.concat(s.c_str(), "-", s.c_str()); return std::string(s.c_str()); }, "x-x"},
      {[] { BString s("hello"); s.erase(2, 3); return std::string(s.c_str()); }, "ho"},
      {[] { BString s("hello"); s.erase(4, 99); return std::string(s.c_str()); }, "hel"},
      {[] { BString s("hello"); s.erase(9, 1); return std::string(s.c_str()); }, "hello"},
      {[] { BString s("a--b--c"); s.erase_text("--"); return std::string(s.c_str()); }, "ab--c"},
      {[] { BString s("ac"); s.insert(BString("b"), 2); return std::string(s.c_str()); }, "abc"},
      {[] { BString s("ab"); s.insert(BString("c"), 9); return std::string(s.c_str()); }, "abc"},
      {[] { BString s("ab"); s.insert(s, 2); return std::string(s.c_str()); }, "aabb"},
      {[] { BString s("hello"); s.substring(s, 2, 3); return std::string(s.c_str()); }, "ell"},
      {[] { BString s; s.substring(BString("hello"), 4, 10); return std::string(s.c_str()); }, "lo"},
      {[] { BString s("abc"); s.fill('*'); return std::string(s.c_str()); }, "***"},
      {[] { BString s("a.b.c"); s.replace_char('.', '/'); return std::string(s.c_str()); }, "a/b/c"},
      {[] { BString s("MiXed1"); s.to_upper(); return std::string(s.c_str()); }, "MIXED1"},
      {[] { BString s("MiXed1"); s.to_lower(); return std::string(s.c_str()); }, "mixed1"},
      {[] { char t[] = "aBc"; upper_text(t); return std::string(t); }, "ABC"},
      {[] { char t[] = "aBc"; lower_text(t); return std::string(t); }, "abc"},
      {[] { BString s("abc"); char c = s.pop(); s.push(c); s.push(c); return std::string(s.c_str()); }, "abcc"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected);

  BString empty;
  // Popping an empty string is allowed and yields the zero character.
  EXPECT_EQ(empty.pop(), '\0');
}

TEST(BString, TokenStopsAtDelimiters) {
  struct Case { const char* text; int pos; const char* delimiters; int length; const char* token; };
  // The token runs from the one-based position up to the next delimiter, and its length is
  // returned. Position 6 of "alpha, beta" is the comma itself, so the token is empty; a position
  // past the end gives 0 too.
  const Case cases[] = {
      {"alpha, beta", 1, ", ", 5, "alpha"},
      {"alpha, beta", 8, ", ", 4, "beta"},
      {"alpha, beta", 6, ", ", 0, ""},
      {"alpha", 9, ",", 0, ""},
  };
  for (const Case& c : cases) {
    // Starts with other text so that an empty token has to clear the target.
    BString t("old");
    EXPECT_EQ(t.token(BString(c.text), c.pos, c.delimiters), c.length) << c.text << c.pos;
    EXPECT_STREQ(t.c_str(), c.token);
  }
}

TEST(BString, TrimKeepsOneBlankOfBlanks) {
  // Blanks between words stay. A text of blanks alone shrinks to one blank, but an empty text
  // stays empty.
  const char* cases[][2] = {{"   ", " "}, {"  ab  ", "ab"}, {"a b ", "a b"}, {" x", "x"}, {"", ""}};
  for (auto& c : cases) {
    BString s(c[0]);
    s.trim();
    EXPECT_STREQ(s.c_str(), c[1]) << '"' << c[0] << '"';
  }
}

TEST(BString, CompareOrdersByLengthFirst) {
  struct Case { const char* a; const char* b; int sign; int sign_nocase; };
  // "zz" sorts before "aaa" because 2 < 3, although its letters are greater. Characters decide
  // between equal lengths: 'A' (65) comes before 'a' (97) unless case is ignored.
  const Case cases[] = {
      {"zz", "aaa", -1, -1}, {"aaa", "zz", 1, 1}, {"abc", "abd", -1, -1},
      {"abc", "abc", 0, 0},  {"ABC", "abc", -1, 0}, {"zz", "AAA", -1, -1},
      {"", "", 0, 0},
  };
  // Reduces a result to -1, 0 or 1, since the sign is what counts and not the size of the
  // difference.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    BString a(c.a), b(c.b);
    EXPECT_EQ(sign(a.compare(b)), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(sign(a.compare_nocase(b)), c.sign_nocase) << c.a << " " << c.b;
  }
  // The plain text comparisons have no length rule.
  EXPECT_GT(BString("zz").compare_text("aaa"), 0);
  EXPECT_EQ(BString("ABC").compare_nocase_text("abc"), 0);
}

TEST(BString, FindGivesOneBasedPositions) {
  struct Case { const char* text; const char* pattern; int pos; int pos_nocase; };
  // 0 means not found, and an empty pattern is found at position 1. "aaab" with "ab" needs a fresh
  // start after a partial match: the 'a' at position 1 is followed by another 'a', and the match
  // begins at 3.
  const Case cases[] = {
      {"hello world", "world", 7, 7}, {"hello", "xyz", 0, 0}, {"Hello", "hELL", 0, 1},
      {"abc", "", 1, 1},              {"ab", "abc", 0, 0},   {"aaab", "ab", 3, 3},
  };
  for (const Case& c : cases) {
    BString s(c.text), p(c.pattern);
    EXPECT_EQ(s.find(c.pattern), c.pos) << c.text << "/" << c.pattern;
    EXPECT_EQ(s.find(p), c.pos) << c.text << "/" << c.pattern;
    EXPECT_EQ(s.find_nocase(p), c.pos_nocase) << c.text << "/" << c.pattern;
  }
}

TEST(BString, RotatingHash) {
  struct Case { const char* text; uint32_t hash; };
  // Each step rotates the hash left by one bit and XORs in the next character as an unsigned byte.
  // For "abc": 97, then 194 ^ 98 = 160, then 320 ^ 99 = 291. "bd" gives 196 ^ 100 = 160 as well,
  // so different texts can share a hash. The "\xff" case would fail if the byte were
  // sign-extended.
  const Case cases[] = {{"abc", 291}, {"ab", 160}, {"bd", 160}, {"", 0}, {"\xff", 255}, {"a", 97}};
  for (const Case& c : cases) {
    EXPECT_EQ(BString(c.text).hash(), c.hash) << c.text;
    EXPECT_EQ(hash_text(c.text), c.hash) << c.text;
  }
  // The first character's bit reaches bit 31 after 31 more characters and wraps to bit 0.
  BString s(0, 0);
  s.push('\x01');
  // A pushed zero character counts toward the length and rotates the hash without changing its
  // bits, so hashing must follow the length and not stop at a terminator.
  for (int i = 0; i < 31; ++i) s.push('\0');
  EXPECT_EQ(s.hash(), 0x80000000u);
  s.push('\0');
  EXPECT_EQ(s.hash(), 1u);
}

TEST(BString, ToIntReadsDigitsBelowTheBase) {
  struct Case { const char* text; int base; int value; };
  // Reading stops at the first character that is not a digit of the base: "12G4" gives 12, and
  // "19" in base 8 gives 1. A leading blank is not skipped, so " 5" gives 0. Values wrap at 32
  // bits, which turns 4294967295 into -1.
  const Case cases[] = {
      {"-1F", 16, -31}, {"12G4", 10, 12}, {"ff", 16, 255},          {"", 10, 0},
      {"-", 10, 0},     {"19", 8, 1},     {"4294967295", 10, -1},    {"7fffffff", 16, 2147483647},
      {"1a", 10, 1},    {" 5", 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BString(c.text).to_int(c.base), c.value) << c.text;
}

TEST(BString, TakeLineSplitsAtCrLf) {
  const char* text = "ab\r\ncd";
  struct Case { int pos; const char* line; int next; };
  // The return value is the one-based position where the next line starts. From 1, "ab" ends at
  // the CR in position 3, the CR LF pair counts as one line end, and 5 follows. At the end of the
  // text, position 7, the line is empty and the position no longer advances.
  const Case cases[] = {{1, "ab", 5}, {5, "cd", 7}, {3, "", 5}, {7, "", 7}};
  for (const Case& c : cases) {
    BString s("previous");
    EXPECT_EQ(s.take_line(text, c.pos), c.next) << c.pos;
    EXPECT_STREQ(s.c_str(), c.line) << c.pos;
  }
  BString s("kept");
  // A null text returns 0, which is no valid position, and leaves the string untouched.
  EXPECT_EQ(s.take_line(nullptr, 1), 0);
  EXPECT_STREQ(s.c_str(), "kept");
  // A lone CR ends a line just as a lone LF does, here with one character skipped.
  EXPECT_EQ(s.take_line("x\ry", 1), 3);
  EXPECT_STREQ(s.c_str(), "x");
  EXPECT_EQ(s.take_line("\n", 1), 2);
  EXPECT_STREQ(s.c_str(), "");

  std::string line(40, 'q');
  BString grown(0, 0);
  EXPECT_EQ(grown.take_line((line + "\n").c_str(), 1), 42);
  EXPECT_EQ(grown.view(), line);
  // Forty characters need more than limit 31, and the next step is 47.
  EXPECT_EQ(grown.limit(), 47);
}

TEST(BString, SplitPath) {
  struct Case { const char* path; const char* dir; const char* base; const char* ext; };
  // The directory ends after the last separator, or after a colon even though '/' is the separator
  // passed. The extension starts at the last dot of the file name, so the dot in "a.b/c" does not
  // count and "file.tar.gz" splits before ".gz". Trailing blanks are dropped.
  const Case cases[] = {
      {"/home/u/run.pde", "/home/u/", "run", ".pde"},
      {"a.b/c", "a.b/", "c", ""},
      {"data", "", "data", ""},
      {"dir/file.tar.gz  ", "dir/", "file.tar", ".gz"},
      {"c:x.txt", "c:", "x", ".txt"},
      {"/", "/", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    // The outputs start non-empty, so parts missing from the path have to be cleared.
    BString dir("x"), base("x"), ext("x");
    split_path(c.path, dir, base, ext, '/');
    EXPECT_STREQ(dir.c_str(), c.dir) << c.path;
    EXPECT_STREQ(base.c_str(), c.base) << c.path;
    EXPECT_STREQ(ext.c_str(), c.ext) << c.path;
  }
}

struct RealCase {
  double x;
  // Characters wanted after the sign column, counting the decimal point and, unless wide is set,
  // the exponent.
  int width;
  // Drops trailing zeros after the point. A fixed number loses a bare point too, giving "-42", but
  // the exponent form keeps it, as in "1.e+12".
  bool trim;
  // Lets the mantissa fill the whole width with the exponent added behind it: 0.0015 at width 8
  // becomes "1.500000e-3" instead of "0.001500".
  bool wide;
  const char* text;  // sign column included
};

TEST(BString, FormatSignificantTable) {
  const double inf = std::numeric_limits<double>::infinity();
  // The form has to be chosen with rounding in mind. 99999999.9 rounds to nine digits, too many
  // for width 8, and becomes 1.000e+8, while 9999999.96 rounds to 10000000, which just fits.
  const RealCase cases[] = {
      {3.14159265, 8, false, false, " 3.141593"},
      {1234.5, 8, false, false, " 1234.500"},
      {-42, 8, false, false, "-42.00000"},
      {-42, 8, true, false, "-42"},
      {0.0015, 8, false, false, " 0.001500"},
      {0.0015, 8, true, true, " 1.5e-3"},
      {123456789, 8, false, false, " 1.235e+8"},
      {0.000123, 8, false, false, " 1.230e-4"},
      {0, 8, false, false, " 0.000000"},
      {0.99999999, 8, true, false, " 1"},
      {99999999.9, 8, false, false, " 1.000e+8"},
      {1e12, 8, false, false, " 1.00e+12"},
      {1e12, 8, true, true, " 1.e+12"},
      // Beyond the examples: rounding across an exponent digit widens the field by one.
      {9.99999e9, 8, false, false, " 1.000e+10"},
      {0.0015, 8, false, true, " 1.500000e-3"},
      {0.0015, 8, true, false, " 0.0015"},
      {1234567, 8, false, false, " 1234567."},
      {1234567, 8, true, false, " 1234567"},
      {9999999.96, 8, true, false, " 10000000"},  // integer zeros stay
      {-0.0, 8, false, false, " 0.000000"},
      {0.0096, 4, false, false, " 0.01"},
      {0.0015, 4, false, false, " 0.00"},
      {2.5, 0, false, false, " 2.5000000000000000"},  // widths outside 1..18 become 18
      {2.5, 30, true, false, " 2.5"},
      {3.14159265, 4, false, false, " 3.14"},
      {1e-300, 8, false, false, " 1.0e-300"},
      {1e-300, 8, true, true, " 1.e-300"},
      // Long fields keep exact digits; one-character fields round to the units digit.
      {12, 18, false, false, " 12.000000000000000"},
      {std::numeric_limits<double>::max(), 18, false, true, " 1.7976931348623157e+308"},
      {0.5, 1, false, false, " 1"},
      {0.3, 1, false, false, " 0"},
      {9.5, 2, false, false, " 10"},
      {inf, 8, false, false, " inf     "},
      {-inf, 8, false, false, "-inf     "},
      {std::nan(""), 8, false, false, " nan     "},
      {-inf, 8, true, true, "-inf"},
  };
  for (const RealCase& c : cases) {
    BString s("old text");
    format_significant(s, c.width, c.trim, c.wide, c.x);
    EXPECT_STREQ(s.c_str(), c.text) << c.x << " width " << c.width << " trim " << c.trim
                                    << " wide " << c.wide;
  }
}

// Every width and flag on extreme values: a sign column, then a bounded text of number
// characters, and no hang.
TEST(BString, FormatSignificantExtremes) {
  const double values[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), 9.5, 0.095, 1e-3, 1e9};
  for (double v : values)
    for (double x : {v, -v})
      for (int width = 0; width <= 19; ++width)
        for (int flags = 0; flags < 4; ++flags) {
          BString s;
          // Bit 0 of flags is trim and bit 1 is wide, so 0 to 3 gives the four combinations.
          format_significant(s, width, flags & 1, flags & 2, x);
          const std::string text = s.c_str();
          EXPECT_EQ(text[0], x < 0 ? '-' : ' ');
          // Sign, 18 mantissa characters and an exponent such as e+308 make 24, so the bound
          // leaves a little room.
          EXPECT_LE(text.size(), 27u) << text;
          EXPECT_EQ(text.find_first_not_of("0123456789.e+-", 1), std::string::npos) << text;
        }
}

TEST(BString, RealAndIntegerSetters) {
  BString s;
  s.set_real(3.14159265);
  EXPECT_STREQ(s.c_str(), " 3.141593");
  // Changes the digit count that set_real uses on later calls and returns the previous one. The
  // count is not part of the string, so it is set back to 8 below; otherwise later set_real texts
  // would change.
  EXPECT_EQ(set_real_digits(4), 8);
  s.set_real(3.14159265);
  EXPECT_STREQ(s.c_str(), " 3.14");
  s.set_real_trimmed(2.5);
  EXPECT_STREQ(s.c_str(), " 2.5");
  EXPECT_EQ(set_real_digits(8), 4);

  struct Case { void (*run)(BString&); const char* text; };
  // Decimal widths pad with blanks on the left and hex widths with zeros. A width of 99 is cut to
  // a smaller maximum, and a negative number in hex shows its 32-bit two's complement.
  const Case cases[] = {
      {[](BString& t) { t.set_int(-42); }, "-42"},
      {[](BString& t) { t.set_int_width(42, 5); }, "   42"},
      {[](BString& t) { t.set_int_width(7, 99); }, "                      7"},
      {[](BString& t) { t.set_hex(255); }, "ff"},
      {[](BString& t) { t.set_hex(-1); }, "ffffffff"},
      {[](BString& t) { t.set_hex_width(0xab, 4); }, "00ab"},
  };
  for (const Case& c : cases) {
    c.run(s);
    EXPECT_STREQ(s.c_str(), c.text);
  }
}

TEST(BString, PrintForms) {
  BString s("abc");
  BString empty;
  EXPECT_EQ(captured([&](FILE* f) { s.print(f, "<", ">"); }), "<abc>");
  EXPECT_EQ(captured([&](FILE* f) { s.print(f, nullptr, nullptr); }), "abc");
  EXPECT_EQ(captured([&](FILE* f) { empty.print_line(f); }), "\n");
  EXPECT_EQ(captured([&](FILE* f) { s.print_line(f); }), "abc\n");
  EXPECT_EQ(captured([&](FILE* f) { s.print_padded(f, 6, "|"); }), "abc   |");
  char expected[64];
  // The header shows length, limit and buffer address. The address differs from run to run, so the
  // expected text is built here.
  snprintf(expected, sizeof expected, "S(3,15,%p)abc\n", static_cast<const void*>(s.data()));
  EXPECT_EQ(captured([&](FILE* f) { s.print_header(f, "S", nullptr); }), expected);
  // The first number is the digit width and the second the minimum field: 3.141593 is padded to 12
  // characters, while -1.500000 is longer than 4 and is printed whole.
  EXPECT_EQ(captured([](FILE* f) { fprint_real(f, 8, 12, 3.14159265); }), "    3.141593");
  EXPECT_EQ(captured([](FILE* f) { fprint_real_line(f, 8, 4, -1.5); }), "-1.500000\n");
}

TEST(BString, ElapsedTimeText) {
  // Hours appear from 3600000 ms on; one millisecond less still prints as minutes. 125250 is 2 *
  // 60000 + 5250, hence 2:05.250.
  const struct { uint32_t ms; const char* text; } cases[] = {
      {125250, "2:05.250"}, {3599999, "59:59.999"}, {3600000, "1:00:00.000"}};
  for (const auto& c : cases) {
    BString s("old");
    GlobalData::format_elapsed_ms(s, c.ms);
    EXPECT_STREQ(s.c_str(), c.text);
  }
}

}  // namespace
