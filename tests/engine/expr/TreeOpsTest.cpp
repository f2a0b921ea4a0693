// Freeing, copying, node surgery and the simple measures of trees.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "support/LogCapture.h"
#include "support/TreeBuild.h"
#include "vector/DVector.h"
#include "vector/NVector.h"

using namespace treeop;
using namespace tb;

TEST(TreeOpsTest, FreeTreeClearsThePointer) {
  Tree* none = nullptr;
  // Both forms of nothing are accepted: the address of a null pointer, and a null address.
  Free_Tree(&none);
  Free_Tree(nullptr);
  Tree* t = add(var("u"), mul(num(2), var("v", 2)));
  Free_Tree(&t);
  EXPECT_EQ(t, nullptr);
}

TEST(TreeOpsTest, FreeTreeOfAnIllegalOperatorLogsAndStillFrees) {
  // The capture has to exist before the tree is freed, or the line naming code 211 would be
  // missed.
  LogCapture log(true);
  Tree* t = Tree::make(lastop);
  Free_Tree(&t);
  EXPECT_EQ(t, nullptr);  // freed: the leak checker of the sanitizer build would report it
  EXPECT_NE(log.text().find(" ILLEGAL OP=211\n"), std::string::npos);
}

TEST(TreeOpsTest, CopyIsDeepAndEqual) {
  Tree* trees[] = {
      add(var("u"), mul(num(2.5), coord(1))),
      un(sinop, sub(var("u"), par("p", 3))),
      tri(ifthen, var("a"), num(0), bin(gtrop, coord(1), num(1))),
      Tree::make(1.0, 2.0, 3.0),
      tagged(var("u"), XCoord, YCoord),
  };
  for (Tree*& t : trees) {
    Owned copy(Tree::copy_tree(t));
    EXPECT_TRUE(Tree::same_tree(t, copy.t)) << infix(t);
    // Equality alone would also hold if the copy shared nodes with its original. Zero common links
    // shows that it is deep, which freeing both trees relies on.
    EXPECT_EQ(Find_Duplicate_Links(t, copy.t), 0) << infix(t);
    EXPECT_EQ(infix(t), infix(copy.t));
    Free_Tree(&t);
  }
  EXPECT_EQ(Tree::copy_tree(nullptr), nullptr);
}

TEST(TreeOpsTest, MakeConstant) {
  Owned t(add(var("u"), num(1)));
  // A derivative tag is set first so that its removal can be seen along with the loss of the two
  // children.
  t->dc1 = 2;
  // Negative zero compares equal to zero, so the node becomes realzero instead of a realval
  // holding -0.0. The same node is then reused for 4.0.
  Tree::make_constant(t.t, -0.0);
  EXPECT_EQ(t->op, realzero);
  EXPECT_EQ(t->nleaf, 0);
  EXPECT_EQ(t->tags(), 0u);
  Tree::make_constant(t.t, 4.0);
  EXPECT_EQ(t->op, realval);
  EXPECT_EQ(t->val, 4.0);
  EXPECT_THROW(Tree::make_constant(nullptr, 1), RTException);
}

TEST(TreeOpsTest, TakeChildKeepsOneAndRefusesAMissingOne) {
  Tree* t = add(var("u"), var("v", 2));
  // The call takes over the whole tree and hands back only the chosen child, so t is not freed or
  // used afterwards.
  Owned kept(Tree::take_child(t, 2));
  EXPECT_EQ(infix(kept.t), "v");
  Owned leaf(var("w"));
  // A variable has no children, so every selector is illegal here, 1 included. The refusal must
  // leave the leaf whole, because its owner still holds it.
  for (int k : {0, 1, 3}) {
    try {
      Tree::take_child(leaf.t, k);
      FAIL();
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), "Error: Illegal Leaf Selector\n");
    }
  }
}

