// The simplifier's entry and core rules as one table of input to exact infix text, the
// switches, errors that leave a freeable tree, and properties on random trees.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "problem/Evaluator.h"
#include "support/SimplifyCase.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {
// Each call of these helpers builds new nodes, so no two trees in a case share a node and each can
// be rewritten and freed on its own.
Tree* x() { return coord(1); }
Tree* y() { return coord(2); }
Tree* a() { return var("a", 1); }
Tree* b() { return var("b", 2); }
Tree* vec3() { return Tree::make(var("a", 1), var("b", 2), var("c", 3)); }
}  // namespace

TEST(SimplifierTest, CoreRules) {
  // A false after the expected text does not mean the tree stays as built: Acos(-(x)) does, but
  // the root of Sqr(x) becomes Abs(x) and the y derivative of y becomes 1 in such rows too. Square
  // root is odd here, Sqrt(-4) being -2, so Sqr(Sqrt(x)) has to become Abs(x) rather than x; an
  // argument that cannot be negative, such as Exp(x), comes back without the Abs.
  const SimplifyCase cases[] = {
      {[] { return un(treeop::sqrt, un(square, x())); }, "Abs(x)", false},
      {[] { return un(treeop::sqrt, un(vecleng2, vec3())); }, "Sqrt((Sqr(a)+Sqr(b))+Sqr(c))"},
      {[] { return un(sinop, un(negateop, x())); }, "-(Sin(x))"},
      {[] { return un(cosop, un(negateop, x())); }, "Cos(x)"},
      {[] { return un(acosop, un(negateop, x())); }, "Acos(-(x))", false},
      {[] { return tri(ifthen, a(), b(), num(0)); }, "b"},
      {[] { return tri(ifthen, a(), b(), num(2.5)); }, "a"},
      {[] { return tri(ifthen, a(), a(), bin(gtrop, x(), num(0))); }, "a"},
      {[] { return un(integral, num(0)); }, " 0"},
      {[] { return un(integral, num(3)); }, "<V>( 3)", false},
      {[] { return tagged(un(deriv, y()), YCoord); }, " 1", false},  // unflagged
      {[] { return tagged(un(deriv, x()), YCoord); }, " 0", false},
      {[] { return tagged(un(deriv, y()), YCoord, XCoord); }, "DYX(y)", false},
      {[] { return tagged(un(deriv, num(4)), XCoord); }, " 0"},
      {[] { return tri(sumop, num(1), num(10), num(0)); }, " 0"},
      {[] { return tri(sumop, num(1), num(10), num(5)); }, "sum(, 1, 10, 5)", false},
      {[] { return un(cabsop, bin(complexval, num(3), num(4))); }, " 5"},
      {[] { return un(vecleng, Tree::make(a(), b(), nullptr)); }, "Sqrt(Sqr(a)+Sqr(b))"},
      {[] { return num(-0.0); }, " 0"},
      {[] { return un(treeop::sqrt, num(-4)); }, " -2"},
      {[] { return un(square, un(treeop::sqrt, x())); }, "Abs(x)"},
      {[] { return un(square, un(treeop::sqrt, un(treeop::abs, x()))); }, "Abs(x)"},
      {[] { return un(square, un(treeop::sqrt, un(expop, x()))); }, "Exp(x)"},
      {[] { return un(expop, num(700)); }, " 1.e+300"},
      {[] { return un(logop, num(-1)); }, "Ln( -1)", false},
      {[] { return un(recipop, num(0)); }, "1/( 0)"},  // 0.0 becomes Real Zero; 1/0 stays
      {[] { return un(vcurl, a()); }, "vector(DY(a),-(DX(a)), 0)"},
  };
  // The curl of the scalar a gives a vector with the last argument 2, while the same tree is
  // expected to raise an error in the table run with 3.
  run_simplify_cases(cases, std::size(cases), 2);
}

