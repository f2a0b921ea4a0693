// The trees a plot evaluates for one of its expressions: the per-region list the analysis
// made, else the expression itself, borrowed for the frame (not freed with this list).
#pragma once

#include "plot/Plot.h"

struct ExpressionTrees {
  treeVECTOR borrowed;
  const treeVECTOR& of(const Plot& plot, int k) {
    if (k <= plot.region_exprs.length && plot.region_exprs[k].length > 0) return plot.region_exprs[k];
    borrowed.push(plot.exprs[k]);
    return borrowed;
  }
  ~ExpressionTrees() { borrowed.release(false); }
};
