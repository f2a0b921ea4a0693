// Find and replace in the script editor: the dialog's title, buttons and kept texts, forward
// and backward search steps, Replace only after a match, Replace All counts (also with a
// longer replacement holding the search text, backward) and texts outside ASCII.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "base/BString.h"
#include "shell/EditPage.h"
#include "shell/FindReplaceDialog.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"

namespace {

using wxw::EditPage;
using wxw::FindReplaceDialog;
using wxw::innerDialog;

class FindReplaceTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("find_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "some.folder");
    const std::string path = (dir_ / "some.folder" / "model.pde").string();
    std::ofstream(path) << "u = u + u\n";
    frame_ = new wxFrame(nullptr, wxID_ANY, "find");
    editor_ = new EditPage(frame_, wxID_ANY, wxDefaultPosition, wxSize(500, 300), 0);
    BString p;
    p.assign_text(path.c_str());
    editor_->load_file(p);
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    run_until([] { return false; }, 0.05);
    std::filesystem::remove_all(dir_);
  }
  void set_text(const std::string& text, int caret = 0) {
    editor_->SetText(wxString::FromUTF8(text));
    editor_->SetEmptySelection(caret);
  }
  std::string text() const { return std::string(editor_->GetText().utf8_str()); }
  std::pair<int, int> selection() const { return {editor_->GetSelectionStart(), editor_->GetSelectionEnd()}; }
  // Runs step while answering the message boxes it shows; their texts and captions.
  std::vector<std::string> answering(const std::function<void()>& step) {
    std::vector<std::string> shown;
    Answerer<innerDialog> answer([&](innerDialog* box, int) {
      shown.push_back(std::string(box->GetTitle().utf8_str()) + "|" + box_text(box));
      press(box, innerDialog::first_id);
    });
    step();
    return shown;
  }

  std::filesystem::path dir_;
  wxFrame* frame_ = nullptr;
  EditPage* editor_ = nullptr;
};

TEST_F(FindReplaceTest, DialogHasItsTitleButtonsAndKeepsItsTexts) {
  editor_->findreplace_evt();
  FindReplaceDialog* dialog = editor_->find_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetTitle(), "Find and Replace <model>");
  const std::pair<int, const char*> buttons[] = {
      {1352, "Find Next"}, {1381, "Replace"}, {1383, "Find->Replace"}, {1382, "Replace All"}, {5001, "Close"}};
  for (const auto& [id, label] : buttons) {
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->GetLabel(), label);
  }
  EXPECT_EQ(dialog->search_flags(), wxFR_DOWN);
  // Replace right after opening: no match yet, nothing changes.
  dialog->replace_field()->SetValue("v");
  press(dialog, 1381);
  EXPECT_EQ(text(), "u = u + u\n");
  dialog->find_field()->SetValue("u");
  dialog->whole_word_box()->SetValue(true);
  dialog->backward_box()->SetValue(true);
  EXPECT_EQ(dialog->search_flags(), wxFR_WHOLEWORD);
  // The Find command again closes it; once more opens it with the last texts and options.
  editor_->findreplace_evt();
  EXPECT_EQ(editor_->find_dialog(), nullptr);
  editor_->findreplace_evt();
  dialog = editor_->find_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->find_field()->GetValue(), "u");
  EXPECT_EQ(dialog->replace_field()->GetValue(), "v");
  EXPECT_TRUE(dialog->whole_word_box()->GetValue());
  EXPECT_TRUE(dialog->backward_box()->GetValue());
  EXPECT_FALSE(dialog->case_box()->GetValue());
  // Close destroys it.
  press(dialog, wxID_CLOSE);
  EXPECT_EQ(editor_->find_dialog(), nullptr);
  // Left open: it goes with its editor (the frame's end in TearDown).
  editor_->findreplace_evt();
  EXPECT_NE(editor_->find_dialog(), nullptr);
}

