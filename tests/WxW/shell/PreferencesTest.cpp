// The preferences dialog: labels and tooltips as written, Apply's thread clamp and the field
// that keeps what was typed, colours and font applied to the record, the file and the open
// editors, the chooser continuations, Close's question, Cancel and the close box applying
// nothing, and the tab the commands open at.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "shell/EditPage.h"
#include "shell/FontTab.h"
#include "shell/GeneralTab.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/Preferences.h"
#include "shell/PrintSettings.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/NotebookWindow.h"
#include "support/TempDir.h"

namespace {

using wxw::FontTab;
using wxw::innerDialog;
using wxw::Preferences;

// Ticks a check box as a click does: the value, then its event.
void click(wxCheckBox* box, bool value) {
  // SetValue changes the box without sending an event, so the handler would not run unless the
  // event were sent by hand as below.
  box->SetValue(value);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(value ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

// Gives a test a fresh main window with one open text tab, and puts back the process-wide state
// the tests touch: the config record, the print settings and the chooser hooks.
class PreferencesTest : public testing::Test {
protected:
  void SetUp() override {
    Config& c = config();
    // The reset comes before the single fields are set, since it would otherwise undo them. The
    // tests count on these starting values, such as 4 threads and no custom colours or font.
    c.reset();
    c.has_edit_colors = 0;
    c.has_edit_font = 0;
    c.auto_backup = 0;
    global_data().tab_width = 0;
    wxw::make_print_settings();
    wxw::make_fonts(false);
    wxw::EditPage::apply_colours(c);
    const NotebookWindow window = show_notebook_window();
    frame_ = window.frame;
    book_ = window.book;
    // The process id keeps test programs running side by side from sharing the file. Tests within
    // one process reuse the name, which works because TearDown removes the file.
    path_ = "/tmp/preferences_test_" + std::to_string(getpid()) + ".txt";
    // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
    // the tab opens the file.
    std::ofstream(path_) << "TITLE 'x' { note }\n";
    BString p;
    p.assign_text(path_.c_str());
    item_ = book_->GUIcreatejob(p, PageItem::text_job, false, false);
    // A fatal failure here skips the test body, so the tests can use item_ without checking it.
    // TearDown still runs.
    ASSERT_NE(item_, nullptr);
  }
  void TearDown() override {
    // The tabs go first because they live in the notebook of the frame destroyed next.
    close_every_tab(book_, 5);
    destroy_main_window(frame_);
    wxw::free_print_settings();
    std::remove(path_.c_str());
    // The choosers are static hooks that outlast a test. Some tests install lambdas that capture
    // their locals by reference, and a later call through such a hook would reach dead variables.
    FontTab::choose_font = saved_font_;
    FontTab::choose_colour = saved_colour_;
  }
  // Runs the dialog modally; act runs once it is up. The modal result.
  int run_modal(Preferences& dialog, const std::function<void()>& act) {
    // Has to be arranged before ShowModal, which does not return until the dialog ends. For the
    // same reason act must end the dialog itself, or the test hangs here.
    when_modal(act);
    return dialog.ShowModal();
  }

  wxw::MainWindow* frame_ = nullptr;
  wxw::PageStack* book_ = nullptr;
  PageItem* item_ = nullptr;
  std::string path_;
  // Member initialisers run when the fixture is built, before a test body can replace the hooks,
  // so these hold the real choosers.
  decltype(FontTab::choose_font) saved_font_ = FontTab::choose_font;
  decltype(FontTab::choose_colour) saved_colour_ = FontTab::choose_colour;
};

TEST_F(PreferencesTest, LabelsAndTooltipsAsWritten) {
  Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
  EXPECT_EQ(dialog.GetTitle(), "Varnoke Preferences Dialog");
  ASSERT_EQ(dialog.notebook->GetPageCount(), 2u);
  EXPECT_EQ(dialog.notebook->GetPageText(0), "General Settings");
  EXPECT_EQ(dialog.notebook->GetPageText(1), "Font Settings");
  // The numbers are the toolkit's stock ids wxID_CANCEL, wxID_OK and wxID_CLOSE, so the Apply
  // button carries the OK id.
  const std::pair<int, const char*> buttons[] = {{5101, "Cancel"}, {5100, "Apply"}, {5001, "Close"}};
  for (const auto& [id, label] : buttons) {
    auto* b = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->GetLabel(), label);
  }
  // The default item is what Enter triggers, so a stray Enter cancels instead of applying.
  EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_CANCEL));
  std::vector<std::pair<std::string, std::string>> labels;
  // Children come in the order they were created, so the comparison below also fixes the order of
  // the rows. Input controls such as the thread field are passed over, and a label without a
  // tooltip would give an empty second string.
  for (wxWindow* child : dialog.general->GetChildren()) {
    const wxToolTip* tip = child->GetToolTip();
    if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child))
      labels.emplace_back(std::string(child->GetLabel().utf8_str()), tip ? std::string(tip->GetTip().utf8_str()) : "");
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Default computation thread count : ",
       "Enter the default number of computation threads to use in a script (when not specified in the script)"},
      {"Default FEA interpolation order : ",
       "Enter the default FEA interpolation order to use in a script (when not specified in the script)"},
      {"   Consolidate Varnoke output into subdirectory",
       "Choose whether or not Varnoke will consolidate input/output in a sub-directory named \"<pdename>_output\""},
      {"   Remember last window size and position",
       "Choose whether or not Varnoke will start up with the previous window size and position"},
      {"   Auto-load initial mesh file when possible",
       "Choose whether or not Varnoke will automatically load the previously generated initial mesh (file "
       "\"<pdename>_initalmesh.xfr\")"},
      {"   Auto-save final RESTART transfer file",
       "Choose whether or not Varnoke will automatically save a RESTART file \n with final mesh and primary variables "
       "in the file \"<pdename>_restart.xfr\""},
      {"   Auto-save a backup copy of the initial PDE script",
       "Choose whether or not Varnoke will automatically save a backup copy\n of the initial PDE script file with "
       "name \"<pdename>.pde.bak\""},
  };
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(dialog.general->threads->GetValue(), "4");
  // The entry's index is one less than the order it stands for: index 0 is "Linear (1)", and
  // applying it stores 1.
  EXPECT_EQ(dialog.general->order->GetSelection(), 2);
  EXPECT_EQ(dialog.general->order->GetString(0), "Linear (1)");
  EXPECT_EQ(dialog.font->custom_font->GetLabel(), "   Use custom editor font");
  EXPECT_EQ(dialog.font->custom_colours->GetLabel(), "   Use custom editor colors");
  EXPECT_EQ(dialog.font->samples[4]->GetValue(), "    Select   ");
  EXPECT_FALSE(dialog.has_changes());
  wxFont font = wxw::make_font(700, 12);
  font.SetStyle(wxFONTSTYLE_ITALIC);
  // The weight and style become words between face name and size: 700 gives "Bold" and 300 gives
  // "Light", while a normal style adds no word.
  EXPECT_EQ(FontTab::describe(font), font.GetFaceName() + " Bold Italic 12");
  font.SetNumericWeight(300);
  font.SetStyle(wxFONTSTYLE_NORMAL);
  EXPECT_EQ(FontTab::describe(font), font.GetFaceName() + " Light 12");
}