TEST(SimplifierTest, SwitchesAndFlags) {
  SymbolicFixture f;
  f.problem.DONTSIMPLIFY = 1;
  Owned zero(mul(num(0), x()));
  uint8_t flag = 0;
  // With the problem's switch set, the same node must come back with its product by zero unfolded
  // and the flag untouched.
  EXPECT_EQ(Simplifier::simplify(f.m, zero.t, flag), zero.t);
  EXPECT_EQ(infix(zero.t), " 0*x");
  EXPECT_EQ(flag, 0);
  f.problem.DONTSIMPLIFY = 0;

  Tree* root = add(mul(num(0), x()), num(1));
  // The bit on the root stops the whole call, so the 0*x below it survives as well.
  root->bitflags = DONTSIMPLIFY;
  EXPECT_EQ(Simplifier::simplify(f.m, root, flag), root);
  EXPECT_EQ(infix(root), "( 0*x)+ 1");
  root->left->bitflags = DONTSIMPLIFY;  // an inner bit does not stop the inner node
  root->bitflags = 0;
  // The root may be replaced by its simplified form, so ownership is taken of the returned tree
  // and not of root.
  Owned simplified(Simplifier::simplify(f.m, root, flag));
  EXPECT_EQ(infix(simplified.t), " 1");
  EXPECT_EQ(flag, 1);

  flag = 1;  // the entry never clears the caller's flag
  Owned plain(add(a(), b()));
  Simplifier::simplify(f.m, plain.t, flag);
  EXPECT_EQ(flag, 1);

  Owned empty(Tree::make(addop));
  // The right slot stays null. The returned pointer is ignored below and empty.t is printed
  // instead, so this case also relies on the sum's node being rewritten in place.
  empty->left = a();
  uint8_t quiet = 0;
  Simplifier::simplify(f.m, empty.t, quiet);
  EXPECT_EQ(infix(empty.t), "a");  // the empty slot read as 0
}

TEST(SimplifierTest, ErrorsLeaveAFreeableTree) {
  // In the first and last rows the bad node lies below the root, so the error passes through a
  // parent whose simplification has not finished.
  const SimplifyCase cases[] = {
      {[] { return add(a(), dvd(b(), num(0))); }, "Error: DIVIDE BY ZERO!\n"},
      {[] { return un(vcurl, a()); }, "Error: Vector Argument Required\n"},
      {[] { return un(vecleng, Tree::make(vec3(), a(), b())); },
       "Error: Vector components must be scalar\n"},
      {[] { return mul(un(asinop, num(1.5)), a()); }, "Error: ASIN Argument Out of Range\n"},
  };
  run_simplify_cases(cases, std::size(cases), 3);
}

namespace {

// Random trees over x, y and constants, evaluated away from singular points.
struct RandomTrees {
  // The seed is fixed, and the tests draw their evaluation points from this same engine, so
  // changing the number of draws in one place changes the trees that follow.
  std::mt19937 random{2024};
  Tree* leaf() {
    switch (random() % 4) {
      case 0: return coord(1);
      case 1: return coord(2);
      // The cast to int comes before the subtraction because the engine's numbers are unsigned: a
      // remainder of 1 must give -2, not wrap to a huge value. The constants run from -3 to 3.
      case 2: return num(static_cast<double>(static_cast<int>(random() % 7) - 3));
      default: return num(std::uniform_real_distribution<double>(0.5, 2.5)(random));
    }
  }
  // The depth bounds the recursion, not the height of the tree, since the quotient and square root
  // cases add several operators in one step. About one call in five ends early in a leaf, which
  // varies the shapes.
  Tree* tree(int depth) {
    if (depth == 0 || random() % 5 == 0) return leaf();
    switch (random() % 13) {
      case 0: case 1: return add(tree(depth - 1), tree(depth - 1));
      case 2: case 3: return sub(tree(depth - 1), tree(depth - 1));
      case 4: case 5: return mul(tree(depth - 1), tree(depth - 1));
      // The denominator is a square plus 1, so it is at least 1 and the quotient cannot divide by
      // zero.
      case 6: return dvd(tree(depth - 1), add(un(square, tree(depth - 1)), num(1)));
      case 7: return un(square, tree(depth - 1));
      case 8: return un(treeop::sqrt, un(treeop::abs, tree(depth - 1)));
      case 9: return un(sinop, tree(depth - 1));
      case 10: return un(cosop, tree(depth - 1));
      case 11: {
        Tree* p = Tree::make(intpower, static_cast<int>(random() % 3) + 1);  // 0^0 folds to 0
        p->left = tree(depth - 1);
        return p;
      }
      default: return bin(random() % 2 ? minop : maxop, tree(depth - 1), tree(depth - 1));
    }
  }
};

}  // namespace

