// The job notebook: the tab record chain, tabs of scripts and texts with their labels, images
// and command codes, the editor's keys, load and save, and closing and exit with the save
// question answered as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/GlobalData.h"
#include "job/Config.h"
#include "job/JobFrontEnd.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/innerDialog.h"
#include "support/GuiLoop.h"
#include "support/JobTabs.h"

namespace {

using job_tabs::box_text;
using job_tabs::bs;
using job_tabs::read_all;
using wxw::EditPage;
using wxw::innerDialog;
using wxw::PageStack;

class NotebookTest : public job_tabs::JobTabsTest {
protected:
  PageItem* open(const std::string& path, int kind) { return book_->GUIcreatejob(bs(path), kind, false, false); }
};

TEST_F(NotebookTest, RecordsAreAppendedAndUnlinkedWholeOrNotAtAll) {
  auto* a = new PageItem(book_, bs("/tmp/a.pde"));
  auto* b = new PageItem(book_, bs("b.txt"));
  auto* c = new PageItem(book_, bs("/x/y/c"));
  EXPECT_EQ(PageItem::head(), a);
  EXPECT_EQ(a->prior, nullptr);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prior, b);
  EXPECT_STREQ(b->folder.c_str(), "");
  EXPECT_STREQ(b->name.c_str(), "b");
  EXPECT_STREQ(b->extension.c_str(), ".txt");
  EXPECT_EQ(std::string(a->GetLabel().utf8_str()), "a");
  // A broken link: nothing changes, the record is not freed.
  PageItem* saved = b->prior;
  b->prior = c;
  EXPECT_EQ(b->remove(), nullptr);
  EXPECT_FALSE(PageItem::destroy(b));
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(c->prior, b);
  b->prior = saved;
  // Head removal: the next becomes the head.
  EXPECT_TRUE(PageItem::destroy(a));
  EXPECT_EQ(PageItem::head(), b);
  EXPECT_EQ(b->prior, nullptr);
  EXPECT_TRUE(PageItem::destroy(c));
  EXPECT_EQ(b->next, nullptr);
  EXPECT_TRUE(PageItem::destroy(b));
  EXPECT_EQ(PageItem::head(), nullptr);
}

TEST_F(NotebookTest, TabsHaveLabelsImagesAndCodesByKind) {
  PageItem* model = open(file("model.pde", "TITLE 'x'\n"), PageItem::script_job);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(book_->GetPageText(0), "model");
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
  EXPECT_EQ(model->state_code, 473);
  EXPECT_EQ(model->mode, PageItem::EDIT | PageItem::IDLE);
  EXPECT_EQ(frame_->last_code(), 473);
  EXPECT_EQ(std::string(model->editor->GetText().utf8_str()), "TITLE 'x'\n");
  EXPECT_FALSE(model->editor->is_modified());
  PageItem* notes = open(file("notes.txt", "hello"), PageItem::text_job);
  EXPECT_EQ(book_->GetPageText(1), "notes.txt");
  EXPECT_EQ(book_->GetPageImage(1), PageStack::image_text);
  EXPECT_EQ(notes->state_code, 464);
  EXPECT_EQ(book_->GetSelection(), 1);
  EXPECT_EQ(frame_->last_code(), 464);
  // The running image and back, through the task bodies' entry.
  book_->GUIactivetab(model, true);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_running);
  book_->GUIactivetab(model, false);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
  // Editor or run page of an idle job.
  book_->GUIeditmode(model, PageItem::PLOT);
  EXPECT_EQ(model->state_code, 389);
  EXPECT_FALSE(model->editor->IsShown());
  book_->GUIeditmode(model, PageItem::EDIT);
  EXPECT_EQ(model->state_code, 473);
  EXPECT_TRUE(model->editor->IsShown());
  EXPECT_EQ(book_->find_item((dir_ / "notes.txt").string().c_str()), notes);
  EXPECT_EQ(book_->find_item("/nowhere.pde"), nullptr);
  // An unknown kind: the error box, no tab.
  std::string shown;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    shown = box_text(box);
    press(box, innerDialog::first_id);
  });
  PageItem* odd = open(file("odd.pde", ""), 7);
  EXPECT_EQ(shown, "Illegal Job Type");
  EXPECT_EQ(book_->GetPageCount(), 2u);
  EXPECT_EQ(book_->page_index(odd), -1);
  EXPECT_TRUE(PageItem::destroy(odd));
}

