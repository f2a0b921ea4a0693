// The order selection and the choice of the integration rules at the start of a stage.
#include <algorithm>

#include "eval/Quadrature.h"
#include "job/Control.h"
#include "problem/PDEData.h"

namespace {
// Local coefficients and basis number by dimension (1-3) and order (1-3).
constexpr int cofnum[4][4] = {{0, 0, 0, 0}, {0, 2, 3, 4}, {0, 3, 6, 10}, {0, 4, 10, 20}};
constexpr int basisid[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 5, 7}, {0, 8, 9, 10}};

// Point counts of the cell, side and leg rules by dimension and order.
constexpr int cell_points[4][4] = {{0, 0, 0, 0}, {0, 5, 5, 5}, {0, 4, 7, 13}, {0, 5, 15, 15}};
constexpr int side_points[4][4] = {{0, 0, 0, 0}, {0, 2, 3, 5}, {0, 3, 3, 4}, {0, 4, 7, 7}};
constexpr int leg_points[4] = {0, 3, 3, 4};

int clamp_index(int k) { return k < 0 ? 0 : k > 3 ? 3 : k; }
}  // namespace

int Control::order_selection(PDEData* p) {
  p->order_reduced = 0;
  const int n = p->variables.count();
  if (n == 0) return p->working_order;
  p->vorder.resize(n, 0);
  p->vcofnum.resize(n, 0);
  p->vbasisid.resize(n, 0);
  const int d = clamp_index(p->dimension);
  int largest = 0;
  for (int i = 1; i <= n; ++i) {
    VariableRecord& r = p->variables[i];
    const int o = clamp_index(r.order_qualifier > 0 ? r.order_qualifier : p->working_order);
    p->vorder[i] = o;
    p->vcofnum[i] = cofnum[d][o];
    p->vbasisid[i] = basisid[d][o];
    largest = std::max(largest, o);
    r.basis_order = std::min(r.quadratic_cap > 0 ? std::min(o, 2) : o, p->working_order);
    if (p->working_order > r.basis_order) p->order_reduced = 1;
  }
  return largest;
}

void Control::set_quadratures(PDEData* p) {
  const int d = clamp_index(p->dimension), o = clamp_index(p->working_order);
  // Order 0 has no rules: placing points then reports the missing rule.
  auto choose = [](std::unique_ptr<Quadrature, QuadratureRelease>& slot, int selector, int count) {
    if (count > 0) select_rule(slot, selector, count);
    else slot.reset();
  };
  choose(p->cell_rule, d, cell_points[d][o]);
  choose(p->side_rule, d - 1, side_points[d][o]);
  if (d == 3) choose(p->leg_rule, 1, leg_points[o]);
}
