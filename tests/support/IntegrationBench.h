// Test helper for integration over one cell: a problem in its slot with the cell, side and
// leg rules of a dimension and order (as the stage set-up selects them), a bound evaluator
// with the one-cell mesh's cell loaded, and a one-variable solution whose coefficients the
// test sets.
#pragma once

#include <memory>
#include <vector>

#include "eval/CellElement.h"
#include "eval/EvaluatorStore.h"
#include "eval/Quadrature.h"
#include "eval/SolutionSet.h"
#include "job/Control.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/EvalFixtures.h"

// Selects the problem's rules for dimension d and polynomial order (1..3), as a stage does.
inline void select_rules(PDEData& p, int d, int order) {
  p.dimension = d;
  p.working_order = order;
  Control::set_quadratures(&p);
}

struct IntegrationBench {
  OneCellElement one;
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  Evaluator ev;
  SolutionSet set{1, 0, false};

  // kind overrides the mesh's basis; rule_order 0 takes the basis order.
  IntegrationBench(int d, int order, const std::vector<DPoint3>& vertices, int kind = 0, int rule_order = 0)
      : one(d, order, vertices, false, kind) {
    slot->variable_count = slot->var_global_count = 1;
    select_rules(*slot, d, rule_order ? rule_order : order);
    ev.bind(&slot);
    one.mesh.load_element(*ev.cell, 1);
    for (int i = 1; i <= ev.cell->ncof; ++i) ev.cell->ecofix[i] = i;
    set.nodal[1].resize(ev.cell->ncof, 0);
    ev.set_solution(&set, 0);
  }
  int n() const { return ev.cell->ncof; }
  // New coefficients of the variable; the cell's gathered slices are read afresh.
  void set_coefficients(const DVector& c) {
    set.nodal[1].copy(c);
    ev.cell->cslices_source = nullptr;
  }
};
