// The start-up of a time run: the first step taken twice, as two backward-Euler half steps
// and as one second-order step over the same levels, and their difference taken as the
// error estimate; the half step shrinks until that estimate meets TERRLIM.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "plot/DoPlot.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"

namespace {

constexpr int finish_step_code = 102;

bool stopping(const PDEData& p) { return p.stop_code.load() > finish_step_code; }

FILE* debug_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->debug_file : nullptr;
}

// Restores the Newton limit of the run on every way out.
struct NewtonScope {
  PDEData& p;
  int saved;
  ~NewtonScope() { p.newton_count = saved; }
};

// a = 2a - b over the values, rates and globals of two sets of the same layout.
void extrapolate_halves(SolutionSet& a, const SolutionSet& b) {
  auto combine = [](DVector& x, const DVector& y) {
    for (int j = 1; j <= x.length && j <= y.length; ++j) x[j] = 2 * x[j] - y[j];
  };
  for (int v = 1; v <= a.nodal.length && v <= b.nodal.length; ++v) combine(a.nodal[v], b.nodal[v]);
  for (int v = 1; v <= a.nodal_rates.length && v <= b.nodal_rates.length; ++v)
    combine(a.nodal_rates[v], b.nodal_rates[v]);
  combine(a.global_values, b.global_values);
  combine(a.global_rates, b.global_rates);
}

// A third-order run keeps the start-up's first level to second order: the backward-Euler
// level at t0 + h (local error of order h^2, which a third-order run would carry to its end
// and which limits it to second order at fixed steps) is replaced by the extrapolation
// 2 u(h/2, h/2) - u(h) of two half-length Euler steps against the one kept (local error of
// order h^3), and the second level is solved again by the second-order step from it. On
// entry "usetm" holds the start, "usetn" the Euler level at t0 + h and the times are those of
// the accepted start-up; "usetl" is free. False when a stop request ended it.
bool sharpen_first_level(PDEData& p, Evaluator& E, double start, double h) {
  const double kept_try = p.dt_try;
  p.usetl->copy_from(*p.usetn, nullptr);
  for (int half = 0; half < 2; ++half) {
    p.time_now = start + 0.5 * h * half;
    p.time_new = p.time_now + 0.5 * h;
    p.dt_try = p.dt_last = 0.5 * h;
    if (half == 0) p.usetn->copy_from(*p.usetm, nullptr);
    else p.usetn->copy_from(*p.uset, nullptr);
    p.uset->copy_from(*p.usetn, nullptr);
    E.set_solution(p.uset.get(), p.time_new);
    TimeSolve::singlestep(p, 1, E);
    TimeSolve::set_udot(p, 1);
    if (stopping(p)) return false;
  }
  extrapolate_halves(*p.uset, *p.usetl);
  p.usetn->copy_from(*p.uset, nullptr);
  p.time_prev = p.time_prev2 = start;
  p.time_now = start + h;
  p.time_new = start + 2 * h;
  p.dt_try = p.dt_last = h;
  TimeSolve::set_udot(p, 2);
  E.set_solution(p.uset.get(), p.time_new);
  TimeSolve::singlestep(p, 2, E);
  TimeSolve::set_udot(p, 2);
  if (stopping(p)) return false;
  p.dt_try = kept_try;
  return true;
}

void time_integrals(PDEData& p, Evaluator& E, SolutionSet* set, double t0, double t1) {
  if (!p.fits || p.fits->count() == 0) return;
  std::vector<int> items;
  for (int i = 1; i <= p.fits->count(); ++i) items.push_back(i);
  E.set_solution(set, t1);
  Fit::update_time_integrals(p, items, E, t0, t1);
}

}  // namespace

