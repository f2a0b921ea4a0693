// Small pieces the analysis stages share: the zero test of analysed trees, a binary node
// maker, the variable-name table the moving-mesh substitution reads, and the switch of the
// differentiator's integral-Jacobian mode.
#pragma once

#include <cstdint>
#include <vector>

#include "base/BString.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"

namespace analysis {

// A missing tree, Real Zero, or the value 0.
inline bool is_zero(const Tree* t) {
  return !t || t->op == treeop::realzero || (t->op == treeop::realval && t->val == 0);
}

// A new binary node over the two subtrees (taken over).
inline Tree* binary(int op, Tree* a, Tree* b) {
  Tree* n = Tree::make(op);
  n->left = a;
  n->right = b;
  return n;
}

// The variable names by number (entry 0 unused).
inline std::vector<const BString*> variable_names(const PDEData& p) {
  std::vector<const BString*> names(p.var_global_count + 1, nullptr);
  for (int v = 1; v <= p.var_global_count && v <= p.variables.count(); ++v)
    names[v] = &p.variables[v].name;
  return names;
}

// Sets the differentiator's integral-Jacobian mode for the life of the object.
class IntegralJacobianMode {
public:
  IntegralJacobianMode(PDEData& problem, uint8_t on)
      : p_(problem), saved_(problem.integral_jacobian) {
    p_.integral_jacobian = on;
  }
  ~IntegralJacobianMode() { p_.integral_jacobian = saved_; }
  IntegralJacobianMode(const IntegralJacobianMode&) = delete;
  IntegralJacobianMode& operator=(const IntegralJacobianMode&) = delete;

private:
  PDEData& p_;
  uint8_t saved_;
};

}  // namespace analysis
