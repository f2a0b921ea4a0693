// Syntax colouring of scripts: the style of every byte for a table of texts (keywords in any
// case, near-keywords, strings closed and open, nested comments of both kinds, line comments,
// numbers next to words), deep nesting and stray bytes, random texts styled as the shared
// tokenizer reads them, and the editor's control showing the same styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "shell/EditPage.h"
#include "shell/ScriptStyles.h"
#include "support/GuiLoop.h"
#include "text/BToken.h"

namespace {

using wxw::style_script;

// One digit per byte: the style of that byte.
std::string styles_of(const std::string& text) {
  std::vector<char> styles;
  style_script(text, styles);
  std::string digits;
  for (char s : styles) digits.push_back(static_cast<char>('0' + s));
  return digits;
}

struct Case {
  const char* text;
  const char* styles;
};

TEST(ScriptStylesTest, EveryByteTakesTheStyleOfItsToken) {
  const Case cases[] = {
      {"", ""},
      {"acumesh", "3333333"},
      {"AcuMesh x", "333333300"},
      {"ACUMESH", "3333333"},
      {"End_Iteration", "3333333333333"},
      {"transfer6", "333333333"},
      {"transfer7", "000000000"},
      {"ENDED GRIDS", "00000000000"},
      {"end grid", "33303333"},
      {"u = 1.5e3+x2", "000000000000"},
      {"'ab' x", "111100"},
      {"\"it's\"", "111111"},
      {"\"ab", "111"},
      {"'ab\nEND", "1111333"},
      {"{ a { b } c } x", "444444444444400"},
      {"/* { */ } */ x", "44444444444400"},
      {"/* a */ { b }", "4444444044444"},
      {"{ END 'x' }", "44444444444"},
      {"! note\nEND", "4444444333"},
      {"x ! END", "0044444"},
      {"*/ }", "0000"},
      {"a/b", "000"},
      {"{ open", "444444"},
      {"/* open { x", "44444444444"},
      {"VAL.5", "33300"},
      {"1e5END", "000333"},
      {"1.e3END", "0000333"},
      {"3.5.END", "0000333"},
      {"1..5 END", "00000333"},
      {"0x1fEND", "0000000"},
      {"2END", "0000"},
      {"x2END", "00000"},
      {"_END", "0333"},
      {"'a\tEND", "111333"},
  };
  for (const Case& c : cases) EXPECT_EQ(styles_of(c.text), c.styles) << "text: " << c.text;
}

TEST(ScriptStylesTest, KeywordListIsTheGrammarsWords) {
  EXPECT_EQ(wxw::script_keyword_count(), 192);
  for (const char* word : {"acumesh", "TodeGrees", "stage_history", "VTKLIN", "bc", "vs"})
    EXPECT_TRUE(wxw::is_script_keyword(word)) << word;
  for (const char* word : {"transfer7", "ENDED", "GRIDS", "", "<EQUATIONS>", "x", "EQUATIONSX"})
    EXPECT_FALSE(wxw::is_script_keyword(word)) << word;
}

// Deep nesting, zero bytes, bytes above 127 and a long word: styles cover the text and the
// pass ends.
TEST(ScriptStylesTest, DeepNestingAndStrayBytesAreCovered) {
  std::string deep(5000, '{');
  deep += " END ";
  deep += std::string(5000, '}');
  deep += " END";
  const std::string d = styles_of(deep);
  ASSERT_EQ(d.size(), deep.size());
  // Seven levels are kept: the eighth closing brace ends the comment, the rest are plain.
  EXPECT_EQ(d.substr(0, 5012), std::string(5012, '4'));
  EXPECT_EQ(d.substr(d.size() - 4), "0333");
  const std::string stray("END\0END \xC3\xA9 '\xFF", 13);
  EXPECT_EQ(styles_of(stray), "3330333000011");
  const std::string long_word(100000, 'a');
  EXPECT_EQ(styles_of(long_word), std::string(100000, '0'));
}

// The shared tokenizer with the editor's syntax, fed one byte at a time: the reading the
// colouring follows. Each token's first and last byte are kept, as the colouring needs them.
class SharedTokenizerReading : public BToken {
public:
  explicit SharedTokenizerReading(const std::string& text) : text_(text) {
    set_default_classes();
    set_quote('\'');
    set_quote('"');
    set_comment("{}");
    set_comment("/**/");
    set_line_comment("!");
  }

