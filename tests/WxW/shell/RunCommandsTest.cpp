// Script tabs with their job threads: Run saves the edited script first and runs it on the
// run page (the running image while it goes), a failed save starts nothing, a parse error
// marks its span in red and warns, Stop and Pause write the job's words as the menu says, and
// the Stop menu's entries follow the problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/GlobalData.h"
#include "base/ParseError.h"
#include "job/Config.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/RunPage.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace {

using wxw::innerDialog;
using wxw::PageStack;

constexpr const char* square_script =
    "TITLE 'square'\n"
    "VARIABLES u\n"
    "EQUATIONS\n"
    "  u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

// "qqqq" is undefined: line 3, columns 5 to 8.
constexpr const char* bad_script =
    "VARIABLES u\n"
    "EQUATIONS\n"
    "    qqqq + div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

// The coordinate name SIN is a built-in function: refused, without a position of its own,
// while the COORDINATES statement on line 2 (or in the included file) is read.
constexpr const char* conflict_script_head = "TITLE 'conflict'\n";
constexpr const char* conflict_script_tail =
    "VARIABLES u\n"
    "EQUATIONS\n"
    "  u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "  REGION 1\n"
    "    START(0,0) VALUE(u) = 0\n"
    "    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END\n";

using RunCommandsTest = job_tabs::JobTabsTest;
using job_tabs::bs;
using job_tabs::box_text;
using job_tabs::read_all;

TEST_F(RunCommandsTest, StopMenuIdsGiveTheirStopCodes) {
  const int expected[][2] = {{1025, 0},   {1026, 108}, {1027, 107}, {1028, 105}, {1029, 104},
                             {1030, 103}, {1031, 102}, {1032, 106}, {1033, 0}};
  for (const auto& c : expected) EXPECT_EQ(PageStack::stop_code_for(c[0]), c[1]) << c[0];
}

// Run on an edited script: saved first, the run page shown, the running image while it goes,
// idle again after it with the job log on the page; the next run works as well.
TEST_F(RunCommandsTest, RunSavesTheScriptAndRunsItOnTheRunPage) {
  const std::string path = file("square.pde", square_script);
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->job, nullptr);
  ASSERT_NE(item->run_page, nullptr);
  EXPECT_EQ(item->state_code, 473);
  item->editor->AppendText("{ edited }\n");
  global_data().stop_batch = 1;
  wxCommandEvent run(wxEVT_MENU, wxw::cmd_run);
  frame_->GetEventHandler()->ProcessEvent(run);
  EXPECT_EQ(global_data().stop_batch, 0);
  EXPECT_EQ(read_all(path), std::string(square_script) + "{ edited }\n");
  EXPECT_FALSE(item->editor->is_modified());
  EXPECT_TRUE(item->run_page->IsShown());
  EXPECT_FALSE(item->editor->IsShown());
  EXPECT_EQ(wait_run_end(item), PageStack::image_running);
  EXPECT_EQ(item->job->outcome.load(), 0);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
  EXPECT_EQ(item->state_code, 389);  // the run page of an idle job
  ASSERT_TRUE(run_until([&] { return item->run_page->shown_text().find("square") != std::string::npos; }, 5));
  // The Stop menu of a steady one-stage problem: Finish Grid on, Finish Timestep, Finish Stage,
  // Finish Modes and Stop Batch off; the close lock is held until the menu closes (the
  // fixture's close of the job would wait for it otherwise).
  wxMenu menu;
  const int ids[] = {1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1041};
  for (int id : ids) menu.Append(id, "entry")->Enable(id == 1032);
  frame_->showstopmenu(&menu);
  const bool on[] = {true, true, false, true, true, false, false, true, false};
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(menu.IsEnabled(ids[i]), on[i]) << ids[i];
  frame_->exitstopmenu();
  // Again, as a Domain Review: the review flag reaches the job, whose pauses at the region
  // and the domain pictures are continued.
  Answerer<innerDialog> answer([&](innerDialog* box, int) { press(box, innerDialog::first_id); });
  book_->runjob(item, true);
  EXPECT_EQ(item->job->review_mode, 1);
  wait_run_end(item);
  EXPECT_EQ(item->job->outcome.load(), 0);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
}

