// The fixture of the drawing and model import tests (DXF, OBJ): job tabs in a main window,
// every question box answered with one chosen button and its text kept, and the behaviour
// both imports share when a file is dropped whose script is already open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job/JobState.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace import_tabs {

class ImportTabsTest : public job_tabs::JobTabsTest {
protected:
  // A copy of the source tree's file (a path below it) in the test's folder as name.
  std::string copy_of(const std::string& source, const std::string& name) {
    const std::string path = (dir_ / name).string();
    std::filesystem::copy_file(std::string(VARNOKE_SOURCE_DIR) + "/" + source, path);
    return path;
  }

  // Dropped twice, the file's script is asked about by its path and, at yes, its open tab is
  // replaced by a new one (its own job); declined, the script stays as it is, the drop fails
  // and the tab stays.
  void expect_drop_replaces_the_open_script(const std::string& dropped) {
    const std::filesystem::path at(dropped);
    const std::string script = (at.parent_path() / (at.stem().string() + ".pde")).string();
    ASSERT_TRUE(book_->drop_files({dropped}));
    ASSERT_EQ(book_->GetPageCount(), 1u);
    PageItem* first = book_->find_item(script.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(run_until([&] { return first->job && first->job->state.load() == PDEIdle; }, 10));
    shown.clear();
    answer_id = wxw::innerDialog::first_id;
    ASSERT_TRUE(book_->drop_files({dropped}));
    EXPECT_EQ(shown, std::vector<std::string>{"Target PDE file exists :\n" + script + "\nOverwrite?"});
    // (The new record may reuse the old one's address: its fresh job tells them apart.)
    EXPECT_EQ(book_->GetPageCount(), 1u);
    PageItem* second = book_->find_item(script.c_str());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->job, nullptr);
    EXPECT_EQ(second->job->interrupt.load(), 0);
    std::ofstream(script, std::ios::binary) << "kept\n";
    shown.clear();
    answer_id = wxw::innerDialog::first_id + 1;
    EXPECT_FALSE(book_->drop_files({dropped}));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(job_tabs::read_all(script), "kept\n");
    EXPECT_EQ(book_->GetPageCount(), 1u);
    answer_id = wxw::innerDialog::first_id;
  }

  // Every box is answered with the button of answer_id; their texts.
  std::vector<std::string> shown;
  int answer_id = wxw::innerDialog::first_id;
  Answerer<wxw::innerDialog> answerer{[this](wxw::innerDialog* box, int) {
    shown.push_back(job_tabs::box_text(box));
    press(box, answer_id);
  }};
};

}  // namespace import_tabs
