// The job thread's construction, state machine, error handlers, service team and
// destruction; its files are in PDEThreadFiles.cpp.
#include "job/PDEThread.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ParseError.h"
#include "base/FileLock.h"
#include "base/GlobalData.h"
#include "base/OutOfMemory.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/TestStop.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "dense/MathWork.h"
#include "job/JobState.h"
#include "job/ParsePosition.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "expr/ThreadWorkspace.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/TaskList.h"

namespace {

// The parts of a record that hold only memory (the block system with its factor, the plot
// bases with their meshes), kept when the program quits after the job: the system takes their
// pages back at exit much faster than the allocator frees their many blocks one by one. Held
// from a global that is never destroyed, so they stay reachable to the end.
struct LeftToExit {
  std::vector<std::unique_ptr<MasterMatrix, SolveRelease>> systems;
  std::vector<std::unique_ptr<PlotBaseList, PlotListRelease>> bases;
};

void leave_to_exit(PDEData& p) {
  static LeftToExit* const kept = new LeftToExit;
  if (p.own_master) kept->systems.push_back(std::move(p.own_master));
  if (p.plotbase_list) kept->bases.push_back(std::move(p.plotbase_list));
}

constexpr const char* int_exception = "PDEThread has caught an INT=%d exception.\nProblem will terminate.";
constexpr const char* unknown_exception =
    "PDEThread has caught an unknown exception.\nProblem will terminate.";
constexpr const char* stopped_by_user = "Program Stopped by User!";

// Runs on every worker of a new or re-bound team: the worker's evaluation workspace is
// created (or kept) and bound to the job's problem slot, then the allocation tally starts
// clean.
void servicestartup(void* slot, int, int, int, ThreadIndex index) {
  ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(slot));
  get_thread_record(index)->bytes_in_use = 0;
}

// Runs on every worker before the team goes: releases the worker's scratch records and its
// evaluation workspace.
void serviceshutdown(void*, int, int, int, ThreadIndex index) {
  ThreadRecord* record = get_thread_record(index);
  release_math_work(record);
  if (record->workspace && ThreadRecord::delete_workspace) ThreadRecord::delete_workspace(record->workspace);
  record->workspace = nullptr;
}

}  // namespace

PDEThread::PDEThread(bool batch, PageItem* page_item, const JobOptions& job_options,
                     const JobStages& job_stages)
    : BThread(program_log_file(), program_log_file()),
      batch_child(batch ? 1 : 0),
      page(page_item),
      options(job_options),
      stages(job_stages) {}

std::unique_ptr<PDEThread> PDEThread::create(const BString& path, bool batch_child,
                                             PageItem* page, const JobOptions& options,
                                             const JobStages& stages) {
  TRACE_ROUTINE("PDEThread::create");
  std::unique_ptr<PDEThread> thread;
  try {
    thread.reset(new PDEThread(batch_child, page, options, stages));
  } catch (const RTException& e) {
    // Only a full thread table is a user's matter; anything else is raised on.
    if (!e.message() || std::strcmp(e.message(), "Thread table full") != 0) throw;
    Dialog::askok(page, nullptr, too_many_threads, 1, true);
    return nullptr;
  }
  thread->begin(path);
  return thread;
}

void PDEThread::begin(const BString& path) {
  setpdename(path);
  // The job log stays locked while the job lives: a second run of the script in this folder
  // stops here, before it touches any file of the first.
  log_hold = batch_child ? lock_unopenable : lock_file(log_path.c_str());
  if (log_hold == lock_held_elsewhere) {
    std::string text(std::strlen(already_running) + name.length() + log_path.length() + 1, '\0');
    snprintf(text.data(), text.size(), already_running, name.c_str(), log_path.c_str());
    text.resize(std::strlen(text.c_str()));
    Dialog::halt(page, "Error", text.c_str());
    failed = 1;
    return;
  }
  debug_file_ = fopen(debug_path.c_str(), "w");
  if (!debug_file_) {
    std::string text(std::strlen(debug_open_failed) + debug_path.length() + 1, '\0');
    snprintf(text.data(), text.size(), debug_open_failed, debug_path.c_str());
    Dialog::warning(page, "Error", text.c_str(), true);
    failed = 1;
    return;
  }
  record()->debug_file = debug_file_;
  record()->log_file = debug_file_;
  ::log_line("START JOB %s\n", name.c_str());
  if (!batch_child) printf("START  %s\n", name.c_str());
  set_log_origin(GlobalData::clock_ms());
  if (start() != 0) {
    failed = 1;
    return;
  }
  start_sem.wait("PDEThread::constructor");
}

