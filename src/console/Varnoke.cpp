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

FILE* main_log = nullptr;

// Opens folder + stem + ".txt" for writing, truncated. The file is locked while the program
// runs; when another run holds it, this run writes folder + stem + "_<pid>.txt" instead, so
// concurrent runs never write into one file. Null when neither can be opened.
FILE* open_private_log(const std::string& folder, const char* stem) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    char tail[64] = ".txt";
    if (attempt == 1) snprintf(tail, sizeof tail, "_%ld.txt", static_cast<long>(getpid()));
    std::string path = folder;
    path.append(stem).append(tail);
    const int fd = lock_file(path.c_str());
    if (fd == lock_unopenable) return nullptr;
    if (fd == lock_held_elsewhere) continue;
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : nullptr;
    if (!file) close(fd);
    return file;
  }
  return nullptr;
}

std::string formatted(const char* format, const char* text) {
  std::string out(std::strlen(format) + std::strlen(text) + 1, '\0');
  snprintf(out.data(), out.size(), format, text);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool same_extension(const BString& extension, const BString& wanted) {
  return extension.length() == wanted.length() && strcasecmp(extension.c_str(), wanted.c_str()) == 0;
}

JobOptions job_options() {
  const GlobalData& g = global_data();
  JobOptions options;
  options.console = true;
  options.quiet = g.quiet != 0;
  options.timing = g.timing != 0;
  options.exit_after_last_job = g.quit_when_done != 0;
  options.consolidate_output = config().consolidate_output != 0;
  options.autotransfer = config().autotransfer != 0;
  options.parse_only = g.parse_only != 0;
  options.flush_log = g.flush_log != 0;
  options.no_mesh_file = g.no_mesh_autoload != 0;
  options.param_texts = g.param_defs;
  // Script names are compared in upper case.
  for (const BString& name : g.param_names) {
    BString upper(name);
    upper.to_upper();
    options.param_names.push_back(upper);
  }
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
  ThreadRecord* record = find_thread_record(gui_thread_index);
  record->bytes_in_use = 0;
  set_log_origin(GlobalData::clock_ms());

  // User folder and logs.
  char dir[4096];
  platform::make_home_dir(dir, sizeof dir, user_folder);
  g.user_dir.assign_text(dir);
  main_log = open_private_log(dir, main_log_name);
  if (!main_log) main_log = stdout;
  record->log_file = main_log;
  ThreadWorkspace::of_thread(gui_thread_index);
  FILE* program_log = open_private_log(dir, program_log_name);
  set_log_file(program_log ? program_log : main_log, true);

  // Settings, signals, tables (the basis and quadrature tables every mesh evaluation reads).
  Basis::init_tables();
  if (!QuadratureTable) Quadrature::build_table();
  g.config = &config();
  if (platform::exe_dir(dir, sizeof dir) > 0) g.exe_dir.assign_text(dir);
  g.os_version = platform::os_version();
  platform::set_signals();
  guard_terminal();
  install_console_tasks(task_list());
  job_ended_hook = note_job_end;
  PDEThread::make_batch_child = make_batch_child;
  PDEData::key_poll = console_key_poll;

  // Command line.
  BString file;
  g.get_params(file, argc, argv);
  // The preferences file, then the command line's thread count over it.
  config().read_config();
  if (g.threads > 0) config().threads = g.threads;
  if (g.no_consolidate) config().consolidate_output = 0;
  if (g.thread_check) set_thread_checks(true, g.thread_check == 2);
  // -RD and -RDB<d>: the refinement debug level the SELECT selector RDEBUG also sets.
  if (g.rdebug) global_settings().RDEBUG = g.rdebug;
  // Prompts wait for answers only from a terminal and without -S.
  console_io().answers = !g.quiet && isatty(STDIN_FILENO);
  platform::set_stack_limit(stack_bytes);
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
  BString path;
  if (folder.empty()) {
    platform::current_dir(dir, sizeof dir);
    path.assign_text(dir);
    if (path[path.length() - 1] != '/') path.push('/');
    path.append(file);
  } else {
    path.assign(file);
  }

  // Extension rules: a missing file may be meant with its default extension.
  if (platform::is_plain_file(path.c_str())) {
    if (!same_extension(extension, g.script_ext)) g.file_named = 0;
  } else if (g.dxf_mode) {
    if (!same_extension(extension, g.dxf_ext)) path.append(g.dxf_ext);
  } else if (!g.view_mode) {
    if (g.file_named && !same_extension(extension, g.script_ext)) path.append(g.script_ext);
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
  find_thread_record(gui_thread_index)->log_file = stdout;
  if (program_log_file() != main_log) {
    FILE* program_log = program_log_file();
    set_log_file(main_log != stdout ? main_log : nullptr, true);
    close_log_file(program_log);
  }
  set_log_file(nullptr, false);
  close_log_file(main_log);
  main_log = nullptr;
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
