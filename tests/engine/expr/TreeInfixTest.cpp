// The infix text as one table of tree to exact text.
#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeSwitches.h"
#include "support/TreeBuild.h"

using namespace treeop;
using namespace tb;

// Parentheses depend on an operand being an operation, not on precedence: a*b+c is written
// (a*b)+c. Leaves made without a name fall back to their number, as in var4 and c_2, and the
// fargop index splits by 16, so 2*16+1 gives function 2, argument 1.
TEST(TreeInfixTest, TreesToText) {
  Tree* one = Tree::make(var("a"), nullptr, nullptr);
  // The count is set by hand because only the first component exists; the text must end after a
  // instead of going on to the null ones.
  one->nleaf = 1;
  Tree* point = Tree::make(pointval);
  point->left = var("a");
  point->nleaf = 1;
  Tree* def = Tree::make(subdef, 3);
  def->left = mul(var("x"), var("y", 2));
  // The text is compared exactly, including the blank that numbers bring with them, which is why
  // x<0 appears as x< 0.
  struct Case {
    Tree* t;
    const char* text;
  } cases[] = {
      {num(2), " 2"},
      {num(2.5), " 2.50000"},
      {num(1.0e7), " 1.00e+7"},
      {num(-3), " -3"},
      {sub(var("a"), sub(var("b"), var("c"))), "a-(b-c)"},
      {un(sinop, add(var("a"), var("b"))), "Sin(a+b)"},
      {un(negateop, var("x")), "-(x)"},
      {add(mul(var("a"), var("b")), var("c")), "(a*b)+c"},
      {mul(add(var("a"), var("b")), var("c")), "(a+b)*c"},
      {tagged(var("u"), XCoord), "u.X"},
      {Tree::make(vardot, 1, name("u")), "u.T"},
      {bin(geqop, var("a"), var("b")), "a>=b"},
      {bin(gtrop, var("a"), var("b")), "a>b"},
      {one, "vector(a)"},
      {point, "point(a)"},
      {Tree::make(subref, 3), "ref#3"},
      {def, "def#3(x*y)"},
      {Tree::make(varble, 4), "var4"},
      {coord(1), "x"},
      {Tree::make(coordop, 2), "c_2"},
      {Tree::make(intpower, 3), "(Null)^3"},
      {bin(maxop, var("a"), num(1)), "Max(a, 1)"},
      {tri(ifthen, var("a"), var("b"), bin(ltnop, coord(1), num(0))), "if(x< 0) then(a) else(b)"},
      {tagged(un(deriv, var("u")), XCoord, XCoord), "DXX(u)"},
      {Tree::make(fargop, 2 * 16 + 1), "fun2zrg1"},
      {Tree::make(tableval, 4), "table#4"},
      {leaf(Lambda), "Lambda"},
      {Tree::make(fitfun, 2), "Fit#2"},
      {nullptr, "Null"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(infix(c.t), c.text);
    Free_Tree(&c.t);
  }
}

TEST(TreeInfixTest, CoordinateCodesUnderTrees) {
  Owned x(coord(1));
  // The switch is global, so it is put back before the next expectation and before other tests
  // run. EXPECT rather than ASSERT lets the reset happen even after a mismatch.
  TreeSwitches::trees = true;
  EXPECT_EQ(infix(x.t), "x_1");
  TreeSwitches::trees = false;
  EXPECT_EQ(captured([&](FILE* f) { Tree::pretty_print(x.t, f, "[", "]\n"); }), "[x]\n");
}
