// The spatial errors of the new time level, measured after every accepted step.
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "solve/TimeSolve.h"

namespace TimeSolve {

void tmeasure(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::tmeasure");
  if (!p.mesh || !p.uset) return;
  p.rms_error = Measure::measure_ss(p, *p.uset, false, nullptr, 1.0);
  if (!p.front_items.empty()) p.front_error = Measure::map_fronts(p, E);
  if (!p.resolve_items.empty()) p.resolve_error = Measure::resolve(p, E);
  p.max_error = Measure::max_measure(*p.mesh);
  p.measured_grid = p.grid;
}

}  // namespace TimeSolve
