// Common subexpressions: repeated subtrees of one tree become references (op 199) to the
// first occurrence, which linking turns into a numbered definition (op 198) entered in the
// problem's table. A reference never owns what it points at; definitions are owned by the
// tree that holds them.
#include <cstdio>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "vector/PVector.h"

using namespace treeop;

namespace {

constexpr int max_common = 32766;

bool searched_inside(const Tree* node) {
  if (node->op == valop || node->op == evalop || node->op == cylspec) return false;
  return node->valclass != Tree::Array && node->valclass != Tree::Matrix &&
         node->valclass != Tree::Tensor;
}

}  // namespace

Tree* Tree::find_common(Tree* root, const Tree* target) {
  if (!root) return nullptr;
  if (root == target) return root;
  if (root->group == leafops) return same_tree(root, target) ? root : nullptr;
  if (root->op == ifthen || root->op == swageif || root->op == rampif) {
    if (Tree* hit = find_common(root->extra, target)) return hit;
  } else if (searched_inside(root)) {
    for (int k = 1; k <= root->nleaf; ++k)
      if (Tree* hit = find_common(root->child(k), target)) return hit;
  }
  return same_tree(root, target) ? root : nullptr;
}

void Tree::replace_common(Tree* root, Tree* node) {
  if (!root || !node) return;
  switch (node->op) {
    case valop: case integral: case bintegral: case fuzzdif: case evalop:
      replace_common(node->left, node->left);
      return;
    case ifthen: case swageif: case rampif:
      replace_common(node->left, node->left);
      replace_common(node->right, node->right);
      return;
    case sumop:
      replace_common(node->extra, node->extra);
      return;
    default:
      break;
  }
  if (node->group == leafops || node->op == subref) return;
  for (int k = 1; k <= node->nleaf; ++k) replace_common(root, node->child(k));
  if (node->op == realzero || node->op == realval) return;
  Tree* found = find_common(root, node);
  if (!found || found == node) return;
  free_children(node);
  set_op(node, subref);
  node->left = found;
  node->right = nullptr;
  node->extra = nullptr;
  node->index = 0;
  node->clear_tags();
}

namespace {

void link_walk(Tree* node, PVector& table, int depth) {
  if (!node) return;
  for (int k = 1; k <= node->nleaf; ++k) link_walk(node->child(k), table, depth + 1);
  if (node->op != subref) return;
  Tree* target = node->left;
  if (!target) {
    char text[128];
    snprintf(text, sizeof text, "%*sINVALID SUBREF", depth, "");
    Exec_Error(text);
  }
  // A definition keeps its number only while the table's entry at that number is that very
  // node: a copied definition, or one whose number a freed tree held, takes a new number.
  if (target->op == subdef && target->index >= 1 && target->index <= table.length &&
      table.data[target->index] == target) {
    node->index = target->index;
    return;
  }
  if (table.length >= max_common) Parse_Error(node, "Common Subexpression Table has Overflowed.");
  table.push(target);
  const int number = table.length;
  node->index = number;
  if (target->op == subdef) {
    target->index = number;
    return;
  }
  Tree* body = Tree::copy_node(target);
  Tree::set_op(target, subdef);
  target->left = body;
  target->right = nullptr;
  target->extra = nullptr;
  target->index = number;
  target->clear_tags();
}

}  // namespace

void Tree::link_common(Tree* tree, PVector& table) {
  TRACE_ROUTINE("Tree::link_common");
  link_walk(tree, table, 0);
}