TEST_F(FindReplaceTest, FindNextSelectsEachMatchThenReportsNoMore) {
  std::vector<std::pair<int, int>> seen;
  const auto shown = answering([&] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(editor_->find_next("u", wxFR_DOWN));
      seen.push_back(selection());
    }
    EXPECT_FALSE(editor_->find_next("u", wxFR_DOWN));
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {4, 5}, {8, 9}}));
  EXPECT_EQ(shown, std::vector<std::string>{"Message|No More Matches."});
  EXPECT_EQ(selection(), (std::pair<int, int>{8, 9}));
  EXPECT_FALSE(editor_->found());
  // An empty search text finds nothing.
  EXPECT_EQ(answering([&] { editor_->find_next("", wxFR_DOWN); }).size(), 1u);
}

TEST_F(FindReplaceTest, BackwardSearchEndsBeforeTheSelection) {
  set_text("ab ab ab", 8);
  // From the caret at 8: a match must end at or before 8 - 2.
  EXPECT_TRUE(editor_->search("ab", 0));
  EXPECT_EQ(selection(), (std::pair<int, int>{3, 5}));
  EXPECT_TRUE(editor_->search("ab", 0));
  EXPECT_EQ(selection(), (std::pair<int, int>{0, 2}));
  EXPECT_FALSE(editor_->search("ab", 0));
  EXPECT_EQ(selection(), (std::pair<int, int>{0, 2}));
}

TEST_F(FindReplaceTest, ReplaceActsOnlyOnTheLastMatch) {
  set_text("x a a", 0);
  answering([&] {
    editor_->find_then_replace("a", "bb", wxFR_DOWN);
    EXPECT_EQ(text(), "x bb a");
    EXPECT_EQ(selection(), (std::pair<int, int>{2, 4}));
    editor_->replace_match("c");  // the flag was cleared by the replace
    EXPECT_EQ(text(), "x bb a");
    editor_->find_then_replace("a", "bb", wxFR_DOWN);
    EXPECT_EQ(text(), "x bb bb");
  });
  const auto shown = answering([&] { editor_->find_then_replace("a", "bb", wxFR_DOWN); });
  EXPECT_EQ(shown, std::vector<std::string>{"Message|No More Matches."});
  EXPECT_EQ(text(), "x bb bb");
}

TEST_F(FindReplaceTest, ReplaceAllCountsAndNeverMatchesWhatItInserted) {
  struct Case {
    const char* text;
    int caret;
    const char* find;
    const char* replacement;
    int flags;
    int count;
    const char* result;
  };
  const Case cases[] = {
      {"aaa", 0, "a", "b", wxFR_DOWN, 3, "bbb"},
      {"aaa", 0, "a", "b", wxFR_DOWN | wxFR_WHOLEWORD, 0, "aaa"},
      {"aaa", 0, "a", "aa", wxFR_DOWN, 3, "aaaaaa"},
      {"a a a ", 6, "a", "aa", 0, 3, "aa aa aa "},
      {"a a a ", 6, "a", "xax", 0, 3, "xax xax xax "},
      {"Ab ab AB", 0, "ab", "c", wxFR_DOWN | wxFR_MATCHCASE, 1, "Ab c AB"},
      {"é x é", 0, "é", "e", wxFR_DOWN, 2, "e x e"},
      {"é x é", 0, "x", "ü", wxFR_DOWN, 1, "é ü é"},
      {"aaa", 0, "", "b", wxFR_DOWN, 0, "aaa"},
  };
  for (const Case& c : cases) {
    set_text(c.text, c.caret);
    int count = -1;
    const auto shown = answering([&] {
      count = editor_->OnReplaceAll(wxString::FromUTF8(c.find), wxString::FromUTF8(c.replacement), c.flags);
    });
    EXPECT_EQ(count, c.count) << c.text << " " << c.find;
    EXPECT_EQ(text(), c.result) << c.text << " " << c.find;
    EXPECT_EQ(shown, std::vector<std::string>{"Message|" + std::to_string(c.count) + " Matches replaced."});
  }
  // A match still marked as found is replaced once, even for an empty search text.
  set_text("x y", 0);
  answering([&] {
    editor_->find_next("y", wxFR_DOWN);
    EXPECT_EQ(editor_->OnReplaceAll("", "z", wxFR_DOWN), 1);
  });
  EXPECT_EQ(text(), "x z");
}

}  // namespace
