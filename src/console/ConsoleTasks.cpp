// Console task bodies run by the main thread's dispatcher.
#include "ConsoleTasks.h"

#include <cstdio>

#include "PageItem.h"
#include "base/GlobalData.h"
#include "base/HeapReport.h"
#include "base/Platform.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"

void (*job_ended_hook)(PDEThread* thread) = nullptr;

namespace {

// Task 37: the job thread has run its close path; join it, free its record (and with it the
// thread), wake a batch parent, and end the main loop when no job is left.
void destruct_pde(const TaskRecord& r) {
  auto* thread = static_cast<PDEThread*>(r.pointer1);
  if (!thread) return;
  PDEThread* parent = thread->parent.load();
  auto* page = static_cast<PageItem*>(thread->page);
  thread->wait();
  if (job_ended_hook) job_ended_hook(thread);
  if (page) PageItem::destroy(page);
  if (parent) parent->idle_sem.post("TaskList::one_task::DESTRUCTPDE");
  if (!PageItem::head()) global_data().running = 0;
}

// Task 40: the byte at pointer 1 becomes the pending key, or 0; never blocks.
void key_poll(const TaskRecord& r) {
  auto* key = static_cast<char*>(r.pointer1);
  *key = 0;
  if (!platform::key_pressed()) return;
  const int c = fgetc(stdin);
  if (c != EOF) *key = static_cast<char>(c);
}

void heap_summary(const TaskRecord& r) {
  const int result = gHeapSummary(static_cast<FILE*>(r.pointer1), static_cast<const char*>(r.pointer2));
  if (auto* out = static_cast<uint8_t*>(r.pointer3)) *out = result != 0 ? 1 : 0;
}

void heap_dump(const TaskRecord& r) {
  gHeapDump(static_cast<FILE*>(r.pointer1), static_cast<const char*>(r.pointer2));
}

// Task 48: the number prompt of ASK USER through the program's Get_Double (the console's
// asks nothing and leaves the value as it was).
void get_double(const TaskRecord& r) {
  Get_Double(nullptr, *static_cast<double*>(r.pointer1), static_cast<const char*>(r.pointer2),
             static_cast<const char*>(r.pointer3));
}

}  // namespace

void install_console_tasks(TaskList& list) {
  list.set_handler(task_batch_run, PDEThread::batch_task);
  list.set_handler(task_destruct_pde, destruct_pde);
  list.set_handler(task_heap_summary, heap_summary);
  list.set_handler(task_heap_dump, heap_dump);
  list.set_handler(task_key_poll, key_poll);
  list.set_handler(task_get_double, get_double);
}