TEST(TreeOpsTest, Distribution) {
  // These functions consume their argument and return the rewritten tree, so only the result is
  // given an owner.
  Owned a(Tree::distribute_unary(un(negateop, add(var("a"), var("b")))));
  EXPECT_EQ(infix(a.t), "-(a)+-(b)");
  Owned b(Tree::distribute_left(mul(var("a"), add(var("b"), var("c")))));
  EXPECT_EQ(infix(b.t), "(a*b)+(a*c)");
  Owned c(Tree::distribute_right(mul(sub(var("a"), var("b")), var("p"))));
  EXPECT_EQ(infix(c.t), "(a*p)-(b*p)");
  // Each component needs its own copy of the factor a, as a tree must not reach one node by two
  // paths.
  Owned d(Tree::distribute_left(mul(var("a"), Tree::make(var("x"), var("y"), var("z")))));
  EXPECT_EQ(infix(d.t), "vector(a*x,a*y,a*z)");
  Owned e(Tree::sum_components(Tree::make(var("x"), var("y"), var("z"))));
  EXPECT_EQ(infix(e.t), "(x+y)+z");
  Tree* two = Tree::make(var("x"), var("y"), nullptr);
  // With the count at 2 the sum stops at y and never touches the null third component.
  two->nleaf = 2;
  Owned f(Tree::sum_components(two));
  EXPECT_EQ(infix(f.t), "x+y");
  EXPECT_THROW(Tree::distribute_left(nullptr), RTException);
}

TEST(TreeOpsTest, MeasuresAndSearches) {
  Owned t(add(Tree::make(var("a"), var("b"), num(1)), mul(Tree::make(errorval, 3), var("u", 5))));
  // The eight nodes are the sum, the vector with its three components, and the product with its
  // two leaves.
  EXPECT_EQ(Tree::count_nodes(t.t), 8);
  EXPECT_EQ(Tree::count_nodes(nullptr), 0);
  EXPECT_EQ(Tree::max_vector_size(t.t), 3);
  // The set holds variable numbers: 3 finds the errorval node, which counts as a variable in this
  // search, 5 finds u, and 4 finds nothing.
  NVector set(1);
  set.data[1] = 3;
  EXPECT_EQ(Tree::find_var(t.t, set), t->right->left);
  set.data[1] = 5;
  EXPECT_EQ(Tree::find_var(t.t, set), t->right->right);
  set.data[1] = 4;
  EXPECT_EQ(Tree::find_var(t.t, set), nullptr);

  t->right->right->bitflags = DEGREES;
  t->left->left->bitflags = DONTSIMPLIFY;
  // The result unites the flags of the whole tree, but the two travel differently. DEGREES is
  // stored in the nodes above its leaf up to the root, while DONTSIMPLIFY is only returned and
  // leaves the vector node at 0.
  EXPECT_EQ(Tree::propagate_flags(t.t), DEGREES | DONTSIMPLIFY);
  EXPECT_EQ(t->bitflags, DEGREES);
  EXPECT_EQ(t->left->bitflags, 0);
}

TEST(TreeOpsTest, PlanarCoefficients) {
  // 2 + x*3 - (4*y) - -z
  Owned t(sub(sub(add(num(2), mul(coord(1), num(3))), mul(num(4), coord(2))),
              un(negateop, coord(3))));
  DVector c(4);
  // Slots 1 to 3 receive the factors of x, y and z, and slot 4 the constant. Each minus flips the
  // sign on the way down: 4*y under one gives -4, and z under a subtraction and a negation gives
  // +1.
  Tree::planar_coefficients(t.t, c, 1.0);
  EXPECT_EQ(c[1], 3);
  EXPECT_EQ(c[2], -4);
  EXPECT_EQ(c[3], 1);
  EXPECT_EQ(c[4], 2);
  // The tree itself is changed: the product now has its constant on the left, so callers cannot
  // count on the old operand order.
  EXPECT_EQ(t->left->left->right->left->op, realval);  // x*3 was turned round
  // A product of two coordinates is not linear, so no set of coefficients can express it.
  Owned bad(mul(coord(1), coord(2)));
  try {
    Tree::planar_coefficients(bad.t, c, 1.0);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: Planar Surface Required\n");
  }
}
