// The Newton iteration of a steady equation set: each step assembles the Jacobian and the
// residual of the current iterate, solves for the full increment and lets the line search
// take the damped part of it, until the relative increments fall below a thousandth of the
// error limit.
#include <cmath>
#include <cstdio>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "plot/PlotBase.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"

namespace {
constexpr const char* driver_name = "Newton";
constexpr double first_min_fraction = 0.001;

// Solves for the increment and returns (T^T R) . U of the scaled system, taken before the
// increment is unscaled: the merit's slope along the step is minus that.
double solve_increment(PDEData& p, int step) {
  MasterMatrix& m = iteration::master(p);
  iteration::checked_solve(p, driver_name, step);
  DVector TtR;
  m.Tmx.mtv(TtR, m.RHS);
  const double g = TtR.dot(m.U, m.nT);
  m.unscale_solution();
  return g;
}

// After the line search: a merit that is not a number ends the iteration (a merit test
// would read it as 0 and stop solving).
void check_merit(PDEData& p, int step) {
  if (std::isfinite(p.merit)) return;
  char text[512];
  snprintf(text, sizeof text, CGSolve::bad_merit_text, driver_name, step, p.grid, iteration::set_variables(p).c_str());
  iteration::log_line(p, text);
  throw RTException(text, stop_exec);
}

void log_step(PDEData& p, int s, int k, double c) {
  const MasterMatrix& m = iteration::master(p);
  const int its = iteration::solver_iterations(m);
  char value[64], line[256];
  iteration::format_value(value, sizeof value, c);
  snprintf(line, sizeof line, CGSolve::newton_step_text, s, k, value, its == 0 ? "Direct" : iteration::solver_label(m),
           its);
  iteration::log_line(p, line);
  iteration::show_step(p, "Newton Step", k, c);
}

void invalidate_ongrids(PDEData& p) {
  if (p.plotbase_list) PlotBase::invalidate_ongrids(*p.plotbase_list);
}
}  // namespace

CGSolve::Outcome CGSolve::do_nonlinear(PDEData& p, Evaluator& E, int s) {
  TRACE_ROUTINE("CGSolve::do_nonlinear");
  Outcome outcome;
  platform::guarded(trace_name, [&] {
    const iteration::Settings settings = iteration::common_setup(p);
    MasterMatrix& m = iteration::master(p);
    SolutionSet& set = iteration::uset(p);
    const bool flush = p.getdbflag("FFLUSH") != 0;
    p.merit = res_norm(p);
    iteration::MonitorClock monitors(p);

    // The first step takes a smaller minimum fraction and measures the ranges after its
    // update; the first convergence test comes after the second step.
    iteration::step_mark(p);
    double g = solve_increment(p, 1);
    nlupdate(p, first_min_fraction, E, g);
    check_merit(p, 1);
    Measure::get_range(p, set);
    double c = convergence(p);
    log_step(p, s, 1, c);
    iteration::debug_line(true, newton_first_debug_text, 1, settings.newton_steps, p.merit);
    outcome.steps = 1;
    outcome.error = c;
    outcome.target = settings.target;
    if (p.stop_code.load() > 103) return;

    for (int k = 2;; ++k) {
      monitors.draw(p);
      iteration::step_mark(p);
      if (p.merit > 0) {
        Assembly& a = assembly();
        a.build_matrix(p, set);
        a.build_residual(p, set, true, true);
        // The line search compares its trials with the merit of this residual: the assembly
        // may have rescaled the system since the last trial's merit was taken.
        p.merit = res_norm(p);
        const double t = settings.degrade > 0 && c > 0 ? settings.degrade * settings.target / c * settings.tolerance
                                                      : settings.tolerance;
        m.strategy->set_limits(settings.limit, t, 0);
        g = solve_increment(p, k);
        nlupdate(p, p.settings.NRMINSTEP, E, g);
        check_merit(p, k);
      }
      c = convergence(p);
      log_step(p, s, k, c);
      p.test_interrupt(-1);
      iteration::debug_line(flush, newton_debug_text, k, c, p.merit, iteration::solver_label(m));
      invalidate_ongrids(p);
      outcome.steps = k;
      outcome.error = c;
      if (!(c > settings.target && k < settings.newton_steps && p.stop_code.load() <= 103)) break;
    }
    // The step limit ended the iteration above the target, unless the residual vanished.
    outcome.converged = c <= settings.target || p.merit == 0 || p.stop_code.load() > 103;
  });
  return outcome;
}
