// The linear iteration: one assembled system solved repeatedly as iterative refinement
// (each step solves for the residual of the last one, to the tolerance of the whole increment)
// until the solution norm of a solve is small, rescaling the system when the variable ranges
// moved far. Also the process-wide assembly the iterations drive.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Platform.h"
#include "base/TraceGuard.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "plot/PlotBase.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/Coupling.h"
#include "solve/IterationSupport.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "solve/Residual.h"
#include "solve/StageTiming.h"

namespace {

// The problem record's assembly: the coefficients are classified (once per mesh) and the
// active ones mapped onto the master matrix, which holds the job's strategy (set by the
// stage); the coupled matrix; the residual at time 0.
CGSolve::Assembly problem_assembly() {
  CGSolve::Assembly a;
  a.map = [](PDEData& p) {
    if (!p.master || !p.master->strategy) uncle("Steady iteration without a solver strategy");
    const StageTiming timing(p, "Stage Mapping");
    Loading::map_active_coefficients(p);
    Loading::map_master(p);
  };
  a.build_matrix = [](PDEData& p, SolutionSet& set) {
    const StageTiming timing(p, "Stage Assembly");
    Coupling::build_matrix(p, set, 0);
  };
  a.build_residual = [](PDEData& p, SolutionSet& set, bool reduce, bool scale) {
    const StageTiming timing(p, "Stage Residual");
    Residual::build_residual(p, set, reduce, scale, 0);
  };
  return a;
}

const VariableRanges& ranges_of(const PDEData& p) {
  if (!p.ranges) uncle("Steady iteration without variable ranges");
  return *p.ranges;
}

// The root mean square change of the field error scales against the reference scales is
// larger than the reference itself.
bool scales_moved(const DVector& reference, const DVector& current) {
  const int n = std::min(reference.length, current.length);
  if (n == 0) return false;
  DVector difference(n);
  for (int i = 1; i <= n; ++i) difference[i] = reference[i] - current[i];
  return difference.rms(n) > reference.rms(n);
}

// The absolute tolerance of a correction solve. Its right side is the residual the last
// step left, so a tolerance relative to the correction itself would resolve a change of
// rounding size to as many digits as the whole increment and cost a full solve. The total
// needs the change only to the base tolerance of the whole increment (what one solve of the
// increment to that tolerance leaves), and its norm only well inside the stop target, which
// the step compares it with.
double correction_tolerance(const iteration::Settings& settings, double whole) {
  return std::min(settings.tolerance * whole, 0.1 * settings.target);
}

void invalidate_ongrids(PDEData& p) {
  if (p.plotbase_list) PlotBase::invalidate_ongrids(*p.plotbase_list);
}

}  // namespace

CGSolve::Assembly& CGSolve::assembly() {
  static Assembly a = problem_assembly();
  return a;
}

CGSolve::Outcome CGSolve::do_linear(PDEData& p, bool first, Evaluator& E, int s) {
  TRACE_ROUTINE("CGSolve::do_linear");
  (void)E;
  DVector reference;
  Outcome outcome;
  platform::guarded(trace_name, [&] {
    const iteration::Settings settings = iteration::common_setup(p);
    MasterMatrix& m = iteration::master(p);
    SolutionSet& set = iteration::uset(p);
    reference.copy(ranges_of(p).field_scales);
    p.test_interrupt(-1);
    iteration::MonitorClock monitors(p);
    double factor = first ? 10 : 1;
    bool rescale = false;
    // The norm of the increment that later steps correct: the first step's, or that of the
    // step after a rescale (whose norms are in other units).
    double whole = 0;
    const bool dumps = p.getdbflag("COUPLING") || p.getdbflag("SOLVE");
    for (int k = 1;; ++k) {
      iteration::step_mark(p);
      const bool rescaled = p.settings.SCALING >= 1 && rescale;
      if (rescaled) {
        const VariableRanges& r = ranges_of(p);
        DVector equation_scales;
        equation_scales.copy(m.scale_e);
        m.remove_scaling();
        m.unscale_rhs();
        m.scale_factors(r.field_scales, r.global_scales, equation_scales, p.settings.SCALING);
        m.apply_scaling();
        m.scale_rhs();
        reference.copy(r.field_scales);
      }
      const double absolute = k > 1 && !rescaled ? correction_tolerance(settings, whole) : 0;
      m.strategy->set_limits(settings.limit, factor * settings.tolerance, absolute);
      int result = 0;
      const double e = iteration::checked_solve(p, "Linear", k, &result);
      if (absolute == 0) whole = e;
      FILE* debug = trace_record->debug_file;
      if (dumps && debug) m.print_solution(debug, "Final uT", '*');
      m.update_residual(true);
      m.unscale_solution();
      if (set.constraint_values.length < m.nK) set.constraint_values.resize(m.nK, 0);
      m.scatter_add(set.nodal, set.global_values, set.constraint_values, m.U);
      Measure::get_range(p, set);
      rescale = scales_moved(reference, ranges_of(p).field_scales);

      char value[64], line[256];
      iteration::format_value(value, sizeof value, e);
      snprintf(line, sizeof line, linear_step_text, s, k, value, iteration::solver_label(m),
               iteration::solver_iterations(m));
      iteration::log_line(p, line);
      iteration::show_step(p, "Linear Iteration", k, e);
      iteration::debug_line(false, linear_debug_text, k, value, settings.target, iteration::solver_label(m));
      if (dumps && debug) set.nodal.print_columns(debug, "UCOF", 12, 10);
      Fit::invalidate_fits(p, 3, false);
      invalidate_ongrids(p);
      monitors.draw(p);
      p.test_interrupt(-1);
      outcome.steps = k;
      outcome.error = e;
      outcome.target = settings.target;
      if (e <= settings.target || p.stop_code.load() > 103) break;
      if (k >= settings.linear_steps) {
        // A step's norm is the error of the iterate it corrected. A single allowed step has
        // nothing to compare: only its own solve can have stopped short.
        outcome.converged = k == 1 && result == 0;
        break;
      }
      factor = 1;
    }
  });
  return outcome;
}
