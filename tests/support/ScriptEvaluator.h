// Test helper: the engine's evaluator bound to a parsed script's problem record (not owned),
// so that definitions, array elements and sums read the script's own parameter table.
#pragma once

#include <memory>

#include "eval/CellElement.h"
#include "geometry/DPoint.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

class ScriptEvaluator {
public:
  explicit ScriptEvaluator(PDEData& problem) : slot(&problem) {
    evaluator.bind(&slot);
    evaluator.cell->ndim = problem.dimension;
  }
  ~ScriptEvaluator() { (void)slot.release(); }
  ScriptEvaluator(const ScriptEvaluator&) = delete;
  ScriptEvaluator& operator=(const ScriptEvaluator&) = delete;

  // The tree's value at (x, y).
  double at(const Tree* tree, double x = 0, double y = 0) {
    return evaluator.eval_root_p2(tree, DPoint2{x, y});
  }

  std::unique_ptr<PDEData> slot;  // the evaluator's problem slot (not owning)
  Evaluator evaluator;
};
