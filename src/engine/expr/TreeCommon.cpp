// Common subexpressions: repeated subtrees of one tree become references (op 199) to the
// first occurrence, which linking turns into a numbered definition (op 198) entered in the
// problem's table. A reference never owns what it points at; definitions are owned by the
// tree that holds them.
#include <cstdint>
#include <cstdio>
#include <unordered_map>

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

namespace {

// Fingerprints of every node under a root, such that trees the comparison finds equal
// have equal fingerprints: leaves by operator, unary nodes with their operand, binary
// nodes with their two operands in either order (commuting ones compare both ways); other
// nodes by operator alone. A node whose fingerprint no other node shares has no earlier
// equal subtree, so its search is skipped. The search can only return the node itself or
// nothing then, and either leaves it as it is. Replacing a node by a reference keeps its
// fingerprint, which is its target's, so the rule still holds for the changed tree.
class CommonIndex {
public:
  explicit CommonIndex(const Tree* root) { add(root); }
  // True when no other node can equal the node.
  bool alone(const Tree* node) const {
    if (!usable_) return false;
    const auto at = print_.find(node);
    return at != print_.end() && counts_.at(at->second) == 1;
  }

private:
  static uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
  uint64_t add(const Tree* node) {
    if (!node) return 0;
    if (const auto at = print_.find(node); at != print_.end()) return at->second;
    // A reference already in the tree stands for its target: compare everything.
    if (node->op == subref) usable_ = false;
    uint64_t children[3] = {0, 0, 0};
    for (int k = 1; k <= 3; ++k)
      if (k <= node->nleaf || (k == 3 && node->extra)) children[k - 1] = add(node->child(k));
    uint64_t print = mix(static_cast<uint64_t>(node->op) * 8 + node->group);
    if (node->group == unops) print = mix(print ^ children[0]);
    else if (node->group == binops) print = mix(print ^ (mix(children[0]) + mix(children[1])));
    print_.emplace(node, print);
    ++counts_[print];
    return print;
  }
  std::unordered_map<const Tree*, uint64_t> print_;
  std::unordered_map<uint64_t, int> counts_;
  bool usable_ = true;
};

void replace_under(Tree* root, Tree* node, const CommonIndex& index) {
  if (!root || !node) return;
  switch (node->op) {
    case valop: case integral: case bintegral: case fuzzdif: case evalop:
      replace_under(node->left, node->left, index);
      return;
    case ifthen: case swageif: case rampif:
      replace_under(node->left, node->left, index);
      replace_under(node->right, node->right, index);
      return;
    case sumop:
      replace_under(node->extra, node->extra, index);
      return;
    default:
      break;
  }
  if (node->group == leafops || node->op == subref) return;
  for (int k = 1; k <= node->nleaf; ++k) replace_under(root, node->child(k), index);
  if (node->op == realzero || node->op == realval) return;
  if (index.alone(node)) return;
  Tree* found = Tree::find_common(root, node);
  if (!found || found == node) return;
  Tree::free_children(node);
  Tree::set_op(node, subref);
  node->left = found;
  node->right = nullptr;
  node->extra = nullptr;
  node->index = 0;
  node->clear_tags();
}

}  // namespace

void Tree::replace_common(Tree* root, Tree* node) {
  if (!root || !node) return;
  const CommonIndex index(root);
  replace_under(root, node, index);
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
