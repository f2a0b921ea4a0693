// The decision after an attempted step: accept or retry, and the smoothed length of the next
// step (a dead band around the current length, growth capped per cycle, the maximum step).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "problem/PDEData.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"
#include "sparse/SparseCG.h"

namespace {
constexpr double reject_below = 0.7;   // a proposal below this share of h rejects the step
constexpr double shortest_retry = 0.1;  // a retry is at least this share of h
constexpr double largest_growth = 1.25;  // growth of one cycle
}  // namespace

namespace TimeSolve {

StepChoice decide_step(PDEData& p, double d, double h, double E, double& s, bool plain) {
  TRACE_ROUTINE("TimeSolve::decide_step");
  const SelectorSettings& set = p.settings;
  StepChoice choice;
  const bool broken = p.solve_failed || !std::isfinite(E);
  if (set.fixed_step) {
    // A fixed step is never shortened: a step that has no answer ends the run.
    if (broken) {
      char text[256];
      snprintf(text, sizeof text, fixed_step_failed_text, p.time_new,
               p.solve_failed ? cg_status_name(p.solve_status) : "its time error is not a number");
      p.log_elapsed_time(text);
      throw RTException(text, stop_exec);
    }
    if (E > 1.0) p.pause_quit(large_error_text, 0);
    choice.accepted = true;
    choice.next = h;
    return choice;
  }
  // A failed solve or an error that is not a number never accepts a step.
  if (broken) {
    choice.retry = shortest_retry * h;
    return choice;
  }
  if (d < reject_below * h) {
    choice.retry = std::max(d, shortest_retry * h);
    return choice;
  }
  choice.accepted = true;
  if (!plain) {
    choice.next = h;
  } else {
    s = (1 - set.ACTIVEDT) * s + set.ACTIVEDT * d;
    if (s < set.CUTDT * h)
      choice.next = s;
    else if (s <= set.GROWDT * h)
      choice.next = h;
    else if (s <= largest_growth * h)
      choice.next = s;
    else {
      choice.next = largest_growth * h;
      p.max_time_error.update('r', 0, 0, 0, 0);
    }
  }
  if (p.time_limit > 0) choice.next = std::min(choice.next, p.time_limit);
  return choice;
}

StepChoice refuse_turned_step(PDEData& p, double h, int cell) {
  TRACE_ROUTINE("TimeSolve::refuse_turned_step");
  if (p.settings.fixed_step) {
    const DPoint3 g = turned_cell_centre(p, cell);
    char text[320];
    snprintf(text, sizeof text, turned_fixed_text, p.time_new, cell, g.x, g.y, g.z);
    p.log_elapsed_time(text);
    throw RTException(text, stop_exec);
  }
  StepChoice choice;
  choice.retry = shortest_retry * h;
  return choice;
}

}  // namespace TimeSolve
