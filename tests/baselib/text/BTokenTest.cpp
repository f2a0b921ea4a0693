// Tokenizer base: token sequences for a table of inputs (numbers, words, strings, nested and
// line comments, error states), reals against the tokenizer's own formula, configuration
// conflicts, push-back, comment nesting carried from line to line, and the hooks.
#include "text/BToken.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A tokenizer over a text in memory; any number of bytes can be given back.
class TextToken : public BToken {
public:
  void feed(std::string text) {
    text_ = std::move(text);
    at_ = 0;
    back_.clear();
  }
  int begins = 0, ends = 0;

protected:
  int read_char() override {
    if (!back_.empty()) {
      int c = back_.back();
      back_.pop_back();
      return c;
    }
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : 0;
  }
  void unread_char(int c) override { back_.push_back(c); }
  void begin_token() override { ++begins; }
  void end_token() override { ++ends; }

private:
  std::string text_;
  size_t at_ = 0;
  std::vector<int> back_;
};

// The script configuration: default classes, quotes ' and ", "{}", "/**/" and "!".
void script_config(BToken& t, bool decimal_point) {
  t.set_default_classes();
  t.set_quote('\'');
  t.set_quote('"');
  t.set_comment("{}");
  t.set_comment("/**/");
  t.set_line_comment("!");
  if (decimal_point) t.set_decimal_point();
}

std::string describe(const BToken& t, int kind) {
  char text[80];
  switch (kind) {
    case BToken::end_of_input: return "end";
    case BToken::word: return "word " + std::string(t.token_text().c_str());
    case BToken::integer:
      snprintf(text, sizeof text, "int %lld%s", static_cast<long long>(t.int_value()),
               t.current_char() == 'x' ? " x" : "");
      return text;
    case BToken::single_char: return std::string("char ") + char(t.current_char());
    case BToken::quoted: return "string " + std::string(t.string_text().c_str());
    case BToken::real:
      snprintf(text, sizeof text, "real %.17g", t.real_value());
      return text;
    case BToken::comment: return "comment";
  }
  return "kind " + std::to_string(kind);
}

std::vector<std::string> tokens(TextToken& t, const std::string& input) {
  t.feed(input);
  std::vector<std::string> out;
  for (int guard = 0; guard < 100; ++guard) {
    int kind = t.next();
    out.push_back(describe(t, kind));
    if (kind == BToken::end_of_input) break;
  }
  return out;
}

using Tokens = std::vector<std::string>;

struct Case {
  std::string input;
  bool decimal_point;
  Tokens expected;
  int error;
};

const Case cases[] = {
    {"007", false, {"int 7", "end"}, 0},
    {"0000000000000000000000000007", false, {"int 7", "end"}, 0},  // one significant digit
    {"1234567890123456789", false, {"int 1234567890123456789", "end"}, 0},
    {"9223372036854775807", false, {"int 9223372036854775807", "end"}, 0},
    {"12345678901234567890", false, {"int -6101065172474983726", "end"}, 3},  // 20 digits
    {"9223372036854775808", false, {"int -9223372036854775808", "end"}, 3},   // 19, too big
    {"99999999999999999999999999999999", false, {"int -8814407033341083649", "end"}, 3},
    {"0x1F", false, {"int 31 x", "end"}, 0},
    {"0XffFFffFFffFFffFF", false, {"int -1 x", "end"}, 0},
    {"0x10000000000000000", false, {"int 0 x", "end"}, 3},
    {"12x", false, {"int 12", "word x", "end"}, 0},
    {"1.5e3", false, {"real 1500", "end"}, 0},
    {"1.5E+3", false, {"real 1500", "end"}, 0},
    {"25e-1", false, {"real 2.5", "end"}, 0},
    {"1e ", false, {"real 1", "end"}, 5},
    {"1e+x", false, {"real 1", "word x", "end"}, 5},  // the sign is consumed with the e
    {"5e300", false, {"real 1.0000000000000001e+299", "end"}, 0},
    {"5e-300", false, {"real 0", "end"}, 0},
    {"1e99999999999999999999", false, {"real 1.0000000000000001e+299", "end"}, 0},
    {"99999999999e299", false, {"real 1.0000000000000001e+299", "end"}, 0},  // clamped
    {"0.3", false, {"real 0.30000000000000004", "end"}, 0},  // 3 x (1/10), not strtod's 0.3
    {"1.", false, {"real 1", "end"}, 0},
    {".5", true, {"real 0.5", "end"}, 0},
    {".5", false, {"char .", "int 5", "end"}, 0},
    {". x", true, {"char .", "word x", "end"}, 0},
    {"1..5", false, {"int 1", "char .", "char .", "int 5", "end"}, 0},
    {"1..5", true, {"int 1", "char .", "real 0.5", "end"}, 0},
    {"'abc\nx", false, {"string abc", "word x", "end"}, 1},  // the newline is consumed
    {"'abc", false, {"string abc", "end"}, 1},
    {"'it\"s' \"a'b\"", false, {"string it\"s", "string a'b", "end"}, 0},
    {"a_b1 _c 9z", false, {"word a_b1", "char _", "word c", "int 9", "word z", "end"}, 0},
    {"/* a /* b */ c */ x", false, {"comment", "word x", "end"}, 0},
    {"{ a { b } c } x", false, {"comment", "word x", "end"}, 0},
    // A closer closes only the innermost level, and only of its own form.
    {"{ /* } */ } y", false, {"comment", "word y", "end"}, 0},
    {"{x", false, {"comment", "end"}, 2},
    {"/* {", false, {"comment", "end"}, 2},
    {"} a", false, {"char }", "word a", "end"}, 5},
    {"/ * /x", false, {"char /", "char *", "char /", "word x", "end"}, 0},
    {"!", false, {"comment", "end"}, 0},
    {"a ! b c\nd", false, {"word a", "comment", "word d", "end"}, 0},
    {"", false, {"end"}, 0},
    {" \t\r\n", false, {"end"}, 0},
    {std::string("a\0b", 3), false, {"word a", "end"}, 0},  // a NUL byte ends the input
};