TEST_F(PreferencesTest, ApplyClampsThreadsAndKeepsTheField) {
  Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
  struct Case {
    const char* text;
    int stored;
    bool changes_after;
  };
  // The cases share one dialog and build on each other, so their order matters: "abc" expects 7
  // because the record still holds it from "7x". Numbers are brought into 1 to 24, and text after
  // the digits is ignored. A field still counts as changed when its own number differs from the
  // stored one, as 99 does from 24, or when it holds no number.
  const Case cases[] = {{"0", 1, true}, {"99", 24, true}, {"7", 7, false}, {"7x", 7, false},
                        {"abc", 7, true}, {"30", 24, true}, {"24", 24, false}};
  for (const Case& c : cases) {
    dialog.general->threads->SetValue(c.text);
    dialog.apply();
    EXPECT_EQ(config().threads, c.stored) << c.text;
    EXPECT_EQ(dialog.general->threads->GetValue(), c.text);
    EXPECT_EQ(dialog.has_changes(), c.changes_after) << c.text;
  }
  dialog.general->order->SetSelection(0);
  dialog.general->consolidate->SetValue(false);
  dialog.general->auto_backup->SetValue(true);
  EXPECT_TRUE(dialog.has_changes());
  dialog.apply();
  EXPECT_EQ(config().default_order, 1);
  EXPECT_EQ(config().consolidate_output, 0);
  EXPECT_EQ(config().auto_backup, 1);
  // Holds only because the last case left "24" in the thread field, equal to the record. A table
  // ending in "30" would still report a change here.
  EXPECT_FALSE(dialog.has_changes());
  // The file was written with the applied values.
  const std::string file = TempDir::read_file(config().path);
  EXPECT_NE(file.find("[THREADS] 24\n"), std::string::npos);
  EXPECT_NE(file.find("[DEFAULTORDER] 1\n"), std::string::npos);
}

