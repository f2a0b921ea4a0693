// The keys of the main window's menus pressed in the script editor: an enabled entry's
// command runs (Ctrl+D Domain Review, Ctrl+L Show Plots: keys the editor's control would
// otherwise take for line duplication and line cutting), a disabled entry's key does
// nothing at all, a key bound twice runs the enabled entry, and the Edit menu's keys and
// plain letters stay the editor's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace {

using EditorMenuKeysTest = job_tabs::JobTabsTest;

constexpr const char* script =
    "TITLE 'keys'\n"
    "VARIABLES u\n"
    "EQUATIONS\n"
    "  u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

struct KeyCase {
  const char* name;
  int code;
  bool control, shift;
  int command;        // the menu command that runs, 0: none
  bool text_changes;  // by the editor's own command for the key
};

TEST_F(EditorMenuKeysTest, MenuKeysRunTheirEnabledEntriesAndOnlyThose) {
  PageItem* item = open_idle(file("keys.pde", script));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->state_code, 473);  // an idle script on its editor: Run, Plots, Edit, Print, Save, Close
  wxw::EditPage* editor = item->editor;
  // The commands that reach the frame are recorded and go no further.
  std::vector<int> commands;
  frame_->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
  const KeyCase cases[] = {
      {"Ctrl+D: Domain Review", 'D', true, false, wxw::cmd_review, false},
      {"Ctrl+L: Show Plots", 'L', true, false, wxw::cmd_plots, false},
      {"Ctrl+R: Run Script", 'R', true, false, wxw::cmd_run, false},
      {"Ctrl+Shift+L: Last Frame, disabled", 'L', true, true, 0, false},
      {"Ctrl+Shift+D: Frame Delay, disabled", 'D', true, true, 0, false},
      // Print Preview and Preferences share the key; Print Preview comes first.
      {"Ctrl+Shift+P: Print Preview", 'P', true, true, wxw::cmd_print_preview, false},
      {"Ctrl+T: no entry, the editor's line swap", 'T', true, false, 0, true},
      {"D: a letter, typed by its character event", 'D', false, false, 0, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor->SetText("first\nsecond\n");
    editor->SetEmptySelection(editor->PositionFromLine(1));
    commands.clear();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = c.code;
    key.m_controlDown = c.control;
    key.m_shiftDown = c.shift;
    key.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(key);
    // The command runs once the key's handler has returned.
    if (c.command != 0) run_until([&] { return !commands.empty(); }, 5);
    else run_until([] { return false; }, 0.3);
    EXPECT_EQ(commands, c.command ? std::vector<int>{c.command} : std::vector<int>{});
    EXPECT_EQ(std::string(editor->GetText().utf8_str()) != "first\nsecond\n", c.text_changes)
        << editor->GetText().utf8_str().data();
  }
  // Ctrl+A is the Edit menu's and the editor's own: the whole text selected, no command.
  editor->SetText("first\nsecond\n");
  editor->SetEmptySelection(0);
  commands.clear();
  wxKeyEvent all(wxEVT_KEY_DOWN);
  all.m_keyCode = 'A';
  all.m_controlDown = true;
  editor->GetEventHandler()->ProcessEvent(all);
  run_until([] { return false; }, 0.3);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(editor->GetSelectionStart(), 0);
  EXPECT_EQ(editor->GetSelectionEnd(), editor->GetLength());
}

}  // namespace
