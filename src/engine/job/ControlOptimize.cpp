// The stage actions of an optimisation run: the start of the simplex search on the first
// gridded state, the step that feeds it each solve's objective value and decides whether
// another solve follows, and the transfer of its current point into the script's parameters.
#include <algorithm>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "job/Control.h"
#include "job/Optimizer.h"
#include "job/PDEThread.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace {

// The tolerance of the search when the script sets no OPTERRLIM: a fraction of ERRLIM.
constexpr double opterrlim_fraction = 1e-4;

Optimizer* optimizer_of(PDEData* p) { return p && p->thread ? &p->thread->optimizer : nullptr; }

}  // namespace

namespace Control {

void do_optimize(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_optimize");
  Optimizer* search = optimizer_of(p);
  if (!search) return;
  check_select_override(p);
  if (p->settings.OPTERRLIM == 0) p->settings.OPTERRLIM = p->errlim * opterrlim_fraction;
  search->clear();
  for (size_t i = 0; i < p->optimised_parameters.size(); ++i) {
    Optimizer::Variable v;
    v.symbol = p->optimised_parameters[i];
    v.initial = p->optimise_start[i];
    v.scale = p->optimise_step[i];
    v.lower = p->optimise_lower[i];
    v.upper = p->optimise_upper[i];
    v.bounded = std::find(p->limited_parameters.begin(), p->limited_parameters.end(), static_cast<int>(i)) !=
                p->limited_parameters.end();
    search->declare(v);
  }
  search->start(p->settings.OPTERRLIM, p->settings.OPTERRLIM);
  get_optvars(p, false);
}

bool do_nextoptimize(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_nextoptimize");
  Optimizer* search = optimizer_of(p);
  if (!search || !search->started()) return false;
  bind_evaluator(p);
  const Tree* objective = p->objective.length >= 1 ? p->objective[1] : nullptr;
  search->feed(objective ? p->evaluator->eval_root(objective) : 0.0);
  get_optvars(p, false);
  if (!search->converged()) return true;
  get_optvars(p, true);
  return false;
}

void get_optvars(PDEData* p, bool final) {
  Optimizer* search = optimizer_of(p);
  if (!search) return;
  std::vector<double> point;
  if (final) {
    // The parameters take the best vertex too: the final plots and exports then report the
    // optimum found, not the untried point the last step computed.
    point = search->best_point();
    search->current_point = point;
  } else {
    search->next_point(point);
  }
  p->optimise_point = point;
  if (!p->formulas) return;
  const auto& variables = search->variables();
  for (size_t i = 0; i < variables.size() && i < point.size(); ++i)
    p->formulas->params.define(variables[i].symbol, 0, 0, Tree::make(point[i]));
}

}  // namespace Control
