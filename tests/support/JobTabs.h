// The fixture of the job-tab tests: a main window with its notebook, files in a private
// folder, script tabs whose jobs are made idle or run to their end, and every job closed (its
// tab gone) before the window goes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "support/GuiLoop.h"
#include "support/NotebookWindow.h"
#include "support/TempDir.h"

namespace job_tabs {

using wxw::PageStack;

// The job-tab tests' names for a message box's texts and a whole file's bytes.
using ::box_text;
inline std::string read_all(const std::string& path) { return TempDir::read_file(path); }

inline BString bs(const std::string& text) {
  BString s;
  s.assign_text(text.c_str());
  return s;
}

class JobTabsTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("job_tabs_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    config().auto_backup = 0;
    global_data().tab_width = 0;
    const NotebookWindow window = show_notebook_window();
    frame_ = window.frame;
    book_ = window.book;
  }
  void TearDown() override {
    // Every job closes and its tab goes before the window does.
    EXPECT_TRUE(close_every_tab(book_, 20));
    destroy_main_window(frame_);
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A script tab whose job thread has reached its idle state.
  PageItem* open_idle(const std::string& path) {
    PageItem* item = book_->GUIcreatejob(bs(path), PageItem::script_job, false, false);
    if (item && item->job) run_until([&] { return item->job->state.load() == PDEIdle && item->state_code == 473; }, 10);
    return item;
  }
  // Runs the event loop until the job's run has ended; the highest tab image seen meanwhile.
  int wait_run_end(PageItem* item) {
    int image = 0;
    run_until([&] {
      const int tab = book_->page_index(item);
      if (tab >= 0) image = std::max(image, book_->GetPageImage(tab));
      // The idle image comes after the state word: both.
      return item->job->outcome.load() >= 0 && item->job->state.load() == PDEIdle && tab >= 0 &&
             book_->GetPageImage(tab) == PageStack::image_idle && item->state_code == 389;
    }, 30);
    return image;
  }

  // A script tab opened idle and its job run to its end with no message boxes (null when the
  // tab did not open).
  PageItem* run_quietly(const std::string& path) {
    PageItem* item = open_idle(path);
    if (!item) return nullptr;
    global_data().quiet = 1;
    book_->runjob(item, false);
    wait_run_end(item);
    global_data().quiet = 0;
    return item;
  }

  std::filesystem::path dir_;
  wxw::MainWindow* frame_ = nullptr;
  PageStack* book_ = nullptr;
};

}  // namespace job_tabs
