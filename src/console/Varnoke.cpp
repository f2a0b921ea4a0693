// Console start-up, main loop and shut-down.
#include "Varnoke.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <wx/init.h>

#include "ConsoleIO.h"
#include "ConsoleTasks.h"
#include "JobSummary.h"
#include "KeyPoll.h"
#include "PageItem.h"
#include "StartUp.h"
#include "TerminalGuard.h"
#include "base/FileLock.h"
#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "expr/ThreadWorkspace.h"
#include "job/Config.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"

namespace {

std::string formatted(const char* format, const char* text) {
  std::string out(std::strlen(format) + std::strlen(text) + 1, '\0');
  snprintf(out.data(), out.size(), format, text);
  out.resize(std::strlen(out.c_str()));
  return out;
}

JobOptions job_options() {
  JobOptions options = StartUp::job_options();
  options.console = true;
  return options;
}

// Prints "Error in %s: %s" style reports of the guards.
void report_caught(const char* routine, const RTException& e) {
  const char* message = e.message() ? e.message() : "";
  const char* trace = e.traceback() ? e.traceback() : "";
  const std::string text = std::string(routine) + " Caught RTException: " + message + "\n" + trace + "\n";
  console_print("%s", text.c_str());
  log_line("%s", text.c_str());
  Dialog::askok(nullptr, "Error", text.c_str());
}

void report_unknown(const char* routine) {
  log_line("%s Caught exception!\n", routine);
  console_print("%s Caught exception!\n", routine);
  char trace[ThreadRecord::scratch_size] = "";
  ThreadRecord* record = find_thread_record(gui_thread_index);
  if (record->trace) record->trace->build_traceback(trace, sizeof trace);
  log_line("%s\n", trace);
  const std::string text = std::string("Unknown exception in Varnoke Main\n") + trace + "\n";
  Dialog::askok(nullptr, "Error", text.c_str());
}

// A member of a batch run: its own job record and a batch-child thread with the parent's
// options. A member that cannot be made is counted as a failed job.
PDEThread* make_batch_child(const BString& path, PDEThread* parent) {
  auto* page = new PageItem(path);
  std::unique_ptr<PDEThread> thread = PDEThread::create(path, true, page, parent->options);
  if (!thread || thread->failed) {
    PageItem::destroy(page);
    note_job_unstarted(path.c_str());
    return nullptr;
  }
  page->job = std::move(thread);
  note_job_start(page->job.get());
  return page->job.get();
}

}  // namespace

bool Varnoke::OnInit() {
  TRACE_ROUTINE("Varnoke::OnInit");
  GlobalData& g = global_data();
  StartUp::open();
  guard_terminal();
  install_console_tasks(task_list());
  job_ended_hook = note_job_end;
  PDEThread::make_batch_child = make_batch_child;
  PDEData::key_poll = console_key_poll;

  // Command line, then the preferences file with the command line's settings over it.
  BString file;
  g.get_params(file, argc, argv);
  StartUp::apply_settings();
  // Prompts wait for answers only from a terminal and without -S.
  console_io().answers = !g.quiet && isatty(STDIN_FILENO);
  // "Invalid Switch" was shown: nothing runs.
  if (g.invalid_switch) return false;

  if (!g.file_named && !g.run_on_start && !g.view_mode) return true;
  if (file.empty()) {
    Dialog::halt(nullptr, "Error", no_file_named);
    return false;
  }

  // Folder, name, extension; a bare name is in the working folder.
  BString folder, name, extension;
  split_path(file.c_str(), folder, name, extension);
  BString path = StartUp::full_path(file);

  // Extension rules: a missing file may be meant with its default extension.
  if (platform::is_plain_file(path.c_str())) {
    if (!StartUp::same_extension(extension, g.script_ext)) g.file_named = 0;
  } else if (g.dxf_mode) {
    if (!StartUp::same_extension(extension, g.dxf_ext)) path.append(g.dxf_ext);
  } else if (!g.view_mode) {
    if (g.file_named && !StartUp::same_extension(extension, g.script_ext)) path.append(g.script_ext);
  } else if (g.pg_version == 0) {
    path.append(g.pg8_ext);
  }
  if (!platform::is_plain_file(path.c_str())) {
    const std::string text = formatted(missing_file, path.c_str());
    log_line("ERROR: %s\n", text.c_str());
    Dialog::halt(nullptr, "Error", text.c_str());
    return false;
  }
  // The console views no plot files, and a plot file is no script.
  if (g.view_mode) {
    const std::string text = formatted(plot_file_refused, path.c_str());
    log_line("ERROR: %s\n", text.c_str());
    Dialog::halt(nullptr, "Error", text.c_str());
    return false;
  }
  if (!g.run_on_start) return true;

  auto* page = new PageItem(path);
  std::unique_ptr<PDEThread> thread = PDEThread::create(path, false, page, job_options());
  if (!thread || thread->failed) {
    PageItem::destroy(page);
    return false;
  }
  page->job = std::move(thread);
  note_job_start(page->job.get());
  page->job->state.store(PDENamed);
  page->job->idle_sem.post("OnInit");
  return true;
}

int Varnoke::OnRun() {
  TRACE_ROUTINE("Varnoke::OnRun");
  GlobalData& g = global_data();
  if (!PageItem::head()) {
    // Nothing was started, so no task will ever arrive: end at once.
    console_print("%s\n", no_job);
    return 0;
  }
  g.running = 1;
  TaskList& tasks = task_list();
  try {
    while (g.running) {
      platform::guarded(trace_name, [&] {
        tasks.pushes().wait("OnRun");
        tasks.run_all(gui_thread_index);
      });
    }
  } catch (const RTException& e) {
    report_caught("Varnoke::OnRun", e);
    return 1;
  } catch (...) {
    report_unknown("Varnoke::OnRun");
    return 1;
  }
  return 0;
}

int Varnoke::OnExit() {
  TRACE_ROUTINE("Varnoke::OnExit");
  int status = 0;
  try {
    platform::guarded(trace_name, [&] {
      // The preferences file is written by the preferences record once it has one.
      log_line("Final WMEM=%d\n", platform::peak_memory_mb());
      restore_terminal();
    });
  } catch (const RTException& e) {
    report_caught("Varnoke::OnExit", e);
    status = 1;
  } catch (...) {
    report_unknown("Varnoke::OnExit");
    status = 1;
  }
  StartUp::close_logs();
  return status;
}

int console_main(int argc, char** argv) {
  wxInitializer toolkit;
  if (argc < 2 || !toolkit.IsOk()) return exit_start_failed;
  Varnoke program(argc, argv);
  bool started = false;
  try {
    started = program.OnInit();
  } catch (const RTException& e) {
    // A start-up that cannot go on (no user folder, say) is reported, never a crash.
    Dialog::halt(nullptr, "Error", e.message() ? e.message() : "Start-up failed");
  }
  const int run = started ? program.OnRun() : 1;
  program.OnExit();
  if (!started) return exit_start_failed;
  if (run != 0 || jobs_failed() > 0) return exit_job_failed;
  return exit_normal;
}