TEST_F(NotebookTest, EditorDecodesBomUtf8AndLatin1AndWritesUtf8) {
  struct Case { const char* bytes; const char* utf8; } cases[] = {
      {"\xEF\xBB\xBFplain", "plain"},
      {"caf\xC3\xA9 \xCE\xB1", "caf\xC3\xA9 \xCE\xB1"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\xEF\xBB\xBF\xC3\xA9", "\xC3\xA9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(EditPage::decode(c.bytes).utf8_str()), c.utf8) << c.bytes;
  const std::string path = file("greek.txt", "caf\xE9\n");
  PageItem* item = open(path, PageItem::text_job);
  item->editor->AppendText(wxString::FromUTF8("\xCE\xB1\xCE\xB2\n"));
  EXPECT_TRUE(item->editor->is_modified());
  EXPECT_TRUE(item->editor->save());
  EXPECT_FALSE(item->editor->is_modified());
  EXPECT_EQ(read_all(path), "caf\xC3\xA9\n\xCE\xB1\xCE\xB2\n");
  // A write that fails keeps the edit marked.
  item->editor->AppendText("more");
  EXPECT_FALSE(item->editor->save_to(bs((dir_ / "no" / "such.txt").string())));
  EXPECT_TRUE(item->editor->is_modified());
  // A backup only with automatic backup on.
  EXPECT_FALSE(item->editor->backup(bs(path)));
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  config().auto_backup = 1;
  EXPECT_TRUE(item->editor->backup(bs(path)));
  EXPECT_TRUE(std::filesystem::exists(path + ".bak"));
}

TEST_F(NotebookTest, TabKeyAndReturnIndentation) {
  PageItem* item = open(file("keys.pde", "abcdef\n"), PageItem::script_job);
  EditPage* e = item->editor;
  e->SetSelection(1, 4);
  wxKeyEvent tab(wxEVT_KEY_DOWN);
  tab.m_keyCode = WXK_TAB;
  tab.m_shiftDown = true;  // modifiers insert a tab as well
  e->GetEventHandler()->ProcessEvent(tab);
  EXPECT_EQ(std::string(e->GetText().utf8_str()), "a\tef\n");
  EXPECT_EQ(e->GetCurrentPos(), 2);
  EXPECT_EQ(e->GetSelectionStart(), e->GetSelectionEnd());
  // Return after a line indented by 6 columns.
  e->SetText("      x");
  e->GotoPos(e->GetLength());
  e->NewLine();
  wxStyledTextEvent added(wxEVT_STC_CHARADDED, e->GetId());
  added.SetKey('\n');
  added.SetEventObject(e);
  e->GetEventHandler()->ProcessEvent(added);
  EXPECT_EQ(std::string(e->GetText().utf8_str()), "      x\n      ");
  EXPECT_EQ(e->GetCurrentPos(), e->GetLength());
}

TEST_F(NotebookTest, TabExpansionRewritesEveryLineInPlace) {
  const std::string path = file("tabs.pde", "\tA\tB\nno tabs\n\t\n");
  EXPECT_TRUE(EditPage::expand_tabs(bs(path), 8));
  EXPECT_EQ(read_all(path), "        A       B\nno tabs\n        \n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tabs.xtab"));
  EXPECT_FALSE(EditPage::expand_tabs(bs((dir_ / "missing.pde").string()), 8));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.xtab"));
  // -U8 at load.
  global_data().tab_width = 8;
  PageItem* item = open(file("u8.pde", "\tA\tB"), PageItem::script_job);
  global_data().tab_width = 0;
  EXPECT_EQ(std::string(item->editor->GetText().utf8_str()), "        A       B\n");
}