namespace TimeSolve {

bool startup(PDEData& p, RunState& run, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::startup");
  const double start = p.time_now;
  p.usetm->copy_from(*p.uset, nullptr);
  p.usetn->copy_from(*p.uset, nullptr);
  NewtonScope newton{p, p.newton_count};
  p.newton_count = 5;
  p.time_prev = p.time_prev2 = start;
  p.dt_last = p.dt_try;
  Measure::get_range(p, *p.uset);
  double h = p.dt_try, previous = h;
  bool retry = false;
  for (;;) {
    p.dt_last = p.dt_next = h;
    p.cycle = 0;
    p.max_time_error = MaxErrRecord{};
    p.time_now = start;
    p.time_new = start + h;
    const bool retried = retry;
    if (retry) {
      if (FILE* f = debug_file()) fputs(startup_retry_text, f);
      log_retry(p, previous, h);
      p.usetn->copy_from(*p.usetm, nullptr);
      p.uset->copy_from(*p.usetm, nullptr);
      if (p.MOVING) follow_motion(p, *p.usetm);
    }
    retry = true;
    previous = h;
    p.dt_try = h;
    check_dt_floor(p);
    // The status panel shows the half step being tried, and one retry line while retrying.
    if (retried)
      tr_retry_rows(p);
    else
      tr_step_rows(p);
    p.solve_failed = 0;
    // First half step.
    if (FILE* f = debug_file()) fprintf(f, startup_half_text, p.time_now, p.time_new, p.dt_try);
    E.set_solution(p.uset.get(), p.time_new);
    const bool solved = singlestep(p, 1, E);
    if (stopping(p)) return false;
    if (!solved && !p.settings.fixed_step) {
      h = 0.1 * p.dt_try;
      continue;
    }
    set_udot(p, 1);
    reset_dtinit(p, *p.usetm, *p.uset);
    if (p.settings.BUSYMON) show_timeplots(p, 1, true, p.time_new, h);
    p.check_table_error();
    // Second half step from the first one's level.
    p.cycle = 1;
    p.time_now = p.time_new;
    p.time_new += p.dt_try;
    p.usetn->copy_from(*p.uset, nullptr);
    if (FILE* f = debug_file()) fprintf(f, second_half_text, p.time_now, p.time_new, p.dt_try);
    E.set_solution(p.uset.get(), p.time_new);
    singlestep(p, 1, E);
    set_udot(p, 1);
    if (p.settings.BUSYMON) show_timeplots(p, 2, true, p.time_new, h);
    if (stopping(p)) return false;
    p.check_table_error();
    // The second-order step over the same levels, started from the two half steps' result.
    p.cycle = 2;
    p.dt_try = 2 * h;
    p.time_new = start + 2 * h;
    p.usetl->copy_from(*p.uset, nullptr);
    if (FILE* f = debug_file()) fprintf(f, startup_whole_text, p.time_now, p.time_new, p.dt_try);
    p.newMatrix = 1;
    set_udot(p, 2);
    E.set_solution(p.uset.get(), p.time_new);
    singlestep(p, 2, E);
    set_udot(p, 2);
    if (p.settings.BUSYMON) show_timeplots(p, 2, true, p.time_new, h);
    if (stopping(p)) return false;
    p.check_table_error();
    // The difference of the two results ("usetl" - "uset"), fields and globals alike.
    ErrorCoefficients difference;
    difference.c_new = -1;
    difference.c_prev2 = 1;
    const double error = level_error(p, difference, run.norms, E);
    p.rms_time_error = error;
    p.startup_max_time_error = p.max_time_error.error;
    p.dt_try = h;
    if (p.settings.fixed_step || error == 0) break;
    const double d = std::min(h, h * std::sqrt(p.terrlim / error));
    if (std::isfinite(d) && d >= 0.5 * h) {
      p.dt_try = d;
      break;
    }
    h = std::isfinite(d) && d >= 0.1 * h ? 0.5 * h : 0.1 * h;
  }
  if (p.settings.TORDER >= 3 && !sharpen_first_level(p, E, start, previous)) return false;
  E.set_solution(p.uset.get(), p.time_new);
  tmeasure(p, E);
  p.usetl->copy_from(*p.usetm, nullptr);
  p.cycle = p.steps_done = 2;
  time_integrals(p, E, p.usetn.get(), start, start + previous);
  time_integrals(p, E, p.uset.get(), start + previous, start + 2 * previous);
  E.set_solution(p.uset.get(), p.time_new);
  p.current_time = p.time_new;
  tr_status(p);
  log_step(p);
  Fit::invalidate_fits(p, 3, false);
  if (p.MOVING) follow_motion(p, *p.uset);
  if (p.histories.length > 0) DoPlot::history_point(p, p.uset.get(), E, 'T', p.time_new);
  show_timeplots(p, 2, false, p.time_new, p.dt_try);
  return true;
}

}  // namespace TimeSolve
