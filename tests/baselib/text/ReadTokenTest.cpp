// File tokenizer: the comment styles, two bytes given back in a row through the file, the end
// of input at a NUL byte or the end of the file, and opening and closing.
#include "text/ReadToken.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

// Runs the tokenizer to its end and writes each token as its kind number, followed by its value
// for words, integers, quoted strings and single characters. A comment adds just its number, so
// "7" in the expectations is a comment and the closing "1" is the end of input.
std::vector<std::string> kinds_and_texts(ReadToken& t) {
  std::vector<std::string> out;
  // The bound stops a tokenizer that never reports the end; the list then lacks its final "1" and
  // the comparison fails.
  for (int guard = 0; guard < 100; ++guard) {
    int kind = t.next();
    std::string text = std::to_string(kind);
    if (kind == BToken::word) text += " " + std::string(t.token_text().c_str());
    if (kind == BToken::integer) text += " " + std::to_string(t.int_value());
    if (kind == BToken::quoted) text += " " + std::string(t.string_text().c_str());
    if (kind == BToken::single_char) text += std::string(" ") + char(t.current_char());
    out.push_back(text);
    if (kind == BToken::end_of_input) break;
  }
  return out;
}

TEST(ReadToken, StylesDeclareTheirComments) {
  TempDir dir;
  const std::string path = dir.file("prefs.ini");
  // One text holds five comment forms and both quote marks. A style that does not know a form must
  // return its marks as single characters: '0' reads "{b}" as "4 {", "2 b", "4 }", while 's' gives
  // one "7".
  const std::string text = "a {b} (*c*) /*d*/ !e\n//f\n'g' \"h\"";
  TempDir::write_file(path, text);
  struct Case {
    char style;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {'s', {"2 a", "7", "4 (", "4 *", "2 c", "4 *", "4 )", "7", "7", "4 /", "4 /", "2 f",
             "5 g", "5 h", "1"}},
      {'P', {"2 a", "4 {", "2 b", "4 }", "7", "4 /", "4 *", "2 d", "4 *", "4 /", "4 !", "2 e",
             "4 /", "4 /", "2 f", "5 g", "5 h", "1"}},
      {'c', {"2 a", "4 {", "2 b", "4 }", "4 (", "4 *", "2 c", "4 *", "4 )", "7", "4 !", "2 e",
             "7", "5 g", "5 h", "1"}},
      {'0', {"2 a", "4 {", "2 b", "4 }", "4 (", "4 *", "2 c", "4 *", "4 )", "4 /", "4 *", "2 d",
             "4 *", "4 /", "4 !", "2 e", "4 /", "4 /", "2 f", "5 g", "5 h", "1"}},
  };
  for (const Case& c : cases) {
    ReadToken t(c.style);
    ASSERT_TRUE(t.open(path.c_str()));
    EXPECT_EQ(kinds_and_texts(t), c.expected) << "style " << c.style;
    EXPECT_EQ(t.error_state(), 0);
    EXPECT_TRUE(t.close());
  }
}

TEST(ReadToken, GivesTwoBytesBackAndEndsAtNul) {
  TempDir dir;
  const std::string path = dir.file("t.txt");
  // The explicit length 10 keeps the NUL and the "y z" behind it in the file; without it the
  // string would stop at "x".
  TempDir::write_file(path, std::string("1..5 x\0y z", 10));
  ReadToken t('0');
  ASSERT_TRUE(t.open(path.c_str()));
  EXPECT_EQ(kinds_and_texts(t),
            (std::vector<std::string>{"3 1", "4 .", "4 .", "3 5", "2 x", "1"}));
  EXPECT_EQ(t.next(), BToken::end_of_input);  // and stays at the end
  EXPECT_TRUE(t.close());
  EXPECT_TRUE(t.close());
}

TEST(ReadToken, MissingFileAndAttachedStream) {
  TempDir dir;
  ReadToken t('0');
  EXPECT_FALSE(t.open(dir.file("none").c_str()));
  EXPECT_EQ(t.next(), BToken::end_of_input);
  char text[] = "key = 'value' ! note";
  // The size leaves out the array's closing NUL, so the stream ends right after "note" and the "!"
  // comment has no line end to close it.
  FILE* f = fmemopen(text, sizeof text - 1, "r");
  ASSERT_NE(f, nullptr);
  ReadToken s('S');
  s.attach(f);
  EXPECT_EQ(kinds_and_texts(s), (std::vector<std::string>{"2 key", "4 =", "5 value", "7", "1"}));
  s.close();  // the stream stays the caller's
  EXPECT_EQ(fclose(f), 0);
}

}  // namespace
