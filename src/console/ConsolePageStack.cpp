// The console's forms of the job tab's operations: there are no tabs, so the view and image
// changes do nothing; a closed job is ended by the console's own task (37: join the thread,
// free the record), which the main loop runs; the loop ends by itself with the last job.
#include "base/ThreadTable.h"
#include "base/ParseError.h"
#include "job/JobFrontEnd.h"
#include "job/PDEThread.h"
#include "problem/TaskList.h"

namespace PageStack {
void editmode(PageItem*, int) {}
void activetab(PageItem*, int) {}
void closejob(PageItem*, PDEThread* thread) {
  if (thread) task_list().push(task_destruct_pde, thread, 0, nullptr, 0, nullptr, nullptr, current_thread_index(-1));
}
void autoquit() {}
void check_save(const char*) {}
}  // namespace PageStack

// No run page: the terminal has the error already (printed by the job thread).
namespace PDEPanel {
void clearplotpanel(PageItem*, int) {}
void* sidepanel(PageItem*) { return nullptr; }
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem*, const ParseError&) {}
}  // namespace PDEPage
