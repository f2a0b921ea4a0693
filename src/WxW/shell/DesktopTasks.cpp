// Desktop task bodies run by the GUI thread from the notebook's idle handler.
#include "shell/DesktopTasks.h"

#include <cstdio>

#include <wx/app.h>

#include "base/GlobalData.h"
#include "base/HeapReport.h"
#include "base/ParseError.h"
#include "shell/About.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PageStack.h"
#include "job/PDEThread.h"
#include "shell/innerDialog.h"
#include "view/PlotTasks.h"
#include "status/StatusTasks.h"

namespace wxw {

namespace {

// Task 11: only while running; when every job agreed to close the loop ends (OnExit then
// deletes the window).
void exit_all(const TaskRecord&) {
  GlobalData& g = global_data();
  if (!g.running) return;
  PageStack* stack = notebook();
  if (stack && !stack->GUIexitall()) return;
  g.running = 0;
  if (wxTheApp) wxTheApp->ExitMainLoop();
}

void close_file(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->closefile(static_cast<PageItem*>(r.pointer1), false);
}

// Task 8: the job thread has ended; join it, then remove its tab.
void close_job(const TaskRecord& r) {
  auto* thread = static_cast<PDEThread*>(r.pointer2);
  if (!thread) {
    halt(main_frame(), "Error", "NULL BThread in TaskList", true);
    return;
  }
  thread->wait();
  auto* item = static_cast<PageItem*>(r.pointer1);
  PDEThread* parent = thread->parent.load();
  if (item && item->job == thread) item->job = nullptr;
  // The ended thread is freed and a batch parent woken (it goes on with its next member)
  // also when the tab's removal fails; the failure then goes on to the dispatcher.
  auto finish = [&] {
    delete thread;
    if (parent) parent->idle_sem.post("PageStack::GUIclosejob");
  };
  try {
    if (PageStack* stack = notebook()) stack->GUIclosejob(item);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void parse_error(const TaskRecord& r) {
  if (PageStack* stack = notebook())
    stack->GUIcatch_parserror(static_cast<PageItem*>(r.pointer1), *static_cast<const ParseError*>(r.pointer2));
}

PDEThread* batch_child(const BString& path, PDEThread* parent) {
  PageStack* stack = notebook();
  return stack ? stack->GUIbatchchild(path, parent) : nullptr;
}

void edit_mode(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->GUIeditmode(static_cast<PageItem*>(r.pointer1), r.integer1);
}

void button_state(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->GUIsetbuttonstate(static_cast<PageItem*>(r.pointer1), r.integer1);
}

void check_save(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->GUIcheck_save(static_cast<const char*>(r.pointer1));
}

void hide_tab(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->GUIhidetab(static_cast<PageItem*>(r.pointer1));
}

void active_tab(const TaskRecord& r) {
  if (PageStack* stack = notebook()) stack->GUIactivetab(static_cast<PageItem*>(r.pointer1), r.integer1 > 0);
}

void heap_summary(const TaskRecord& r) {
  const int result = gHeapSummary(static_cast<FILE*>(r.pointer1), static_cast<const char*>(r.pointer2));
  if (auto* out = static_cast<uint8_t*>(r.pointer3)) *out = result != 0 ? 1 : 0;
}

void heap_dump(const TaskRecord& r) {
  gHeapDump(static_cast<FILE*>(r.pointer1), static_cast<const char*>(r.pointer2));
}

// Task 46: the worker's box, shown without a modal loop; its buttons post the record.
void show_box(const TaskRecord& r) {
  auto* record = static_cast<Dialog*>(r.pointer1);
  hide_about();
  auto* box = new innerDialog(record, false);
  box->Show();
  box->Raise();
}

// Task 47: the worker has its answer; the window goes.
void delete_box(const TaskRecord& r) {
  auto* record = static_cast<Dialog*>(r.pointer1);
  delete record->window;
  record->window = nullptr;
}

// Task 48: ASK USER's number: pointer 1 the value, 2 the caption, 3 the message.
void get_double(const TaskRecord& r) {
  Get_Double(main_frame(), static_cast<double*>(r.pointer1), static_cast<const char*>(r.pointer2),
             static_cast<const char*>(r.pointer3));
}

void wake() { wxWakeUpIdle(); }

}  // namespace

void install_desktop_tasks(TaskList& list) {
  list.set_handler(task_exit_all, exit_all);
  list.set_handler(task_close_file, close_file);
  list.set_handler(task_close_job, close_job);
  list.set_handler(task_edit_mode, edit_mode);
  list.set_handler(task_button_state, button_state);
  list.set_handler(task_check_save, check_save);
  list.set_handler(task_hide_tab, hide_tab);
  list.set_handler(task_active_tab, active_tab);
  list.set_handler(task_parse_error, parse_error);
  list.set_handler(task_batch_run, PDEThread::batch_task);
  PDEThread::make_batch_child = batch_child;
  list.set_handler(task_heap_summary, heap_summary);
  list.set_handler(task_heap_dump, heap_dump);
  list.set_handler(task_show_box, show_box);
  list.set_handler(task_delete_box, delete_box);
  list.set_handler(task_get_double, get_double);
  install_plot_tasks(list);
  install_status_tasks(list);
  list.set_wake(wake);
}

}  // namespace wxw
