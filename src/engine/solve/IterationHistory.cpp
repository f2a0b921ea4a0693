// The history of the equation iteration: the values of the variables of a START_ITERATION
// block at the last pass, so the steady driver can repeat the block until they settle.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "math/VNorm.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/IterationSupport.h"
#include "solve/Measure.h"

namespace {
constexpr int finally_kind = 4;
}  // namespace

// Must run before the other two: it lists the variables to compare and allocates the set they are
// saved in. Until then, saving does nothing and comparing returns 0.
void CGSolve::analyze_iterations(PDEData& p) {
  TRACE_ROUTINE("CGSolve::analyze_iterations");
  p.iteration_variables.clear();
  for (int g : p.iteration_groups) {
    if (g < 1 || g > p.groups.count) continue;
    const EquationGroup& group = p.groups[g];
    if (group.kind == finally_kind) continue;
    NVector variables, equations;
    bool nonlinear = false;
    if (!EquationGroup::var_eq_lists(group, p.equations, variables, equations, nonlinear)) continue;
    for (int i = 1; i <= variables.length; ++i) {
      const int v = variables[i];
      // Groups may share a variable; listing it twice would add its change twice to the sum in
      // compare_iterations.
      if (v != 0 && std::find(p.iteration_variables.begin(), p.iteration_variables.end(), v) ==
                        p.iteration_variables.end())
        p.iteration_variables.push_back(v);
    }
  }
  p.usave = std::make_shared<SolutionSet>();
  p.usave->setup_named(p.variable_count, p.global_count, false, &p.vcofnum, "usave");
}

void CGSolve::save_iterations(PDEData& p) {
  TRACE_ROUTINE("CGSolve::save_iterations");
  if (!p.usave || !p.current_solution) return;
  const SolutionSet& u = *p.current_solution;
  SolutionSet& saved = *p.usave;
  // Numbers above variable_count are global variables, which this loop skips; the copy below takes
  // all globals at once.
  for (int v : p.iteration_variables)
    if (v <= p.variable_count && v <= u.nodal.length && v <= saved.nodal.length) saved.nodal[v].copy(u.nodal[v]);
  saved.global_values.copy(u.global_values);
}

// Returns the scaled change since the last save_iterations, so it must be called before the new
// values are saved over the old.
double CGSolve::compare_iterations(const PDEData& p) {
  TRACE_ROUTINE("CGSolve::compare_iterations");
  const int nv = p.variable_count + p.global_count;
  if (!p.usave || !p.current_solution || nv == 0) return 0;
  const SolutionSet& u = *p.current_solution;
  const SolutionSet& saved = *p.usave;
  // ENORM is clamped to 0..4, so the power is 1, 2, 4, 8 or 16; ENORM 3 gives 8.
  const int power = 1 << std::clamp(p.settings.ENORM, 0, 4);
  VNorm norm(power);
  double sum = 0;
  for (int v : p.iteration_variables) {
    norm.reset();
    // Dividing by the variable's own scale lets fields and globals of different units share one
    // sum; error_scale returns 1 where no positive scale exists.
    const double r = iteration::error_scale(p, v);
    if (v <= p.variable_count) {
      const DVector& a = u.nodal[v];
      const DVector& b = saved.nodal[v];
      // A coefficient with no saved counterpart is compared with 0, so its whole value counts as
      // change.
      for (int i = 1; i <= a.length; ++i) norm.add(v, i, (a[i] - (i <= b.length ? b[i] : 0)) / r);
    } else {
      const int g = v - p.variable_count;
      const double a = g <= u.global_values.length ? u.global_values[g] : 0;
      const double b = g <= saved.global_values.length ? saved.global_values[g] : 0;
      norm.add(v, g, (a - b) / r);
    }
    sum += norm.mean();
  }
  return VNorm::root(power, sum / nv);
}
