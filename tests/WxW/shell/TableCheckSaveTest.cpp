// A table file open in an editor with unsaved edits is saved before a run's parser reads it,
// so the run reads the text as edited.
#include <gtest/gtest.h>

#include <string>

#include "shell/EditPage.h"
#include "support/JobTabs.h"

namespace {

using job_tabs::read_all;

class TableCheckSaveTest : public job_tabs::JobTabsTest {};

TEST_F(TableCheckSaveTest, AnEditedTableIsSavedBeforeTheRunReadsIt) {
  const std::string table = "{ x*y }\nx 3  0 1 2\ny 2  0 1\nDATA\n  0 0 0\n  0 1 2\n";
  const std::string table_path = file("grid.tbl", table);
  const std::string script_path = file("boundary.pde",
                                       "TITLE 'table'\nVARIABLES\n  u\nDEFINITIONS\n  g = TABLE('grid.tbl')\n"
                                       "EQUATIONS\n  u: div(grad(u)) = 0\nBOUNDARIES\n  REGION 1\n"
                                       "    START(0,0) VALUE(u) = g\n    LINE TO (2,0) TO (2,1) TO (0,1) TO CLOSE\n"
                                       "END\n");
  PageItem* notes = book_->GUIcreatejob(job_tabs::bs(table_path), PageItem::text_job, false, false);
  ASSERT_NE(notes, nullptr);
  notes->editor->AppendText("{ edited }\n");
  ASSERT_TRUE(notes->editor->is_modified());
  PageItem* item = open_idle(script_path);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->job, nullptr);
  book_->runjob(item, false);
  wait_run_end(item);
  EXPECT_EQ(item->job->outcome.load(), 0);
  EXPECT_EQ(read_all(table_path), table + "{ edited }\n");
  EXPECT_FALSE(notes->editor->is_modified());
}

}  // namespace
