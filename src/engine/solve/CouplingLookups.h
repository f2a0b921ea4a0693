// Small lookups the Jacobian assembly shares: the field-variable count, the global test, the
// position of a variable in the equation set, the equation sign, and the analysed tree of a
// region and variable (absent when missing or the zero tree).
#pragma once

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"

namespace coupling_lookups {

// Field variables are numbered 1..nf; global g is variable nf + g.
inline int field_count(const PDEData& p) { return p.variable_count - p.global_count; }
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

}  // namespace coupling_lookups
