// The time-dependent driver: the start of the run, the cycles (step length chosen to land on
// plot, critical and end times, one controlled step, errors, logs, due plots, regrid) and
// the ends of the run (end time, HALT condition, stop request).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/PlotBase.h"
#include "plot/PlotTimeList.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"
#include "solve/CGSolve.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/SolveDrivers.h"
#include "solve/StageTiming.h"
#include "solve/StepMatrices.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"
#include "sparse/SolverStrategy.h"

namespace {

// Stop codes above this end the step and the loop; above stop_now_code every plot is due.
constexpr int finish_step_code = 102;
constexpr int stop_now_code = 107;
constexpr double default_mergerr = 0.01;
constexpr const char* console_mark = "<00>";

bool stopping(const PDEData& p) { return p.stop_code.load() > finish_step_code; }

FILE* debug_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->debug_file : nullptr;
}

// The linear solver's limits: SELECT ITERATE, else sqrt(unknowns) + 1000 iterations; the
// relative tolerance OVERSHOOT x XERRLIM.
void set_solver_limits(PDEData& p, double absolute) {
  MasterMatrix& m = CGSolve::job_master(p);
  if (!m.strategy) return;
  int limit = p.settings.ITERATE;
  if (limit <= 0) {
    const int unknowns = p.mesh ? p.mesh->meshdof * p.variable_count + p.global_count : p.global_count;
    limit = static_cast<int>(std::sqrt(static_cast<double>(std::max(unknowns, 0)))) + 1000;
  }
  m.strategy->set_limits(limit, p.settings.OVERSHOOT * p.xerrlim, absolute);
}

std::vector<int> all_fits(const PDEData& p) {
  std::vector<int> items;
  if (p.fits)
    for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
  return items;
}

void advance_time_integrals(PDEData& p, Evaluator& E, SolutionSet* set, double t0, double t1) {
  const std::vector<int> items = all_fits(p);
  if (items.empty()) return;
  E.set_solution(set, t1);
  Fit::update_time_integrals(p, items, E, t0, t1);
  E.set_solution(p.uset.get(), p.time_new);
}

void record_history(PDEData& p, Evaluator& E, double t) {
  if (p.histories.length == 0) return;
  E.set_solution(p.uset.get(), t);
  DoPlot::history_point(p, p.uset.get(), E, 'T', t);
}

// The HALT condition's value on the current level (FIT items made valid first).
bool halted(PDEData& p, Evaluator& E) {
  if (p.halt_condition.length < 1 || !p.halt_condition[1] || !p.mesh) return false;
  const std::vector<int> items = all_fits(p);
  E.set_solution(p.uset.get(), p.time_now);
  if (!items.empty()) Fit::validate_fits(p, items, E, false);
  int cell = 1;
  while (cell <= p.mesh->ncells && !p.mesh->cell_live(cell)) ++cell;
  if (cell <= p.mesh->ncells) p.mesh->load_element(*E.cell, cell);
  return E.eval_root(p.halt_condition[1]) != 0;
}

// The sets, items, plot meshes and maps follow a changed mesh.
void follow_new_mesh(PDEData& p) {
  if (p.step_matrices) p.step_matrices->clear();
  DoPlot::redraw_status_mesh(p);
  TimeSolve::size_time(p);
  Fit::invalidate_fits(p, 1, false);
  if (p.plotbase_list) PlotBase::invalidate_plotmeshes(*p.plotbase_list);
  p.mesh->clear_edge_lists();
  p.bc_tabulated = p.active_mapped = 0;
}