TEST_F(PreferencesTest, ColoursReachTheRecordTheFileAndTheEditors) {
  Preferences dialog(frame_, "Varnoke Preferences Dialog", 1);
  EXPECT_EQ(dialog.notebook->GetSelection(), 1);
  FontTab* tab = dialog.font;
  EXPECT_EQ(tab->colours[FontTab::keyword], wxColour(205, 0, 0));
  // A cancelled chooser changes nothing.
  FontTab::choose_colour = [](wxWindow*, const wxColour&) { return wxColour(); };
  // Colour buttons are numbered from id_first_colour in the order of the colours array, so + 1 is
  // the keyword colour. The invalid wxColour from the hook stands for a cancelled chooser.
  press(tab, FontTab::id_first_colour + 1);
  EXPECT_FALSE(tab->custom_colours->GetValue());
  EXPECT_EQ(tab->colours[FontTab::keyword], wxColour(205, 0, 0));
  // A chosen one checks the box.
  FontTab::choose_colour = [](wxWindow*, const wxColour&) { return wxColour(10, 20, 250); };
  press(tab, FontTab::id_first_colour + 1);
  EXPECT_TRUE(tab->custom_colours->GetValue());
  EXPECT_EQ(tab->colours[FontTab::keyword], wxColour(10, 20, 250));
  EXPECT_TRUE(dialog.has_changes());
  dialog.apply();
  // A reference to the live record, so the checks after the second apply see the new values.
  const Config& c = config();
  EXPECT_EQ(c.has_edit_colors, 1);
  // The record holds three numbers per colour, red, green and blue, so colour 1 fills entries 3 to
  // 5. The entries around them show that the other colours keep their defaults.
  EXPECT_EQ(c.edit_colors[3], 10);
  EXPECT_EQ(c.edit_colors[4], 20);
  EXPECT_EQ(c.edit_colors[5], 250);
  EXPECT_EQ(c.edit_colors[0], 0);
  EXPECT_EQ(c.edit_colors[9], 0);
  EXPECT_EQ(c.edit_colors[10], 100);
  // The tab was opened in SetUp, before the dialog, so this shows that applying restyles editors
  // that are already open.
  EXPECT_EQ(item_->editor->StyleGetForeground(3), wxColour(10, 20, 250));
  EXPECT_NE(TempDir::read_file(c.path).find("[EDITCOLORS]\n  0 0 0\n  10 20 250\n"), std::string::npos);
  EXPECT_FALSE(dialog.has_changes());
  // Unchecked: the defaults at once; applied: no colours in the file, the editor in red3.
  click(tab->custom_colours, false);
  EXPECT_EQ(tab->colours[FontTab::keyword], wxColour(205, 0, 0));
  EXPECT_TRUE(dialog.has_changes());
  dialog.apply();
  EXPECT_EQ(c.has_edit_colors, 0);
  EXPECT_EQ(TempDir::read_file(c.path).find("[EDITCOLORS]"), std::string::npos);
  EXPECT_EQ(item_->editor->StyleGetForeground(3), wxColour(205, 0, 0));
}

