// The weight forms of the FIT projection, built once per analysis for the mesh's basis:
// the mass form, the smoothing (stiffness) form and the boundary form that together give
// the weak form of g - s^2 lap g = f with no condition imposed on the boundary.
#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "expr/Tree.h"
#include "problem/PDEData.h"

using namespace treeop;

namespace {

Tree* basis_leaf(int basis, int axis) {
  Tree* b = Tree::make(static_cast<int>(febasis), basis);
  b->dc1 = static_cast<uint8_t>(axis);
  return b;
}

// The integral of the integrand against the test function (test 1) or the test function's
// derivative along axis (test 0).
Tree* weighted_integral(Tree* integrand, int test, int axis) {
  Tree* n = Tree::new_unop(integrand, integral);
  n->index = test;
  n->dc1 = static_cast<uint8_t>(axis);
  return n;
}

Tree* sum(Tree* a, Tree* b) {
  Tree* n = Tree::make(static_cast<int>(addop));
  n->left = a;
  n->right = b;
  n->nleaf = 2;
  return n;
}

}  // namespace

FitSystem::~FitSystem() {
  Free_Tree(&mass_form);
  Free_Tree(&smoothing_form);
  Free_Tree(&boundary_form);
}

void Fit::build_forms(PDEData& p, int basis) {
  if (!p.fit_system) p.fit_system.reset(new FitSystem());
  FitSystem& f = *p.fit_system;
  const int d = p.dimension >= 1 && p.dimension <= 3 ? p.dimension : 2;
  if (f.mass_form && f.forms_basis == basis && f.forms_dimension == d) return;
  Free_Tree(&f.mass_form);
  Free_Tree(&f.smoothing_form);
  Free_Tree(&f.boundary_form);
  f.mass_form = weighted_integral(basis_leaf(basis, 0), 1, 0);
  Tree* s = weighted_integral(basis_leaf(basis, 1), 0, 1);
  for (int c = 2; c <= d; ++c) s = sum(s, weighted_integral(basis_leaf(basis, c), 0, c));
  f.smoothing_form = s;
  Tree* g = Tree::make(static_cast<int>(vector));
  Tree* parts[3] = {basis_leaf(basis, 1), d >= 2 ? basis_leaf(basis, 2) : nullptr,
                    d >= 3 ? basis_leaf(basis, 3) : nullptr};
  g->left = parts[0];
  g->right = parts[1];
  g->extra = parts[2];
  g->nleaf = static_cast<uint8_t>(d);
  g->valclass = Tree::Vector;
  Tree* n = Tree::new_unop(g, vncomp);
  Tree* b = Tree::new_unop(n, bintegral);
  f.boundary_form = b;
  f.forms_basis = basis;
  f.forms_dimension = d;
}
