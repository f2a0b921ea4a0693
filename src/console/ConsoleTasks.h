// The console program's task bodies: the main thread runs what job threads hand it through
// the task queue (job end, key poll, heap reports, batch step, number prompt). The drawing
// tasks and the synchronisation point are the engine's own.
#pragma once

#include "problem/TaskList.h"

class PDEThread;

// Task codes served by the console program itself (30, the batch step, 37, the job end, and
// 48, the number prompt, are the engine's task_batch_run, task_destruct_pde and
// task_get_double).
enum ConsoleTask : int {
  task_heap_summary = 38,
  task_heap_dump = 39,
  task_key_poll = 40,
};

// Sets the console bodies in the list.
void install_console_tasks(TaskList& list);

// Called by task 37 once a job's thread has ended, before its record is freed (the closing
// summary and the exit status read it); unset: nothing.
extern void (*job_ended_hook)(PDEThread* thread);