// A script that cannot be saved: the error box, and the job stays idle.
TEST_F(RunCommandsTest, AFailedSaveStartsNothing) {
  const std::string path = file("gone.pde", square_script);
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  item->editor->AppendText("x");
  // The file's name now belongs to a folder: the save's rename over it fails.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  std::string shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown = box_text(box);
    press(box, innerDialog::first_id);
  });
  book_->runjob(item, false);
  EXPECT_EQ(shown,
            "Varnoke was not able to automatically save the script file.\nRun aborted.Please save the script to a "
            "new name.");
  EXPECT_EQ(item->job->state.load(), PDEIdle);
  EXPECT_TRUE(item->editor->IsShown());
  std::filesystem::remove(path);
  item->editor->SetSavePoint();
}

// A parse error at line 3, columns 5 to 8: that span selected, the log line, the warning.
TEST_F(RunCommandsTest, AParseErrorIsMarkedInTheScript) {
  const std::string path = file("bad.pde", bad_script);
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  std::string shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown = box_text(box);
    press(box, innerDialog::first_id);
  });
  book_->runjob(item, false);
  ASSERT_TRUE(run_until([&] { return !shown.empty(); }, 20));
  EXPECT_EQ(shown.rfind("Line 3 Col 5: Undefined Name: QQQQ", 0), 0u) << shown;
  EXPECT_NE(shown.find("\n\n(see highlighted item)"), std::string::npos) << shown;
  EXPECT_TRUE(item->editor->IsShown());
  const int line = item->editor->PositionFromLine(2);
  EXPECT_EQ(item->editor->GetSelectionStart(), line + 4);
  EXPECT_EQ(item->editor->GetSelectionEnd(), line + 8);
  EXPECT_EQ(std::string(item->editor->GetSelectedText().utf8_str()), "qqqq");
  ASSERT_TRUE(run_until([&] { return item->job->state.load() == PDEIdle; }, 10));
  EXPECT_NE(read_all(item->job->log_path.c_str()).find("***** Line 3 ERROR: "), std::string::npos);
}

// An error raised without a position marks the statement being read: its keyword when the
// statement runs on, the statement when it stands on one line; one in an included file opens
// that file as a text tab with the mark. The warning keeps the raiser's message.
TEST_F(RunCommandsTest, AnErrorWithoutAPositionMarksTheStatementBeingRead) {
  file("coords.inc", "{ coordinates }\n  COORDINATES CARTESIAN2('x', 'sin')\n");
  struct Case {
    const char* name;
    const char* coordinates;  // the script's second line on
    const char* marked_file;  // "" for the script itself
    int line;                 // the marked line, from 1
    const char* marked;
  } cases[] = {
      {"split.pde", "COORDINATES\n  CARTESIAN2('x', 'sin')\n", "", 2, "COORDINATES"},
      {"whole.pde", "  COORDINATES CARTESIAN2('sin', 'y')\n", "", 2, "COORDINATES CARTESIAN2('sin', 'y')"},
      {"include.pde", "#INCLUDE 'coords.inc'\n", "coords.inc", 2, "COORDINATES CARTESIAN2('x', 'sin')"},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name, std::string(conflict_script_head) + c.coordinates + conflict_script_tail);
    PageItem* item = open_idle(path);
    ASSERT_NE(item, nullptr);
    std::string shown;
    Answerer<innerDialog> answer([&](innerDialog* box, int) {
      shown = box_text(box);
      press(box, innerDialog::first_id);
    });
    book_->runjob(item, false);
    ASSERT_TRUE(run_until([&] { return !shown.empty(); }, 20)) << c.name;
    EXPECT_EQ(shown.rfind("Line 0 Col 0: Coordinate name 'SIN' Conflicts", 0), 0u) << shown;
    EXPECT_NE(shown.find("\n\n(see highlighted item)"), std::string::npos) << shown;
    PageItem* marked = *c.marked_file ? book_->find_item((dir_ / c.marked_file).string().c_str()) : item;
    ASSERT_NE(marked, nullptr) << c.name;
    EXPECT_EQ(marked->kind, *c.marked_file ? PageItem::text_job : PageItem::script_job);
    EXPECT_EQ(marked->editor->LineFromPosition(marked->editor->GetSelectionStart()), c.line - 1) << c.name;
    EXPECT_EQ(std::string(marked->editor->GetSelectedText().utf8_str()), c.marked) << c.name;
    ASSERT_TRUE(run_until([&] { return item->job->state.load() == PDEIdle; }, 10));
    const std::string log_line = "***** Line " + std::to_string(c.line) + " ERROR: Line 0 Col 0: ";
    EXPECT_NE(read_all(item->job->log_path.c_str()).find(log_line), std::string::npos) << c.name;
  }
}