// Closing a modified tab: Cancel keeps it, No closes it with the file unchanged, Yes saves.
TEST_F(NotebookTest, ClosingAsksAboutEdits) {
  const std::string path = file("model.pde", "old\n");
  PageItem* item = open(path, PageItem::script_job);
  item->editor->AppendText("new line\n");
  std::string asked;
  int button = innerDialog::third_id;
  Answerer<innerDialog> answer([&](innerDialog* box, int) {
    asked = box_text(box);
    press(box, button);
  });
  book_->closefile(item, false);
  EXPECT_EQ(asked, "model has been modified.\nDo you want to save the changes?");
  ASSERT_EQ(book_->GetPageCount(), 1u);
  EXPECT_EQ(PageItem::head(), item);
  button = innerDialog::second_id;
  book_->closefile(item, false);
  // The job thread closes, then task 8 removes the tab.
  EXPECT_TRUE(run_until([&] { return book_->GetPageCount() == 0; }, 10));
  EXPECT_EQ(PageItem::head(), nullptr);
  EXPECT_EQ(read_all(path), "old\n");
  EXPECT_EQ(frame_->last_code(), 0);
  item = open(path, PageItem::script_job);
  item->editor->AppendText("new line\n");
  button = innerDialog::first_id;
  book_->closefile(item, false);
  EXPECT_TRUE(run_until([&] { return book_->GetPageCount() == 0; }, 10));
  EXPECT_EQ(read_all(path), "old\nnew line\n");
  EXPECT_EQ(answer.count(), 3);
}

// Exit: the selected tab is asked last; a refusal keeps that tab and shows the Notice.
TEST_F(NotebookTest, ExitAsksEveryTabAndTheSelectedOneLast) {
  PageItem* first = open(file("one.pde", "1\n"), PageItem::script_job);
  PageItem* second = open(file("two.txt", "2\n"), PageItem::text_job);
  first->editor->AppendText("x");
  second->editor->AppendText("y");
  book_->SetSelection(0);
  std::vector<std::string> asked;
  Answerer<innerDialog> answer([&](innerDialog* box, int n) {
    asked.push_back(box_text(box));
    // The first question (two.txt) is answered No; the selected one Cancel; then the Notice.
    press(box, n == 0 ? innerDialog::second_id : n == 1 ? innerDialog::third_id : innerDialog::first_id);
  });
  EXPECT_FALSE(book_->GUIexitall());
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(asked[0].find("two.txt has been modified."), std::string::npos);
  EXPECT_EQ(asked[1], "one has been modified.\nDo you want to save the changes?");
  EXPECT_EQ(asked[2], "Some Jobs need user attention before closing");
  EXPECT_EQ(book_->GetPageCount(), 1u);
  EXPECT_EQ(PageItem::head(), first);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_FALSE(book_->exiting());
}

TEST_F(NotebookTest, CheckSaveWritesAModifiedEditorOfThePath) {
  const std::string path = file("inc.pde", "a\n");
  PageItem* item = open(path, PageItem::text_job);
  item->editor->AppendText("b\n");
  book_->GUIcheck_save((dir_ / "other.pde").string().c_str());
  EXPECT_EQ(read_all(path), "a\n");
  book_->GUIcheck_save(path.c_str());
  EXPECT_EQ(read_all(path), "a\nb\n");
  EXPECT_FALSE(item->editor->is_modified());
}

// A worker (the job thread) changes the view and the image and asks for the save before a
// read; each waits until the GUI thread has done it.
TEST_F(NotebookTest, WorkerCallsRunOnTheGuiThreadAndWait) {
  const std::string path = file("job.pde", "a\n");
  PageItem* item = open(path, PageItem::script_job);
  item->editor->AppendText("b\n");
  std::atomic<int> step{0};
  std::string saved_seen;
  std::thread worker([&] {
    ::PageStack::activetab(item, 1);
    step = 1;
    ::PageStack::editmode(item, PageItem::PLOT);
    step = 2;
    ::PageStack::check_save(path.c_str());
    saved_seen = read_all(path);
    step = 3;
    ::PageStack::activetab(item, 0);
    ::PageStack::editmode(nullptr, PageItem::EDIT);  // no tab: nothing
    step = 4;
  });
  ASSERT_TRUE(run_until([&] { return step.load() == 4; }, 10));
  worker.join();
  EXPECT_EQ(saved_seen, "a\nb\n");
  EXPECT_FALSE(item->editor->is_modified());
  EXPECT_EQ(item->state_code, 389);
  EXPECT_EQ(book_->GetPageImage(0), PageStack::image_idle);
}

}  // namespace
