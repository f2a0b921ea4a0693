// The process-wide queue of front-end tasks: engine threads (job, service and viewer threads)
// never touch windows or the terminal; they append a task record here and the main thread
// drains the list and runs each record through the program's code table.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Mutex.h"
#include "base/Semaphore.h"
#include "base/ThreadRecord.h"

// One queued front-end operation; the poster keeps the objects it points to alive until the
// reply (or hands them to the handler when nobody waits).
struct TaskRecord {
  int32_t code = 0;
  int32_t integer1 = 0;
  int32_t integer2 = 0;
  void* pointer1 = nullptr;
  void* pointer2 = nullptr;
  void* pointer3 = nullptr;
  Semaphore* reply = nullptr;  // the poster's private semaphore, null when nobody waits
  uint8_t poster_is_main = 0;
  int32_t poster_index = 0;
};

// Task codes the engine itself posts or handles; the programs own the others.
enum TaskCode : int {
  task_close_job = 8,
  task_write_plot = 24,
  task_stop_menu = 29,
  task_batch_run = 30,     // start the next member of a batch run
  task_destruct_pde = 37,  // console: a job thread has closed
  task_sync = 42,
  task_swap_page = 43,
  task_merge_page = 44,
  task_delete_page = 45,
  task_get_double = 48,  // ASK USER: a number from the person at the program
  task_export_page = 50,
  task_code_max = 50,
};

class TaskList {
public:
  using Handler = void (*)(const TaskRecord&);

  static constexpr int initial_capacity = 100;
  static constexpr const char* illegal_task = "Illegal Task";

  explicit TaskList(int capacity);
  TaskList(const TaskList&) = delete;
  TaskList& operator=(const TaskList&) = delete;

  // Appends a record and returns the new count; grows the list when it is full.
  int push(int code, void* pointer1, int integer1, void* pointer2, int integer2, void* pointer3,
           Semaphore* reply, int poster_index);
  // Takes record 1 off the list, which must not be empty.
  bool pull(TaskRecord& out, int thread_index);
  // False when the list is empty, else pull.
  bool try_pull(TaskRecord& out, int thread_index);
  // Main thread: runs at most one task through the code table.
  void one_task(int thread_index);
  // Main thread: one_task while tasks are queued.
  void run_all(int thread_index);
  // Returns after every task queued before the call has run (task 42 with a private reply).
  void sync(const char* owner, int thread_index);
  // Runs one task and returns once it has run: on the main thread at once, from any other
  // thread through the queue with a private reply it waits on (the wait named owner).
  void call(const char* owner, int code, void* pointer1, void* pointer2, void* pointer3, int thread_index);

  // The program's code table; codes without a handler show "Illegal Task".
  void set_handler(int code, Handler handler);
  // Desktop form: called when the first task enters an empty list (the idle wake-up). Set
  // once at start-up, before other threads push.
  void set_wake(void (*wake)()) { wake_ = wake; }
  // Console form (no wake-up set): every push posts this semaphore, on which the console
  // main loop waits.
  Semaphore& pushes() { return pushes_; }

  int count();
  int capacity();
  int largest();

private:
  void run_task(const TaskRecord& record);

  Mutex lock_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t largest_ = 0;
  std::vector<TaskRecord> records_;  // 1-based: entry 0 unused
  Semaphore pushes_;
  Handler handlers_[task_code_max + 1] = {};
  void (*wake_)() = nullptr;
};

// The one list of the process, made before main with room for 100 tasks.
TaskList& task_list();
