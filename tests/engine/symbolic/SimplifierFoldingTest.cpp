// Constant folding of functions, relations and powers.
#include <gtest/gtest.h>

#include <cmath>

#include "problem/Evaluator.h"
#include "support/SimplifyCase.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {
Tree* x() { return coord(1); }
Tree* ipow(Tree* base, int n) {
  Tree* p = Tree::make(intpower, n);
  p->left = base;
  return p;
}
Tree* pw(Tree* b, Tree* e) { return bin(powerop, b, e); }
}  // namespace

TEST(SimplifierFoldingTest, Functions) {
  const SimplifyCase cases[] = {
      {[] { return un(square, num(-3)); }, " 9"},
      {[] { return un(treeop::abs, num(-2)); }, " 2"},
      {[] { return un(asinop, num(1.000005)); }, " 1.57080"},
      {[] { return un(expop, num(-700)); }, " 0"},
      {[] { return un(logop, num(0)); }, "-690.776"},
      {[] { return un(log10op, num(100)); }, " 2"},
      {[] { return un(signop, num(0)); }, " 1"},
      {[] { return un(ustepf, num(0)); }, " 1"},
      {[] { return bin(minop, num(2), num(3)); }, " 2"},
      {[] { return bin(urampf, num(2), num(-2)); }, " 0.50000"},
      {[] { return bin(urampf, num(-1), num(5)); }, " 0"},
      {[] { return bin(upulsef, num(0.5), num(-0.5)); }, " 1"},
      {[] { return bin(upulsef, num(-1), num(-2)); }, " 0"},
      {[] { return bin(ltnop, num(2), num(3)); }, " 1"},
      {[] { return bin(equop, num(3), num(3)); }, " 1"},
      {[] { return bin(neqop, num(std::nan("")), num(std::nan(""))); }, " 1"},
      {[] { return bin(ltnop, un(negateop, var("a")), un(negateop, var("b", 2))); }, "b<a"},
      {[] { return un(asinop, num(1.5)); }, "Error: ASIN Argument Out of Range\n"},
      {[] { return un(acosop, num(-2)); }, "Error: ACOS Argument Out of Range\n"},
  };
  run_simplify_cases(cases, std::size(cases));
}

TEST(SimplifierFoldingTest, Powers) {
  const SimplifyCase cases[] = {
      {[] { return ipow(num(0), 0); }, " 0"},
      {[] { return pw(num(0), num(0)); }, " 1"},
      {[] { return ipow(x(), 0); }, " 1"},
      {[] { return ipow(x(), 1); }, "x"},
      {[] { return ipow(x(), 2); }, "Sqr(x)"},
      {[] { return ipow(x(), 3); }, "(x)^3", false},
      {[] { return pw(num(2), num(10)); }, " 1024"},
      {[] { return pw(num(1), var("y")); }, " 1"},
      {[] { return pw(x(), num(1)); }, "x"},
      {[] { return pw(x(), num(0.5)); }, "Sqrt(x)"},
      {[] { return pw(x(), num(3)); }, "(x)^3"},
      {[] { return pw(x(), num(2.5)); }, "x^ 2.50000", false},
      // A whole exponent beyond the integer powers stays a power.
      {[] { return pw(x(), num(2.3e34)); }, "x^ 2.3e+34", false},
      // x^0.5 is Sqrt(x) for every base: a negative constant takes the square root's value.
      {[] { return pw(num(-4), num(0.5)); }, " -2"},
      {[] { return un(treeop::sqrt, num(-4)); }, " -2"},
      {[] { return pw(bin(complexval, var("a"), var("b", 2)), var("w", 3)); },
       "Complex(Cos((Atan2(b,a))*w)*Exp(Ln(Sqrt(Sqr(a)+Sqr(b)))*w),"
       "Sin((Atan2(b,a))*w)*Exp(Ln(Sqrt(Sqr(a)+Sqr(b)))*w))"},  // Cexp(w*Clog(z)), then its rules
  };
  run_simplify_cases(cases, std::size(cases));
}

TEST(SimplifierFoldingTest, ErrorsInsidePowersAreIllegalPowerFunctions) {
  const SimplifyCase cases[] = {
      {[] {
         // A base whose value cannot be classified (a vector condition).
         return pw(tri(ifthen, num(1), num(2), Tree::make(var("a"), var("b", 2), var("c", 3))),
                   var("w", 6));
       },
       "Error: Illegal Power Function\n", true, false},
  };
  run_simplify_cases(cases, std::size(cases));
}

// A negative constant to a fractional power has no real value: the power stops the analysis
// with the evaluator's report; whole powers and the square root's 0.5 still fold.
TEST(SimplifierFoldingTest, NegativeConstantsToFractionalPowersStopAtThePower) {
  const SimplifyCase cases[] = {
      {[] { return pw(num(-8), num(1.0 / 3)); }, "Error: Fractional Power(0.333333) of Negative Number(-8)\n", true,
       false},
      {[] { return pw(num(-2), num(2.5)); }, "Error: Fractional Power(2.5) of Negative Number(-2)\n", true, false},
      {[] { return pw(num(-8), num(-1.0 / 3)); }, "Error: Fractional Power(-0.333333) of Negative Number(-8)\n",
       true, false},
      {[] { return pw(num(-8), num(2)); }, " 64"},
      {[] { return pw(num(-8), num(-1)); }, "-0.12500"},
      {[] { return pw(num(-8), x()); }, " -8^x", false},
  };
  run_simplify_cases(cases, std::size(cases));
}

// The value a negative constant's square root folds to is the value the evaluator gives the
// same function at run time, in both written forms.
TEST(SimplifierFoldingTest, NegativeSquareRootsFoldToTheEvaluatorsValue) {
  Evaluator evaluator;
  Tree* sqrt_node = un(treeop::sqrt, x());
  const double run_time = evaluator.eval_unop(sqrt_node, -4);
  Free_Tree(&sqrt_node);
  EXPECT_EQ(run_time, -2.0);
  for (Tree* tree : {un(treeop::sqrt, num(-4)), pw(num(-4), num(0.5))}) {
    Modifier m(nullptr);
    tree = Simplifier::simplify(m, tree);
    ASSERT_EQ(tree->op, realval);
    EXPECT_EQ(tree->val, run_time);
    Free_Tree(&tree);
  }
}

