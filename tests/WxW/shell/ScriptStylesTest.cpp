// Syntax colouring of scripts: the style of every byte for a table of texts (keywords in any
// case, near-keywords, strings closed and open, nested comments of both kinds, line comments),
// deep nesting and stray bytes, and the editor's control showing the same styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>

#include "shell/EditPage.h"
#include "shell/ScriptStyles.h"
#include "support/GuiLoop.h"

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
