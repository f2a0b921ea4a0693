// The analysis stage and the controls that may change from stage to stage: the error limits,
// the polynomial order, the regrid switch and the cell limit, each taken from the script's
// definition (evaluated at the current stage) when it has one.
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace {

// The definition's value at the current stage, with its tree for error positions.
double evaluated(PDEData* p, int parameter, const Tree** tree) {
  Control::bind_evaluator(p);
  return p->evaluator->eval_param(parameter, tree);
}

// A limit from its definition, the fallback without one; 0 or below takes the fallback.
double limit(PDEData* p, int parameter, double fallback) {
  if (parameter <= 0) return fallback;
  const double value = evaluated(p, parameter, nullptr);
  return value > 0 ? value : fallback;
}

}  // namespace

namespace Control {

void check_select_override(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::check_select_override");
  p->errlim = p->errlim_param > 0 ? evaluated(p, p->errlim_param, nullptr) : p->errlim_default;
  p->xerrlim = limit(p, p->xerrlim_param, p->errlim);
  p->terrlim = limit(p, p->terrlim_param, p->errlim);
  if (p->order_param > 0) {
    const Tree* tree = nullptr;
    const double order = evaluated(p, p->order_param, &tree);
    if (order != std::trunc(order) || !SelectorSettings::valid_order(order))
      Parse_Error(tree, illegal_order);
    p->working_order = static_cast<int>(order);
  } else {
    p->working_order = p->settings.ORDER;
  }
  p->working_regrid = p->regrid_param > 0 ? evaluated(p, p->regrid_param, nullptr) > 0
                                           : p->settings.REGRID > 0;
  if (p->cell_limit_param > 0)
    p->settings.CELL_LIMIT = static_cast<int>(evaluated(p, p->cell_limit_param, nullptr));
}

int do_analyze(PDEData* p) {
  TraceGuard trace(find_thread_record(-1), "Control::do_analyze");
  if (!p->formulas) Exec_Error("No formulas to analyze");
  p->formulas->analyze_eq();
  return PDEAnalyzed;
}

}  // namespace Control
