// Settings, set-up, checked solves, monitors and log lines shared by the steady iterations.
#include "solve/IterationSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/BString.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "plot/DoPlot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"
#include "solve/CGSolve.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/StageTiming.h"
#include "sparse/KrylovKernels.h"
#include "sparse/SparseCG.h"

namespace {
constexpr const char* direct_label = "Direct";
}  // namespace

namespace iteration {

double xerrlim(const PDEData& p) { return p.xerrlim; }

MasterMatrix& master(PDEData& p) {
  if (!p.master) uncle("Steady iteration without a master matrix");
  return *p.master;
}

SolutionSet& uset(PDEData& p) {
  if (!p.current_solution) uncle("Steady iteration without a current solution");
  return *p.current_solution;
}

Settings common_setup(PDEData& p) {
  TRACE_ROUTINE("CGSolve::common_setup");
  const SelectorSettings& s = p.settings;
  p.time_residual = 0;
  p.full_residual = 1;
  Settings out;
  out.target = xerrlim(p) * 0.001;
  out.tolerance = xerrlim(p) * (s.OVERSHOOT > 0 ? s.OVERSHOOT : 0.0001);
  out.newton_steps = s.NEWTON > 0 ? s.NEWTON : 40;
  out.linear_steps = s.LINUPDATE;
  out.degrade = s.DEGRADECG < 0 ? 100 : s.DEGRADECG;
  CGSolve::Assembly& a = CGSolve::assembly();
  a.map(p);
  p.clear_table_error();
  MasterMatrix& m = master(p);
  out.limit = s.ITERATE >= 1 ? s.ITERATE : static_cast<int>(std::floor(std::sqrt(static_cast<double>(m.nT)))) + 2000;
  if (!m.strategy) uncle("Steady iteration without a solver strategy");
  m.strategy->set_limits(out.limit, out.tolerance, 0);
  SolutionSet& set = uset(p);
  a.build_matrix(p, set);
  a.build_residual(p, set, true, true);
  return out;
}

double error_scale(const PDEData& p, int v) {
  if (!p.ranges) return 1;
  const int nf = p.variable_count;
  const DVector& scales = v <= nf ? p.ranges->field_scales : p.ranges->global_scales;
  const int i = v <= nf ? v : v - nf;
  return i >= 1 && i <= scales.length && scales[i] > 0 ? scales[i] : 1;
}

bool has_nan(const DVector& v) { return non_finite_row(v) != 0; }

int non_finite_row(const DVector& v) {
  for (int i = 1; i <= v.length; ++i)
    if (!std::isfinite(v[i])) return i;
  return 0;
}

std::string set_variables(const PDEData& p) {
  std::string names;
  for (int i = 1; i <= p.group_variables.length; ++i) {
    const int v = p.group_variables[i];
    if (v < 1 || v > p.variables.count()) continue;
    if (!names.empty()) names += ", ";
    names += p.variables[v].name.c_str();
  }
  return names.empty() ? std::string("the equations") : names;
}

const char* solver_label(const MasterMatrix& m) { return m.solver.label(); }
int solver_iterations(const MasterMatrix& m) { return m.solver.iterations(); }

namespace {

// Below this ||T U|| / (||T|| ||U||) the increment lies (to rounding) in the null space of
// T: the system is singular, and an increment that large means it has no solution.
constexpr double singular_ratio = 1e-12;

// A row of the variable of U's largest magnitude when U is (to rounding) a null vector of
// T, else 0. A solvable system gives at least 1/cond(T); a singular one whose right side
// leaves the range of T gives an increment that the solver blew up along the null space until
// rounding held it.
int null_increment_row(const MasterMatrix& m) {
  if (m.nT <= 0 || m.U.length < m.nT) return 0;
  int row = 0;
  double largest = 0;
  for (int i = 1; i <= m.nT; ++i)
    if (std::fabs(m.U[i]) > largest) {
      largest = std::fabs(m.U[i]);
      row = i;
    }
  const double size = m.Tmx.norm_inf();
  if (largest == 0 || size == 0) return 0;
  DVector TU;
  m.Tmx.mv(TU, m.U);
  double image = 0;
  for (int i = 1; i <= TU.length; ++i) image = std::max(image, std::fabs(TU[i]));
  if (image > singular_ratio * size * largest) return 0;
  // A null vector spreads over its variable's rows (a free level is the same at every row),
  // so the variable's first row names it the same way whichever entry rounding made largest.
  const int v = row <= m.row_variable.length ? m.row_variable[row] : 0;
  for (int i = 1; v > 0 && i <= m.nT && i <= m.row_variable.length; ++i)
    if (m.row_variable[i] == v) return i;
  return row;
}

// Ends the run: the singular matrix named by its row and variable.
[[noreturn]] void stop_singular(const MasterMatrix& m, int row) {
  char matrix[256], text[600];
  m.singular_text(row, matrix, sizeof matrix);
  const char* name = m.row_variable_name(row);
  snprintf(text, sizeof text, CGSolve::singular_solution_text, matrix, *name ? name : "a variable");
  throw RTException(text, stop_exec);
}

}  // namespace

double checked_solve(PDEData& p, const char* driver, int step, int* solve_result) {
  MasterMatrix& m = master(p);
  const int digits = p.settings.print_matrix > 0 ? p.settings.print_matrix : 10;
  int result = 0;
  {
    const StageTiming timing(p, "Stage Linear Solve");
    result = m.solve(p.settings.print_matrix > 0, digits);
  }
  if (solve_result) *solve_result = result;
  char text[512];
  if (result < 0) {
    if (m.singular_row > 0) stop_singular(m, m.singular_row);
    const char* reason = std::strcmp(solver_label(m), direct_label) == 0 ? "Direct solve failed"
                                                                         : cg_status_name(m.solver.status());
    snprintf(text, sizeof text, CGSolve::failed_solve_text, driver, step, p.grid, set_variables(p).c_str(), reason);
  } else if (const int row = non_finite_row(m.U)) {
    const char* name = m.row_variable_name(row);
    snprintf(text, sizeof text, CGSolve::bad_increment_text, driver, step, p.grid,
             *name ? name : set_variables(p).c_str());
  } else {
    // The first solve of an iteration finds the whole solution (or the whole first Newton
    // step): one that only a null vector of the matrix can hold has no solution. Later steps
    // are corrections of rounding size, whose direction says nothing.
    if (step == 1)
      if (const int row = null_increment_row(m)) stop_singular(m, row);
    // A direct solve, or a Krylov solve of a zero right side, leaves no Xnorm of its own:
    // measure its increment as the Krylov driver measures its iterate, so the stop tests
    // read this solve's size.
    if (std::strcmp(solver_label(m), direct_label) == 0 || solver_iterations(m) == 0) {
      const int rows = m.solver.norm_rows() > 0 ? m.solver.norm_rows() : m.nT;
      m.last_xnorm = krylov_kernels::norm_mean(m.U, 4, rows, nullptr);
      return m.last_xnorm;
    }
    return m.solver.Xnorm();
  }
  // The increment is never applied: the set keeps the last values that were numbers.
  log_line(p, text);
  throw RTException(text, stop_exec);
}

MonitorClock::MonitorClock(const PDEData& p)
    : interval(static_cast<unsigned>(std::max(p.settings.DEADTIME, p.monitor_time))) {}

void MonitorClock::draw(PDEData& p) {
  const int spent = DoPlot::show_monitors(p, p.monitors, interval);
  if (spent > 0) {
    interval = std::max(interval, static_cast<unsigned>(spent));
    p.monitor_time = std::max(p.monitor_time, spent);
  }
}

void log_line(PDEData& p, const char* text) { p.log_elapsed_time(text); }

void debug_line(bool flush, const char* format, ...) {
  ThreadRecord* r = find_thread_record(-1);
  FILE* file = r ? r->debug_file : nullptr;
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  if (flush) fflush(file);
}

void step_mark(PDEData& p) {
  if (p.console) p.console_progress();
}

void show_step(PDEData& p, const char* row_label, int k, double e) {
  void* panel = p.console ? nullptr : p.side_panel;
  if (!panel) return;
  if (StatusPlot* conv = SidePanel::plot(panel, StatusPlot::conv_plot)) {
    char title[48];
    snprintf(title, sizeof title, "log Convergence(%d)", k);
    conv->rename(title);
    conv->push_next(1, e);
    conv->sync();
  }
  PDEData::SteadyRows& rows = p.ss_rows;
  if (rows.iteration == 0 || SidePanel::report(panel, rows.iteration, row_label, k, false) == 0)
    rows.iteration = SidePanel::report(panel, 0, row_label, k, false);
  if (p.elapsed_row.load() > 0) p.status_times(p.elapsed_row.load(), 0);
  if (rows.memory > 0 && p.job_memory_kib) SidePanel::report(panel, rows.memory, p.job_memory_kib(), false);
}

void format_value(char* out, int size, double x) {
  BString text;
  text.set_real(x);
  snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

}  // namespace iteration
