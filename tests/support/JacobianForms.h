// Test helper: hand-built Jacobian forms of the kind the analysis produces, for element and
// assembly tests: integrals of a basis-function leaf against a test-function weight.
#pragma once

#include "support/TreeBuild.h"

namespace tb {

// The integral of integrand against Galerkin weight `index` (0: the test derivative by axis
// dc1; 1: the test value).
inline Tree* weighted(Tree* integrand, int index, int dc1 = 0) {
  Tree* n = un(treeop::integral, integrand);
  n->index = index;
  n->dc1 = static_cast<uint8_t>(dc1);
  return n;
}

// The basis function (dc1 0) or its derivative by axis dc1.
inline Tree* basis(int dc1 = 0) { return tagged(leaf(treeop::febasis), dc1); }

// The sum over the d axes of the integral of factor times the basis derivative against the
// test derivative (factor taken over; none: 1).
inline Tree* stiffness(int d, Tree* factor = nullptr) {
  auto term = [&](int a) { return weighted(factor ? mul(Tree::copy_tree(factor), basis(a)) : basis(a), 0, a); };
  Tree* t = term(1);
  for (int a = 2; a <= d; ++a) t = add(t, term(a));
  if (factor) Free_Tree(&factor);
  return t;
}

// The integral of factor times the basis function against the test function.
inline Tree* mass(Tree* factor) { return weighted(mul(factor, basis()), 1); }

}  // namespace tb