// The error's own location decides the selection: a column past its line and an end column
// past it too select the whole text; an included file not yet open gets a text tab.
TEST_F(RunCommandsTest, ParseErrorLocationsOutsideTheLineOrInAnotherFile) {
  const std::string path = file("loc.pde", "abc\ndef\n");
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  int boxes = 0;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    ++boxes;
    press(box, innerDialog::first_id);
  });
  const RTException base("bad", stop_parse);
  book_->GUIcatch_parserror(item, ParseError(base, path.c_str(), 2, 9, 2, 12));
  EXPECT_EQ(item->editor->GetSelectionStart(), 0);
  EXPECT_EQ(item->editor->GetSelectionEnd(), item->editor->GetLength());
  book_->GUIcatch_parserror(item, ParseError(base, path.c_str(), 2, 2, 2, 3));
  EXPECT_EQ(std::string(item->editor->GetSelectedText().utf8_str()), "ef");
  const std::string other = file("inc.txt", "one\ntwo\n");
  book_->GUIcatch_parserror(item, ParseError(base, other.c_str(), 2, 1, 2, 2));
  PageItem* opened = book_->find_item(other.c_str());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->kind, PageItem::text_job);
  EXPECT_EQ(std::string(opened->editor->GetSelectedText().utf8_str()), "tw");
  EXPECT_EQ(boxes, 3);
}

// Stop and Pause leave an idle job alone and ask nothing; the finer codes need no question.
TEST_F(RunCommandsTest, StopAndPauseOnAnIdleJobAskNothing) {
  PageItem* item = open_idle(file("idle.pde", square_script));
  ASSERT_NE(item, nullptr);
  int boxes = 0;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    ++boxes;
    press(box, innerDialog::first_id);
  });
  book_->stopbutton(wxw::cmd_stop_now);
  book_->pausebutton();
  // No problem record yet: the Stop menu's entries stay as they were.
  wxMenu menu;
  menu.Append(wxw::cmd_finish_grid, "grid")->Enable(false);
  menu.Append(wxw::cmd_finish_timestep, "step");
  frame_->showstopmenu(&menu);
  EXPECT_FALSE(menu.IsEnabled(wxw::cmd_finish_grid));
  EXPECT_TRUE(menu.IsEnabled(wxw::cmd_finish_timestep));
  frame_->exitstopmenu();
  run_until([] { return false; }, 0.2);
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(item->job->interrupt.load(), interrupt_run);
  EXPECT_EQ(item->job->state.load(), PDEIdle);
}

// A started run is running at once (state word 2): Pause asks with the job's name and
// Continue lets the run end normally; Stop Now asks "Halt %s?" and Yes ends the run.
TEST_F(RunCommandsTest, PauseContinuesAndStopNowHaltsAStartedRun) {
  PageItem* item = open_idle(file("square.pde", square_script));
  ASSERT_NE(item, nullptr);
  std::vector<std::string> shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown.push_back(box_text(box));
    press(box, innerDialog::first_id);  // Continue, then Yes
  });
  book_->runjob(item, false);
  book_->pausebutton();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Pause:  square\n\nDo you want to Continue running\nor stop and return to the Editor?");
  EXPECT_EQ(item->job->interrupt.load(), interrupt_run);
  wait_run_end(item);
  EXPECT_EQ(item->job->outcome.load(), 0);
  book_->runjob(item, false);
  book_->stopbutton(wxw::cmd_stop_now);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Halt square?");
  wait_run_end(item);
  ASSERT_EQ(item->job->state.load(), PDEIdle);
  // The run has ended and the tab is idle again, ready for the next run.
  EXPECT_EQ(item->job->interrupt.load(), interrupt_run);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
}

}  // namespace
