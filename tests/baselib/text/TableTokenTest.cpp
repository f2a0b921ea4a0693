// The table-file tokenizer: a table of texts with the kinds and values of their tokens, the
// error states the readers turn into messages, token positions, correctly rounded reals and
// bytes that would end the input early.
#include "text/TableToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A copy of what the tokenizer shows after one token, taken because the following next() changes
// those fields.
struct Read {
  BToken::Kind kind;
  std::string text;
  double value;
  int error;
};

// Collects the tokens up to the end, which is not itself recorded, so a text with a single token
// gives a vector of size 1.
std::vector<Read> tokens(const std::string& text) {
  TableToken t;
  t.open_text(text, "t.tbl");
  std::vector<Read> out;
  for (int guard = 0; guard < 100; ++guard) {
    const BToken::Kind k = t.next();
    if (k == TableToken::end) break;
    out.push_back({k, t.text, t.real_value, t.error_state()});
  }
  return out;
}

TEST(TableToken, KindsAndValues) {
  struct Case {
    const char* text;
    BToken::Kind kind;
    double value;
    int error;
  } cases[] = {
      {"17", BToken::integer, 17, 0},
      {"0x10", BToken::integer, 16, 0},
      {"2.5", BToken::real, 2.5, 0},
      {".5", BToken::real, 0.5, 0},
      {"5.", BToken::real, 5, 0},
      {"1.5e3", BToken::real, 1500, 0},
      {"2E-2", BToken::real, 0.02, 0},
      {"1234567890", BToken::integer, 1234567890, 0},
      {"1234567890123456789", BToken::integer, 1234567890123456789.0, 0},
      {"12345678901234567890", BToken::integer, 0, BToken::too_many_digits},
      {"1e", BToken::real, 1, BToken::bad_exponent_or_closer},
      {"'open", BToken::quoted, 0, BToken::unterminated_string},
      {"{ open", BToken::comment, 0, BToken::unterminated_comment},
      {"x_1", TableToken::identifier, 0, 0},
      {"'a b'", TableToken::string, 0, 0},
      {"\"a b\"", TableToken::string, 0, 0},
      {";", TableToken::punct, 0, 0},
      {"{ c }", BToken::comment, 0, 0},
      {"/* c */", BToken::comment, 0, 0},
      {"! c", BToken::comment, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<Read> r = tokens(c.text);
    // The size shows that the whole text became one token: "5." must not split into a number and a
    // point. It must be asserted, since r[0] is read next.
    ASSERT_EQ(r.size(), 1u) << c.text;
    EXPECT_EQ(r[0].kind, c.kind) << c.text;
    EXPECT_EQ(r[0].error, c.error) << c.text;
    // Values are compared just for numbers read without an error; the value column of the other
    // rows is a filler. Integers are compared through real_value, as doubles.
    if (c.error == 0 && (c.kind == BToken::integer || c.kind == BToken::real)) {
      EXPECT_EQ(r[0].value, c.value) << c.text;
    }
  }
}

TEST(TableToken, RealsAreTheNearestDouble) {
  // Digits the base's sums would round differently.
  for (const char* text : {"0.30000000000000004", "2.2250738585072014e-308", "1.7976931348623157e308",
                           "0.1234567890123456789", "123456.78901234567"}) {
    const std::vector<Read> r = tokens(text);
    ASSERT_EQ(r.size(), 1u);
    // Exact equality is intended: one unit in the last place is already a failure. The list
    // includes the smallest normal and the largest finite double.
    EXPECT_EQ(r[0].value, std::strtod(text, nullptr)) << text;
  }
}

TEST(TableToken, PositionsCommentsAndLineEnds) {
  TableToken t;
  t.open_text("x 3 ! note\n  { a\n b } 7 /* c */ 8\n", "p.tbl");
  std::vector<std::pair<int, int>> at;
  std::vector<BToken::Kind> kinds;
  while (t.next() != TableToken::end) {
    at.emplace_back(t.line(), t.column());
    kinds.push_back(t.kind);
  }
  const std::vector<std::pair<int, int>> want = {{1, 1}, {1, 3}, {1, 5}, {2, 3}, {3, 6}, {3, 8}, {3, 16}};
  EXPECT_EQ(at, want);
  EXPECT_EQ(kinds[2], BToken::comment);
  EXPECT_EQ(t.line(), 4);  // the end of input after the last line end
  EXPECT_EQ(t.path(), "p.tbl");

  TableToken lines;
  // With a line end character set, each line end comes out as a token of its own; it is set before
  // the text is opened.
  lines.set_line_end('\n');
  lines.open_text("1 2\n3", "");
  std::vector<std::string> texts;
  while (lines.next() != TableToken::end) texts.push_back(lines.text.empty() ? std::to_string(lines.int_value) : lines.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "\n", "3"}));
}

TEST(TableToken, NulBytesArePlainCharactersAndPushBackRepeats) {
  // The length 5 carries the NUL into the text. It must arrive as a punct token, with the 2 behind
  // it still read.
  const std::vector<Read> r = tokens(std::string("1 \0 2", 5));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].kind, TableToken::punct);
  EXPECT_EQ(r[2].value, 2);

  TableToken t;
  t.open_text("a b\nc", "");
  EXPECT_EQ(t.next(), TableToken::identifier);
  t.push_back();
  EXPECT_EQ(t.next(), TableToken::identifier);
  EXPECT_EQ(t.text, "a");
  // Drops the unread "b" together with its line end, so the next token is "c".
  t.skip_line();
  EXPECT_EQ(t.next(), TableToken::identifier);
  EXPECT_EQ(t.text, "c");
  EXPECT_EQ(t.remaining(), 0u);
}

}  // namespace
