// The plot passes of the job thread. Each pass holds the problem's plot lock and two
// evaluators through scoped guards, so a plot that raises leaves the lock free and the
// evaluator pool as it was; a group is recorded only after every frame of it was drawn.
#include "plot/DoPlot.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/GlobalData.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotPanel.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "text/BFile.h"

namespace DoPlot {

uint32_t (*clock)() = &GlobalData::clock_ms;

namespace {

// The plot lock for one pass: tried first, then waited for under the pass's name. Only a real
// wait (the desktop's pane menu holds the lock) shows "Wait for Plot Action" on the gauge,
// with the pass's plot count; the console shows nothing and still waits.
class PlotLock {
public:
  PlotLock(PDEData& problem, const char* name, int count) : mutex_(problem.plot_lock), name_(name) {
    ThreadRecord* record = find_thread_record(-1);
    int index = record ? record->index : 0;
    if (mutex_.trylock(name, index)) return;
    if (!problem.console) problem.progress.start(wait_label, count);
    mutex_.lock(name, index);
  }
  ~PlotLock() { mutex_.unlock(name_); }
  PlotLock(const PlotLock&) = delete;
  PlotLock& operator=(const PlotLock&) = delete;

private:
  Mutex& mutex_;
  const char* name_;
};

// Two evaluators of the calling thread bound to the problem's mesh, current solution and
// time; given back second first.
class PassEvaluators {
public:
  explicit PassEvaluators(PDEData& problem) {
    first = take(problem);
    second = take(problem);
  }
  ~PassEvaluators() {
    if (second) Evaluator::release_evaluator(second);
    if (first) Evaluator::release_evaluator(first);
  }
  PassEvaluators(const PassEvaluators&) = delete;
  PassEvaluators& operator=(const PassEvaluators&) = delete;
  Evaluator* first = nullptr;
  Evaluator* second = nullptr;

private:
  static Evaluator* take(PDEData& problem) {
    Evaluator* e = Evaluator::get_evaluator(-1);  // the calling thread's pool
    if (problem.mesh) e->set_mesh(*problem.mesh);
    e->set_solution(problem.current_solution, problem.current_time);
    return e;
  }
};

void log_timing(PDEData& problem, const char* text) {
  if (problem.job_log) {
    problem.job_log(text);
    return;
  }
  ThreadRecord* record = find_thread_record(-1);
  if (record && record->log_file) std::fputs(text, record->log_file);
}

Plot* plot_of(PDEData& problem, int index) {
  if (!problem.plot_list || index < 1 || index > problem.plot_list->count) return nullptr;
  return (*problem.plot_list)[index];
}

// The group of a pass on the plot record file: header, the records, the end word; flushed.
void record_group(PDEData& problem, const LVector& list, int count, Plot* lead = nullptr) {
  Plot::write_group(problem, list, count, lead);
}

// Lays out the group a pass draws into; a time-dependent problem shows every pane once.
void show_group(PDEData& problem, bool monitors) {
  uint8_t& shown = monitors ? problem.monitors_shown : problem.plots_shown;
  if (shown) return;
  if (problem.time_dependent) {
    PDEPanel::displayall(&problem);
    problem.plots_shown = 1;
    problem.monitors_shown = 1;
  } else {
    PDEPanel::displayplotgroup(&problem, monitors ? 1 : 0);
    problem.monitors_shown = monitors ? 1 : 0;
    problem.plots_shown = monitors ? 0 : 1;
  }
}

// A plot of the PLOTS list: every export kind (restart files included) belongs under
// EXPORTS, and only the drawn kinds are handled.
void check_drawable(const Plot& plot) {
  const int kind = plot.kind;
  if (kind >= kind_cdf && kind <= kind_restart) Parse_Error(plot.position, export_in_plotlist);
  if (!((kind >= kind_elevation && kind <= kind_summary_listed && kind != 9) ||
        (kind >= kind_glmesh && kind <= kind_glsurface)))
    Exec_Error(type_not_handled);
}

// Items that depend on the variables or the eigenvalue belong to the previous mode.
void invalidate_mode_items(PDEData& problem) {
  if (problem.fits)
    for (int k = 1; k <= problem.fits->count(); ++k)
      if (FitItem* item = problem.fits->item(k); item && item->level >= 3) item->valid = 0;
}

}  // namespace

int show_monitors(PDEData& problem, const LVector& list, unsigned interval) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_monitors");
  if (list.length == 0) return 0;
  // The first pass (mark 0) is never held back.
  if (problem.monitor_mark != 0 && clock() - problem.monitor_mark < interval &&
      !problem.settings.BUSYMON)
    return 0;
  PlotLock lock(problem, "show_monitors", list.length);
  uint32_t start = clock();
  PassEvaluators evals(problem);
  show_group(problem, true);
  get_mesh_list(problem, list, "Monitors", evals.first);
  const uint8_t hard = problem.settings.HARDMONITOR;
  for (int i = 1; i <= list.length; ++i) {
    Plot* plot = plot_of(problem, list[i]);
    if (!plot) continue;
    plot->do_plot(hard, evals.first, evals.second);
    problem.progress.increment();
  }
  uint32_t now = clock();
  int spent = static_cast<int>(now - start);
  problem.monitor_mark = now != 0 ? now : 1;
  if (hard) record_group(problem, list, list.length);
  return spent;
}

