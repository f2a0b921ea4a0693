// Open Recent and Help from the main window's commands: the newest entry first, an open file's
// tab selected, a closed one reopened with its folder remembered, a missing one warned about
// and kept; Help handing the help page to the browser launcher (a stand-in xdg-open on PATH;
// without one the toolkit tries slower fallbacks, so the warning is not driven here).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/NotebookWindow.h"
#include "support/TempDir.h"

namespace {

using wxw::innerDialog;

class RecentHelpTest : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("recent_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "docs");
    config().recent_files.clear();
    config().auto_backup = 0;
    global_data().tab_width = 0;
    const NotebookWindow window = show_notebook_window();
    frame_ = window.frame;
    book_ = window.book;
  }
  void TearDown() override {
    close_every_tab(book_, 5);
    destroy_main_window(frame_);
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << name << "\n";
    return path;
  }
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->GetEventHandler()->ProcessEvent(event);
  }
  std::string selected_path() {
    PageItem* item = book_->selected_item();
    return item ? item->path.c_str() : "";
  }

  std::filesystem::path dir_;
  wxw::MainWindow* frame_ = nullptr;
  wxw::PageStack* book_ = nullptr;
};

TEST_F(RecentHelpTest, RecentEntriesSelectReopenOrWarn) {
  const std::string a = file("docs/a.txt"), b = file("b.txt");
  BString pa, pb;
  pa.assign_text(a.c_str());
  pb.assign_text(b.c_str());
  PageItem* item_a = book_->GUIcreatejob(pa, PageItem::text_job, false, false);
  ASSERT_NE(item_a, nullptr);
  ASSERT_NE(book_->GUIcreatejob(pb, PageItem::text_job, false, false), nullptr);
  ASSERT_EQ(config().recent_files.size(), 2u);
  EXPECT_EQ(config().recent_files[0], b);  // 1401 is the newest
  book_->ChangeSelection(0);
  command(wxw::cmd_recent + 1);
  EXPECT_EQ(selected_path(), b);
  EXPECT_EQ(book_->GetPageCount(), 2u);
  // A closed file opens again, and its folder becomes the remembered one.
  book_->closefile(item_a, true);
  ASSERT_TRUE(run_until([&] { return book_->GetPageCount() == 1; }, 5));
  config().dir.clear();
  command(wxw::cmd_recent + 2);
  EXPECT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(selected_path(), a);
  EXPECT_EQ(config().dir, (dir_ / "docs").string() + "/");
  // A missing file: the warning, no tab, and the entry stays.
  const std::string gone = (dir_ / "gone.pde").string();
  config().push_recent(gone);
  std::vector<std::string> shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown.push_back(std::string(box->GetTitle().utf8_str()) + "|" + box_text(box));
    press(box, innerDialog::first_id);
  });
  command(wxw::cmd_recent + 1);
  EXPECT_EQ(shown, std::vector<std::string>{"File Error - |Cannot find file :\n\"" + gone + "\""});
  EXPECT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(config().recent_files[0], gone);
  // An id beyond the list does nothing.
  command(wxw::cmd_recent + 20);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(RecentHelpTest, HelpOpensThePageThroughTheBrowserLauncher) {
  const std::filesystem::path bin = dir_ / "bin";
  std::filesystem::create_directories(bin);
  const std::string record = (dir_ / "opened.txt").string();
  const std::string launcher = (bin / "xdg-open").string();
  std::ofstream(launcher) << "#!/bin/sh\necho \"$@\" > " << record << "\n";
  chmod(launcher.c_str(), 0755);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  const BString old_exe = global_data().exe_dir;
  global_data().exe_dir.assign_text("/opt/varnoke8/");
  std::vector<std::string> shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown.push_back(std::string(box->GetTitle().utf8_str()));
    press(box, innerDialog::first_id);
  });
  command(wxw::cmd_help);
  EXPECT_TRUE(run_until([&] { return TempDir::read_file(record).size() > 0; }, 10));
  // The launcher gets the page (the toolkit hands a local file URL over as its path).
  EXPECT_EQ(TempDir::read_file(record), "/opt/varnoke8/Help/index.html\n");
  EXPECT_TRUE(shown.empty());
  setenv("PATH", old_path.c_str(), 1);
  global_data().exe_dir = old_exe;
}

}  // namespace
