// Test helper: a time-dependent script on the structured unit square (PoissonScript) with the
// four time-level sets of the problem record, and a plain driver of the backward-difference
// step around it: per cycle the level shift, then attempts (prediction, step, derivatives,
// time error, decision) until one is accepted; the last step lands on the end time.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eval/BorrowedEvaluator.h"
#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"
#include "support/PoissonScript.h"

struct TimeStepSystem {
  PoissonScript s;
  PDEData& p;
  int cycles = 0, rejections = 0;
  double smoothed = 0;  // the driver's smoothed proposal
  int solver_limit = 0;  // when positive: the linear solver's iteration limit
  std::vector<VNorm> norms;

  TimeStepSystem(const std::string& script, int n, int order) : s(script, n, order), p(s.problem) {
    if (!s.error.empty()) return;
    const int nf = p.variable_count, ng = p.global_count, dof = s.mesh->meshdof;
    SolutionSet* sets[4] = {new SolutionSet(nf, ng, true), new SolutionSet(nf, ng, true),
                            new SolutionSet(nf, ng, true), new SolutionSet(nf, ng, true)};
    p.uset.reset(sets[0]);
    p.usetn.reset(sets[1]);
    p.usetm.reset(sets[2]);
    p.usetl.reset(sets[3]);
    TimeSolve::size_time(p);
    for (SolutionSet* set : sets)
      for (int v = 1; v <= nf; ++v) {
        set->nodal[v].resize(dof, dof);
        set->nodal_rates[v].resize(dof, dof);
      }
    p.older_solutions[0] = p.usetn.get();
    p.older_solutions[1] = p.usetm.get();
    p.older_solutions[2] = p.usetl.get();
    p.current_solution = p.uset.get();
    // Small systems solve directly (the dense solve's cost grows with the cube of the size).
    s.strategy.direct = dof + ng <= 200 ? 1 : 0;
    s.master.set_strategy(s.strategy);
  }

  // Field variable v's initial values (the interpolant of f) in "uset".
  void set_field(int v, const std::function<double(double, double)>& f) {
    s.set_solution(v, f);
    p.uset->nodal[v].copy(s.uset->nodal[v]);
  }

  // Every level takes "uset" at the start time t0; the first step is h; the run starts with
  // one accepted level, so the orders rise 1, 2, 3 with the steps taken.
  void start(double t0, double h) {
    for (SolutionSet* set : {p.usetn.get(), p.usetm.get(), p.usetl.get()}) set->copy_from(*p.uset, nullptr);
    p.time_new = p.time_now = p.time_prev = p.time_prev2 = t0;
    p.dt_try = p.dt_last = p.dt_next = p.dt_first = h;
    p.steps_done = 1;
    p.time_scales.clear();
    smoothed = h;
  }

  // Starts with the exact history of global g: levels t0 - k h take f there and "uset" the
  // derivative df at t0, so that every step runs at the full order.
  void seed_global(int g, double t0, double h, const std::function<double(double)>& f,
                   const std::function<double(double)>& df) {
    SolutionSet* levels[4] = {p.uset.get(), p.usetn.get(), p.usetm.get(), p.usetl.get()};
    for (int k = 0; k < 4; ++k) levels[k]->global_values[g] = f(t0 - k * h);
    p.uset->global_rates[g] = df(t0);
    p.time_new = t0;
    p.time_now = t0 - h;
    p.time_prev = t0 - 2 * h;
    p.time_prev2 = t0 - 3 * h;
    p.dt_try = p.dt_last = p.dt_next = p.dt_first = h;
    p.steps_done = 3;
    p.time_scales.clear();
    smoothed = h;
  }

  // The driver's solver limits: sqrt(unknowns) + 1000 iterations, OVERSHOOT x XERRLIM.
  void set_solver_limits() {
    const int unknowns = s.mesh->meshdof * p.variable_count + p.global_count;
    const int limit = static_cast<int>(std::sqrt(static_cast<double>(unknowns))) + 1000;
    s.master.strategy->set_limits(solver_limit > 0 ? solver_limit : limit, 1e-4 * p.xerrlim, 1e-12);
  }

  // One cycle of at most the proposed step (shortened to land on `end`); returns false when
  // the end time is reached already.
  bool cycle(double end) {
    const double now = p.time_new;
    if (now >= end - 1e-12 * std::max(1.0, std::fabs(end))) return false;
    TimeSolve::timeshift(p);
    ++cycles;
    p.cycle = cycles;
    double h = p.dt_next;
    const double gap = end - p.time_now;
    bool plain = true;
    if (gap < 1.25 * h) {
      h = gap;
      plain = false;
    }
    BorrowedEvaluator E(-1, *s.mesh, p.uset.get(), p.time_now);
    set_solver_limits();
    for (;;) {
      p.solve_failed = 0;
      p.dt_try = h;
      p.time_new = p.time_now + h;
      TimeSolve::check_dt_floor(p);
      const int torder = p.settings.TORDER;
      TimeSolve::guess_u(p, std::max(0, std::min(torder, p.steps_done - 1)));
      const int order = std::max(1, std::min(torder, p.steps_done));
      TimeSolve::singlestep(p, order, *E);
      TimeSolve::set_udot(p, order);
      double error = 0;
      const double d = TimeSolve::check_dt(p, error, norms, *E);
      const TimeSolve::StepChoice choice = TimeSolve::decide_step(p, d, h, error, smoothed, plain);
      if (choice.accepted) {
        ++p.steps_done;
        if (plain || choice.next < gap) p.dt_next = choice.next;
        return true;
      }
      ++rejections;
      plain = false;
      h = choice.retry;
    }
  }

  // One cycle of the proposed step through the time driver's own controlled step (its
  // retries, status rows and retry lines); returns the length tried first.
  double controlled_cycle() {
    TimeSolve::timeshift(p);
    p.cycle = ++cycles;
    const double h = p.dt_next;
    p.dt_try = h;
    p.time_new = p.time_now + h;
    TimeSolve::tr_step_rows(p);
    BorrowedEvaluator E(-1, *s.mesh, p.uset.get(), p.time_now);
    set_solver_limits();
    TimeSolve::RunState run;
    run.norms = norms;
    run.smoothed = smoothed;
    p.dt_next = TimeSolve::controlstep(p, run, *E, h);
    norms = run.norms;
    smoothed = run.smoothed;
    if (p.dt_try != h) ++rejections;
    return h;
  }

  // Cycles until `end`; the number of cycles taken.
  int run_to(double end) {
    int n = 0;
    while (cycle(end)) ++n;
    return n;
  }
};