TEST_F(PreferencesTest, FontChooserAndTheEditorFont) {
  Preferences dialog(frame_, "Varnoke Preferences Dialog", 1);
  FontTab* tab = dialog.font;
  const wxFont before = wxw::fonts().edit_font;
  EXPECT_EQ(tab->description->GetValue(), FontTab::describe(before));
  int asked = 0;
  // The invalid wxFont stands for a cancelled chooser. The counter tells a chooser that was opened
  // and cancelled from one that was not opened.
  FontTab::choose_font = [&](wxWindow*, const wxFont&) {
    ++asked;
    return wxFont();
  };
  // Checking the box opens the chooser at once; cancelled, the box stays checked.
  click(tab->custom_font, true);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(tab->custom_font->GetValue());
  EXPECT_EQ(tab->tab_font, before);
  wxFont big = wxw::make_font(700, 14);
  FontTab::choose_font = [&](wxWindow*, const wxFont&) { return big; };
  // The font's "Set" button shares its id with the check box: its click event.
  wxCommandEvent set(wxEVT_BUTTON, FontTab::id_set_font);
  // Sent straight to the tab, since the id alone does not tell the button from the check box; the
  // event type does.
  tab->GetEventHandler()->ProcessEvent(set);
  EXPECT_EQ(tab->description->GetValue(), FontTab::describe(big));
  EXPECT_TRUE(dialog.has_changes());
  dialog.apply();
  EXPECT_EQ(wxw::fonts().edit_font.GetPointSize(), 14);
  EXPECT_EQ(item_->editor->StyleGetFont(0).GetPointSize(), 14);
  EXPECT_EQ(config().has_edit_font, 1);
  EXPECT_EQ(config().edit_font[0], 14);
  EXPECT_EQ(config().edit_font[1], 700);
  // The match stops at the opening quote because the face name that follows depends on the fonts
  // installed.
  EXPECT_NE(TempDir::read_file(config().path).find("[EDITFONT] 14 700 0 \""), std::string::npos);
  EXPECT_FALSE(dialog.has_changes());
  // The record's font comes back as the editor font (the start-up's reader side).
  wxw::fonts().edit_font = wxw::make_font(400, 9);
  // The editor font was just set to 9 points, so the 14 points and weight 700 checked next can
  // come only from the record.
  wxw::set_edit_font(config());
  EXPECT_EQ(wxw::fonts().edit_font.GetPointSize(), 14);
  EXPECT_EQ(wxw::fonts().edit_font.GetNumericWeight(), 700);
  // Unchecked: the system font at 400 and 10 points.
  click(tab->custom_font, false);
  EXPECT_EQ(tab->tab_font.GetPointSize(), 10);
  EXPECT_EQ(tab->tab_font.GetNumericWeight(), 400);
}

TEST_F(PreferencesTest, CloseAsksOnlyAboutChangesCancelAppliesNothing) {
  std::vector<std::string> asked;
  int answer_id = innerDialog::first_id + 1;  // No
  // The handler reads answer_id when a question appears, so changing that variable later switches
  // the answer from No to Yes without a second Answerer.
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    asked.push_back(box_text(box));
    press(box, answer_id);
  });
  {
    Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
    EXPECT_EQ(run_modal(dialog, [&] { press(&dialog, wxID_CLOSE); }), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(wxw::last_preferences_tab(), 0);
  }
  {
    Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
    EXPECT_EQ(run_modal(dialog, [&] {
                dialog.general->threads->SetValue("9");
                dialog.notebook->SetSelection(1);
                press(&dialog, wxID_CLOSE);
              }),
              1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "There are unsaved changes.\n Do you want to apply them?");
    EXPECT_EQ(config().threads, 4);
    // The tab is remembered even though the changes were turned down.
    EXPECT_EQ(wxw::last_preferences_tab(), 1);
  }
  answer_id = innerDialog::first_id;  // Yes
  {
    Preferences dialog(frame_, "Varnoke Preferences Dialog", 1);
    EXPECT_EQ(run_modal(dialog, [&] {
                dialog.general->threads->SetValue("9");
                press(&dialog, wxID_CLOSE);
              }),
              1);
    // The blocks below rely on this 9: it differs from the "3" they type, so a wrongly applied
    // value would show.
    EXPECT_EQ(config().threads, 9);
  }
  // Cancel and the close box: nothing applied, nothing asked.
  asked.clear();
  {
    Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
    EXPECT_EQ(run_modal(dialog, [&] {
                dialog.general->threads->SetValue("3");
                press(&dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
  }
  {
    Preferences dialog(frame_, "Varnoke Preferences Dialog", 0);
    EXPECT_EQ(run_modal(dialog, [&] {
                dialog.general->threads->SetValue("3");
                dialog.Close();
              }),
              wxID_CANCEL);
  }
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(config().threads, 9);
}

TEST_F(PreferencesTest, CommandsOpenAtTheLastTabAndAtTheFontTab) {
  // Set here so that the result does not depend on which tab an earlier test left behind.
  wxw::last_preferences_tab() = 1;
  std::vector<int> tabs;
  // Must exist before the first command, because the dialog is modal and the command does not
  // return until this handler closes it.
  Answerer<Preferences> answer([&](Preferences* dialog, int) {
    tabs.push_back(dialog->notebook->GetSelection());
    dialog->notebook->SetSelection(0);
    press(dialog, wxID_CLOSE);
  });
  auto command = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->GetEventHandler()->ProcessEvent(event);
  };
  command(wxw::cmd_preferences);
  command(wxw::cmd_preferences);
  command(wxw::cmd_font);
  // The first opens at the preset 1, and the handler moves to 0 before closing. The second
  // therefore opens at 0, and the font command opens at 1 although 0 was remembered.
  EXPECT_EQ(tabs, (std::vector<int>{1, 0, 1}));
}

}  // namespace
