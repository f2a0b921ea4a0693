// Recording fakes of the job tab's front-end operations.
#include "job/JobFrontEnd.h"

#include "base/ThreadTable.h"
#include "job/PDEThread.h"
#include "problem/FrontEndCalls.h"
#include "problem/TaskList.h"

namespace {
void record(std::string line) { record_front_end_call(std::move(line)); }
}  // namespace

namespace PageStack {
void editmode(PageItem*, int mode) { record("editmode " + std::to_string(mode)); }
void activetab(PageItem*, int flag) { record("activetab " + std::to_string(flag)); }
void closejob(PageItem* page, PDEThread* thread) {
  record("closejob");
  // The console program ends a job with its own task (37: join, free the record), the desktop
  // closes the tab (8); neither is waited for, since the main thread joins the poster.
  if (thread && thread->options.console)
    task_list().push(task_destruct_pde, thread, 0, nullptr, 0, nullptr, nullptr,
                     current_thread_index(-1));
  else
    task_list().push(task_close_job, page, 0, thread, 0, nullptr, nullptr,
                     current_thread_index(-1));
}
void autoquit() { record("autoquit"); }
}  // namespace PageStack

namespace PDEPanel {
void clearplotpanel(PageItem*, int relayout) { record("clearplotpanel " + std::to_string(relayout)); }
}  // namespace PDEPanel

namespace PDEPage {
void catch_parserror(PageItem*, const char* position, const char* message) {
  record(std::string("catch_parserror ") + (position ? position : "") + "|" + (message ? message : ""));
}
}  // namespace PDEPage


