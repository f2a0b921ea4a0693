// Closing tabs and the exit sequence: every close asks about unsaved edits first, a running
// job is asked whether it may be interrupted, and nothing is freed under an open question.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"
#include "shell/About.h"
#include "shell/DesktopTasks.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "view/ViewPage.h"

namespace wxw {

namespace {

// The exit waits at most this long for closing jobs to remove their tabs.
constexpr int exit_wait_ms = 20000;

// "%s has been modified..." with the tab's name: false for Cancel, the save's result for Yes.
bool check_save_item(PageItem* item) {
  if (!item->editor || !item->editor->is_modified()) return true;
  char text[1024];
  std::snprintf(text, sizeof text, "%s has been modified.\nDo you want to save the changes?",
                item->name.c_str());
  const int answer = yesnodlg(item, global_data().product_name.c_str(), text, "Yes", "No", "Cancel", true);
  if (answer == 1) return item->editor->save();
  return answer == 2;
}

}  // namespace

bool PageStack::oktoclose(PageItem* item) {
  PDEThread* job = item->job;
  if (!job) return check_save_item(item);
  const int state = job->state.load();
  if (state == 0 || state == 1 || state == 10 || state == 12 || state == 13) return check_save_item(item);
  char text[1024];
  std::snprintf(text, sizeof text,
                state == 14 ? "Do you want to terminate BATCH run\n %s?" : "Do you want to interrupt\n %s?",
                item->name.c_str());
  return askyesno(item, global_data().product_name.c_str(), text, true, 3, true);
}

void PageStack::force_close(PageItem* item) {
  if (item->view_page) {
    // The viewer closes its file, then asks for the tab to go.
    item->view_page->force_close();
    return;
  }
  PDEThread* job = item->job;
  if (!job) {
    // No job thread to end: the tab goes at once.
    GUIclosejob(item);
    return;
  }
  job->interrupt.store(3);
  const int state = job->state.load();
  if (state == 0 || state == 1) job->idle_sem.post("PDEPage::force_close");
}

void PageStack::GUIclosejob(PageItem* item) {
  TRACE_ROUTINE("PageStack::GUIclosejob");
  try {
    const int tab = page_index(item);
    if (tab < 0) Exec_Error("TAB NOT FOUND");
    if (!RemovePage(tab)) Exec_Error("DeletePage FAILED!");
    // The last tab gone: no tab command applies (a late view change of its job may have set one).
    if (GetPageCount() == 0 && main_frame()) main_frame()->setbuttonstate(0);
    if (!PageItem::destroy(item)) {
      // Still linked: the record stays reachable through the chain and is kept.
      item->Hide();
    }
    if (global_data().quit_when_done && !PageItem::head())
      task_list().push(task_exit_all, nullptr, 0, nullptr, 0, nullptr, nullptr, gui_index_);
  } catch (const RTException& e) {
    log_line("Caught RTException in GUIclosejob (dbf=%p): %s\nItem=%p\n", nullptr, e.message() ? e.message() : "",
             static_cast<void*>(item));
    throw;
  }
}

void PageStack::closefile(PageItem* item, bool force) {
  if (!item) return;
  const int n = static_cast<int>(GetPageCount());
  const int s = GetSelection();
  const int i = page_index(item);
  if (n == 1) {
    if (main_frame()) main_frame()->setbuttonstate(0);
  } else if (s == i && s >= 0) {
    SetSelection(s > 0 ? s - 1 : 1);
  }
  hide_about();
  bool agreed = force;
  if (!agreed) agreed = item->kind == PageItem::text_job ? (!item->editor || item->editor->ask_save())
                                                         : oktoclose(item);
  if (!agreed) {
    if (s >= 0 && s < static_cast<int>(GetPageCount())) SetSelection(s);
    if (main_frame()) main_frame()->setbuttonstate(item->state_code);
    return;
  }
  if (item->kind == PageItem::text_job)
    GUIclosejob(item);
  else
    force_close(item);
}

void PageStack::reorder_itemlist() {
  PageItem* selected = selected_item();
  if (!selected || !selected->linked() || !selected->next) return;
  if (selected->remove()) selected->append();
}

bool PageStack::GUIexitall() {
  TRACE_ROUTINE("PageStack::GUIexitall");
  if (exit_in_progress_) return false;
  exit_in_progress_ = true;
  struct Saved { PageItem* item; int word; };
  std::vector<Saved> saved;
  for (PageItem* item = PageItem::head(); item; item = item->next)
    if (item->kind == PageItem::script_job && item->job) {
      saved.push_back({item, item->job->interrupt.load()});
      item->job->interrupt.store(1);
    }
  reorder_itemlist();
  int pending = 0;
  bool result = true;
  for (PageItem* item = PageItem::head(); item;) {
    PageItem* next = item->next;
    bool agreed = true;
    if (item->kind == PageItem::text_job) {
      agreed = !item->editor || item->editor->ask_save();
      if (agreed) GUIclosejob(item);
    } else if (item->kind == PageItem::view_job) {
      // A view has nothing to save: its page ends the viewer as the tab goes.
      GUIclosejob(item);
    } else if (item->kind == PageItem::script_job) {
      agreed = oktoclose(item);
      if (agreed) {
        force_close(item);
      } else {
        for (const Saved& s : saved)
          if (s.item == item) item->job->interrupt.store(s.word);
      }
    }
    if (!agreed) {
      ++pending;
      result = false;
    }
    item = next;
  }
  // Closing jobs remove their tabs through task 8; the windows keep painting meanwhile, and
  // the wait ends after a bound.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(exit_wait_ms);
  while (static_cast<int>(GetPageCount()) > pending) {
    if (std::chrono::steady_clock::now() > limit) {
      result = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    task_list().run_all(gui_thread_index);
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  }
  exit_in_progress_ = false;
  if (!result)
    askok(main_frame(), "Notice", "Some Jobs need user attention before closing", 0, true);
  return result;
}

void PageStack::GUIcheck_save(const char* path) {
  PageItem* item = find_item(path);
  if (item && item->editor && item->editor->is_modified()) item->editor->save();
}

}  // namespace wxw