TEST(BToken, TokenSequences) {
  for (const Case& c : cases) {
    TextToken t;
    script_config(t, c.decimal_point);
    ASSERT_EQ(t.error_state(), 0);
    EXPECT_EQ(tokens(t, c.input), c.expected) << "input: " << c.input;
    EXPECT_EQ(t.error_state(), c.error) << "input: " << c.input;
    EXPECT_EQ(t.comment_depth(), 0);
  }
}

// The tokenizer's formula with its own powers of ten, written out independently.
double ten_to(int n) {
  static const double exact[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (n < 0) return 1.0 / ten_to(-n);
  if (n <= 9) return exact[n];
  return ten_to(n / 2) * ten_to(n - n / 2);
}

TEST(BToken, RealsFollowTheFormulaNotStrtod) {
  struct Real {
    const char* text;
    double whole;
    double fraction;
    int digits;
    int exponent;
  };
  const Real reals[] = {
      {"0.3", 0, 3, 1, 0},
      {"123.456e-7", 123, 456, 3, -7},
      {"3.14159265358979", 3, 14159265358979.0, 14, 0},
      {"6.02214076e23", 6, 2214076, 8, 23},
      {"1.7976931348623157e299", 1, 7976931348623157.0, 16, 299},
      {"2.2250738585072014e-299", 2, 2250738585072014.0, 16, -299},
      {"0.000001e-6", 0, 1, 6, -6},
      {"987654321987654321.5e-12", 987654321987654321.0, 5, 1, -12},
  };
  int differs_from_strtod = 0;
  for (const Real& r : reals) {
    TextToken t;
    script_config(t, true);
    t.feed(r.text);
    ASSERT_EQ(t.next(), BToken::real) << r.text;
    double expected =
        r.whole * ten_to(r.exponent) + r.fraction * ten_to(r.exponent - r.digits);
    EXPECT_EQ(t.real_value(), expected) << r.text;
    if (t.real_value() != strtod(r.text, nullptr)) ++differs_from_strtod;
  }
  EXPECT_GT(differs_from_strtod, 0);  // the formula is not correctly rounded, by design
  for (int n = -400; n <= 400; ++n) {
    double expected = ten_to(n);
    double got = BToken::power_of_ten(n);
    EXPECT_TRUE(got == expected || (std::isinf(got) && std::isinf(expected))) << n;
  }
}

TEST(BToken, LongFractionsAndRunsOfZerosStayFinite) {
  TextToken t;
  script_config(t, true);
  const std::string inputs[] = {"1." + std::string(400, '1'), "0." + std::string(5000, '0') + "1",
                                std::string(400, '9') + ".5", "." + std::string(1000, '7')};
  for (const std::string& in : inputs) {
    t.feed(in);
    EXPECT_EQ(t.next(), BToken::real);
    EXPECT_TRUE(std::isfinite(t.real_value())) << in.substr(0, 10);
    EXPECT_EQ(t.next(), BToken::end_of_input);
  }
}

TEST(BToken, OverlongWordsAndStringsAreCutWithAnError) {
  TextToken t;
  script_config(t, false);
  std::string big(BString::max_length + 100, 'w');
  t.feed(big + " 'x" + std::string(BString::max_length, 'y') + "' end");
  EXPECT_EQ(t.next(), BToken::word);
  EXPECT_EQ(t.token_text().length(), BString::max_length);
  EXPECT_EQ(t.error_state(), BToken::text_too_long);
  t.clear_error();
  EXPECT_EQ(t.next(), BToken::quoted);
  EXPECT_EQ(t.string_text().length(), BString::max_length);
  EXPECT_EQ(t.error_state(), BToken::text_too_long);
  EXPECT_EQ(t.next(), BToken::word);
  EXPECT_STREQ(t.token_text().c_str(), "end");
}

TEST(BToken, ConfigurationConflictsSetStateFourAndChangeNothing) {
  TextToken t;
  t.set_default_classes();
  t.set_quote('\'');
  t.set_quote('"');
  t.set_comment("/**/");
  ASSERT_EQ(t.error_state(), 0);
  uint32_t before[256];
  for (int c = 0; c < 256; ++c) before[c] = t.char_class(c);
  struct Conflict {
    const char* label;
    void (*apply)(BToken&);
  };
  const Conflict conflicts[] = {
      {"third quote", [](BToken& b) { b.set_quote('`'); }},
      {"second four-character comment", [](BToken& b) { b.set_comment("(**)"); }},
      {"comment of three characters", [](BToken& b) { b.set_comment("abc"); }},
      {"line comment of three characters", [](BToken& b) { b.set_line_comment("---"); }},
      {"space over a letter", [](BToken& b) { b.add_space_char('a'); }},
      {"word character over a quote", [](BToken& b) { b.add_word_char('\''); }},
  };
  for (const Conflict& c : conflicts) {
    t.clear_error();
    c.apply(t);
    EXPECT_EQ(t.error_state(), BToken::class_conflict) << c.label;
    for (int b = 0; b < 256; ++b) ASSERT_EQ(t.char_class(b), before[b]) << c.label << " byte " << b;
  }
  // Accepted changes.
  t.clear_error();
  t.add_word_char('$');
  t.add_word_char('a');  // a letter stays a letter
  t.add_space_char('~');
  EXPECT_EQ(t.error_state(), 0);
  EXPECT_EQ(t.char_class('$'), BToken::c_word_tail);
  EXPECT_EQ(t.char_class('~'), BToken::c_space);
  EXPECT_EQ(t.char_class('/'), BToken::c_open1_close2);
  EXPECT_EQ(t.char_class('*'), BToken::c_open2_close1);
  // Byte 0 always ends the input, whatever the configuration asks.
  t.set_word_range(0, 255);
  EXPECT_EQ(t.char_class(0), BToken::c_end);
  EXPECT_EQ(tokens(t, "abc"), (Tokens{"word abc", "end"}));
}

TEST(BToken, ClassesOfTheCommentForms) {
  TextToken t;
  t.set_comment("(**)");
  t.set_line_comment("--");
  t.set_line_comment("#");
  EXPECT_EQ(t.char_class('('), BToken::c_open1);
  EXPECT_EQ(t.char_class('*'), BToken::c_open2_close1);
  EXPECT_EQ(t.char_class(')'), BToken::c_close2);
  EXPECT_EQ(t.char_class('-'), BToken::c_line_double);
  EXPECT_EQ(t.char_class('#'), BToken::c_line1);
  t.set_default_classes();
  EXPECT_EQ(tokens(t, "a (* b (* c *) *) - -- x\n#y\nz"),
            (Tokens{"word a", "comment", "char -", "comment", "comment", "word z", "end"}));
  TextToken pair;
  pair.set_default_classes();
  pair.set_line_comment("%>");
  EXPECT_EQ(tokens(pair, "a %b %> c\nd"), (Tokens{"word a", "char %", "word b", "comment", "word d", "end"}));
}

TEST(BToken, SlashCommentsOfBothFormsOnOneCharacter) {
  // "/**/" and "//" share the slash: both forms are recognised, in either declaration order.
  for (bool line_first : {false, true}) {
    TextToken t;
    t.set_default_classes();
    if (line_first) t.set_line_comment("//");
    t.set_comment("/**/");
    if (!line_first) t.set_line_comment("//");
    EXPECT_EQ(t.error_state(), 0);
    EXPECT_EQ(tokens(t, "a /* b // c */ d // e */\nf / g"),
              (Tokens{"word a", "comment", "word d", "comment", "word f", "char /", "word g", "end"}))
        << line_first;
  }
}

TEST(BToken, BinaryMarkerTakesEightRawBytes) {
  TextToken t;
  t.set_default_classes();
  t.set_binary_marker('#');
  double x = -1234.5e-67;
  std::string raw(reinterpret_cast<const char*>(&x), 8);
  t.feed("a #" + raw + " b");
  EXPECT_EQ(t.next(), BToken::word);
  EXPECT_EQ(t.next(), BToken::real);
  EXPECT_EQ(t.real_value(), x);
  EXPECT_EQ(t.next(), BToken::word);
  t.feed("#ab");  // truncated: the missing bytes read as 0, then the end
  EXPECT_EQ(t.next(), BToken::real);
  EXPECT_EQ(t.next(), BToken::end_of_input);
}

TEST(BToken, PushBackRepeatsTheLastToken) {
  TextToken t;
  script_config(t, false);
  t.feed("abc 5");
  EXPECT_EQ(t.next(), BToken::word);
  t.push_back();
  EXPECT_EQ(t.next(), BToken::word);
  EXPECT_STREQ(t.token_text().c_str(), "abc");
  EXPECT_EQ(t.next(), BToken::integer);
  EXPECT_EQ(t.next(), BToken::end_of_input);
  t.push_back();
  EXPECT_EQ(t.next(), BToken::end_of_input);
  EXPECT_EQ(t.next(), BToken::end_of_input);
}

TEST(BToken, CommentNestingCarriesFromLineToLine) {
  TextToken t;
  script_config(t, false);
  t.feed("x { a /* b");
  EXPECT_EQ(t.next(), BToken::word);
  EXPECT_EQ(t.next(), BToken::comment);
  EXPECT_EQ(t.error_state(), BToken::unterminated_comment);
  uint32_t carried = t.save_nesting();
  EXPECT_EQ(carried, 0x212u);  // depth 2; level 1 a pair comment, level 2 a four-character one
  EXPECT_EQ(t.next(), BToken::end_of_input);

  t.clear_error();
  t.restore_nesting(carried);
  EXPECT_EQ(t.comment_depth(), 2);
  EXPECT_EQ(t.save_nesting(), carried);
  t.feed("c */ still { } in");
  EXPECT_EQ(t.next(), BToken::comment);  // resumed, still open at the end of this line
  carried = t.save_nesting();
  EXPECT_EQ(carried, 0x11u);
  t.clear_error();
  t.restore_nesting(carried);
  t.feed("d } y");
  EXPECT_EQ(tokens(t, "d } y"), (Tokens{"comment", "word y", "end"}));
  EXPECT_EQ(t.error_state(), 0);
  EXPECT_EQ(t.save_nesting(), 0u);
}

TEST(BToken, EighthLevelIsPlainCommentText) {
  TextToken t;
  script_config(t, false);
  // Eight openers: the eighth is text, so the seventh closer already ends the comment.
  EXPECT_EQ(tokens(t, "{{{{{{{{ x }}}}}}} y }"), (Tokens{"comment", "word y", "char }", "end"}));
  EXPECT_EQ(t.error_state(), BToken::bad_exponent_or_closer);
}

TEST(BToken, HooksFrameEveryToken) {
  TextToken t;
  script_config(t, false);
  tokens(t, "a 'b' { c } 1.5");
  EXPECT_EQ(t.begins, 5);  // four tokens and the end of input
  EXPECT_EQ(t.ends, 5);
  t.begins = t.ends = 0;
  t.restore_nesting(0x11);
  t.feed("open }");
  t.next();
  EXPECT_EQ(t.begins, 1);
  EXPECT_EQ(t.ends, 1);
}

}  // namespace
