// A stored plot file opened in the notebook: a view tab (code 288, view image) whose page
// shows the first group in its plot panel, builds the Plot Group Selector from the file's
// groups, shows a picked group, and closes with its viewer (the debug file removed); Stop
// and Pause on a view that reads its file, and on one that is idle between frames.
#include <filesystem>

#include "plot/PlotFileIndex.h"
#include "shell/MainWindow.h"
#include "shell/innerDialog.h"
#include "status/SidePanelWindow.h"
#include "support/GuiLoop.h"
#include "problem/TaskList.h"
#include "support/JobTabs.h"
#include "support/PlotFileWrite.h"
#include "view/PDEPanel.h"
#include "view/SelectList.h"
#include "view/ViewPage.h"
#include "view/ViewThread.h"

namespace {

using job_tabs::bs;
using wxw::PageStack;
using wxw::ViewThread;

class ViewTabTest : public job_tabs::JobTabsTest {};

bool pump_until(const std::function<bool()>& done) {
  return run_until([&] {
    task_list().run_all(0);
    return done();
  });
}

TEST_F(ViewTabTest, OpensSelectsAndCloses) {
  const std::string path = (dir_ / "run.pg8").string();
  write_plot_fixture(path, fixture_of(3, [](int g) { return g == 3 ? std::vector<int>{1, 2} : std::vector<int>{1}; }));
  PageItem* item = book_->open_path(bs(path));
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->view_page, nullptr);
  EXPECT_EQ(item->kind, PageItem::view_job);
  EXPECT_EQ(item->state_code, 288);
  const int tab = book_->page_index(item);
  ASSERT_GE(tab, 0);
  EXPECT_EQ(book_->GetPageImage(tab), PageStack::image_view);
  EXPECT_EQ(book_->GetPageText(tab), "run.pg8");
  wxw::ViewPage* page = item->view_page;
  ASSERT_TRUE(pump_until([&] {
    return page->selector() && page->viewer() && page->viewer()->current() == 1 &&
           page->plot_panel()->shown_count() == 1;
  }));
  ASSERT_EQ(page->selector()->list()->GetCount(), 3u);
  EXPECT_EQ(page->selector()->list()->GetString(2), "(3)3");
  const std::string debug = page->viewer()->debug_path();
  EXPECT_TRUE(std::filesystem::exists(debug));

  // Select Frame: the third line picked in the modal selector.
  page->selector()->CallAfter([page] { page->selector()->pick(2); });
  EXPECT_TRUE(page->select_frame());
  EXPECT_EQ(page->current_group(), 3);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 3; }));
  ASSERT_TRUE(pump_until([&] { return page->plot_panel()->shown_count() == 2; }));

  // The View menu's frame commands reach the selected tab's viewer.
  auto menu = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->ProcessWindowEvent(event);
  };
  menu(wxw::cmd_restart);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 1 && page->viewer()->command_word() == 1; }));
  EXPECT_EQ(page->current_group(), 0);
  menu(wxw::cmd_next_frame);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 2; }));
  menu(wxw::cmd_last_frame);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 3; }));
  menu(wxw::cmd_back);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 2; }));
  ViewThread::set_delay(1);
  menu(wxw::cmd_movie);
  ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 3 && page->viewer()->command_word() == 1; }));
  ViewThread::set_delay(ViewThread::default_delay_ms);

  // Opening the file again selects its tab.
  EXPECT_EQ(book_->open_path(bs(path)), item);

  book_->closefile(item, true);
  ASSERT_TRUE(pump_until([] { return PageItem::head() == nullptr; }));
  EXPECT_FALSE(std::filesystem::exists(debug));
}

// The viewer waits for the GUI thread's panel work while it loads, so right after the tab
// opens it is still reading (command word 0): Stop asks "Stop Reading %s?" (No reads on),
// Pause asks "Pause %s\nContinue?" and Continue reads on. Once the file is read both ask
// nothing.
TEST_F(ViewTabTest, StopAndPauseWhileReading) {
  const std::string path = (dir_ / "run.pg8").string();
  write_plot_fixture(path, fixture_of(3, [](int) { return std::vector<int>{1}; }));
  std::vector<std::string> shown;
  int press_id = wxw::innerDialog::second_id;
  Answerer<wxw::innerDialog> answer([&](wxw::innerDialog* box, int) {
    shown.push_back(job_tabs::box_text(box));
    // A message box has one button.
    if (!press(box, press_id)) press(box, wxw::innerDialog::first_id);
  });
  for (bool pause : {false, true}) {
    SCOPED_TRACE(pause ? "pause" : "stop");
    shown.clear();
    PageItem* item = book_->open_path(bs(path));
    ASSERT_NE(item, nullptr);
    wxw::ViewPage* page = item->view_page;
    ASSERT_EQ(page->viewer()->command_word(), ViewThread::load);
    // No for Stop Reading, Continue for Pause: the pass reads on.
    press_id = pause ? wxw::innerDialog::first_id : wxw::innerDialog::second_id;
    if (pause)
      book_->pausebutton();
    else
      book_->stopbutton(wxw::cmd_stop_now);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], pause ? "Pause run.pg8\nContinue?" : "Stop Reading run?");
    ASSERT_TRUE(pump_until([&] { return page->viewer()->current() == 1 && page->selector(); }));
    EXPECT_EQ(page->viewer()->index().group_count(), 3);
    EXPECT_EQ(page->viewer()->stop_word(), 0);
    // The side panel shows the first group's lines under the file's name.
    wxw::SidePanelWindow* side = page->side_panel();
    ASSERT_NE(side, nullptr);
    ASSERT_GE(side->lines().count(), 1);
    EXPECT_EQ(side->lines().label(1), "run");
    // Idle between frames: neither asks.
    book_->pausebutton();
    book_->stopbutton(wxw::cmd_stop_now);
    run_until([] { return false; }, 0.2);
    EXPECT_EQ(shown.size(), 1u);
    book_->closefile(item, true);
    ASSERT_TRUE(pump_until([] { return PageItem::head() == nullptr; }));
  }
}

}  // namespace
