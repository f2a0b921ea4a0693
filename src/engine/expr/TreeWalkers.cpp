// Walkers of the equation analysis: isolation of time-derivative terms, the coefficient of
// one derivative of one variable, the derivative factor of a product, leaf substitutions of
// eigenvalue, basis and stage leaves, and the shared-link count of two trees.
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"

using namespace treeop;

namespace {

// Rewrites equation trees in place and tells the caller by a nonzero int that wanted terms were
// found. The three time routines share time_walk and differ in its mode; coefficient_of follows
// the same scheme for one variable, and both use sum_rule to blank the sides of a sum that hold
// nothing wanted. Since nodes are changed where they stand, links from parents stay valid, but a
// caller that still needs the original must copy it first.
constexpr const char* second_time_text = "Illegal Second Time Derivative";

// time_terms looks for basis leaves with a time tag, steady_terms for basis leaves whose dc1 is
// not time, and strip removes time tags from variables and basis leaves alike.
enum class TimeWalk { time_terms, steady_terms, strip };

// Removes a time tag from dc1 (dc1 takes dc2) or else from dc2; true when one was removed.
// check: a second time tag in dc2 behind the first is an error.
bool drop_time_tag(Tree* leaf, bool check) {
  if (leaf->dc1 == TimeCoord) {
    if (check && leaf->dc2 == TimeCoord) Parse_Error(leaf, second_time_text);
    // Moving dc2 down keeps the remaining tag in dc1: (TimeCoord, 1) becomes (1, 0).
    leaf->dc1 = leaf->dc2;
    leaf->dc2 = 0;
    return true;
  }
  if (leaf->dc2 == TimeCoord) {
    leaf->dc2 = 0;
    return true;
  }
  return false;
}

// In a sum, a side without the wanted terms becomes 0.
int sum_rule(Tree* node, int a, int b) {
  // When neither side has a wanted term nothing is blanked; the 0 passes up, and a sum further out
  // can drop this whole subtree instead.
  if (a && !b) Tree::make_constant(node->right, 0);
  if (b && !a) Tree::make_constant(node->left, 0);
  return a | b;
}

int time_walk(Tree* node, TimeWalk mode) {
  if (!node) return 0;
  switch (node->op) {
    case negateop:
      return time_walk(node->left, mode);
    case addop:
    case subop: {
      int a = time_walk(node->left, mode);
      int b = time_walk(node->right, mode);
      return sum_rule(node, a, b);
    }
    case mulop: {
      int a = time_walk(node->left, mode);
      int b = time_walk(node->right, mode);
      // Both factors lost a time tag, so the product was nonlinear in time derivatives and has no
      // single coefficient.
      if (mode == TimeWalk::strip && a && b)
        Parse_Error(node, "Illegal Product of Time Derivatives");
      return a | b;
    }
    case varble:
    case globalvar:
      if (mode == TimeWalk::strip) return drop_time_tag(node, true) ? 1 : 0;
      // The time tag moves into the op, so u tagged with time becomes vardot without that tag. The
      // result is still 0, because in these two modes only basis leaves decide which side of a sum
      // survives.
      if (node->dc1 == TimeCoord || node->dc2 == TimeCoord) {
        drop_time_tag(node, true);
        node->op = node->op == varble ? vardot : globaldot;
      }
      return 0;
    case vardot:
    case globaldot:
      if (mode == TimeWalk::strip) node->op = node->op == vardot ? varble : globalvar;
      return 0;
    case febasis:
      switch (mode) {
        case TimeWalk::time_terms: {
          if (!drop_time_tag(node, false)) return 0;
          // The copy must be taken after the tag is dropped and before set_op: this node itself
          // becomes the product dotwate * basis, and the copy carries the remaining tags into the
          // right factor.
          Tree* basis = Tree::copy_node(node);
          Tree::set_op(node, mulop, 0);
          node->clear_tags();
          node->left = Tree::make(dotwate);
          node->right = basis;
          return 1;
        }
        case TimeWalk::steady_terms:
          return node->dc1 != TimeCoord ? 1 : 0;
        case TimeWalk::strip:
          return drop_time_tag(node, false) ? 1 : 0;
      }
      return 0;
    default:
      for (int k = 1; k <= node->nleaf; ++k)
        if (time_walk(node->child(k), mode)) return 1;
      return 0;
  }
}

}  // namespace

