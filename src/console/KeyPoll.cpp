// Console keyboard poll of a running job.
#include "KeyPoll.h"

#include "ConsoleIO.h"
#include "ConsoleTasks.h"
#include "base/RTException.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/PDEThread.h"
#include "problem/PDEData.h"

namespace {

// Asks the question until it is answered Y or N; true for Y (end of input answers N).
bool ask_until_answered(const char* question, const char* name) {
  for (;;) {
    console_print(question, name);
    const int answer = read_yes_no_key();
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

}  // namespace

void console_key_poll(PDEData* problem) {
  TRACE_ROUTINE("PDEData::test_interrupt");
  PDEThread* job = problem->thread;
  // Without a terminal no key can be typed and no answer read: nothing to ask.
  if (!job || !console_io().answers) return;
  char key = 0;
  TaskList& tasks = task_list();
  if (is_thread_owner(gui_thread_index)) {
    // The main thread cannot wait on itself; it polls directly.
    tasks.push(task_key_poll, &key, 0, nullptr, 0, nullptr, nullptr, gui_thread_index);
    tasks.run_all(gui_thread_index);
  } else {
    Semaphore reply;
    tasks.push(task_key_poll, &key, 0, nullptr, 0, nullptr, &reply, current_thread_index(-1));
    reply.wait("test_interrupt");
  }
  if (key != 'q' && key != 'Q') return;
  if (!ask_until_answered(terminate_question, job->name.c_str())) return;
  if (job->batch_child && ask_until_answered(terminate_batch_question, "")) {
    if (PDEThread* up = job->parent.load()) up->batch_stop.store(1);
  }
  job->log_line(user_interrupt_line);
  throw RTException(stop_close);
}
