// The desktop forms of the job tab's operations the job thread calls. On the GUI thread they
// act at once; from another thread the view and image changes and the save before a read are
// handed to the GUI thread as tasks and waited for; closing and exit are queued without
// waiting, since the GUI thread joins the job thread before it removes the tab.
#include "base/ParseError.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "job/JobFrontEnd.h"
#include "job/PDEThread.h"
#include "problem/TaskList.h"
#include "shell/DesktopTasks.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "shell/RunPage.h"

namespace {

bool on_gui_thread() { return is_thread_owner(gui_thread_index); }

void push_and_wait(const char* name, int code, void* object, int integer, void* text) {
  Semaphore reply;
  task_list().push(code, object, integer, text, 0, nullptr, &reply, current_thread_index(-1));
  reply.wait(name);
}

}  // namespace

namespace PageStack {

void editmode(PageItem* page, int mode) {
  if (!page) return;
  if (on_gui_thread()) {
    if (wxw::PageStack* stack = wxw::notebook()) stack->GUIeditmode(page, mode);
    return;
  }
  push_and_wait("PageStack::editmode", wxw::task_edit_mode, page, mode, nullptr);
}

void activetab(PageItem* page, int flag) {
  if (!page) return;
  if (on_gui_thread()) {
    if (wxw::PageStack* stack = wxw::notebook()) stack->GUIactivetab(page, flag > 0);
    return;
  }
  push_and_wait("PageStack::activetab", wxw::task_active_tab, page, flag, nullptr);
}

void closejob(PageItem* page, PDEThread* thread) {
  if (on_gui_thread()) {
    if (thread) thread->wait();
    if (wxw::PageStack* stack = wxw::notebook()) stack->GUIclosejob(page);
    return;
  }
  task_list().push(task_close_job, page, 0, thread, 0, nullptr, nullptr, current_thread_index(-1));
}

void autoquit() {
  if (on_gui_thread()) {
    task_list().call("PageStack::autoquit", wxw::task_exit_all, nullptr, nullptr, nullptr, gui_thread_index);
    return;
  }
  task_list().push(wxw::task_exit_all, nullptr, 0, nullptr, 0, nullptr, nullptr, current_thread_index(-1));
}

void check_save(const char* path) {
  if (!path) return;
  if (on_gui_thread()) {
    if (wxw::PageStack* stack = wxw::notebook()) stack->GUIcheck_save(path);
    return;
  }
  push_and_wait("PageStack::check_save", wxw::task_check_save, const_cast<char*>(path), 0, nullptr);
}

}  // namespace PageStack

namespace PDEPanel {
// The run page's side panel: the job writes it for as long as the job lives (the tab goes
// only after its job thread was joined).
void* sidepanel(PageItem* page) {
  return page && page->run_page ? page->run_page->side_panel() : nullptr;
}
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem* page, const ParseError& error) {
  if (!page) return;
  if (on_gui_thread()) {
    if (wxw::PageStack* stack = wxw::notebook()) stack->GUIcatch_parserror(page, error);
    return;
  }
  // The exception lives on the caller's stack until the reply: the GUI thread reads it there.
  push_and_wait("PDEPage::catch_parserror", wxw::task_parse_error, page, 0, const_cast<ParseError*>(&error));
}
}  // namespace PDEPage
