// Searches of trees that follow parameter references into their definitions and global
// items into their expressions, and small targeted rewrites: operator and index
// substitutions, time-derivative replacement, mesh-motion coordinates, dimension reduction,
// complex branches and the flux vector of a boundary-flux expression.
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FitList.h"
#include "problem/Table.h"
#include "symbolic/ClassifierFrames.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

using namespace treeop;

namespace {
// These nodes carry an index into the problem's fit list, so find_op looks their expression up
// there instead of walking their children.
bool is_item(int op) {
  switch (op) {
    case fitfun: case SAVE: case LUMP: case globalmin: case globalmax: case gminspot:
    case gmaxspot: case timemin: case timemax: case tminspot: case tmaxspot: case volint:
    case surfint: case bdryint: case timeint: case jelem:
      return true;
    default:
      return false;
  }
}

// Moves a fresh tree's fields into node, keeping node's address for its parent's link.
void overwrite(Tree* node, Tree* fresh) {
  // The old children go first, since the assignment below overwrites the only links to them.
  Tree::free_children(node);
  *node = *fresh;
  // Just the emptied node is released: its children now belong to node.
  Tree::free_node(fresh);
}
}  // namespace

// Depth-first search that tests a node before opening it, so looking for param itself stops at the
// reference. The result may lie inside a parameter's definition or an item's expression rather
// than in tree, so the caller must not free or relink it.
Tree* Modifier::find_op(Tree* tree, int op) {
  if (!tree) return nullptr;
  if (tree->op == op) return tree;
  if (tree->op == param || tree->op == stageparam) {
    Parameter& p = Classifier::params(*this);
    if (tree->index >= 1 && tree->index <= p.count) {
      // A definition that refers to itself is reported by the ordering, not searched forever.
      for (int active : classifying)
        if (active == tree->index) return nullptr;
      classifying.push_back(tree->index);
      Tree* found = find_op(p.compartment_definition(tree->index, compartment), op);
      // Popped whether or not something was found, so that a second reference elsewhere in the
      // tree is searched again.
      classifying.pop_back();
      return found;
    }
    return nullptr;
  }
  if (is_item(tree->op)) {
    Tree* item = FitList::item_tree(problem ? problem->fits : nullptr, tree->index, compartment, 0);
    return item ? find_op(item, op) : nullptr;
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    if (Tree* found = find_op(tree->child(k), op)) return found;
  return nullptr;
}

Table* Modifier::find_table(Tree* tree) {
  Tree* leaf = find_op(tree, tableval);
  return leaf ? Classifier::params(*this).table(leaf->index) : nullptr;
}

// Narrower than find_op: it opens param nodes alone, takes their definition for region 0, and does
// not enter the expressions of global items.
Tree* Modifier::find_opix(Tree* tree, int op, int index) {
  if (!tree) return nullptr;
  if (tree->op == op && tree->index == index) return tree;
  if (tree->op == param) {
    Parameter& p = Classifier::params(*this);
    return tree->index >= 1 && tree->index <= p.count
               ? find_opix(p.compartment_definition(tree->index, 0), op, index)
               : nullptr;
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    if (Tree* found = find_opix(tree->child(k), op, index)) return found;
  return nullptr;
}

// Gives the index of the first optimizer parameter the tree depends on, or 0. With a defined as
// 2*b and b an optimizer parameter of index 4, a tree holding a yields 4.
int Modifier::find_opix(Tree* tree) {
  if (!tree) return 0;
  if (tree->op == param) {
    Parameter& p = Classifier::params(*this);
    const ParamDef* d = p.entry(tree->index);
    if (!d) return 0;
    if (d->optimizer) return tree->index;
    return find_opix(d->global);
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    if (int found = find_opix(tree->child(k))) return found;
  return 0;
}

// A parameter counts as regional by its own flag or through its global definition, so one defined
// as 2*k is regional when k is.
bool Modifier::find_regional_param(Tree* tree) {
  if (!tree) return false;
  if (tree->op == param || tree->op == stageparam) {
    const ParamDef* d = Classifier::params(*this).entry(tree->index);
    if (!d) return false;
    return d->regional || find_regional_param(d->global);
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    if (find_regional_param(tree->child(k))) return true;
  return false;
}

namespace {
// The minus flag carries the sign down to each bintegral. In -(P - Q) the negation sets it, so P
// is stored negated, while the difference flips it again for Q, which is stored as it stands.
void gflux_walk(Tree* node, Tree* flux, bool minus) {
  if (!node) return;
  switch (node->op) {
    case negateop: gflux_walk(node->left, flux, !minus); return;
    case addop:
      gflux_walk(node->left, flux, minus);
      gflux_walk(node->right, flux, minus);
      return;
    case subop:
      gflux_walk(node->left, flux, minus);
      gflux_walk(node->right, flux, !minus);
      return;
    case bintegral:
      // dc1 names the flux component. A value outside the vector falls through to the error at the
      // end, and a later term for the same component replaces the earlier one.
      if (node->dc1 >= 1 && node->dc1 <= flux->nleaf) {
        Tree* component = Tree::copy_tree(node->left);
        if (minus) component = Tree::new_unop(component, negateop);
        Free_Tree(&flux->child(node->dc1));
        flux->child(node->dc1) = component;
        return;
      }
      break;
    default:
      break;
  }
  Tree::illegal_operator(node, "Expression Analyzer");
}
}  // namespace

// The terms are copied, so tree stays intact and the caller owns the returned vector, whose length
// is the problem's dimension (3 without a problem).
Tree* Modifier::find_gflux(Tree* tree) {
  TRACE_ROUTINE_AT(owner, "Modifier::find_gflux");
  Tree* flux = Tree::make(vector);
  flux->nleaf = static_cast<uint8_t>(problem ? problem->dimension : 3);
  try {
    gflux_walk(tree, flux, false);
  } catch (...) {
    Free_Tree(&flux);
    throw;
  }
  return flux;
}

// Children are handled before the node itself, so an inserted copy is not searched: replacing x by
// x + 1 ends after one step. The result tells only whether the root matched; replacements further
// down are not reported.
bool Modifier::replace_opix(Tree* tree, int op, int index, const Tree* replacement) {
  if (!tree) return false;
  for (int k = 1; k <= tree->nleaf; ++k) replace_opix(tree->child(k), op, index, replacement);
  if (tree->op != op || tree->index != index) return false;
  overwrite(tree, Tree::copy_tree(replacement));
  return true;
}

// A matching node is relabelled with its operands untouched and unsearched. Its ancestors are
// simplified on the way up, so the caller must use the returned root.
Tree* Modifier::substitute(Tree* tree, int op_a, int op_b) {
  if (!tree) return tree;
  if (tree->op == op_a) {
    Tree::set_op(tree, op_b);
    return tree;
  }
  for (int k = 1; k <= tree->nleaf; ++k) tree->child(k) = substitute(tree->child(k), op_a, op_b);
  return Simplifier::simplify(*this, tree);
}

// Nothing is simplified and no node is replaced, so the root stays the same and the recursive
// results can be ignored. The name is kept by pointer and must outlive the tree.
Tree* Modifier::substitute(Tree* tree, int op_a, int op_b, int index, const BString* name) {
  if (!tree) return tree;
  if (tree->op == op_a) {
    Tree::set_op(tree, op_b, static_cast<int16_t>(index));
    tree->refname = name;
    return tree;
  }
  for (int k = 1; k <= tree->nleaf; ++k) substitute(tree->child(k), op_a, op_b, index, name);
  return tree;
}

Tree* Modifier::substitute(Tree* tree, int op_a, int index_a, int op_b, int index_b,
                           const BString* name) {
  if (!tree) return tree;
  if (tree->op == op_a && tree->index == index_a) {
    Tree::set_op(tree, op_b, static_cast<int16_t>(index_b));
    tree->refname = name;
    return tree;
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    substitute(tree->child(k), op_a, index_a, op_b, index_b, name);
  return tree;
}

// The whole matching subtree is freed, and the constant inherits its source range so that later
// messages still point at the right text.
Tree* Modifier::substitute(Tree* tree, int op_a, double value) {
  if (!tree) return tree;
  if (tree->op == op_a) {
    Tree* leaf = Tree::make(value);
    leaf->where = tree->where;
    Free_Tree(&tree);
    return leaf;
  }
  for (int k = 1; k <= tree->nleaf; ++k) tree->child(k) = substitute(tree->child(k), op_a, value);
  return Simplifier::simplify(*this, tree);
}

Tree* Modifier::copy_substitute(const Tree* tree, int op_a, double value) {
  return substitute(Tree::copy_tree(tree), op_a, value);
}

// Matches only a time derivative taken directly of the variable; in the derivative of 2*u the
// operand is a product, so that node stays. The replacement must not be part of tree, because the
// match is freed before the copy is made.
Tree* Modifier::floatdt(Tree* tree, int variable, const Tree* replacement) {
  if (!tree) return tree;
  if (tree->op == deriv && tree->dc1 == TimeCoord && tree->left &&
      (tree->left->op == varble || tree->left->op == globalvar) && tree->left->index == variable) {
    Free_Tree(&tree);
    return Tree::copy_tree(replacement);
  }
  for (int k = 1; k <= tree->nleaf; ++k)
    tree->child(k) = floatdt(tree->child(k), variable, replacement);
  return tree;
}

Tree* Modifier::motion_convert(Tree* tree, const int* motion, int count,
                               const BString* const* names) {
  // Both motion and the coordinates count from 1, while names is indexed by variable number:
  // motion[2] = 5 turns coordinate 2 into variable 5, named names[5]. The passes cannot disturb
  // each other, since a replaced node is no longer a coordop.
  for (int k = 1; k <= 3 && k <= count; ++k)
    if (motion[k] > 0) substitute(tree, coordop, k, varble, motion[k], names ? names[motion[k]] : nullptr);
  return tree;
}

Tree* Modifier::dimensionalize(Tree* tree, int dimension) {
  if (!tree) return tree;
  // Codes 2 and 3 have no meaning in 1D, nor code 3 in 2D; a variable or derivative tagged with
  // one becomes 0.
  auto void_code = [dimension](int c) {
    return (dimension == 1 && (c == 2 || c == 3)) || (dimension == 2 && c == 3);
  };
  const bool is_void = void_code(tree->dc1) || void_code(tree->dc2);
  if (is_void && (tree->op == varble || tree->op == deriv)) {
    Tree* zero = Tree::make(0.0);
    zero->where = tree->where;
    Free_Tree(&tree);
    return zero;
  }
  // A vector longer than the dimension is reduced to its third component: in 2D (a, b, c) becomes
  // the scalar c, which is then reduced in turn.
  if (tree->op == vector && dimension < 3 && tree->nleaf > dimension)
    return dimensionalize(Tree::take_child(tree, 3), dimension);
  for (int k = 1; k <= tree->nleaf; ++k)
    tree->child(k) = dimensionalize(tree->child(k), dimension);
  return tree;
}

Tree* Modifier::real_branch(Tree* tree) {
  if (!tree) return tree;
  // The recursion continues into the part taken, so nested complex values are resolved too:
  // Complex(a, b) + c becomes a + c.
  if (tree->op == complexval) return real_branch(Tree::take_child(tree, 1));
  for (int k = 1; k <= tree->nleaf; ++k) tree->child(k) = real_branch(tree->child(k));
  return tree;
}

Tree* Modifier::imag_branch(Tree* tree) {
  if (!tree) return tree;
  if (tree->op == complexval) return imag_branch(Tree::take_child(tree, 2));
  for (int k = 1; k <= tree->nleaf; ++k) tree->child(k) = imag_branch(tree->child(k));
  return tree;
}

// Each outermost realpart or imagpart node disappears along with the complex values under it, so
// the real part of Complex(a, b) becomes a. Complex values outside such a node are kept.
Tree* Modifier::complex_branch(Tree* tree) {
  if (!tree) return tree;
  if (tree->op == realpart) return real_branch(Tree::take_child(tree, 1));
  if (tree->op == imagpart) return imag_branch(Tree::take_child(tree, 1));
  for (int k = 1; k <= tree->nleaf; ++k) tree->child(k) = complex_branch(tree->child(k));
  return tree;
}
