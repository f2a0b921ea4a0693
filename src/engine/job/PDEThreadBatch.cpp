// The batch run of a job thread: the parent's step that starts each listed script as a member
// job and sleeps until that member has closed, the start of a member, and the member's part
// of its close (a user stop may end the whole batch; otherwise the delay that lets its final
// plots be seen).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"

namespace {

constexpr const char* start_line = "--START-- %s\n";
constexpr const char* run_line = "Batch_Run %s\n";
constexpr const char* after_line = "AFTER Batch_Run %s\n";
constexpr const char* not_started_line = "Batch member not started: %s\n";
constexpr const char* batch_done = "Batch Done.";
constexpr const char* interrupt_title = "Interrupt";
constexpr const char* stopped_by_user = "Program Stopped by User!";
constexpr const char* terminate_question = "Do you want to terminate BATCH run\n %s?";
constexpr int delay_step_ms = 1000;

std::string formatted(const char* format, const char* text) {
  std::string out(std::char_traits<char>::length(format) + std::char_traits<char>::length(text) + 1, '\0');
  const int n = snprintf(out.data(), out.size(), format, text);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// What task 30 carries back from the main thread.
struct BatchStart {
  const BString* path = nullptr;
  bool started = false;
};

}  // namespace

PDEThread* (*PDEThread::make_batch_child)(const BString& path, PDEThread* parent) = nullptr;

bool PDEThread::nogui_batch_run(PDEThread* parent, const BString& path) {
  if (!parent) return false;
  if (current_thread_index(-1) != gui_thread_index) {
    BatchStart start;
    start.path = &path;
    task_list().call("PDEThread::nogui_batch_run", task_batch_run, &start, parent, nullptr,
                     current_thread_index(-1));
    return start.started;
  }
  PDEThread* child = make_batch_child ? make_batch_child(path, parent) : nullptr;
  if (!child || child->failed) return false;
  child->parent.store(parent);
  parent->child.store(child);
  child->delay_count = parent->delay_count;
  child->state.store(PDENamed);
  child->idle_sem.post("PDEThread::nogui_batch_run");
  return true;
}

void PDEThread::batch_task(const TaskRecord& r) {
  auto* start = static_cast<BatchStart*>(r.pointer1);
  auto* parent = static_cast<PDEThread*>(r.pointer2);
  if (start && start->path) start->started = PDEThread::nogui_batch_run(parent, *start->path);
}

void PDEThread::pde_batchrun() {
  TRACE_ROUTINE("PDEThread::pde_batchrun");
  if (options.timing) log_line("PDEBatchrun\n");
  // An unattended run goes from member to member without the delay.
  if (options.quiet || options.console) delay_count = 0;
  if (batch_list.empty() || batch_stop.load() || global_data().stop_batch) {
    state.store(PDEClose);
    note_outcome(0);
    log_banner("Batch");
    if (!options.exit_after_last_job && !batch_child) {
      Dialog::askok(page, Control::program_name, batch_done, 1, true);
      PageStack::editmode(page, edit_idle);
      state.store(PDEIdle);
    }
    return;
  }
  const BString item = batch_list.front();  // the path the script's reading found
  if (debug_file_) {
    fprintf(debug_file_, run_line, item.c_str());
    fflush(debug_file_);
  }
  if (options.console) {
    printf(start_line, item.c_str());
    fflush(stdout);
  }
  // The member's end wakes this thread; a member that could not be made never will, so the
  // batch goes on with the next one.
  if (nogui_batch_run(this, item)) {
    idle_sem.wait("PDEThread::run:pdebatchrun");
    sync("PDEThread::run:pdebatchrun");
  } else {
    const std::string line = formatted(not_started_line, item.c_str());
    log_elapsed_time(line.c_str());
    if (debug_file_) fputs(line.c_str(), debug_file_);
  }
  if (debug_file_) {
    fprintf(debug_file_, after_line, item.c_str());
    if (options.flush_log) fflush(debug_file_);
  }
  child.store(nullptr);
  batch_list.erase(batch_list.begin());
}

void PDEThread::batch_child_close() {
  PDEThread* up = parent.load();
  if (problem && problem->stop_code.load() >= 1) {
    batch_stop.store(1);
    if (up && global_data().stop_batch) up->batch_stop.store(1);
    Dialog::warning(page, interrupt_title, stopped_by_user, true);
    log_elapsed_time(user_interrupt);
    const std::string question = formatted(terminate_question, up ? up->name.c_str() : "");
    if (Dialog::askyesno(question.c_str(), true) && up) up->batch_stop.store(1);
  }
  // The console shows no plots, so its members do not wait.
  if (batch_stop.load() || !problem || options.console) return;
  for (int i = 0; i < delay_count && !batch_stop.load(); ++i) {
    sync("PDEThread::run:batchdelay");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_step_ms));
  }
}