// Refines and merges cells by the spatial error of the accepted level; true when the mesh
// changed (the sets, items and maps follow it). Cells above XERRLIM or below the merge limit
// start it.
bool regrid(PDEData& p, bool forced) {
  CompMesh& mesh = *p.mesh;
  SelectorSettings& s = p.settings;
  if (s.MERGERR < 0) s.MERGERR = default_mergerr;
  const double merge_limit = s.MERGERR * p.xerrlim;
  if (CoreRefine::count_refine_cells(mesh, mesh.measure, p.xerrlim, merge_limit) <= 0) return false;
  if (mesh.refine(s.CELL_LIMIT, s.CELLMERGE != 0 && !forced, p.xerrlim, merge_limit) <= 0) return false;
  follow_new_mesh(p);
  return true;
}

// The reconnection of a moving mesh after a step: periodic sides re-paired, the passes of
// swaps, splits, inserts, purges and recentrings, and, when the mesh changed, the carried
// levels straightened, the sets following it and the spatial error measured again. True
// when the mesh changed.
bool reconnect(PDEData& p, Evaluator& E) {
  CompMesh& mesh = *p.mesh;
  const int relinked = mesh.relink_periodics2();
  if (mesh.do_reconnections(&E) <= 0 && relinked == 0) {
    DoPlot::redraw_status_mesh(p);
    return false;
  }
  follow_new_mesh(p);
  TimeSolve::straighten_levels(p);
  E.set_solution(p.uset.get(), p.time_new);
  TimeSolve::tmeasure(p, E);
  return true;
}

// The regrid of SELECT STARTUPREGRID after the start-up: the first two steps' errors refine
// the mesh before the controlled steps begin. With PRINT GRID (or the mesh's debug flag) the
// refined mesh and the values on it go to the job log.
bool startup_regrid(PDEData& p) {
  CompMesh& mesh = *p.mesh;
  SelectorSettings& s = p.settings;
  if (s.MERGERR < 0) s.MERGERR = default_mergerr;
  if (mesh.refine(s.CELL_LIMIT, s.CELLMERGE != 0, p.xerrlim, s.MERGERR * p.xerrlim) <= 0) return false;
  ThreadRecord* r = find_thread_record(-1);
  if (FILE* log = r ? r->log_file : nullptr; log && (s.print_grid || mesh.debug_compmesh)) {
    fprintf(log, "PRINTMESH=%d DBGRID=%d\n", int(s.print_grid), int(mesh.debug_compmesh));
    mesh.print_mesh(log, "REFINED", 0);
    fputs("REGRID UCOF\n", log);
    for (int v = 1; v <= p.uset->nodal.length; ++v) {
      const DVector& u = p.uset->nodal[v];
      for (int j = 1; j <= u.length; ++j) fprintf(log, "%.12g%s", u[j], j % 10 == 0 || j == u.length ? "\n" : " ");
    }
  }
  follow_new_mesh(p);
  return true;
}

LVector as_list(const NVector& v) {
  LVector out;
  for (int k = 1; k <= v.length; ++k) out.push(v[k]);
  return out;
}

struct EvaluatorScope {
  Evaluator* e;
  ~EvaluatorScope() { Evaluator::release_evaluator(e); }
};

}  // namespace

