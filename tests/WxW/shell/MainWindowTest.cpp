// The main window: its placement, the menus and tools with their ids, labels and first
// states, the state codes of the notebook, the recent-files submenu and the captured
// geometry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "shell/MainWindow.h"
#include "support/GuiLoop.h"

namespace {

using wxw::MainWindow;

// Each test gets a new window, and enabled() gathers what its menus and tools allow into one set.
// Comparing whole sets makes a command that is wrongly on fail a test just as one that is wrongly
// off.
class MainWindowTest : public testing::Test {
protected:
  void SetUp() override {
    // The configuration is global and outlives each test, so the list is emptied before the window
    // is built; the recent-files test counts on a submenu with no entries.
    config().recent_files.clear();
    frame_ = new MainWindow(wxw::DisplayArea{0, 0, 1000, 800}, "Varnoke8");
    frame_->Show();
  }
  void TearDown() override {
    frame_->Destroy();
    // Destroy() only schedules the deletion of a frame. The loop has to run until the global
    // pointer is cleared, or the next SetUp would build its window beside the old one.
    run_until([] { return wxw::main_frame() == nullptr; }, 2);
  }
  // The ids of every command the menus and tools allow now.
  std::set<int> enabled() const {
    std::set<int> ids;
    for (int id : all_ids)
      if (frame_->menu_enabled(id) || frame_->tool_enabled(id)) ids.insert(id);
    // The menus at the bar get negative numbers, which cannot collide with the command ids.
    if (frame_->stop_menu_enabled()) ids.insert(-2);  // the Stop menu at the bar
    if (frame_->edit_menu_enabled()) ids.insert(-16);  // the Edit menu at the bar
    return ids;
  }
  // Only these ids are looked at. A command whose state depends on the code must be listed here,
  // or a change in it goes unnoticed.
  static constexpr int all_ids[] = {1001, 1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
                                    1013, 1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024,
                                    1025, 1034, 1035, 1037, 1038, 5006, 5011, 5013};
  MainWindow* frame_ = nullptr;
};

// What every state leaves as it was: New, Open, Import, View File, Exit, Help, Preferences,
// About (and their tools).
const std::set<int> always = {1006, 1007, 1008, 1009, 1025, 1035, 1037, 1038, 5006};

// Works on a copy, so the shared base set stays as it is; ids already in it merge.
std::set<int> with(std::initializer_list<int> ids) {
  std::set<int> out = always;
  out.insert(ids);
  return out;
}

const std::set<int> frames = {1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
const std::set<int> print = {1014, 5011, 5013};
const std::set<int> save = {1010, 1011, 1012};

// Adds whole groups to the single ids: with({1013}, {frames}) gives 9 + 1 + 9 = 19 ids.
std::set<int> with(std::initializer_list<int> ids, std::initializer_list<std::set<int>> groups) {
  std::set<int> out = with(ids);
  for (const std::set<int>& g : groups) out.insert(g.begin(), g.end());
  return out;
}

// The fallback is the display area with a margin: from {10, 20, 1280, 1000} the origin moves in by
// 30 to 40, 50, the width loses 60 and the height 70. Widths of 100 and 101 pin both sides of the
// limit.
TEST(FramePlacement, StoredGeometryNeedsTheFlagAndAWidthOverOneHundred) {
  const wxw::DisplayArea area{10, 20, 1280, 1000};
  struct Case {
    bool remember;
    int stored[4];
    wxw::DisplayArea want;
  } cases[] = {
      {true, {5, 6, 100, 400}, {40, 50, 1220, 930}},
      {true, {5, 6, 101, 400}, {5, 6, 101, 400}},
      {false, {5, 6, 900, 400}, {40, 50, 1220, 930}},
      {true, {0, 0, 0, 0}, {40, 50, 1220, 930}},
  };
  for (const Case& c : cases) {
    const wxw::DisplayArea got = wxw::frame_placement(area, c.remember, c.stored);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST_F(MainWindowTest, MenusCarryTheirLabelsAndAccelerators) {
  wxMenuBar* bar = frame_->GetMenuBar();
  // Fatal, because the loop below indexes the bar by position.
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  const char* titles[] = {"&File", "&Controls", "&View", "&Stop", "&Edit", "&Help"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
  struct Label {
    int id;
    const char* text;
  } labels[] = {
      {1008, "&New Script\tCtrl+N"},        {1011, "Save &As\tCtrl+Shift+S"}, {1014, "&Print Script...\tCtrl+P"},
      {5011, "Print Set&up..."},             {1006, "&DXF 2d"},                {5006, "E&xit"},
      {1001, "&Run Script\tCtrl+R"},         {1041, "Stop &Batch\tCtrl+B"},    {1020, "Select &Frame\tCtrl+Shift+F"},
      {1024, "&Stop Movie\tCtrl+Shift+S"},   {1026, "Stop Now!"},              {1032, "Finish Timestep"},
      {5037, "Select &All\tCtrl+A"},         {5008, "&Redo\tCtrl+Shift+Z"},    {1361, "F&ont"},
      {1035, "&Help\tCtrl+H"},               {1038, "&About Varnoke"},
  };
  for (const Label& l : labels) {
    wxMenuItem* item = bar->FindItem(l.id);
    ASSERT_NE(item, nullptr) << l.id;
    EXPECT_EQ(item->GetItemLabel(), l.text) << l.id;
  }
  // View and View File are one command.
  EXPECT_EQ(bar->GetMenu(0)->FindItem("View"), 1025);
  // The lookup by text ignores the mnemonic and returns the id. Each menu is asked separately,
  // since a search of the whole bar by id would show only one of the two entries.
  EXPECT_EQ(bar->GetMenu(2)->FindItem("View File"), 1025);
  EXPECT_EQ(bar->GetMenu(3)->GetMenuItemCount(), 9u);
  EXPECT_EQ(bar->GetMenu(4)->GetMenuItemCount(), 10u);
  // The vertical toolbar: ten tools between two separators.
  wxToolBar* tools = frame_->toolbar();
  EXPECT_TRUE(tools->HasFlag(wxTB_VERTICAL));
  // -1 marks a separator; the other numbers are tool ids from top to bottom.
  const int order[] = {1008, 1009, 1010, 1014, -1, 1002, 1001, 1034, -1, 1004, 1005, 1035};
  ASSERT_EQ(tools->GetToolsCount(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
    if (order[i] < 0) EXPECT_TRUE(tool->IsSeparator()) << i;
    else EXPECT_EQ(tool->GetId(), order[i]) << i;
  }
  EXPECT_EQ(tools->GetToolShortHelp(1034), "Stop...");
}

TEST_F(MainWindowTest, BeforeAnyTabOnlyTheFileAndHelpCommandsWork) {
  EXPECT_EQ(enabled(), always);
  EXPECT_FALSE(frame_->stop_menu_enabled());
  EXPECT_FALSE(frame_->edit_menu_enabled());
  // -1 means that no code has been set, which keeps a first code of 0 from looking like a repeat.
  EXPECT_EQ(frame_->last_code(), -1);
}

// The cases share one window, so each code must also switch off what the one before it enabled.
// From 473 to 474, for example, 1001 and 1002 go off while 1034 and the Stop menu come on.
TEST_F(MainWindowTest, StateCodesEnableExactlyTheirCommands) {
  struct Case {
    int code;
    std::set<int> want;
  } cases[] = {
      {288, with({1013}, {frames})},
      {464, with({-16, 1013}, {print, save})},
      {472, with({1005, -16, 1013}, {print, save})},
      {388, with({1004, 1013}, {save})},
      {473, with({1001, 1002, 1005, -16, 1013}, {print, save})},
      {474, with({-2, 1034, 1005, -16, 1013}, {print, save})},
      {389, with({1001, 1002, 1004, 1013}, {save})},
      {390, with({-2, 1034, 1004, 1013}, {save})},
      {0, always},
  };
  for (const Case& c : cases) {
    frame_->setbuttonstate(c.code);
    EXPECT_EQ(enabled(), c.want) << c.code;
    EXPECT_EQ(frame_->last_code(), c.code);
  }
}

TEST_F(MainWindowTest, TheSameCodeTwiceChangesNothingAndTheFirstCallApplies) {
  // The first call applies even a code of 0 over the first states.
  frame_->GetMenuBar()->Enable(1010, true);
  // 1010 was enabled by hand above, so only a code that is really applied can turn it off.
  frame_->setbuttonstate(0);
  EXPECT_FALSE(frame_->menu_enabled(1010));
  frame_->setbuttonstate(389);
  // An entry changed by hand stays changed when the same code comes again.
  frame_->GetMenuBar()->Enable(1001, false);
  frame_->setbuttonstate(389);
  EXPECT_FALSE(frame_->menu_enabled(1001));
  // Another code in between makes 389 a change again, so its states are applied anew and 1001
  // comes back.
  frame_->setbuttonstate(390);
  frame_->setbuttonstate(389);
  EXPECT_TRUE(frame_->menu_enabled(1001));
}

TEST_F(MainWindowTest, RecentFilesRunNewestFirst) {
  EXPECT_EQ(frame_->recent_menu()->GetMenuItemCount(), 0u);
  // Two paths more than the submenu holds: s1 and s2 drop out, leaving s22 down to s3.
  for (int i = 1; i <= 22; ++i) frame_->addrecentfile(BString(("/tmp/s" + std::to_string(i) + ".pde").c_str()));
  // An equal path moves to the front instead of being added twice.
  frame_->addrecentfile(BString("/tmp/s10.pde"));
  wxMenu* recent = frame_->recent_menu();
  ASSERT_EQ(recent->GetMenuItemCount(), 20u);
  EXPECT_EQ(recent->FindItem(1401)->GetItemLabel(), "/tmp/s10.pde");
  EXPECT_EQ(recent->FindItem(1402)->GetItemLabel(), "/tmp/s22.pde");
  // Still s3: moving s10 to the front keeps the count at 20, whereas a second s10 would have
  // pushed s3 out.
  EXPECT_EQ(recent->FindItem(1420)->GetItemLabel(), "/tmp/s3.pde");
}

TEST_F(MainWindowTest, ResizeAndMoveAreStoredAtOnceWhateverTheFlag) {
  config().remember_window = 0;
  frame_->SetSize(50, 60, 700, 500);
  // Size and move events may arrive later, and the window manager may adjust the request, so the
  // test waits and compares with the frame's actual geometry instead of 700 by 500. The slots are
  // x, y, width and height.
  ASSERT_TRUE(run_until([&] { return config().window[2] == frame_->GetSize().x && config().window[0] == frame_->GetPosition().x; }));
  EXPECT_EQ(config().window[3], frame_->GetSize().y);
  EXPECT_EQ(config().window[1], frame_->GetPosition().y);
  // The configuration is shared, so the flag is switched back on for the tests that follow.
  config().remember_window = 1;
}

}  // namespace
