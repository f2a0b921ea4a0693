// The notebook's error paths and timing lines: a close task without a thread shows "NULL
// BThread in TaskList", closing a record that has no tab raises "TAB NOT FOUND" (logged and
// passed on to the dispatcher, which shows it), and -TM writes the tick delay of the idle loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "job/Config.h"
#include "problem/TaskList.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/LogCapture.h"
#include "support/NotebookWindow.h"

namespace {

using wxw::innerDialog;

class NotebookErrorsTest : public testing::Test {
protected:
  void SetUp() override {
    config().auto_backup = 0;
    const NotebookWindow window = show_notebook_window();
    frame_ = window.frame;
    book_ = window.book;
  }
  void TearDown() override {
    global_data().timing = 0;
    global_data().running = 0;
    destroy_main_window(frame_);
  }
  wxw::MainWindow* frame_ = nullptr;
  wxw::PageStack* book_ = nullptr;
};

TEST_F(NotebookErrorsTest, CloseTaskWithoutThreadAndRecordWithoutTab) {
  std::vector<std::string> shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown.push_back(std::string(box->GetTitle().utf8_str()) + "|" + box_text(box));
    press(box, innerDialog::first_id);
  });
  task_list().push(8, nullptr, 0, nullptr, 0, nullptr, nullptr, 0);
  EXPECT_TRUE(run_until([&] { return !shown.empty(); }, 5));
  EXPECT_EQ(shown, std::vector<std::string>{"Error|NULL BThread in TaskList"});

  BString path;
  path.assign_text("/tmp/no_tab.txt");
  auto* item = new PageItem(book_, path);
  LogCapture log;
  std::string message;
  try {
    book_->GUIclosejob(item);
  } catch (const RTException& e) {
    message = e.message() ? e.message() : "";
  }
  EXPECT_NE(message.find("TAB NOT FOUND"), std::string::npos) << message;
  EXPECT_NE(log.text().find("Caught RTException in GUIclosejob (dbf="), std::string::npos);
  // The record was left as it was: still linked, freed here.
  EXPECT_TRUE(item->linked());
  EXPECT_TRUE(PageItem::destroy(item));
}

TEST_F(NotebookErrorsTest, TimingSwitchLogsTheTickDelay) {
  LogCapture log;
  global_data().running = 1;
  run_until([] { return false; }, 1.2);
  EXPECT_EQ(log.text().find("Tick delay="), std::string::npos);
  global_data().timing = 1;
  // A GUI thread held for 350 ms: the next idle pass sees a gap above 201 ms and logs it. (The
  // loop's own passes come every few milliseconds, so without the hold the gap is left to chance.)
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_TRUE(run_until([&] { return log.text().find("Tick delay=") != std::string::npos; }, 3)) << log.text();
}

}  // namespace
