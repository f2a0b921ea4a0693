// The geometric forms of a moving mesh: how an equation's residual changes when the nodes of a
// cell move while every coefficient stays. A node moving in coordinate c by the column's basis
// function b (the field V = b e_c) changes the residual R_i = int(f b_i + F . grad(b_i)) by
//   int( sum_l dl(b) G[c][l]_i ),
//   G[c][l] = delta(c,l) (f b_i + F . grad(b_i))        the cell's volume change,
//           - sum_v df/d(dl v) dc(v) b_i + ...           every field's gradient turning,
//           - F_l dc(b_i)                                the test function's gradient turning,
// since dl(w) of a field w held at its coefficients moves by -dc(w) dl(b) (second derivatives
// by both of their coordinates). The first term is the equation's whole form (volume, time
// and source parts: `motion_space_form`); the rest, per pair (c, l), comes from the Jacobian
// of the volume form by each field variable with its basis function replaced
// (`motion_shear_form`). The time part's rates and the coordinates stand still as the nodes
// move (the coordinates are the movers' values, whose own columns the Jacobians hold).
#include <algorithm>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "symbolic/AnalysisSupport.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using analysis::binary;
using analysis::is_zero;

namespace {

Tree* zero_for(Tree* node) {
  Free_Tree(&node);
  return Tree::make(0.0);
}

// The test function's part for (c, l): an integral against dl(b_i) becomes one against
// dc(b_i) of the negated integrand; integrals against b_i itself, and boundary integrals, give
// nothing.
Tree* turn_test_function(Tree* node, int c, int l) {
  if (!node) return nullptr;
  if (node->op == integral) {
    if (node->index == 1 && node->dc1 == l) {
      node->dc1 = static_cast<uint8_t>(c);
      node->left = Tree::new_unop(node->left, negateop);
      return node;
    }
    return zero_for(node);
  }
  if (node->op == bintegral) return zero_for(node);
  for (int k = 1; k <= node->nleaf; ++k) node->child(k) = turn_test_function(node->child(k), c, l);
  return node;
}

// -dc(v) with the further coordinate tag `other` (0 for none).
Tree* turned_gradient(int v, const BString* name, int c, int other) {
  Tree* leaf = Tree::make(varble, v, name);
  const int a = other ? std::min(c, other) : c, b = other ? std::max(c, other) : 0;
  leaf->dc1 = static_cast<uint8_t>(a);
  leaf->dc2 = static_cast<uint8_t>(b);
  return Tree::new_unop(leaf, negateop);
}

// The Jacobian by v (consumed) with each basis function b(tags) replaced by the change of the
// field's derivative with those tags for the pair (c, l): dl(b) gives -dc(v), d(l,m)(b) gives
// -d(c,m)(v), twice for m = l; values and other derivatives give nothing.
Tree* turn_basis(Tree* node, int v, const BString* name, int c, int l) {
  if (!node) return nullptr;
  if (node->op == febasis) {
    const int a = node->dc1, b = node->dc2;
    Tree* out = nullptr;
    if (a != 0 && node->dc3 == 0) {
      if (b == 0) {
        if (a == l) out = turned_gradient(v, name, c, 0);
      } else {
        if (a == l) out = turned_gradient(v, name, c, b);
        if (b == l) {
          Tree* more = turned_gradient(v, name, c, a);
          out = out ? binary(addop, out, more) : more;
        }
      }
    }
    Free_Tree(&node);
    return out ? out : Tree::make(0.0);
  }
  for (int k = 1; k <= node->nleaf; ++k) node->child(k) = turn_basis(node->child(k), v, name, c, l);
  return node;
}

// Whether the tree takes a coordinate derivative of v's time rate (which the basis
// replacement cannot tell from one of v itself).
bool has_rate_derivative(const Tree* node, int v) {
  if (!node) return false;
  if (node->op == vardot) return node->index == v && node->dc1 != 0;
  for (int k = 1; k <= node->nleaf; ++k)
    if (has_rate_derivative(node->child(k), v)) return true;
  return false;
}

Tree* copy_or_zero(const Tree* t) { return t ? Tree::copy_tree(t) : Tree::make(0.0); }

}  // namespace

void Formulas::build_motion_forms(Equation& E, int r) {
  TRACE_ROUTINE("Formulas::build_motion_forms");
  PDEData& p = *problem;
  const int dim = std::clamp(p.dimension, 1, 3);
  if (E.motion_space_form.length < r) E.motion_space_form.resize(r);
  if (E.motion_shear_form.length < r) E.motion_shear_form.resize(r);
  E.motion_shear_form[r].resize(9);
  const Tree* volume = r <= E.volume_form.length ? E.volume_form[r] : nullptr;
  if (!volume) return;
  Modifier C(problem, r);
  C.expand_functions = 1;
  std::vector<const BString*> names = analysis::variable_names(p);

  // The volume change: the whole form, as the residual takes it off the source.
  HeldTree whole(copy_or_zero(volume));
  if (E.time_dependent && r <= E.time_form.length && E.time_form[r])
    whole.t = binary(addop, whole.release(), Tree::copy_tree(E.time_form[r]));
  if (r <= E.source_form.length && E.source_form[r])
    whole.t = binary(subop, whole.release(), Tree::copy_tree(E.source_form[r]));
  whole.t = Simplifier::simplify(C, whole.release());
  Classifier::classify_rhs(C, whole.t);
  Classifier::classify_value(C, whole.t, Tree::Scalar);
  E.motion_space_form.set(r, is_zero(whole.t) ? nullptr : whole.release());

  // The Jacobians of the volume form by every field variable it holds a derivative of.
  std::vector<Tree*> jacobians(static_cast<size_t>(p.variable_count) + 1, nullptr);
  for (int v = 1; v <= p.variable_count && v <= p.variables.count(); ++v) {
    if (p.variables[v].is_global || has_rate_derivative(volume, v)) continue;
    Tree* J = Simplifier::simplify(C, Differentiator::differentiate(C, Tree::copy_tree(volume), -v));
    if (is_zero(J)) {
      Free_Tree(&J);
      continue;
    }
    jacobians[static_cast<size_t>(v)] = J;
  }
  for (int c = 1; c <= dim; ++c)
    for (int l = 1; l <= dim; ++l) {
      HeldTree G(turn_test_function(Tree::copy_tree(volume), c, l));
      for (int v = 1; v < static_cast<int>(jacobians.size()); ++v) {
        const Tree* J = jacobians[static_cast<size_t>(v)];
        if (!J) continue;
        const BString* name = v < static_cast<int>(names.size()) ? names[v] : nullptr;
        G.t = binary(addop, G.release(), turn_basis(Tree::copy_tree(J), v, name, c, l));
      }
      G.t = Simplifier::simplify(C, G.release());
      Classifier::classify_rhs(C, G.t);
      Classifier::classify_value(C, G.t, Tree::Scalar);
      E.motion_shear_form[r].set((c - 1) * 3 + l, is_zero(G.t) ? nullptr : G.release());
    }
  for (Tree*& J : jacobians) Free_Tree(&J);
}
