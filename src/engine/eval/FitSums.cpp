// The shared sums of the integral items.
#include "eval/FitSums.h"

#include "expr/Tree.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

using namespace treeop;

Tree* FitSums::region_tree(const FitItem& item, int region) {
  if (region >= 1 && region <= item.operand.length && item.operand[region]) return item.operand[region];
  return item.tree;
}

void FitSums::reset(FitItem& item, const PDEData& p) {
  item.value = 0;
  const int nv = p.var_global_count;
  DVector2& partial = item.values->partial_values;
  if (partial.length != nv) partial.Resize(nv, 0);
  for (int j = 1; j <= nv; ++j) {
    partial[j].resize(1, 0);
    partial[j][1] = 0;
  }
  item.values->second_partials.fill(0.0);
}

void FitSums::add(FitItem& item, const PDEData& p, int region, double factor,
                  const std::function<double(const Tree*)>& integrate) {
  item.value += factor * integrate(region_tree(item, region));
  const int nv = p.var_global_count;
  if (region >= 1 && region <= item.fitjterms.length) {
    // A global variable's derivative is taken once for the whole problem (row 0) unless a
    // region's own form asked for it.
    const treeVECTOR& d = item.fitjterms[region];
    const treeVECTOR& whole = item.fitjterms[0];
    for (int j = 1; j <= nv; ++j) {
      const Tree* t = j <= d.length ? d[j] : nullptr;
      if (!t && j > p.variable_count && j <= whole.length) t = whole[j];
      if (t && t->op != realzero) item.values->partial_values[j][1] += factor * integrate(t);
    }
  }
  if (region >= 1 && region <= item.fitdterms.length) {
    const treeVECTOR& f = item.fitdterms[region];
    DVector& second = item.values->second_partials;
    if (second.length < f.length) second.resize(f.length, 0);
    for (int k = 1; k <= f.length; ++k)
      if (f[k]) second[k] += factor * integrate(f[k]);
  }
}
