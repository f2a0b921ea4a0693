// The file commands on their paths (the dialogs only ask for them): the new script's template
// byte for byte under the name as typed, opening by kind, an open path selecting its tab,
// Save's failure text, Save As opening the copy and closing the idle original, Save Copy As
// keeping the tab's file and its unsaved state, and a drop of three names with the second
// missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/EditPage.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace {

using FileCommandsTest = job_tabs::JobTabsTest;
using job_tabs::bs;
using job_tabs::box_text;
using job_tabs::read_all;
using wxw::innerDialog;
using wxw::PageStack;

TEST_F(FileCommandsTest, NewScriptWritesTheTemplateUnderTheNameAsTyped) {
  const std::string path = (dir_ / "fresh").string();  // no extension is added
  PageItem* item = book_->create_script(bs(path));
  ASSERT_NE(item, nullptr);
  const std::string text = read_all(path);
  EXPECT_EQ(text, PageStack::new_script_text());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
  EXPECT_EQ(text.rfind("{ Fill in the following sections (removing comment marks ! if necessary),\n", 0), 0u);
  EXPECT_NE(text.find("\n    LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n! TIME 0 TO 1    { if time dependent }\n"),
            std::string::npos);
  EXPECT_EQ(item->kind, PageItem::script_job);
  EXPECT_EQ(std::string(item->editor->GetText().utf8_str()), text);
  EXPECT_EQ(config().dir, dir_.string() + "/");
  // A file that cannot be created: text "Error", title "File Creation Failed.", no tab.
  std::string shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown = box_text(box) + "|" + std::string(box->GetTitle().utf8_str());
    press(box, innerDialog::first_id);
  });
  EXPECT_EQ(book_->create_script(bs((dir_ / "no" / "such.pde").string())), nullptr);
  EXPECT_EQ(shown, "Error|File Creation Failed.");
  EXPECT_EQ(book_->GetPageCount(), 1u);
}

TEST_F(FileCommandsTest, FilesOpenByTheirKindAndAnOpenPathSelectsItsTab) {
  struct Case { const char* extension; int kind; } cases[] = {
      {".PDE", PageItem::script_job}, {".pde", PageItem::script_job}, {".pg7", PageItem::view_job},
      {".PG8", PageItem::view_job},   {".dxf", PageStack::file_dxf},  {".OBJ", PageStack::file_obj},
      {".txt", PageItem::text_job},   {"", PageItem::text_job},
  };
  for (const Case& c : cases) EXPECT_EQ(PageStack::file_class(bs(c.extension)), c.kind) << c.extension;
  const std::string model = file("model.PDE", "TITLE 'm'\n");
  const std::string notes = file("notes.txt", "hello\n");
  PageItem* script = book_->open_path(bs(model));
  PageItem* text = book_->open_path(bs(notes));
  ASSERT_NE(script, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(script->kind, PageItem::script_job);
  EXPECT_NE(script->job, nullptr);
  EXPECT_EQ(text->kind, PageItem::text_job);
  EXPECT_EQ(book_->GetSelection(), 1);
  EXPECT_EQ(book_->open_path(bs(model)), script);
  EXPECT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(book_->GetSelection(), 0);
}

TEST_F(FileCommandsTest, SaveSaveAsAndSaveCopyAs) {
  const std::string path = file("orig.pde", "TITLE 'o'\n");
  PageItem* item = open_idle(path);
  ASSERT_NE(item, nullptr);
  // Save Copy As: the copy has the edit, the tab keeps its file and stays unsaved.
  item->editor->AppendText("{ e }\n");
  const std::string copy = (dir_ / "copy.pde").string();
  EXPECT_TRUE(book_->save_item_copy(item, bs(copy)));
  EXPECT_EQ(read_all(copy), "TITLE 'o'\n{ e }\n");
  EXPECT_EQ(read_all(path), "TITLE 'o'\n");
  EXPECT_TRUE(item->editor->is_modified());
  EXPECT_STREQ(item->editor->file_path().c_str(), path.c_str());
  // Save: the tab's own file.
  EXPECT_TRUE(book_->save_item(item));
  EXPECT_EQ(read_all(path), "TITLE 'o'\n{ e }\n");
  // Failures: the exact texts.
  std::vector<std::string> shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown.push_back(box_text(box));
    press(box, innerDialog::first_id);
  });
  EXPECT_FALSE(book_->save_item_copy(item, bs((dir_ / "no" / "c.pde").string())));
  EXPECT_EQ(book_->save_item_as(item, bs((dir_ / "no" / "a.pde").string())), nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Varnoke was unable to write the file.");
  EXPECT_EQ(shown[1], "Varnoke was unable to write the script file.");
  EXPECT_EQ(book_->GetPageCount(), 1u);
  // Save As of the idle job: the new file opens, the original's tab goes.
  const std::string renamed = (dir_ / "renamed.pde").string();
  PageItem* opened = book_->save_item_as(item, bs(renamed));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(read_all(renamed), "TITLE 'o'\n{ e }\n");
  ASSERT_TRUE(run_until([&] { return book_->GetPageCount() == 1 && book_->find_item(path.c_str()) == nullptr; }, 10));
  EXPECT_EQ(book_->find_item(renamed.c_str()), opened);
  EXPECT_EQ(opened->kind, PageItem::script_job);
}

TEST_F(FileCommandsTest, DroppingThreeNamesWithTheSecondMissingOpensTheOthers) {
  const std::string one = file("one.txt", "1\n");
  const std::string three = file("three.pde", "TITLE '3'\n");
  EXPECT_TRUE(book_->drop_files({one, (dir_ / "two.txt").string(), three}));
  ASSERT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(book_->GetPageText(0), "one.txt");
  EXPECT_EQ(book_->GetPageText(1), "three");
  // Dropped again: the open tabs are selected, nothing new opens.
  EXPECT_TRUE(book_->drop_files({one}));
  EXPECT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(book_->GetSelection(), 0);
}

}  // namespace