PDEThread::~PDEThread() {
  TRACE_ROUTINE("PDEThread::~PDEThread");
  check_gui_thread("PDEThread::Destruct");
  close_plot_stream();
  if (debug_file_) {
    if (fflush(debug_file_) != 0) {
      std::string text = std::string("Flush(dbf) failed: ") + platform::error_text();
      Dialog::askok(nullptr, nullptr, text.c_str(), 1, true);
    } else {
      const long size = ftell(debug_file_);
      fclose(debug_file_);
      debug_file_ = nullptr;
      record()->debug_file = program_log_file();
      record()->log_file = program_log_file();
      if (size == 0) remove(debug_path.c_str());
    }
  }
  PDEThread* up = parent.load();
  if (up && up->child.load() == this) up->child.store(nullptr);
  if (log_hold >= 0) close(log_hold);
}

void PDEThread::run_command(int review) {
  review_mode = static_cast<uint8_t>(review);
  state.store(PDENamed);
  interrupt.store(interrupt_run);
  idle_sem.post("PDEPage::runjob");
}

void PDEThread::request_close() {
  interrupt.store(interrupt_close);
  const int now = state.load();
  if (now == PDEStart || now == PDEIdle) idle_sem.post("PDEPage::closejob");
}

void PDEThread::request_halt() {
  interrupt.store(interrupt_halt);
  const int now = state.load();
  if (now == PDEStart || now == PDEIdle) idle_sem.post("PDEPage::haltjob");
}

void PDEThread::run() {
  TRACE_ROUTINE("PDEThread::run");
  state_machine();
}

void PDEThread::sync(const char* owner) { task_list().sync(owner, index()); }

void PDEThread::poll_interrupt() {
  int polled;
  try {
    polled = test_stop(&interrupt);
  } catch (const RTException&) {
    // A stop test (2) seen between stages stops the run.
    polled = interrupt_halt;
  }
  if (polled == interrupt_close)
    state.store(PDEClose);
  else if (polled == interrupt_halt && state.load() != PDEClose)
    state.store(PDEDone);
  interrupt.store(interrupt_run);
}

void PDEThread::state_machine() {
  TRACE_ROUTINE("PDEThread::state_machine");
  ::log_line("START THREAD %d %s %s\n", index(), name.c_str(), batch_child ? "BATCHSLAVE" : "");
  fprintf(debug_file_, "START THREAD %d %s %s\n", index(), name.c_str(),
          batch_child ? "BATCHSLAVE" : "");
  platform::set_signals();
  srand(GlobalData::clock_ms());
  while (state.load() != PDEEnded) {
    poll_interrupt();
    const int round = state.load();
    try {
      platform::guarded(trace_name, [this] { run_state(); });
    } catch (const ParseError& e) {
      handle(e, &e);
    } catch (const RTException& e) {
      handle(e, nullptr);
    } catch (const std::bad_alloc&) {
      // The reserve makes room for the report and the close that follow.
      memory_reserve.reset();
      try {
        // Said once a run: the close that follows may meet the shortage again.
        if (!memory_reported) stop_with(out_of_memory_text, nullptr, true);
        else state.store(PDEClose);
        memory_reported = true;
      } catch (...) {
        state.store(PDEClose);
      }
    } catch (int n) {
      char text[160];
      snprintf(text, sizeof text, int_exception, n);
      note_outcome(stop_exec);
      fprintf(debug_file_, "%s\n", text);
      Dialog::halt(page, "Exception", text);
      state.store(PDEDone);
    } catch (...) {
      note_outcome(stop_exec);
      ::log_line("%s\n", unknown_exception);
      Dialog::halt(page, "Exception", unknown_exception);
      if (problem) {
        log_elapsed_time(unknown_exception);
        log_elapsed_time("\n");
        clear_autotransfer();
      }
      // The close path runs next, so the team, files, record and tab are cleaned up.
      state.store(PDEClose);
    }
    // A close that failed would fail again each round: end the job without its rest.
    if (round == PDEClose && state.load() != PDEEnded) end_after_failed_close();
  }
}

