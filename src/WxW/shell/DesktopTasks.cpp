// Desktop task bodies run by the GUI thread from the notebook's idle handler.
#include "shell/DesktopTasks.h"

#include <cstdio>

#include <wx/app.h>

#include "base/GlobalData.h"
#include "base/HeapReport.h"
#include "shell/About.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/innerDialog.h"

namespace wxw {

namespace {

// Task 11: no job tab exists yet, so every job has agreed: the loop ends.
void exit_all(const TaskRecord&) {
  global_data().running = 0;
  if (wxTheApp) wxTheApp->ExitMainLoop();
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
  list.set_handler(task_heap_summary, heap_summary);
  list.set_handler(task_heap_dump, heap_dump);
  list.set_handler(task_show_box, show_box);
  list.set_handler(task_delete_box, delete_box);
  list.set_handler(task_get_double, get_double);
  list.set_wake(wake);
}

}  // namespace wxw