void show_plots(PDEData& problem, const LVector& list) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_plots");
  uint32_t start = clock();
  PassEvaluators evals(problem);
  PlotLock lock(problem, "show_plots", list.length);
  show_group(problem, false);
  get_mesh_list(problem, list, "Plots", evals.first);
  int drawn = 0;
  for (int i = 1; i <= list.length; ++i) {
    Plot* plot = plot_of(problem, list[i]);
    if (!plot) continue;
    check_drawable(*plot);
    plot->do_plot(1, evals.first, evals.second);
    problem.progress.increment();
    ++drawn;
  }
  if (drawn > 0) record_group(problem, list, drawn);
  if (problem.settings.PAUSEPLOTS) Dialog::askok(nullptr, problem.problem_name, pause_text);
  if (problem.timing) {
    char text[64];
    std::snprintf(text, sizeof text, "Timing: SHOW_PLOTS TIME=%d MS\n",
                  static_cast<int>(clock() - start));
    log_timing(problem, text);
  }
}

// The mode loop of the eigenmode passes: the listed plots of each mode on its eigenvector
// (level-3 items and deformed-grid bases made anew per mode), then those of no mode, still on
// the last mode. Returns the drawn plots in that order.
namespace {

LVector draw_modes(PDEData& problem, const LVector& list, PassEvaluators& evals, uint8_t new_frame, bool check) {
  const int modes = problem.eigu ? std::min(problem.settings.MODES, problem.eigu->count) : 0;
  LVector drawn;
  auto draw_mode = [&](int m) {
    for (int i = 1; i <= list.length; ++i) {
      Plot* plot = plot_of(problem, list[i]);
      if (!plot || plot->mode != m) continue;
      if (check) check_drawable(*plot);
      plot->do_plot(new_frame, evals.first, evals.second);
      problem.progress.increment();
      drawn.push(list[i]);
    }
  };
  for (int m = 1; m <= modes; ++m) {
    problem.current_mode = m;
    invalidate_mode_items(problem);
    if (problem.plotbase_list) PlotBase::invalidate_ongrids(*problem.plotbase_list);
    draw_mode(m);
  }
  draw_mode(0);
  return drawn;
}

}  // namespace

void show_eig_plots(PDEData& problem) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_eig_plots");
  PassEvaluators evals(problem);
  PlotLock lock(problem, "show_eig_plots", problem.plots.length);
  show_group(problem, false);
  eig_list(problem, 1);
  const LVector& list = problem.plots;
  get_mesh_list(problem, list, "Plots", evals.first);
  const LVector drawn = draw_modes(problem, list, evals, 1, true);
  problem.current_mode = 1;
  // The group is written once every page is drawn: the eigenvalue page first, then the plots.
  record_group(problem, drawn, drawn.length + 1, eig_page(problem));
  if (problem.settings.PAUSEPLOTS) Dialog::askok(nullptr, problem.problem_name, pause_text);
}

