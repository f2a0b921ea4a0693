// The steady-state driver: grid passes that solve the equation sets on the current mesh,
// measure the spatial error and refine, until the error limit is met, the mesh stops changing
// or the regrid limit is reached; then the FINALLY set once on the final mesh.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"
#include "refine/CoreRefine.h"
#include "solve/CGSolve.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/StageTiming.h"
#include "solve/StatusRows.h"
#include "sparse/SolverStrategy.h"

namespace {

constexpr int finally_kind = 4;
// Stop codes above this end the set loop, the grid loop and skip the FINALLY sets.
constexpr int finish_grid_code = 102;
constexpr int default_gridlimit = 10;
constexpr double default_mergerr = 0.01;
constexpr double default_oversplit = 0.2;
// The selector lists keep DIRECT_LIMIT under this one name.
constexpr const char* direct_limit_setting = "DIRECTLIMIT";
constexpr const char* direct_blimit_setting = "DIRECT_BLIMIT";

using Clock = std::chrono::steady_clock;

// The desktop's history plots of the steady run (null in the console).
StatusPlot* status_plot(PDEData& p, StatusPlot::Kind kind) {
  return p.console || !p.side_panel ? nullptr : SidePanel::plot(p.side_panel, kind);
}

// The convergence plot starts again for each set; the error plot once per run.
void setup_conv_plot(PDEData& p) {
  if (StatusPlot* conv = status_plot(p, StatusPlot::conv_plot)) conv->setup_conv(2, p.errlim * p.settings.OVERSHOOT);
}

void setup_status_plots(PDEData& p) {
  setup_conv_plot(p);
  if (StatusPlot* nodes = status_plot(p, StatusPlot::nodes_plot)) nodes->reset(2);
  if (StatusPlot* error = status_plot(p, StatusPlot::error_plot)) {
    const int traces = p.resolve_items.empty() && p.front_items.empty() ? 2 : 3;
    error->setup_error(traces, p.errlim, p.errlim * p.settings.OVERSHOOT);
  }
}

// The nodes/cells plot's and the error plot's points of a measured pass: the largest and RMS cell errors, and the larger
// of the front and resolve errors when the plot has that trace.
void push_error_points(PDEData& p) {
  // The mesh of the pass on the nodes/cells plot.
  if (StatusPlot* nodes = status_plot(p, StatusPlot::nodes_plot); nodes && p.mesh) {
    nodes->push_next(0, p.mesh->nnodes);
    nodes->push_next(1, p.mesh->ncells);
    nodes->sync();
  }
  StatusPlot* error = status_plot(p, StatusPlot::error_plot);
  if (!error) return;
  error->push_next(0, p.max_error);
  error->push_next(1, p.rms_error);
  if (error->traces() > 2) error->push_next(2, std::max(p.front_error, p.resolve_error));
  error->sync();
}


int elapsed_ms(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

bool timing_on(const PDEData& p) { return p.timing || global_data().timing; }

// A "Timing:" line to the job's debug file.
void timing_line(const PDEData& p, const char* format, int a, int b = 0) {
  if (!timing_on(p)) return;
  ThreadRecord* r = find_thread_record(-1);
  if (!r || !r->debug_file) return;
  fprintf(r->debug_file, format, a, b);
}

bool stopping(const PDEData& p) { return p.stop_code.load() > finish_grid_code; }

int gridlimit(const PDEData& p) { return p.settings.GRIDLIMIT > 0 ? p.settings.GRIDLIMIT : default_gridlimit; }

// Loads set s into the record's active lists; false when it solves no variable.
bool load_set(PDEData& p, int s, bool& nonlinear) {
  if (s < 1 || s > p.groups.count) return false;
  nonlinear = false;
  return EquationGroup::var_eq_lists(p.groups[s], p.equations, p.group_variables, p.group_equations, nonlinear);
}

void solve_set(PDEData& p, Evaluator& E, bool nonlinear, bool first, int position) {
  const CGSolve::Outcome outcome =
      nonlinear ? CGSolve::do_nonlinear(p, E, position) : CGSolve::do_linear(p, first, E, position);
  CGSolve::check_outcome(p, outcome, nonlinear);
}

void validate_all_fits(PDEData& p, Evaluator& E) {
  if (!p.fits || p.fits->count() == 0) return;
  std::vector<int> items;
  for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
  Fit::validate_fits(p, items, E, false);
}

// The evaluator of the run, released on every way out.
struct EvaluatorScope {
  Evaluator* e;
  ~EvaluatorScope() { Evaluator::release_evaluator(e); }
};

// One grid pass over the sets: the iterated block repeats until its values settle.
void solve_sets(PDEData& p, Evaluator& E, const std::vector<int>& order, bool& first) {
  const int n = static_cast<int>(order.size());
  p.status_set = n > 1 ? 1 : 0;
  const bool iterated = !p.iteration_groups.empty();
  int count = 1, restart = 1;
  const int last = iterated ? p.iteration_groups.back() : 0;
  if (iterated) {
    CGSolve::save_iterations(p);
    const auto at = std::find(order.begin(), order.end(), p.iteration_groups.front());
    restart = at != order.end() ? static_cast<int>(at - order.begin()) + 1 : 1;
  }
  for (int i = 1; i <= n;) {
    if (i == 1 && iterated) {
      char line[64];
      snprintf(line, sizeof line, CGSolve::equation_iteration_text, count);
      p.log_elapsed_time(line);
    }
    const Clock::time_point start = Clock::now();
    const int s = order[i - 1];
    if (s >= 1 && s <= p.groups.count && p.groups[s].kind == finally_kind) {
      ++i;
      continue;
    }
    bool nonlinear = false;
    if (load_set(p, s, nonlinear)) {
      if (i > 1) p.status_set = i;
      setup_conv_plot(p);
      Fit::invalidate_fits(p, 3, false);
      solve_set(p, E, nonlinear, first, i);
    }
    if (stopping(p)) break;
    if (iterated && s == last) {
      const double change = CGSolve::compare_iterations(p);
      if (change > p.errlim) {
        if (count < CGSolve::equation_iteration_limit) {
          CGSolve::save_iterations(p);
          ++count;
          first = false;
          i = restart;
          continue;
        }
        // An unattended run must not loop for ever on a block that never settles.
        BString value;
        value.set_real(change);
        char line[256];
        snprintf(line, sizeof line, CGSolve::iteration_limit_text, count, value.c_str());
        p.log_elapsed_time(line);
      }
    }
    timing_line(p, CGSolve::set_timing_text, i, elapsed_ms(start));
    ++i;
  }
  p.status_set = 0;
}

// The spatial error of the pass; returns the combined error the regrid decision reads.
double measure_pass(PDEData& p, Evaluator& E, const std::vector<int>& order) {
  const StageTiming timing(p, "Stage Measure");
  NVector groups;
  for (int s : order) groups.push(s);
  p.rms_error = Measure::measure_ss(p, *p.current_solution, false, &groups, 1.0);
  p.max_error = Measure::max_measure(*p.mesh);
  p.measured_grid = p.grid;
  if (!p.front_items.empty()) p.front_error = Measure::map_fronts(p, E);
  if (!p.resolve_items.empty()) p.resolve_error = Measure::resolve(p, E);
  return std::max({p.rms_error, p.front_error, p.resolve_error});
}

void final_set(PDEData& p, Evaluator& E, const std::vector<int>& order) {
  CGSolve::ss_status(p);
  NVector set;
  for (int s : order) set.push(s);
  bool nonlinear = false;
  if (!p.groups.first_kind4(set, p.equations, p.group_variables, p.group_equations, nonlinear)) return;
  if (stopping(p)) return;
  const Clock::time_point start = Clock::now();
  setup_conv_plot(p);
  p.status_set = -1;
  solve_set(p, E, nonlinear, false, static_cast<int>(order.size()));
  p.status_set = 0;
  CGSolve::ss_status(p);
  timing_line(p, CGSolve::final_timing_text, elapsed_ms(start));
}

}  // namespace

// The script's solver selections (SELECT ORTHOMIN ... FGMRES, NOPRECON ... BLOCKPRECON,
// CG_COPY ... CG_ONE, DIRECT, MKL, DIRECTLIMIT, DIRECT_BLIMIT) as the selector lists hold
// them, the last of each kind winning. Without them the job's strategy keeps its automatic
// choice and its limits.
void CGSolve::apply_solver_selections(const PDEData& p, SolverStrategy& strategy) {
  const SelectorSettings& s = p.settings;
  strategy.Method = static_cast<int>(s.loaded(SelectorSettings::method_setting, strategy.Method));
  strategy.Precon = static_cast<int>(s.loaded(SelectorSettings::precondition_setting, strategy.Precon));
  strategy.RT = static_cast<int>(s.loaded(SelectorSettings::start_setting, strategy.RT));
  strategy.direct = s.loaded(SelectorSettings::direct_setting, strategy.direct) != 0;
  strategy.MKL = s.loaded(SelectorSettings::mkl_setting, strategy.MKL) != 0;
  strategy.directlimit = static_cast<int32_t>(s.loaded(direct_limit_setting, strategy.directlimit));
  strategy.directblimit = static_cast<int32_t>(s.loaded(direct_blimit_setting, strategy.directblimit));
}

void SolveRelease::operator()(MasterMatrix* matrix) const { delete matrix; }
void SolveRelease::operator()(SolverStrategy* strategy) const { delete strategy; }

MasterMatrix& CGSolve::job_master(PDEData& p) {
  if (p.master) return *p.master;
  // No random table: the job's is seeded from the clock, and a random shadow drawn from it
  // would make the same script converge to different bits on every run.
  if (!p.own_strategy) p.own_strategy.reset(new SolverStrategy(nullptr, &p.service_team));
  if (!p.own_master) p.own_master.reset(new MasterMatrix());
  p.own_master->set_strategy(*p.own_strategy);
  p.master = p.own_master.get();
  return *p.master;
}

// The status table of the steady driver: cleared and appended as one, under the line lock.
void CGSolve::ss_status(PDEData& p) {
  // The run-status panel belongs to the desktop program; the console program has none.
  if (p.console || !p.side_panel) return;
  void* panel = p.side_panel;
  PDEData::SteadyRows& rows = p.ss_rows;
  rows = PDEData::SteadyRows{};
  SidePanel::lock(panel, "PDEData::ss_status");
  SidePanel::clear_lines(panel, 1, true);
  status_rows::head_lines(p, panel, rows);
  rows.grid = SidePanel::report(panel, 0, "Grid", p.grid, true);
  status_rows::mesh_lines(p, panel, rows);
  rows.rms = SidePanel::report(panel, 0, "RMS Xerr", p.rms_error, true);
  const MaxErrRecord& largest = p.max_space_error;
  if (largest.tag != 'x') {
    char label[32];
    snprintf(label, sizeof label, "Max Xerr(%c%d)", largest.tag == 'G' ? 'G' : 'V', largest.second);
    rows.max = SidePanel::report(panel, 0, label, largest.error, true);
  }
  if (!p.resolve_items.empty()) rows.resolve = SidePanel::report(panel, 0, "Resolve Err", p.resolve_error, true);
  if (p.table_error) rows.table = SidePanel::report(panel, 0, "TABLE RANGE Error", "", true);
  if (p.status_set == 0) rows.set = SidePanel::report(panel, 0, "", "", true);
  else if (p.status_set < 0) rows.set = SidePanel::report(panel, 0, "Final set", "", true);
  else rows.set = SidePanel::report(panel, 0, "PDE set", p.status_set, true);
  SidePanel::unlock(panel, "PDEData::ss_status");
}

bool CGSolve::warngrid(PDEData& p, int cells_over, int limit, double max_error) {
  BString value;
  value.set_real(max_error);
  char text[512];
  snprintf(text, sizeof text, warngrid_text, limit, cells_over, value.c_str());
  (void)p;
  return Dialog::askyesno(text, true);
}

int CGSolve::split_check(PDEData& p) {
  TRACE_ROUTINE("CGSolve::split_check");
  const Clock::time_point start = Clock::now();
  SelectorSettings& s = p.settings;
  CompMesh& mesh = *p.mesh;
  if (s.MERGERR < 0) s.MERGERR = default_mergerr;
  const double xerrlim = p.xerrlim;
  const int m = CoreRefine::count_refine_cells(mesh, mesh.measure, xerrlim, 0);
  if (m <= 0) return m;
  if (p.grid >= p.working_gridlimit) {
    // Batch and quiet runs never wait for an answer: they stop refining here.
    if (!p.batch && !p.quiet && warngrid(p, m, p.working_gridlimit, p.max_error))
      p.working_gridlimit += gridlimit(p);
    if (p.grid >= p.working_gridlimit) {
      p.log_elapsed_time(grid_limit_text);
      return m;
    }
  }
  int live = 0;
  for (int c = 1; c <= mesh.ncells; ++c) live += mesh.cell_live(c) ? 1 : 0;
  const double oversplit = s.OVERSPLIT > 0 ? s.OVERSPLIT : default_oversplit;
  const double split_limit = m < live / 20 ? xerrlim * oversplit : xerrlim;
  const double merge_limit = xerrlim * s.MERGERR;
  const int c = mesh.refine(s.CELL_LIMIT, s.CELLMERGE != 0, split_limit, merge_limit);
  if (c > 0) {
    if (!p.console) p.progress.start("Status Mesh", 100);
    DoPlot::redraw_status_mesh(p);
    if (!p.console) p.progress.idle();
    Fit::invalidate_fits(p, 1, false);
    mesh.clear_edge_lists();
    if (p.plotbase_list) PlotBase::invalidate_plotmeshes(*p.plotbase_list);
    ss_status(p);
  }
  timing_line(p, split_timing_text, elapsed_ms(start));
  return c;
}

int CGSolve::ss_shell(PDEData& p, const std::vector<int>& order, bool plots) {
  TRACE_ROUTINE("CGSolve::ss_shell");
  if (!p.mesh || !p.current_solution) uncle("The steady driver without a mesh or a solution");
  platform::guarded(trace_name, [&] {
    EvaluatorScope scope{Evaluator::get_mesh_evaluator(*p.mesh, p.current_solution, -1, p.current_time)};
    Evaluator& E = *scope.e;
    MasterMatrix& master = job_master(p);
    // The names go to the strategy before the matrix copies them: the solver messages and a
    // singular row's report name the variables.
    BStringVector names;
    for (int v = 1; v <= p.variables.count(); ++v) names.push(p.variables[v].name);
    if (master.strategy) {
      master.strategy->set_vnames(names);
      apply_solver_selections(p, *master.strategy);
      master.set_strategy(*master.strategy);
    }
    if (!p.console) p.progress.start("Start SS", 10);
    setup_status_plots(p);
    p.status_set = 0;
    p.grid = 0;
    p.measured_grid = 0;
    p.front_error = p.resolve_error = 0;
    p.working_gridlimit = gridlimit(p);
    if (!p.iteration_groups.empty()) analyze_iterations(p);
    bool first = true;
    for (;;) {
      ++p.grid;
      master.fallback_count = 0;
      ss_status(p);
      validate_all_fits(p, E);
      solve_sets(p, E, order, first);
      Fit::invalidate_fits(p, 3, false);
      p.monitor_time = DoPlot::show_monitors(p, p.monitors, 0);
      const double combined = measure_pass(p, E, order);
      ss_status(p);
      p.log_gridstep();
      push_error_points(p);
      if (plots) DoPlot::show_plots(p, p.plots);
      int r = 0;
      if (p.working_regrid && !stopping(p) && (combined > p.errlim || p.max_error > 10 * p.errlim)) {
        r = split_check(p);
        // The new mesh needs its boundary conditions tabulated and its coefficients mapped.
        if (r > 0) p.bc_tabulated = p.active_mapped = 0;
      }
      p.test_interrupt(-1);
      if (r > 0 && p.grid < p.working_gridlimit && !stopping(p)) {
        first = false;
        continue;
      }
      break;
    }
    final_set(p, E, order);
  });
  return PDESolved;
}
