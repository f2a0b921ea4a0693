// Small lookups the Jacobian assembly shares: the field-variable count, the global test, the
// position of a variable in the equation set, the equation sign, and the analysed tree of a
// region and variable (absent when missing or the zero tree).
#pragma once

#include "base/GlobalData.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "vector/DVector.h"

namespace coupling_lookups {

// Field variables are numbered 1..nf; global g is variable nf + g.
inline int field_count(const PDEData& p) { return p.variable_count; }
inline int total_count(const PDEData& p) { return field_count(p) + p.global_count; }
inline bool is_global(const PDEData& p, int v) { return v > field_count(p); }

// The first position of v in the equation set, 0 when absent.
inline int position_of(const PDEData& p, int v) {
  for (int j = 1; j <= p.group_variables.length; ++j)
    if (p.group_variables[j] == v) return j;
  return 0;
}

// The tree of region r and variable v; null when outside the table, missing or Real Zero.
inline const Tree* tree_at(const treeVECTOR2& table, int r, int v) {
  if (r < 1 || r > table.length) return nullptr;
  const treeVECTOR& row = table[r];
  if (v < 1 || v > row.length) return nullptr;
  const Tree* t = row[v];
  return t && t->op != treeop::realzero ? t : nullptr;
}
inline const Tree* tree_at(const treeVECTOR& row, int v) {
  if (v < 1 || v > row.length) return nullptr;
  const Tree* t = row[v];
  return t && t->op != treeop::realzero ? t : nullptr;
}

// The sign the equation was given by the sign pass (+1 while it is undecided).
inline double equation_sign(const Equation& e) { return e.sign != 0 ? e.sign : 1.0; }

// Whether field variable v has coefficients to solve for: every variable when all are
// active, else those the coefficient mapping found active coefficients of (a problem that
// was never classified counts as all active).
inline bool has_active_coefficients(const PDEData& p, int v) {
  if (p.all_active || !p.coefficient_classes || !p.active_mapped) return true;
  const LVector& counts = p.coefficient_classes->cofcount;
  return v >= 1 && v <= counts.length && counts[v] > 0;
}

// The per-variable equation scales of the last Jacobian assembly (value rows are scaled by
// them, and the matrix scaling reads them).
inline DVector& bige(PDEData& p) { return Residual::tables(p).bige; }
// bige of variable v; 1 for a variable beyond the vector (as the residual scales it).
inline double bige_of(PDEData& p, int v) {
  const DVector& b = bige(p);
  return v >= 1 && v <= b.length ? b[v] : 1.0;
}

// The timing lines are written (-TM or the problem's timing switch).
inline bool timing_on(const PDEData& p) { return p.timing || global_data().timing; }

// The value a flag selector of the load lists was given last, preset when none.
inline bool selected_flag(const PDEData& p, const char* name, bool preset) {
  bool on = preset;
  for (const auto* loads : {&p.settings.base_loads, &p.settings.select_loads})
    for (const SelectorSettings::LoadEntry& e : *loads)
      if (e.setting.compare_text(name) == 0) on = e.value != 0;
  return on;
}

}  // namespace coupling_lookups