void do_exports(PDEData& problem, const LVector& list) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::do_exports");
  PassEvaluators evals(problem);
  if (!problem.eigenvalue_problem) {
    for (int i = 1; i <= list.length; ++i)
      if (Plot* plot = plot_of(problem, list[i])) plot->do_plot(1, evals.first, evals.second);
    return;
  }
  const int modes = static_cast<int>(problem.eigen_real.size()) - 1;
  for (int m = 1; m <= modes; ++m) {
    problem.current_mode = m;
    invalidate_mode_items(problem);
    for (int i = 1; i <= list.length; ++i) {
      Plot* plot = plot_of(problem, list[i]);
      if (!plot || plot->mode != m) continue;
      Plot* source = const_cast<Plot*>(plot->source);
      auto* copy = dynamic_cast<DataExport*>(plot);
      auto* original = dynamic_cast<DataExport*>(source);
      if (source) {
        // A per-mode copy continues its source's file: the open netCDF writer, the frame
        // count and the name.
        if (copy && original) {
          copy->cdf_writer = original->cdf_writer;
          original->cdf_writer = nullptr;
        }
        plot->sequence = source->sequence;
        plot->file_name = source->file_name;
      }
      plot->do_plot(1, evals.first, evals.second);
      if (source) {
        source->sequence = plot->sequence;
        if (copy && original) {
          original->cdf_writer = copy->cdf_writer;
          copy->cdf_writer = nullptr;
        }
      }
    }
  }
}

void get_mesh_list(PDEData& problem, const LVector& list, const char* label, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::get_mesh_list");
  const int n = list.length;
  problem.mesh_bases.resize(0, n);
  if (problem.mesh_dims.length < n) problem.mesh_dims.resize(n, n);
  problem.mesh_dims.length = n;
  problem.mesh_base_plots.resize_all(n, 0);
  for (int i = 1; i <= n; ++i) {
    Plot* plot = plot_of(problem, list[i]);
    if (!plot || !plot->plotbase) continue;
    const int kind = plot->kind;
    int dims = 0;
    if (kind == kind_elevation || kind == kind_grid1d) dims = 1;
    if (kind == kind_grid2 || kind == kind_contour || kind == kind_surface || kind == kind_vector)
      dims = 2;
    if (dims == 0) continue;
    PlotBase& base = *plot->plotbase;
    if (base.pvalid || (dims == 1 && base.arraygrid) || (dims == 2 && base.matrixgrid)) continue;
    int at = 0;
    for (int k = 1; k <= problem.mesh_bases.length; ++k)
      if (problem.mesh_bases[k] == base.pbasenum) at = k;
    if (at == 0) at = problem.mesh_bases.push(base.pbasenum);
    problem.mesh_dims[at] = dims;
    problem.mesh_base_plots[at].push(list[i]);
  }
  problem.progress.start(label, problem.mesh_bases.length + n);
  // With PREPLOT the bases are built here, before any plot is drawn (on the worker team with
  // DOPLOTTHREADS); otherwise every plot builds its own mesh when it is drawn.
  if (problem.settings.PREPLOT)
    build_mesh_list(problem, problem.settings.DOPLOTTHREADS ? problem.team : nullptr, eval);
}

void status_line(PDEData& problem, BString& text, BString& work) {
  text.concat(problem.problem_name, ":  ");
  char buffer[64];
  if (problem.time_dependent) {
    std::snprintf(buffer, sizeof buffer, "Cycle=%d", problem.cycle);
    text.append_text(buffer);
    format_significant(work, 6, false, true, problem.time);
    text.append_text("  Time=");
    text.append(work);
    format_significant(work, 6, false, true, problem.dt_try);
    text.append_text("  dt=");
    text.append(work);
  } else {
    std::snprintf(buffer, sizeof buffer, "Grid#%d", problem.grid);
    text.append_text(buffer);
  }
  const CoreMesh* mesh = problem.mesh;
  std::snprintf(buffer, sizeof buffer, "  P%d  Nodes=%d Cells=%d", mesh ? mesh->order : 0,
                mesh ? mesh->nnodes : 0, mesh ? mesh->ncells : 0);
  text.append_text(buffer);
  format_significant(work, 6, true, false, problem.rms_error);
  text.append_text(" RMS Err=");
  text.append(work);
}

// Eigenmode monitors are not drawn yet: the passes go on without them.
void show_eig_monitors(PDEData& problem) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_eig_monitors");
  if (problem.monitors.length == 0) return;
  PassEvaluators evals(problem);
  PlotLock lock(problem, "show_eig_monitors", problem.monitors.length);
  show_group(problem, true);
  eig_list(problem, 0);
  get_mesh_list(problem, problem.monitors, "Monitors", evals.first);
  draw_modes(problem, problem.monitors, evals, problem.settings.HARDMONITOR ? 1 : 0, false);
  problem.current_mode = 1;
}

}  // namespace DoPlot