int Tree::basis_time_terms(Tree* tree) {
  TRACE_ROUTINE("Tree::basis_time_terms");
  return time_walk(tree, TimeWalk::time_terms);
}

int Tree::basis_steady_terms(Tree* tree) {
  TRACE_ROUTINE("Tree::basis_steady_terms");
  return time_walk(tree, TimeWalk::steady_terms);
}

int Tree::strip_time_derivative(Tree* tree) {
  TRACE_ROUTINE("Tree::strip_time_derivative");
  return time_walk(tree, TimeWalk::strip);
}

// Replaces each match by 1 so that the tree left over is the coefficient: for u in 3*u + 5*v, the
// left side becomes 3*1 and the right side 0. On a result of 0 the tree is unchanged, so the
// result must be checked before the tree is read as a coefficient. In a quotient only the
// numerator is searched.
int Tree::coefficient_of(Tree* tree, int variable, int c1, int c2) {
  if (!tree) return 0;
  switch (tree->op) {
    case varble:
      if (tree->index == variable && tree->dc1 == c1 && tree->dc2 == c2) {
        make_constant(tree, 1);
        return 1;
      }
      return 0;
    case negateop:
    case divop:
      return coefficient_of(tree->left, variable, c1, c2);
    case addop:
    case subop: {
      int a = coefficient_of(tree->left, variable, c1, c2);
      int b = coefficient_of(tree->right, variable, c1, c2);
      return sum_rule(tree, a, b);
    }
    case mulop:
      // The bitwise or has no short cut, so both factors are rewritten even when the first one
      // matches.
      return coefficient_of(tree->left, variable, c1, c2) |
             coefficient_of(tree->right, variable, c1, c2);
    default:
      return 0;
  }
}

void Tree::unit_eigenvalue(Tree* tree) {
  if (!tree) return;
  if (tree->op == Rlambda || tree->op == Lambda) make_constant(tree, 1);
  else if (tree->op == Ilambda) make_constant(tree, 0);
  for (int k = 1; k <= tree->nleaf; ++k) unit_eigenvalue(tree->child(k));
}

void Tree::unit_basis(Tree* tree) {
  if (!tree) return;
  // An underived basis leaf counts as 1 and one with a tag in dc1 as 0, as for a basis function
  // that is constant.
  if (tree->op == febasis) make_constant(tree, tree->dc1 == 0 ? 1 : 0);
  for (int k = 1; k <= tree->nleaf; ++k) unit_basis(tree->child(k));
}

Tree* Tree::set_stage_value(Tree* tree, double x) {
  if (!tree) return tree;
  if (tree->op == stageval) make_constant(tree, x);
  for (int k = 1; k <= tree->nleaf; ++k) set_stage_value(tree->child(k), x);
  return tree;
}

// Follows a single path down through products and quotients, taking the left one where both sides
// qualify, and never backs up. A deriv that is found is returned as a link into the term, not a
// copy.
Tree* Tree::derivative_factor(Tree* term, int variable) {
  Tree* node = term;
  while (node && (node->op == mulop || node->op == divop)) {
    Tree* a = node->left;
    Tree* b = node->right;
    const bool da = a && a->op == deriv;
    const bool db = b && b->op == deriv;
    if (node->op == mulop) {
      if (da != db) return da ? a : b;
      if (da && db) {
        // With two derivs, one of Xorder 0 yields to the other. If both have an order, b wins when
        // it derives the wanted variable, otherwise a.
        if (a->Xorder == 0) return b;
        if (b->Xorder == 0) return a;
        if (b->left && b->left->op == varble && b->left->index == variable) return b;
        return a;
      }
    } else {
      if (da) return a;
      if (db) return b;
    }
    if (a && (a->op == mulop || a->op == divop)) node = a;
    else if (b && (b->op == mulop || b->op == divop)) node = b;
    else break;
  }
  if (!node) invalid_address();
  // No deriv was found on the path: the node where the walk stopped is overwritten with 0 and
  // returned.
  make_constant(node, 0);
  return node;
}

int Find_Duplicate_Links(const Tree* a, const Tree* b) {
  if (!a || !b) return 0;
  // A shared subtree counts once and is not entered, so the links below it add nothing.
  if (a == b) return 1;
  if (a->op != b->op) Exec_Error("Trees don't match in Find_Duplicate_Links");
  int shared = 0;
  for (int k = 1; k <= a->nleaf && k <= b->nleaf; ++k)
    shared += Find_Duplicate_Links(a->child(k), b->child(k));
  return shared;
}
