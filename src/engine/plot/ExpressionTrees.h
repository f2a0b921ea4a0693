// The trees of one plotted expression as the plot-data builders take them: its per-region list
// once the analysis made one, else the expression itself, borrowed (not freed with the list).
#pragma once

#include "expr/TreeVector.h"
#include "plot/Plot.h"

struct ExpressionTrees {
  treeVECTOR borrowed;
  const treeVECTOR& of(const Plot& plot, int k) {
    if (k <= plot.region_exprs.length && plot.region_exprs[k].length > 0) return plot.region_exprs[k];
    borrowed.push(plot.exprs[k]);
    return borrowed;
  }
  // The tree of a per-region list for a region (the first when the region has none).
  static const Tree* for_region(const treeVECTOR& trees, int region) {
    if (region >= 1 && region <= trees.length && trees[region]) return trees[region];
    return trees.length >= 1 ? trees[1] : nullptr;
  }
  ExpressionTrees() = default;
  ExpressionTrees(const ExpressionTrees&) = delete;
  ExpressionTrees& operator=(const ExpressionTrees&) = delete;
  ~ExpressionTrees() { borrowed.release(false); }
};