TEST(SimplifierTest, RandomTreesKeepTheirValueAndSettle) {
  RandomTrees gen;
  std::uniform_real_distribution<double> point(0.3, 1.7);
  int settled = 0, total = 0;
  for (int n = 0; n < 300; ++n) {
    SymbolicFixture f;
    Tree* t = gen.tree(5);
    // Simplifying rewrites t, so the reference copy has to be taken before the classification and
    // the first pass.
    Owned original(Tree::copy_tree(t));
    uint8_t flag = 0;
    Classifier::classify_value(f.m, t, Tree::Scalar);
    t = Simplifier::simplify(f.m, t, flag);
    Owned result(t);
    for (int trial = 0; trial < 4; ++trial) {
      f.evaluator.coords[1] = point(gen.random);
      f.evaluator.coords[2] = point(gen.random);
      const double before = f.evaluator.eval(original.t);
      const double after = f.evaluator.eval(result.t);
      // Points where the original is not finite or is huge are skipped. The simplified value is
      // not filtered, so a NaN that appears just there fails the comparison.
      if (!std::isfinite(before) || std::fabs(before) > 1e12) continue;
      // The tolerance is relative above magnitude 1 and absolute below it: 2e-6 for a value of
      // 2000, 1e-9 for 0.01.
      EXPECT_NEAR(after, before, 1e-9 * std::max(1.0, std::fabs(before)))
          << infix(original.t) << "  =>  " << infix(result.t);
    }
    uint8_t again = 0;
    const std::string once = infix(result.t);
    // The new root goes back into result, which keeps owning whatever tree the second pass
    // returns.
    result.t = Simplifier::simplify(f.m, result.t, again);
    ++total;
    // A tree counts as settled when the second pass both leaves the flag at 0 and prints the same
    // text; of 300 trees, at least 270 must do so.
    if (!again && infix(result.t) == once) ++settled;
  }
  // A second simplify changes nothing, except where a product's rules clear the pass flag
  // below it (a product reports only its own change) and leave work for the next call.
  EXPECT_GE(settled, total * 9 / 10);
}

TEST(SimplifierTest, SkippingSettledChildrenGivesTheSameTrees) {
  RandomTrees gen;
  for (int n = 0; n < 300; ++n) {
    // Four subtrees of different depths under nested sums let children that have settled stand
    // beside ones that still change, which is where skipping could go wrong.
    Tree* t = add(add(gen.tree(4), gen.tree(4)), add(gen.tree(3), gen.tree(5)));
    Tree* copy = Tree::copy_tree(t);
    SymbolicFixture f;
    uint8_t fast_flag = 0, full_flag = 0;
    Owned fast(Simplifier::simplify(f.m, t, fast_flag));
    // The switch is static and would carry over into later tests, so it is set for this one call
    // and turned off again before the results are compared.
    Simplifier::full_rewalks = true;
    Owned full(Simplifier::simplify(f.m, copy, full_flag));
    Simplifier::full_rewalks = false;
    EXPECT_EQ(infix(fast.t), infix(full.t));
    EXPECT_EQ(fast_flag, full_flag);
  }
}

// Sqr(Sqrt(x)) simplifies to a function with the run-time value of the square of the square
// root at every x, negative ones included (where the root is -Sqrt(-x)).
TEST(SimplifierTest, TheSquareOfASquareRootKeepsItsRunTimeValue) {
  Evaluator evaluator;
  Tree* root = un(treeop::sqrt, x());
  Tree* square_node = un(square, x());
  Tree* tree = un(square, un(treeop::sqrt, x()));
  Modifier m(nullptr);
  tree = Simplifier::simplify(m, tree);
  // The loop evaluates just the top operator of the result, applied to v, so the result must be a
  // node with a single operand.
  ASSERT_EQ(tree->nleaf, 1);
  // The roots of these magnitudes are exact in binary, which allows comparison without a
  // tolerance: -4 has the root -2, whose square 4 must equal the simplified function at -4.
  for (double v : {-4.0, -0.25, 0.0, 2.25, 9.0}) {
    const double run_time = evaluator.eval_unop(square_node, evaluator.eval_unop(root, v));
    EXPECT_EQ(evaluator.eval_unop(tree, v), run_time) << v;
  }
  Free_Tree(&root);
  Free_Tree(&square_node);
  Free_Tree(&tree);
}
