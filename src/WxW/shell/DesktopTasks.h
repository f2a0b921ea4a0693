// The desktop program's task bodies: what engine threads hand the GUI thread through the
// task queue (message boxes, the number prompt, heap reports, the exit of the program).
#pragma once

#include "problem/TaskList.h"

namespace wxw {

// Task codes served by the desktop program itself (48, the number prompt, is the engine's
// task_get_double).
enum DesktopTask : int {
  task_close_file = 5,    // File/Close of a tab (the save question)
  task_edit_mode = 9,     // show the editor or the run page
  task_button_state = 10, // a tab's command state
  task_exit_all = 11,     // ask every job; when all agreed the main loop ends
  task_check_save = 15,   // save the editor of a path before the parser reads the file
  task_hide_tab = 19,
  task_active_tab = 31,   // a tab's running image
  task_parse_error = 33,  // mark a parse error in the script (the job thread waits)
  task_heap_summary = 38,
  task_heap_dump = 39,
  task_show_box = 46,     // create and show a worker's message box
  task_delete_box = 47,   // delete it once the worker has its answer
};

// Sets the desktop bodies in the list and its idle wake-up.
void install_desktop_tasks(TaskList& list);

}  // namespace wxw
