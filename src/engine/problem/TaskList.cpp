// The front-end task queue: a locked FIFO of task records and the dispatcher frame shared by
// both programs (recovery point, error report, reply always posted).
#include "problem/TaskList.h"

#include <cstdarg>
#include <cstdio>
#include <exception>

#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

// Task 29: a deliberate internal error, reported by the dispatcher's handlers.
void stop_menu_task(const TaskRecord&) { Exec_Error("StopMenu Task"); }

// Task 42: no work; its reply tells the poster that every earlier task has run.
void sync_task(const TaskRecord&) {}

bool on_main_thread() { return is_thread_owner(gui_thread_index); }

// Appends printf-style text to a fixed buffer, stopping at its end.
__attribute__((format(printf, 4, 5))) void append(char* text, int size, int& used,
                                                 const char* format, ...) {
  if (used >= size - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text + used, size - used, format, args);
  va_end(args);
  if (n > 0) used = used + n < size ? used + n : size - 1;
}

void report_rt_exception(const RTException& e) {
  ThreadRecord* record = find_thread_record(gui_thread_index);
  char* text = record->scratch();
  const int size = ThreadRecord::scratch_size;
  int used = 0;
  text[0] = '\0';
  const void* message = e.message();
  const void* trace = e.traceback();
  append(text, size, used, "TaskList Catches RTException (%d,%p,%p) (dbf=%p)\n", e.category(),
         message, trace, static_cast<void*>(record->debug_file));
  append(text, size, used, "errmsg=%p  tracelist=%p\n", message, trace);
  if (e.message()) append(text, size, used, "errmsg: %s\n", e.message());
  if (e.traceback()) append(text, size, used, "Traceback:\n%s\n", e.traceback());
  Dialog::halt(nullptr, "Error", text, 1);
}

void report_unknown_exception() {
  ThreadRecord* record = find_thread_record(gui_thread_index);
  log_line("Task_loop Caught exception!\n");
  char traceback[ThreadRecord::scratch_size] = "";
  if (record->trace) {
    record->trace->traceback_print(stdout);
    record->trace->build_traceback(traceback, sizeof traceback);
  }
  char* text = record->scratch();
  snprintf(text, ThreadRecord::scratch_size, "Unknown exception in Task_loop\n%s\n", traceback);
  Dialog::halt(nullptr, "Error", text, 1);
}

}  // namespace

TaskList::TaskList(int capacity)
    : capacity_(capacity), records_(static_cast<size_t>(capacity) + 1) {
  handlers_[task_stop_menu] = stop_menu_task;
  handlers_[task_sync] = sync_task;
}

int TaskList::push(int code, void* pointer1, int integer1, void* pointer2, int integer2,
                   void* pointer3, Semaphore* reply, int poster_index) {
  const bool is_main = on_main_thread();
  int count;
  {
    Locker hold(lock_, "Tasklist:push", poster_index);
    if (count_ >= capacity_) {
      // A new zeroed array, the old records copied before the old one goes.
      const int32_t grown = capacity_ * 5 / 4 + 100;
      std::vector<TaskRecord> bigger(static_cast<size_t>(grown) + 1);
      for (int i = 1; i <= capacity_; ++i) bigger[i] = records_[i];
      records_.swap(bigger);
      capacity_ = grown;
    }
    count = ++count_;
    if (count_ > largest_) largest_ = count_;
    TaskRecord& r = records_[count];
    r.code = code;
    r.integer1 = integer1;
    r.integer2 = integer2;
    r.pointer1 = pointer1;
    r.pointer2 = pointer2;
    r.pointer3 = pointer3;
    r.reply = reply;
    r.poster_is_main = is_main ? 1 : 0;
    r.poster_index = poster_index;
    if (wake_) {
      if (count == 1) wake_();
    } else {
      pushes_.post("Tasklist::push");
    }
  }
  return count;
}

bool TaskList::pull(TaskRecord& out, int thread_index) {
  Locker hold(lock_, "Tasklist::pull", thread_index);
  if (count_ <= 0) trap("Tasklist::pull on an empty list");
  out = records_[1];
  for (int i = 2; i <= count_; ++i) records_[i - 1] = records_[i];
  records_[count_] = TaskRecord{};
  --count_;
  return true;
}

bool TaskList::try_pull(TaskRecord& out, int thread_index) {
  {
    Locker hold(lock_, "Tasklist::try_pull", thread_index);
    if (count_ <= 0) return false;
  }
  // Only the main thread takes records, so the list cannot empty in between.
  return pull(out, thread_index);
}

void TaskList::run_task(const TaskRecord& record) {
  const Handler handler =
      record.code >= 0 && record.code <= task_code_max ? handlers_[record.code] : nullptr;
  if (handler)
    handler(record);
  else
    Dialog::askok(nullptr, "Error", illegal_task, 1, true);
}

void TaskList::one_task(int thread_index) {
  TRACE_ROUTINE("TaskList::one_task");
  TaskRecord record;
  if (!try_pull(record, thread_index)) return;
  try {
    // A fatal signal in the handler lands in this recovery point and comes back as an
    // RTException of category 1; the outer point is put back on every path.
    platform::guarded(trace_name, [&] { run_task(record); });
  } catch (const RTException& e) {
    report_rt_exception(e);
  } catch (...) {
    report_unknown_exception();
  }
  // Posted after a failed task too, so a waiting poster is always released.
  if (record.reply && !record.poster_is_main) record.reply->post("TaskList::one_task");
}

void TaskList::run_all(int thread_index) {
  while (count() > 0) one_task(thread_index);
}

void TaskList::sync(const char* owner, int thread_index) {
  if (on_main_thread()) {
    // The main thread never waits on itself: it runs what is queued instead.
    run_all(thread_index);
    return;
  }
  Semaphore reply;
  push(task_sync, nullptr, 0, nullptr, 0, nullptr, &reply, thread_index);
  reply.wait(owner);
}

void TaskList::call(const char* owner, int code, void* pointer1, void* pointer2, void* pointer3,
                    int thread_index) {
  if (on_main_thread()) {
    TaskRecord record;
    record.code = code;
    record.pointer1 = pointer1;
    record.pointer2 = pointer2;
    record.pointer3 = pointer3;
    record.poster_is_main = 1;
    record.poster_index = thread_index;
    run_task(record);
    return;
  }
  Semaphore reply;
  push(code, pointer1, 0, pointer2, 0, pointer3, &reply, thread_index);
  reply.wait(owner);
}

void TaskList::set_handler(int code, Handler handler) {
  if (code < 0 || code > task_code_max) index_error(code, task_code_max, "TaskList::set_handler", "code");
  handlers_[code] = handler;
}

int TaskList::count() {
  Locker hold(lock_, "Tasklist::count", -1);
  return count_;
}

int TaskList::capacity() {
  Locker hold(lock_, "Tasklist::capacity", -1);
  return capacity_;
}

int TaskList::largest() {
  Locker hold(lock_, "Tasklist::largest", -1);
  return largest_;
}

TaskList& task_list() {
  static TaskList list(TaskList::initial_capacity);
  return list;
}

namespace {
// Makes the list before main, so that no first use races another.
[[maybe_unused]] TaskList& made_at_start = task_list();
}  // namespace