  // One digit per byte, as styles_of gives them.
  std::string styles() {
    const int length = static_cast<int>(text_.size());
    std::string digits(text_.size(), '0');
    while (position_ < length) {
      const int kind = next();
      const int last = std::min(last_, length - 1);
      char style = '0';
      if (kind == word && wxw::is_script_keyword(std::string_view(token_text().c_str(), token_text().length())))
        style = '3';
      else if (kind == quoted)
        style = '1';
      else if (kind == comment)
        style = '4';
      if (style != '0' && last >= first_) std::fill(digits.begin() + first_, digits.begin() + last + 1, style);
      clear_error();
    }
    return digits;
  }

protected:
  int read_char() override {
    const int length = static_cast<int>(text_.size());
    if (position_ > length) return 0;
    const int c = position_ < length ? static_cast<unsigned char>(text_[position_]) : 0;
    ++position_;
    return c;
  }
  void unread_char(int) override {
    if (position_ > 0) --position_;
  }
  void begin_token() override { first_ = position_ - 1; }
  void end_token() override { last_ = position_ - 1; }

private:
  const std::string& text_;
  int position_ = 0;
  int first_ = 0;
  int last_ = 0;
};

// Random texts from pieces that meet at the tokenizer's edges: numbers with exponents and
// hexadecimal prefixes, openers and closers of both comment kinds, quotes, line ends, byte 0
// and bytes above 127, keywords and near-keywords.
TEST(ScriptStylesTest, RandomTextsAreStyledAsTheSharedTokenizerReadsThem) {
  const std::string pieces[] = {"a", "e", "E", "x", "X", "_", "0", "9", "1", ".", "..", "{", "}", "/", "*",
                                "!", "'", "\"", "\n", " ", "\t", std::string(1, '\0'), "END", "acumesh", "1e",
                                "0x", "\xC3\xA9", "\x01", "\xFF", "f", "+", "-", "/*", "*/", "{ ",
                                "18446744073709551616x"};
  std::mt19937 random(126);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = round % 100 == 0 ? 1000 : static_cast<int>(random() % 30);
    for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
    SharedTokenizerReading reading(text);
    ASSERT_EQ(styles_of(text), reading.styles()) << "round " << round << ", text: " << text;
  }
}

TEST(ScriptStylesTest, EditorControlShowsTheStyles) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "styles");
  auto* editor = new wxw::EditPage(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), 0);
  frame->Show();
  const std::string text = "TITLE 'été' { note }\nu = 1 ! end\n";
  editor->SetText(wxString::FromUTF8(text));
  editor->Colourise(0, -1);
  const int length = editor->GetLength();
  ASSERT_EQ(length, static_cast<int>(text.size()));
  std::string shown;
  for (int i = 0; i < length; ++i) shown.push_back(static_cast<char>('0' + editor->GetStyleAt(i)));
  EXPECT_EQ(shown, styles_of(text));
  EXPECT_EQ(shown.substr(0, 6), "333330");
  EXPECT_TRUE(wxw::EditPage::is_keyword("Title"));
  EXPECT_EQ(editor->StyleGetForeground(3), wxColour(205, 0, 0));
  EXPECT_EQ(editor->StyleGetForeground(4), wxColour(0, 100, 0));
  EXPECT_EQ(editor->StyleGetForeground(1), wxColour(0, 0, 205));
  frame->Destroy();
  run_until([] { return false; }, 0.05);
}

}  // namespace