void PDEThread::end_after_failed_close() {
  memory_reserve.reset();
  note_outcome(stop_exec);
  // Each step on its own: what can be released is, whatever the others do.
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  attempt([this] { stop_service_team("serviceshutdown"); });
  attempt([this] { problem.reset(); });
  attempt([this] { close_plot_stream(); });
  if (!batch_child && log_file) {
    fclose(log_file);
    log_file = nullptr;
    record()->log_file = debug_file_;
  }
  state.store(PDEEnded);
  // The front end joins the thread and removes the job: without it the program would wait.
  if (!close_sent) attempt([this] { PageStack::closejob(page, this); });
}

void PDEThread::run_state() {
  const int now = state.load();
  if (options.timing && now != PDENamed && state_name(now)) {
    log_line(state_name(now));
  }
  switch (now) {
    case PDEStart:
      state.store(PDEIdle);
      start_sem.post("PDEThread::run");
      [[fallthrough]];
    case PDEIdle:
      if (now == PDEStart && options.timing) log_line(state_name(PDEIdle));
      PageStack::editmode(page, edit_idle);
      PageStack::activetab(page, 0);
      idle_sem.wait("PDEThread::run::pdeidle");
      if (options.timing) log_line("PDEIdle Resumes");
      return;
    case PDENamed:
      pde_named();
      return;
    case PDEDefined:
      pde_defined();
      return;
    case PDEParsed:
      PageStack::editmode(page, edit_parsed);
      state.store(stages.gridgen(problem.get()));
      sync("PDEThread::state_machine");
      return;
    case PDEGridded:
      if (optimize && !optimizer.started()) stages.optimize(problem.get());
      state.store(stages.analyze(problem.get()));
      return;
    case PDEAnalyzed:
      state.store(stages.runjob(problem.get()));
      return;
    case PDESolved:
      state.store(stages.finalplots(problem.get()));
      return;
    case PDEEndStage:
      sync("PDEThread::run:pdeendstage");
      state.store(stages.nextstage(problem.get()));
      if (problem) stage = problem->stage;
      return;
    case PDEDone:
      pde_done();
      return;
    case PDEStop:
      sync("PDEThread::run:pdestop");
      state.store(stages.stop(problem.get(), now));
      PageStack::editmode(page, edit_idle);
      return;
    case PDEClose:
      pde_close();
      return;
    case PDEBatchrun:
      pde_batchrun();
      return;
    default: {
      // A value without work would repeat for ever: end the run instead.
      char text[80];
      snprintf(text, sizeof text, "Invalid job state %d", now);
      stop_with(text, nullptr, true);
      return;
    }
  }
}

void PDEThread::pde_named() {
  outcome.store(-1);
  if (!memory_reserve) memory_reserve.reset(new char[memory_reserve_bytes]);
  memory_reported = false;
  shown_clock = 0;
  shown_cpu = 0;
  start_clock = GlobalData::clock_ms();
  set_log_origin(start_clock);
  start_cpu = platform::cpu_ms();
  open_logfile();
  if (options.timing) log_line(state_name(PDENamed));
  record()->bytes_in_use = 0;
  stage = 1;
  optimizer.clear();
  PDEPanel::clearplotpanel(page, 1);
  remove_stale_temporaries();
  open_plot_stream();
  run_banner();
  state.store(PDEDefined);
}

void PDEThread::pde_defined() {
  PageStack::editmode(page, edit_defined);
  PageStack::activetab(page, 1);
  if (problem) {
    problem->release_debug_drawer(index());
    problem.reset();
    memory_kib(true);
    record()->bytes_in_use = 0;
  }
  problem = std::make_unique<PDEData>();
  problem->thread = this;
  problem->random = &random;
  problem->interrupt_source = &interrupt;
  problem->job_log = [this](const char* text) { log_elapsed_time(text); };
  problem->job_memory_kib = [this] { return memory_kib(false); };
  problem->find_file = [this](const BString& name, BString& found) { return find_file(name, found) != 0; };
  problem->start_wall_ms = start_clock;
  problem->start_cpu_ms = start_cpu;
  problem->console = options.console;
  problem->domain_review = review_mode;
  if (!options.console) problem->side_panel = PDEPanel::sidepanel(page);
  problem->progress.panel = problem->side_panel;
  problem->outdir = folder;
  problem->outdir.append(subfolder);
  problem->output_folder = folder;
  problem->output_subfolder = subfolder;
  problem->script_file.concat(name.c_str(), extension.c_str());
  problem->banner = global_data().version_line;
  problem->problem_name = name.c_str();
  problem->script_folder = folder;
  problem->stage = stage;
  problem->batch = batch_child;
  problem->quiet = options.quiet || batch_child;
  problem->timing = options.timing;
  problem->param_texts = options.param_texts;
  problem->param_names = options.param_names;
  // A re-definition during a search reads the optimisation variables at its current point.
  if (optimizer.started()) {
    problem->optimisation_running = 1;
    for (const Optimizer::Variable& v : optimizer.variables()) problem->optimised_parameters.push_back(v.symbol);
    problem->optimise_point = optimizer.current_point;
  }
  problem->handle = &problem;
  // The job thread's own workspace and evaluators find the new record through its slot.
  ThreadWorkspace::of_thread(-1).bind(&problem);
  problem->plot_stream = plot_file && plot_file->state() == BFile::writing ? plot_file.get() : nullptr;
  state.store(stages.parse(problem.get()));
  start_service_team();
}

