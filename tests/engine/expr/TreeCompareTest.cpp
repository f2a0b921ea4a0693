// Structural equality as one table of pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "expr/Tree.h"
#include "support/TreeBuild.h"

using namespace treeop;
using namespace tb;

// Equality goes by structure and value, with exceptions that the table pins down. Sum, max and dot
// product match with their operands swapped, while difference and cross product do not. NaN,
// Lambda, Random and table entries are unequal even to an identically built partner, and two nulls
// count as equal.
TEST(TreeCompareTest, PairsOfTrees) {
  // The two trees of a case are built separately, so a true result for a non-null pair cannot come
  // from shared nodes. The case owns both until the loop frees them.
  struct Case {
    Tree* a;
    Tree* b;
    bool same;
    const char* what;
  } cases[] = {
      {num(2), num(2), true, "equal constants"},
      {num(2), num(3), false, "different constants"},
      {num(std::nan("")), num(std::nan("")), false, "NaN"},
      {leaf(Lambda), leaf(Lambda), false, "eigenvalue leaves"},
      {leaf(Rlambda), leaf(Rlambda), true, "real eigenvalue leaves"},
      {un(randomf, num(1)), un(randomf, num(1)), false, "Random"},
      {add(var("a"), var("b", 2)), add(var("b", 2), var("a")), true, "a+b, b+a"},
      {bin(maxop, var("a"), var("b", 2)), bin(maxop, var("b", 2), var("a")), true, "max"},
      {sub(var("a"), var("b", 2)), sub(var("b", 2), var("a")), false, "a-b, b-a"},
      {tagged(var("u"), XCoord), tagged(var("u"), XCoord), true, "tagged leaves"},
      {tagged(var("u"), XCoord), tagged(var("u"), YCoord), false, "different tags"},
      {var("u", 1), var("u", 2), false, "different variables"},
      {Tree::make(intpower, 2), Tree::make(intpower, 3), false, "intpower index"},
      {tri(ifthen, var("a"), var("b", 2), coord(1)), tri(ifthen, var("a"), var("b", 2), coord(1)),
       true, "If"},
      {tri(ifthen, var("a"), var("b", 2), coord(1)), tri(ifthen, var("a"), var("b", 2), coord(2)),
       false, "If with another condition"},
      {Tree::make(1.0, 2.0, 3.0), Tree::make(1.0, 2.0, 3.0), true, "vectors"},
      {bin(vdot, var("a"), var("b", 2)), bin(vdot, var("b", 2), var("a")), true, "dot commutes"},
      {bin(vcross, var("a"), var("b", 2)), bin(vcross, var("b", 2), var("a")), false, "cross"},
      {leaf(tablentry), leaf(tablentry), false, "table entries"},
      {nullptr, nullptr, true, "null pair"},
      {var("u"), nullptr, false, "one null"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Tree::same_tree(c.a, c.b), c.same) << c.what;
    // The reversed call guards the symmetry of the comparison, for instance when only one side is
    // null or carries a different tag.
    EXPECT_EQ(Tree::same_tree(c.b, c.a), c.same) << c.what << " (reversed)";
    Free_Tree(&c.a);
    Free_Tree(&c.b);
  }
}

// One volatile node anywhere makes the whole tree unequal to its copy: Sin(Lambda) differs
// although both roots are the same operator. A false result from same_tree therefore does not
// prove that a copy went wrong.
TEST(TreeCompareTest, CopiesEqualTheirOriginalsUnlessVolatile) {
  struct Case {
    Tree* t;
    bool equal;
  } cases[] = {
      {add(var("u"), mul(num(2.5), coord(1))), true},
      {tri(swageif, var("a"), var("b", 2), coord(1)), true},
      {un(sinop, leaf(Lambda)), false},
      {un(randomf, num(1)), false},
      {Tree::make(treestring, name("text")), true},
  };
  for (Case& c : cases) {
    Tree* copy = Tree::copy_tree(c.t);
    EXPECT_EQ(Tree::same_tree(c.t, copy), c.equal) << infix(c.t);
    Free_Tree(&copy);
    Free_Tree(&c.t);
  }
}

TEST(TreeCompareTest, AReferenceEqualsWhatItStandsFor) {
  Owned target(mul(var("x"), var("y", 2)));
  Owned ref(Tree::make(subref));
  // The left link of a reference points at a node that belongs to another tree; here that tree is
  // held by target, not by ref.
  ref->left = target.t;
  EXPECT_TRUE(Tree::same_tree(ref.t, target.t));
  EXPECT_TRUE(Tree::same_tree(target.t, ref.t));
  // This tree has the same shape as the target but is another node. A reference equals only the
  // very node it points to, so x*y built again does not match.
  Owned other(mul(var("x"), var("y", 2)));
  EXPECT_FALSE(Tree::same_tree(ref.t, other.t));
}