namespace TimeSolve {

double next_plot_time(PDEData& p, double t) {
  double next = p.end_time;
  if (!p.plottime_list) return next;
  PlotTimeList& list = *p.plottime_list;
  for (int i = 1; i <= list.count; ++i) {
    PlotTime& r = list[i];
    if (r.cycle > 0) continue;
    r.next_time = std::max(r.next_time, 1);
    while (r.next_time <= r.times.length && r.times[r.next_time] <= t) ++r.next_time;
    if (r.next_time <= r.times.length) next = std::min(next, r.times[r.next_time]);
  }
  return next;
}

void show_timeplots(PDEData& p, int k, bool monitors_only, double t, double h) {
  TRACE_ROUTINE("TimeSolve::show_timeplots");
  if (!p.plottime_list) return;
  if (p.plotbase_list) PlotBase::invalidate_ongrids(*p.plotbase_list);
  const double limit = t + 0.01 * h;
  const bool all_due = p.stop_code.load() > stop_now_code;
  const double saved_new = p.time_new, saved_current = p.current_time;
  p.time_new = p.current_time = t;
  bool shown = false;
  PlotTimeList& list = *p.plottime_list;
  for (int i = 1; i <= list.count; ++i) {
    PlotTime& r = list[i];
    bool due = all_due;
    if (r.cycle > 0) {
      due = due || k >= r.next_cycle;
    } else {
      r.next_time = std::max(r.next_time, 1);
      if (r.next_time > r.times.length) continue;
      due = due || r.times[r.next_time] < limit;
    }
    bool advance = false;
    if (r.monitor) {
      if (monitors_only) {
        DoPlot::show_monitors(p, as_list(r.plots), 0);
      } else if (due) {
        DoPlot::show_monitors(p, as_list(r.plots), 0);
        advance = shown = true;
      }
    } else if (due) {
      DoPlot::show_plots(p, as_list(r.plots));
      DoPlot::do_exports(p, as_list(r.exports));
      advance = shown = true;
    }
    if (advance) {
      if (r.cycle > 0) {
        r.next_cycle += r.cycle;
      } else {
        ++r.next_time;
        // Times this showing covers already (within 0.01 h) are passed as well.
        while (r.next_time <= r.times.length && r.times[r.next_time] < limit && !all_due) ++r.next_time;
      }
    }
  }
  if (shown && p.settings.AUTOHIST && p.histories.length > 0) DoPlot::show_plots(p, p.histories);
  p.time_new = saved_new;
  p.current_time = saved_current;
}

void forceplots(PDEData& p) {
  if (!p.plottime_list) return;
  PlotTimeList& list = *p.plottime_list;
  for (int i = 1; i <= list.count; ++i) {
    PlotTime& r = list[i];
    if (r.monitor) continue;
    DoPlot::show_plots(p, as_list(r.plots));
    DoPlot::do_exports(p, as_list(r.exports));
  }
  if (p.settings.AUTOHIST && p.histories.length > 0) DoPlot::show_plots(p, p.histories);
}

double controlstep(PDEData& p, RunState& run, Evaluator& E, double h0) {
  TRACE_ROUTINE("TimeSolve::controlstep");
  p.solve_failed = 0;
  double h = h0;
  p.dt_try = h;
  const int torder = std::clamp(p.settings.TORDER, 1, 3);
  bool retried = false;
  for (;;) {
    p.time_new = p.time_now + h;
    if (retried) tr_retry_rows(p);
    if (run.turned_cell > 0 && below_dt_floor(p)) {
      // The steps were cut down to the floor by a mesh that turns over: the run stops, naming
      // the time and the place.
      const DPoint3 g = turned_cell_centre(p, run.turned_cell);
      char text[400];
      snprintf(text, sizeof text, turned_floor_text, run.turned_at, run.turned_cell, g.x, g.y, g.z);
      Fatal_Error(text);
    }
    check_dt_floor(p);
    guess_u(p, std::max(0, std::min(torder, p.steps_done - 1)));
    const int order = std::max(1, std::min(torder, p.steps_done));
    E.set_solution(p.uset.get(), p.time_new);
    singlestep(p, order, E);
    set_udot(p, order);
    if (stopping(p)) return h0;
    double error = 0;
    double d = 0;
    {
      const StageTiming timing(p, "Step Error");
      d = check_dt(p, error, run.norms, E);
    }
    // A step that turns a cell of the moving mesh over has no answer, whatever its error. A
    // reconnected mesh is left to the reconnection after the step: it runs on accepted steps
    // only, and a cell flattened between two of them turns over at any step length.
    double volume = 0;
    const int turned = p.MOVING && p.mesh->moving && !p.reconnect ? turned_cell(p, volume) : 0;
    if (turned > 0) {
      run.turned_cell = turned;
      run.turned_at = p.time_new;
      run.turned_length = h;
      if (FILE* f = debug_file()) fprintf(f, turned_cell_text, p.time_new, turned, volume);
      if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
        fprintf(r->log_file, turned_cell_text, p.time_new, turned, volume);
    }
    const StepChoice choice =
        turned > 0 ? refuse_turned_step(p, h, turned) : decide_step(p, d, h, error, run.smoothed, !run.forced);
    if (choice.accepted) {
      if (h >= run.turned_length) run.turned_cell = 0;
      ++p.steps_done;
      tr_retry_done(p);
      return choice.next;
    }
    p.dt_try = choice.retry;
    run.forced = true;
    retried = true;
    if (FILE* f = debug_file()) fprintf(f, retry_debug_text, p.dt_try);
    log_retry(p, h, p.dt_try);
    if (p.MOVING) follow_motion(p, *p.usetn);
    h = p.dt_try;
    p.solve_failed = 0;
  }
}

int evolve(PDEData* problem) {
  TRACE_ROUTINE("TimeSolve::evolve");
  if (!problem || !problem->mesh || !problem->uset || !problem->usetn || !problem->usetm || !problem->usetl)
    uncle("The time driver without a mesh or its time-level sets");
  PDEData& p = *problem;
  EvaluatorScope scope{Evaluator::get_mesh_evaluator(*p.mesh, p.uset.get(), -1, p.start_time)};
  Evaluator& E = *scope.e;
  MasterMatrix& master = CGSolve::job_master(p);
  if (master.strategy) {
    BStringVector names;
    for (int v = 1; v <= p.variables.count(); ++v) names.push(p.variables[v].name);
    master.strategy->set_vnames(names);
    CGSolve::apply_solver_selections(p, *master.strategy);
    master.set_strategy(*master.strategy);
  }
  RunState run;
  if (p.MOVING) start_motion(p);
  const bool has_variables = p.variable_count + p.global_count > 0;
  p.cycle = 0;
  p.steps_done = 0;
  p.status_set = 0;
  p.time_scales.clear();
  if (p.step_matrices) p.step_matrices->clear();
  double h = p.initial_time_step;
  if (!(h > 0)) h = (p.end_time - p.start_time) * 1e-4;
  if (h == 0) h = 1e-4;
  if (!(h > 0)) Fatal_Error("The time range ends before it starts");
  p.dt_try = p.dt_last = p.dt_next = p.dt_first = h;
  p.time_new = p.time_now = p.time_prev = p.time_prev2 = p.start_time;
  p.current_time = p.start_time;
  for (SolutionSet* set : {p.usetl.get(), p.usetm.get(), p.usetn.get()}) set->copy_from(*p.uset, nullptr);
  size_time(p);
  std::sort(p.critical_times.begin(), p.critical_times.end());
  if (p.console) {
    fputs(console_mark, stdout);
    fflush(stdout);
    // Marks are on the line: a later message starts a line of its own.
    ++p.grid_dots;
  }
  set_solver_limits(p, 0);
  advance_time_integrals(p, E, p.uset.get(), p.start_time, p.start_time);
  record_history(p, E, p.start_time);
  show_timeplots(p, 0, false, p.start_time, p.dt_try);
  {
    const StageTiming timing(p, "Start-up");
    // The panel shows the start-up steps too, so that their retries show their Dt.
    tr_status(p);
    if (has_variables && !startup(p, run, E)) return PDEStop;
  }
  if (has_variables && p.settings.STARTUPREGRID && p.working_regrid && !stopping(p) && startup_regrid(p)) tr_status(p);
  const double first_plot = next_plot_time(p, p.time_now);
  if (first_plot > p.time_now) p.dt_try = std::min(p.dt_try, 0.5 * (first_plot - p.time_now));
  p.dt_next = p.dt_try;
  if (has_variables) set_udot(p, 2);
  if (stopping(p)) return PDEStop;
  if (has_variables) Measure::get_range(p, *p.uset);
  run.smoothed = p.dt_try;
  const StageTiming loop_timing(p, "Stepping Loop");
  for (;;) {
    ++p.cycle;
    tr_status(p);
    p.clear_table_error();
    timeshift(p);
    p.current_time = p.time_now;
    if (halted(p, E)) {
      forceplots(p);
      p.log_elapsed_time((std::string(halt_text) + "\n").c_str());
      if (!p.console && !p.quiet && !global_data().quiet) Dialog::askok(nullptr, halt_title, halt_text, 1, true);
      return PDESolved;
    }
    p.dt_try = p.dt_next;
    double gap = next_plot_time(p, p.time_now) - p.time_now;
    run.forced = false;
    if (gap > 0 && gap < 1.25 * p.dt_next) {
      p.dt_try = gap;
      run.forced = true;
    }
    while (!p.critical_times.empty() && p.critical_times.front() <= p.time_now)
      p.critical_times.erase(p.critical_times.begin());
    if (!p.critical_times.empty() && p.critical_times.front() - p.time_now < 1.25 * p.dt_try) {
      p.dt_try = gap = p.critical_times.front() - p.time_now;
      p.critical_times.erase(p.critical_times.begin());
      run.forced = true;
    }
    if (p.time_limit > 0 && p.dt_try > p.time_limit) p.dt_try = p.dt_next = gap = p.time_limit;
    p.time_new = p.time_now + p.dt_try;
    if (FILE* f = debug_file())
      fprintf(f, cycle_text, p.cycle, p.time_now, p.time_new, p.dt_try, p.mesh->nnodes, p.mesh->ncells,
              p.mesh->meshdof);
    tr_step_rows(p);
    double d = p.dt_try;
    if (has_variables) {
      p.newMatrix = 1;
      Fit::invalidate_fits(p, 3, false);
      set_solver_limits(p, 1e-12);
      d = controlstep(p, run, E, p.dt_try);
      if (stopping(p)) break;
    } else {
      p.dt_next = d;
    }
    if (!p.settings.fixed_step && (!run.forced || d < gap)) p.dt_next = d;
    p.current_time = p.time_new;
    advance_time_integrals(p, E, p.uset.get(), p.time_now, p.time_new);
    if (has_variables) {
      const StageTiming timing(p, "Step Measure");
      E.set_solution(p.uset.get(), p.time_new);
      tmeasure(p, E);
    }
    tr_status(p);
    p.check_table_error();
    {
      const StageTiming timing(p, "Step Log");
      log_step(p);
    }
    Fit::invalidate_fits(p, 3, false);
    {
      const StageTiming timing(p, "Step Plots");
      record_history(p, E, p.time_new);
      show_timeplots(p, p.cycle, false, p.time_new, p.dt_try);
    }
    if (has_variables && p.mesh->moving && p.reconnect) {
      const StageTiming timing(p, "Step Reconnect");
      if (reconnect(p, E)) tr_status(p);
    } else if (has_variables && p.working_regrid && !stopping(p)) {
      const StageTiming timing(p, "Step Regrid");
      if (regrid(p, run.forced)) tr_status(p);
    }
    p.test_interrupt(-1);
    if (!(p.time_new + 1e-4 * p.dt_try <= p.end_time) || stopping(p)) break;
  }
  p.dt_try = p.dt_next;
  tr_status(p);
  if (FILE* f = debug_file(); f && p.step_matrices) {
    fprintf(f, "Kept step matrices: %lld replays, %lld refusals\n", static_cast<long long>(p.step_matrices->replays),
            static_cast<long long>(p.step_matrices->refusals));
    fprintf(f, "Kept step factor: %lld reuses, %lld drifts\n", static_cast<long long>(p.step_matrices->factor_reuses),
            static_cast<long long>(p.step_matrices->factor_drifts));
  }
  return p.stop_code.load() > 0 ? PDEStop : PDESolved;
}

}  // namespace TimeSolve