void PDEThread::pde_done() {
  sync("PDEThread::run:pdedone");
  // A run that reaches this point without an error or stop has ended normally.
  note_outcome(0);
  keep_summary();
  PageStack::editmode(page, edit_idle);
  if (!batch_child && problem && problem->stop_code.load() >= 1) log_elapsed_time(user_interrupt);
  if (problem && problem->AUTOTRANSFER && options.autotransfer) {
    BString path;
    path.concat(folder.c_str(), subfolder.c_str(), name.c_str(), restart_suffix);
    DataExport::write_restart(problem.get(), path.c_str());
  }
  stop_service_team("PDEThread::pdedone");
  if (options.exit_after_last_job || batch_child) {
    state.store(PDEClose);
  } else {
    log_banner("Problem");
    state.store(PDEIdle);
  }
}

void PDEThread::pde_close() {
  sync("PDEThread::run:pdeclose");
  // Closed before the run was done (a script that cannot be opened, a close request).
  note_outcome(stop_close);
  keep_summary();
  Locker hold(close_lock, "PdeClose", index());
  stop_service_team("serviceshutdown");
  if (batch_child) batch_child_close();
  release_math_work(record());
  // The close action writes its END line to the job log, so it runs before the log closes.
  if (problem) {
    stages.close(problem.get());
    sync("PDEThread::run:pdeclose");
  }
  if (!batch_child && log_file) {
    log_banner("Stop");
    fclose(log_file);
    log_file = nullptr;
    record()->log_file = debug_file_;
  }
  if (problem && options.exit_after_last_job && !batch_child) leave_to_exit(*problem);
  // The page keeps its debug drawer; it must not keep pointers into the record freed here.
  if (problem) problem->release_debug_drawer(index());
  problem.reset();
  close_plot_stream();
  state.store(PDEEnded);
  sync("PDEThread::run:pdeclose");
  if (options.exit_after_last_job && !batch_child) PageStack::autoquit();
  close_sent = true;
  PageStack::closejob(page, this);
}

void PDEThread::clear_autotransfer() {
  if (problem) problem->AUTOTRANSFER = 0;
}

void PDEThread::stop_with(const char* message, const char* trace, bool close_when_quiet) {
  note_outcome(stop_exec);
  std::string text = std::string("***** ") + (message ? message : "") + "\n";
  log_line(text.c_str());
  // The terminal gets the message, on a line of its own after the solve's progress dots; the
  // logs get the traceback too.
  const bool after_dots = problem && problem->grid_dots > 0;
  if (options.console) printf("%s%s\n", after_dots ? "\n" : "", text.c_str());
  if (trace) text += trace;
  ::log_line("%s\n", text.c_str());
  fprintf(debug_file_, "%s\n", text.c_str());
  if (close_when_quiet && (batch_child || options.quiet)) {
    state.store(PDEClose);
  } else {
    if (!options.console) Dialog::halt(page, name.c_str(), text.c_str());
    PageStack::editmode(page, edit_stopped);
    state.store(PDEDone);
  }
  clear_autotransfer();
}

void PDEThread::note_outcome(int32_t code) {
  int32_t running = -1;
  outcome.compare_exchange_strong(running, code);
}

