// The front-end tasks of the drawing library: a producer thread hands page swaps, merges,
// deletions, plot-file writes and page exports to the front-end thread, which alone touches
// display lists, and waits until they have run.
#pragma once

#include "problem/TaskList.h"

// Posts task code (pointer 1 p1, integer 1 i1, pointer 2 p2, integer 2 i2) and waits on a
// private semaphore under the owner name. An error raised by the task is raised again here,
// in the poster, once the task has finished. Returns the task's success (false only for a
// page export that could not create its file).
bool post_draw_task(int code, void* p1, int i1, void* p2, int i2, const char* owner);

// Sets the handlers of the drawing tasks (24, 43, 44, 45, 50) in a task list; the process
// list gets them before main.
void install_draw_tasks(TaskList& list);
