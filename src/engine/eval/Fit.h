// Validation of the problem's items: computing the values of items whose cache is stale,
// clearing the caches when the solution, the mesh or the time changes, closing the
// dependency lists and the check that keeps time integrals out of variable definitions.
#pragma once

#include <vector>

class PDEData;
class FitItem;
class Evaluator;

class Fit {
public:
  // Computes every listed item that is neither valid nor marked no-validate (items it depends
  // on first), building the mesh's point finder first. progress: the run shows progress.
  static void validate_fits(PDEData& problem, const std::vector<int>& items, Evaluator& ev, bool progress);
  // Computes one item by its operator.
  static void validate_fit(FitItem& item, PDEData& problem, Evaluator& ev);
  // Clears the valid mark of every item of level >= level or marked time-dependent; with
  // selective, only of those that depend on a variable of the problem's changed list.
  static void invalidate_fits(PDEData& problem, int level, bool selective);
  // Extends the list by the dependencies of its items until it is closed.
  static void collect_dependencies(const PDEData& problem, std::vector<int>& items);
  // Raises at the expression of the first listed item that is a time integral.
  static void check_time_integrals(const PDEData& problem, const std::vector<int>& items);
  // The integral of the item's trees over the cells of its regions, with its partial values.
  static void volume_integral(FitItem& item, PDEData& problem, Evaluator& ev);
};