void PDEThread::keep_summary() {
  if (!problem) return;
  summary_modes.clear();
  if (problem->settings.MODES > 0 && problem->measured_grid > 0)
    for (int j = 1; j <= problem->settings.MODES && j < static_cast<int>(problem->eigen_real.size()); ++j) {
      const double re = problem->eigen_real[static_cast<size_t>(j)];
      const double im = j < static_cast<int>(problem->eigen_imag.size()) ? problem->eigen_imag[static_cast<size_t>(j)] : 0;
      char value[96];
      if (im != 0) snprintf(value, sizeof value, "(%.8g,%.8g)", re, im);
      else snprintf(value, sizeof value, "%.8g", re);
      if (!summary_modes.empty()) summary_modes += ", ";
      summary_modes += value;
    }
  // The last grid pass logged, whose counts and error belong together; before the first one
  // the grid being solved, its mesh and no error yet.
  if (problem->time_dependent && problem->steps_done > 0) {
    summary_steps = problem->cycle;
    summary_time = problem->time_new;
  }
  const PDEData::GridPass& pass = problem->last_pass;
  if (pass.grid > 0) {
    summary_grid = pass.grid;
    summary_error = pass.rms_error;
    summary_nodes = pass.nodes;
    summary_cells = pass.cells;
    return;
  }
  summary_grid = problem->grid;
  // A run stopped before its grid was measured has no error estimate of that grid.
  summary_error = problem->grid > 0 && problem->measured_grid == problem->grid ? problem->rms_error : -1;
  if (problem->mesh) {
    summary_nodes = problem->mesh->nnodes;
    summary_cells = problem->mesh->ncells;
  }
}

void PDEThread::handle(const RTException& e, const ParseError* located) {
  // A worker that ran out of memory reports it in its exception: the job treats it as its own.
  if (e.message() && std::strcmp(e.message(), out_of_memory_text) == 0) {
    if (memory_reported) {
      // Said already: the job closes (a close that fails again ends without its rest).
      state.store(PDEClose);
      return;
    }
    memory_reserve.reset();
    memory_reported = true;
  }
  note_outcome(e.category());
  e.report(program_log_file(), "PDEThread");
  e.report(debug_file_, "PDEThread");
  const char* message = e.message() ? e.message() : "";
  switch (e.category()) {
    case stop_exec:
      ::log_line("STOP_EXEC %s\n", e.traceback() ? e.traceback() : "");
      stop_with(message, e.traceback(), true);
      return;
    case sys_err: {
      ++sys_errors;
      std::string text = std::string(message) + "\n";
      log_line(text.c_str());
      // A file the run could not write (a full disk): the terminal says which and why.
      if (options.console) printf("***** %s\n", message);
      if (e.traceback()) text += e.traceback();
      fprintf(debug_file_, "Catch System Error %d\n", e.system_error());
      if (batch_child || options.quiet || sys_errors > 1) {
        state.store(PDEClose);
      } else {
        Dialog::halt(page, name.c_str(), text.c_str());
        PageStack::editmode(page, edit_stopped);
        state.store(PDEDone);
      }
      clear_autotransfer();
      return;
    }
    case stop_parse: {
      // An error raised without a position points where the script was being read.
      const ParseError positioned = positioned_parse_error(located ? *located : ParseError(e), problem.get());
      // The terminal names the script before the position, so the user knows which file.
      if (options.console) printf("%s\n", parse_error_line(e, positioned).c_str());
      PDEPage::catch_parserror(page, positioned);
      state.store(options.console ? PDEClose : PDEIdle);
      clear_autotransfer();
      return;
    }
    case stop_close:
      state.store(PDEClose);
      return;
    case stop_now:
    case stop_quit:
      if (e.category() == stop_now) Dialog::warning(page, "Interrupt", stopped_by_user, true);
      PageStack::editmode(page, edit_stopped);
      state.store(PDEDone);
      log_elapsed_time(user_interrupt);
      if (batch_child) state.store(PDEClose);
      clear_autotransfer();
      return;
    default:
      // Repeating the state would run the failing stage again: end the run.
      stop_with(message, e.traceback(), false);
      return;
  }
}

void PDEThread::start_service_team() {
  if (service_team) {
    service_team->parallel_service(servicestartup, &problem, 100, "servicestartup");
  } else {
    service_team = std::make_unique<ServiceThreadVector>(threads, debug_file_, debug_file_);
    service_team->parallel_service(servicestartup, &problem, 0, "servicestartup");
  }
  if (problem) problem->team = problem->service_team = service_team.get();
}

void PDEThread::stop_service_team(const char* owner) {
  if (!service_team) return;
  service_team->parallel_service(serviceshutdown, nullptr, 0, owner);
  if (problem) problem->team = problem->service_team = nullptr;
  service_team.reset();
}
