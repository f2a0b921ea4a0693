// Common subexpressions: marking repeats, numbering definitions, and references that never
// outlive or lose their definitions across copies.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "support/TreeBuild.h"
#include "vector/PVector.h"

using namespace treeop;
using namespace tb;

namespace {
Tree* xy() { return mul(var("x"), var("y", 2)); }
// Marks and links a tree as the analysis does.
void eliminate(Tree* t, PVector& table) {
  Tree::replace_common(t, t);
  Tree::link_common(t, table);
}

// Marking repeats by searching the whole tree for every node, the plain form of the rule.
void reference_replace(Tree* root, Tree* node) {
  if (!root || !node) return;
  switch (node->op) {
    case valop: case integral: case bintegral: case fuzzdif: case evalop:
      reference_replace(node->left, node->left);
      return;
    case ifthen: case swageif: case rampif:
      reference_replace(node->left, node->left);
      reference_replace(node->right, node->right);
      return;
    case sumop:
      reference_replace(node->extra, node->extra);
      return;
    default:
      break;
  }
  if (node->group == leafops || node->op == subref) return;
  for (int k = 1; k <= node->nleaf; ++k) reference_replace(root, node->child(k));
  if (node->op == realzero || node->op == realval) return;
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

// A random tree of the given depth over few leaves and operators, so that repeats (also
// with the operands of + and * swapped) are frequent.
Tree* random_tree(std::mt19937& random, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  const int k = depth <= 0 ? pick(random) % 4 : pick(random);
  switch (k) {
    case 0: return var("u");
    case 1: return var("v", 2);
    case 2: return num(2);
    case 3: return coord(1);
    case 4: return add(random_tree(random, depth - 1), random_tree(random, depth - 1));
    case 5: return mul(random_tree(random, depth - 1), random_tree(random, depth - 1));
    case 6: return sub(random_tree(random, depth - 1), random_tree(random, depth - 1));
    case 7: return un(sinop, random_tree(random, depth - 1));
    case 8:
      return tri(ifthen, random_tree(random, depth - 1), random_tree(random, depth - 1),
                 bin(gtrop, random_tree(random, depth - 1), num(0)));
    default: return un(expop, random_tree(random, depth - 1));
  }
}
}  // namespace

TEST(TreeCommonTest, RepeatsAreFoundAsByTheWholeSearch) {
  // Hand-made repeats (operands of + and * in either order) first, then random trees.
  std::vector<std::function<Tree*()>> made = {
      [] { return add(mul(var("u"), var("v", 2)), mul(var("v", 2), var("u"))); },
      [] { return mul(un(sinop, add(var("u"), num(2))), un(sinop, add(num(2), var("u")))); },
      [] { return sub(mul(add(var("u"), num(2)), add(num(2), var("u"))), add(var("u"), num(2))); },
  };
  std::mt19937 random(84);
  for (int k = 0; k < 300; ++k) made.push_back([&random, k] { return random_tree(random, 2 + k % 6); });
  for (size_t k = 0; k < made.size(); ++k) {
    SCOPED_TRACE("tree " + std::to_string(k));
    Owned t(made[k]());
    Owned plain(Tree::copy_tree(t.t));
    PVector table, plain_table;
    eliminate(t.t, table);
    reference_replace(plain.t, plain.t);
    Tree::link_common(plain.t, plain_table);
    EXPECT_EQ(infix(t.t), infix(plain.t));
    EXPECT_EQ(table.length, plain_table.length);
    table.release();
    plain_table.release();
  }
}

TEST(TreeCommonTest, RepeatsBecomeNumberedReferences) {
  PVector table;
  Owned t(add(xy(), xy()));
  Tree::replace_common(t.t, t.t);
  EXPECT_EQ(t->right->op, subref);
  EXPECT_EQ(t->right->left, t->left);
  Tree::link_common(t.t, table);
  EXPECT_EQ(table.length, 1);
  EXPECT_EQ(infix(t.t), "(def#1(x*y))+(ref#1)");
  EXPECT_EQ(table.data[1], t->left);

  // An independent tree of the same problem takes its own number.
  Owned other(add(xy(), xy()));
  eliminate(other.t, table);
  EXPECT_EQ(infix(other.t), "(def#2(x*y))+(ref#2)");
  table.release();
}

TEST(TreeCommonTest, LeavesAndConstantsStay) {
  PVector table;
  Owned t(add(add(var("u"), var("u")), add(num(2), num(2))));
  eliminate(t.t, table);
  EXPECT_EQ(infix(t.t), "(u+u)+( 2+ 2)");
  EXPECT_EQ(table.length, 0);
}

TEST(TreeCommonTest, IfBranchesAreIsolated) {
  PVector table;
  // if(x*y > 0) then(x*y + x*y) else(x*y), plus x*y outside.
  Owned t(add(tri(ifthen, add(xy(), xy()), xy(), bin(gtrop, xy(), num(0))), xy()));
  eliminate(t.t, table);
  EXPECT_EQ(infix(t.t),
            "(if((def#2(x*y))> 0) then((def#1(x*y))+(ref#1)) else(x*y))+(ref#2)");
  table.release();
}

TEST(TreeCommonTest, CopiesKeepTheirOwnDefinitions) {
  PVector table;
  Tree* original = add(mul(xy(), num(3)), xy());
  eliminate(original, table);
  const std::string text = infix(original);
  EXPECT_EQ(text, "((def#1(x*y))* 3)+(ref#1)");
  Tree* copy = Tree::copy_tree(original);
  EXPECT_EQ(copy->right->left, copy->left->left);  // the copy's own definition
  Free_Tree(&original);
  EXPECT_EQ(infix(copy), text);

  // A piece holding only the reference carries a copy of what it stands for.
  Owned piece(Tree::copy_tree(copy->right));
  EXPECT_EQ(infix(piece.t), "def#1(x*y)");

  // Linking a copy again gives its definition a number of its own.
  Owned again(Tree::copy_tree(copy));
  Tree::link_common(again.t, table);
  EXPECT_EQ(infix(again.t), "((def#2(x*y))* 3)+(ref#2)");
  Tree::link_common(copy, table);  // the table entry 1 is not this copy's definition
  EXPECT_EQ(infix(copy), "((def#3(x*y))* 3)+(ref#3)");
  Free_Tree(&copy);
  table.release();
}

TEST(TreeCommonTest, TableOverflow) {
  PVector table;
  int dummy = 0;
  for (int i = 0; i < 32766; ++i) table.push(&dummy);
  Owned t(add(xy(), xy()));
  try {
    eliminate(t.t, table);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: Common Subexpression Table has Overflowed.\n");
  }
  table.release();
}

TEST(TreeCommonTest, DuplicateLinks) {
  Owned a(add(var("a"), xy()));
  Tree* shared = a->right;
  Tree* b = add(var("a"), shared);
  EXPECT_EQ(Find_Duplicate_Links(a.t, b), 1);
  b->right = nullptr;
  Free_Tree(&b);
  Owned c(sub(var("a"), xy()));
  EXPECT_THROW(Find_Duplicate_Links(a.t, c.t), RTException);
}
