// The end of a stage: the final plots and exports, the choice between another stage on the
// same record, a re-definition and the end of the run, the stop path and the job's close.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/BTime.h"
#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "plot/DataExport.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/TaskList.h"
#include "solve/CGSolve.h"
#include "symbolic/Formulas.h"
#include "solve/SolveDrivers.h"
#include "solve/TimeSolve.h"
#include "text/BFile.h"

namespace {

constexpr const char* done_line = "--DONE-- %s\n";
constexpr const char* stop_line = "--STOP--\n";
constexpr const char* end_line = "END %s %s\n";
constexpr const char* end_stage_line = "END STAGE %d\n";
constexpr const char* optimization_step_line = "End Optimization Step %d  Fmin=%g Fmax=%g\n";
constexpr int sleep_step_ms = 200;

void flush_files(PDEData* p) {
  PDEThread* job = p->thread;
  if (!job) return;
  if (job->log_file) fflush(job->log_file);
  if (job->options.flush_log && job->debug_file()) fflush(job->debug_file());
}

// Milliseconds since t0 in a "Timing:" line of the debug file.
void timing_line(PDEData* p, const char* what, uint32_t t0) {
  if (!p->timing || !p->thread || !p->thread->debug_file()) return;
  fprintf(p->thread->debug_file(), "Timing: %s ms=%d\n", what,
          static_cast<int>(GlobalData::clock_ms() - t0));
}

// The status columns of the problem kind, redrawn at the end of the run.
void redraw_status(PDEData* p) {
  if (p->time_dependent) TimeSolve::tr_status(*p);
  else if (p->settings.MODES > 0) Eigensol::eig_status(p);
  else CGSolve::ss_status(*p);
}

// The eigenvalue file of the current stage (the stage number only in a staged problem).
void write_eigenvalues(PDEData* p) {
  if (p->settings.MODES <= 0) return;
  const int stages = Control::stage_total(p);
  Control::eig_write(p, stages > 1 ? std::min(stages, static_cast<int>(p->stage)) : 0);
}

// Waits `seconds` in short steps, so that a close or halt is not held up.
void stage_delay(PDEData* p, int seconds) {
  for (int waited = 0; waited < seconds * 1000; waited += sleep_step_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_step_ms));
    p->test_interrupt(p->thread_index);
  }
}

// The local time as the end lines give it.
BString local_time_text() {
  BTime now;
  now.now(0);
  BString when;
  now.text(when);
  return when;
}

// The job closes its plot file and gives it its name; a record without a job closes the stream.
void close_plot_stream(PDEData* p) {
  if (p->thread) p->thread->close_plot_stream();
  else if (p->plot_stream && p->plot_stream->state() == BFile::writing) p->plot_stream->close_output();
}

// Another stage follows automatically: AUTOSTAGE, a batch member or a quiet program.
bool automatic_stage(const PDEData* p) {
  return p->settings.AUTOSTAGE || p->batch || (p->thread && p->thread->batch_child) || p->quiet;
}

}  // namespace

namespace Control {

int stage_total(const PDEData* p) { return std::max(p->settings.STAGES, p->stage_count); }

int do_finalplots(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_finalplots");
  const uint32_t t0 = GlobalData::clock_ms();
  if (stage_total(p) > 1) {
    // The stage histories take this stage's values before the final plots show them.
    if (p->evaluator) DoPlot::history_point(*p, p->uset.get(), *p->evaluator, 'S', p->stage);
    if (p->stage_histories.length > 0 && p->time_dependent) DoPlot::show_plots(*p, p->stage_histories);
    timing_line(p, "History_Point", t0);
  }
  const bool optimize = p->thread && p->thread->optimize;
  if (optimize || p->time_dependent) return PDEEndStage;
  if (p->settings.MODES > 0) {
    DoPlot::show_eig_plots(*p);
    timing_line(p, "Show_Eig_Plots", t0);
  } else {
    DoPlot::show_plots(*p, p->plots);
    timing_line(p, "Show_Plots", t0);
  }
  DoPlot::do_exports(*p, p->exports);
  timing_line(p, "Do_Exports", t0);
  return PDEEndStage;
}

int do_nextstage(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_nextstage");
  const BString when = local_time_text();
  const int stages = stage_total(p);
  const bool optimize = p->thread && p->thread->optimize;
  if (stages > 1) {
    char line[128];
    if (optimize)
      snprintf(line, sizeof line, optimization_step_line, static_cast<int>(p->stage),
               p->thread->optimizer.best_value(), p->thread->optimizer.worst_value());
    else
      snprintf(line, sizeof line, end_stage_line, static_cast<int>(p->stage));
    p->log_elapsed_time(line);
  }
  bool eigen_written = false;
  if (p->stage < stages && p->stop_code.load() <= 101) {
    p->test_interrupt(p->thread_index);
    bool next = true;
    if (automatic_stage(p)) stage_delay(p, p->DELAY);
    else if (p->console) next = false;
    else next = Dialog::askyesno(next_stage_question, true);
    if (next) {
      write_eigenvalues(p);
      eigen_written = p->settings.MODES > 0;
      next = !optimize || do_nextoptimize(p);
    }
    if (next) {
      ++p->stage;
      int result = PDEGridded;
      if (p->STAGEGRID || p->stage_time) {
        if (p->thread && p->plot_list)
          Plot::save_histories(*p->plot_list, p->thread->saved_histories, p->stage_histories);
        result = PDEDefined;
      }
      // Tables whose SMOOTH or BLOCK expressions read the stage take the new stage's values.
      if (p->formulas && p->evaluator) p->formulas->params.tables.restage(*p->evaluator);
      Fit::invalidate_fits(*p, 1, false);
      if (p->plotbase_list) PlotBase::invalidate_plotmeshes(*p->plotbase_list);
      return result;
    }
  }
  if (!eigen_written) write_eigenvalues(p);
  if (optimize) {
    DoPlot::show_plots(*p, p->plots);
    DoPlot::do_exports(*p, p->exports);
  }
  DataExport::close_cdf_files(p);
  close_plot_stream(p);
  redraw_status(p);
  char line[128];
  snprintf(line, sizeof line, done_line, when.c_str());
  p->log_elapsed_time(line);
  if (p->console) {
    line[strcspn(line, "\n")] = 0;
    printf("\n%s\n", line);
    fflush(stdout);
  } else {
    SidePanel::report(p->side_panel, 0, "--DONE--", "", false);
  }
  flush_files(p);
  const bool exits = p->thread && p->thread->options.exit_after_last_job;
  if (p->settings.NOTIFY_DONE && !p->batch && !p->quiet && !exits)
    Dialog::askok(nullptr, program_name, done_notice);
  return PDEDone;
}

int do_stop(PDEData* p, int state) {
  TraceGuard trace(find_thread_record(-1), "Control::do_stop");
  const bool parse_only = p->thread && p->thread->options.parse_only;
  if (parse_only || state == PDEDone) return PDEDone;
  write_eigenvalues(p);
  DataExport::close_cdf_files(p);
  p->log_elapsed_time(stop_line);
  flush_files(p);
  return PDEEndStage;
}

void do_close(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_close");
  const BString when = local_time_text();
  char line[512];
  snprintf(line, sizeof line, end_line, p->problem_name, when.c_str());
  p->log_elapsed_time(line);
  PDEThread* job = p->thread;
  flush_files(p);
  if (job && job->debug_file()) {
    fputs(line, job->debug_file());
    if (job->options.flush_log) fflush(job->debug_file());
  }
  if (!(job && job->options.parse_only)) close_plot_stream(p);
}

}  // namespace Control
