// Segregation by class as one table of cases, and the value check: a tree and its
// segregation (segregation nodes read as sums) agree at random points.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {

// The parts of a segregation node, "a | b", or the infix of a plain tree.
std::string parts(const Tree* t) {
  // The test relies on the segregation operators standing together in the operator order, from
  // kkkrhs to kkkxyz. A null tree also goes to infix.
  if (!t || t->op < kkkrhs || t->op > kkkxyz) return infix(t);
  std::string out;
  for (int k = 1; k <= t->nleaf; ++k) {
    if (k > 1) out += " | ";
    out += infix(t->child(k));
  }
  return out;
}

enum Kind { rhs, torder, xorder };

Tree* u() { return var("u", 1); }
Tree* v() { return var("v", 2); }
// Takes the leaf over: its index and name move to a time derivative node and the leaf is freed, so
// the caller must not use it again.
Tree* dt(Tree* leaf) {
  Tree* d = Tree::make(vardot, leaf->index, leaf->refname);
  Free_Tree(&leaf);
  return d;
}

}  // namespace

// The rhs cases put terms with unknowns first, torder puts time derivatives first, and xorder has
// three parts: second order, first order, the rest. A linear operator is spread over the parts, as
// u-3 becomes u | -(3), but Sin(u+1) cannot be split and stays whole. Null in an expected text is
// a part that has not been filled.
TEST(ModifierSegregateTest, Cases) {
  struct Case {
    Kind kind;
    // Each case holds a builder rather than a tree, because segregation takes over the tree it is
    // given.
    Tree* (*build)();
    const char* expected;
  } cases[] = {
      {rhs, [] { return sub(u(), num(3)); }, "u | -( 3)"},
      {rhs, [] { return sub(num(3), u()); }, "-(u) |  3"},
      {rhs, [] { return mul(add(u(), num(1)), add(coord(1), num(2))); }, "u*(x+ 2) |  1*(x+ 2)"},
      {rhs, [] { return un(sinop, add(u(), num(1))); }, "Sin(u+ 1)"},
      {rhs, [] { return un(negateop, add(u(), coord(1))); }, "-(u) | -(x)"},
      {rhs, [] { return dvd(add(u(), coord(1)), coord(2)); }, "u/y | x/y"},
      {rhs, [] { return add(add(u(), num(1)), add(v(), num(2))); }, "u+v |  1+ 2"},
      {torder, [] { return sub(add(dt(u()), u()), var("f", 3)); }, "u.T | u-f"},
      {torder, [] { return add(add(dt(u()), var("a", 3)), add(dt(v()), var("b", 4))); },
       "u.T+v.T | a+b"},
      {xorder, [] { return add(add(tagged(u(), XCoord, XCoord), tagged(v(), XCoord)), var("w", 3)); },
       "u.XX | v.X | Null+w"},
      {xorder, [] { return un(negateop, add(tagged(u(), XCoord, XCoord), var("w", 3))); },
       "-(u.XX) | -(Null) | -(w)"},
      {xorder, [] { return mul(num(2), tagged(u(), XCoord)); }, " 2*u.X"},
      {xorder, [] { return sub(tagged(u(), XCoord), var("w", 3)); }, "Null | u.X | -(w)"},
  };
  // A fixed seed repeats the same points on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-2, 2);
  for (const Case& c : cases) {
    SymbolicFixture f;
    Tree* t = c.build();
    // Segregation reads the classes set on the nodes, so classification has to come first. All
    // three are run here, whichever one the case needs.
    Classifier::classify_rhs(f.m, t);
    Classifier::classify_torder(f.m, t);
    Classifier::classify_xorder(f.m, t);
    // The copy is made before segregation rearranges the tree, as the values of both are compared
    // below.
    Owned original(Tree::copy_tree(t));
    t = c.kind == rhs ? f.m.segregate_rhs(t)
        : c.kind == torder ? f.m.segregate_torder(t) : f.m.segregate_xorder(t);
    Owned result(t);
    EXPECT_EQ(parts(result.t), c.expected) << infix(original.t);
    for (int trial = 0; trial < 5; ++trial) {
      for (int k = 1; k <= 4; ++k) f.evaluator.variables[k] = value(random);
      for (int k = 1; k <= 3; ++k) f.evaluator.coords[k] = value(random);
      EXPECT_NEAR(f.evaluator.eval(result.t), f.evaluator.eval(original.t), 1e-12)
          << infix(original.t);
    }
    EXPECT_EQ(f.m.depth, 0);
  }
}

TEST(ModifierSegregateTest, CollapseOrder) {
  SymbolicFixture f;
  Owned t(tri(kkkord, var("a"), var("b"), var("c")));
  // The return value is not used: the node itself is turned from three parts into the nested sum
  // (a+b)+c, so t.t stays valid.
  f.m.collapse_order(t.t);
  EXPECT_EQ(infix(t.t), "(a+b)+c");
}

TEST(ModifierSegregateTest, SegregateCoord) {
  SymbolicFixture f;
  Tree* dx = tagged(un(deriv, u()), XCoord);
  Tree* dy = tagged(un(deriv, u()), YCoord);
  Owned acc(Tree::make(kkkxyz));
  // The x term lands in the left part with a plus and the y term in the right part with a minus,
  // because the subtraction flips the sign passed down. Null in the printed sums is the part's
  // empty start; the third part stays null as no z term occurs.
  f.m.segregate_coord(sub(mul(dx, var("a", 3)), mul(dy, var("b", 4))), acc.t, 1, false);
  EXPECT_EQ(infix(acc->left), "Null+((DX(u))*a)");
  EXPECT_EQ(infix(acc->right), "Null-((DY(u))*b)");
  EXPECT_EQ(acc->extra, nullptr);
}

TEST(ModifierSegregateTest, OperatorsThatCannotBePlaced) {
  struct Case {
    Tree* t;
    Kind kind;
    const char* message;
  } cases[] = {
      {add(u(), Tree::make(function, 5)), rhs,
       "Error: Expression Analyzer has encountered\nan ILLEGAL OPERATOR (Function Call)\n"},
      {add(u(), un(integral, u())), torder,
       "Error: Expression Analyzer has encountered\nan ILLEGAL OPERATOR (Integral)\n"},
      {add(u(), bin(cexpop2, dt(u()), v())), torder,
       "Error: Invalid Complex segregation has encountered\nan ILLEGAL OPERATOR (Cexp2())\n"},
  };
  for (Case& c : cases) {
    SymbolicFixture f;
    // Just the left operand is classified; the right one holds the operator that the segregation
    // has to refuse.
    Classifier::classify_torder(f.m, c.t->left);
    try {
      // If this throws, c.t is not reassigned and still points at the input tree, which is freed
      // after the handler.
      c.t = c.kind == rhs ? f.m.segregate_rhs(c.t) : f.m.segregate_torder(c.t);
      ADD_FAILURE() << "no error";
    } catch (const RTException& e) {
      EXPECT_EQ(std::string(e.message()), c.message);
    }
    Free_Tree(&c.t);
  }
}

// Real can be applied to each part separately, so the split survives it. For Complex, the time
// part has no imaginary piece and is given 0, while a and b remain together in the other part.
TEST(ModifierSegregateTest, ComplexOperatorsUnderTheTimeSegregation) {
  struct Case {
    Tree* (*build)();
    const char* expected;
  } cases[] = {
      {[] { return un(realpart, add(dt(u()), u())); }, "Real(u.T) | Real(u)"},
      // A split operand of a one-argument function other than Real and Imag is summed again.
      {[] { return un(cexpop, add(dt(u()), u())); }, "Cexp(u.T+u)"},
      {[] { return bin(complexval, add(dt(u()), var("a", 3)), var("b", 4)); },
       "Complex(u.T, 0) | Complex(a,b)"},
  };
  for (const Case& c : cases) {
    SymbolicFixture f;
    Tree* t = c.build();
    Classifier::classify_torder(f.m, t);
    Owned result(f.m.segregate_torder(t));
    EXPECT_EQ(parts(result.t), c.expected);
  }
}

TEST(ModifierSegregateTest, InitKeepsOnlyTheGlobalItems) {
  SymbolicFixture f;
  // Every field checked below for zero first gets another value, so one that init left alone would
  // show up.
  f.m.changed = 1;
  f.m.mark_used = 1;
  f.m.expand_functions = 1;
  f.m.depth = 3;
  f.m.intercepts = 2;
  f.m.icept_params[1] = 7;
  f.m.fstack.push(4);
  f.m.global_items.push(9);
  f.m.init(&f.problem, 2, 3);
  EXPECT_EQ(f.m.changed, 0);
  EXPECT_EQ(f.m.mark_used, 0);
  EXPECT_EQ(f.m.expand_functions, 0);
  EXPECT_EQ(f.m.depth, 0);
  EXPECT_EQ(f.m.intercepts, 0);
  EXPECT_EQ(f.m.icept_params[1], 0);
  EXPECT_EQ(f.m.fstack.length, 0);
  EXPECT_EQ(f.m.compartment, 2);
  EXPECT_EQ(f.m.stage, 3);
  // The item pushed above survives init, so a caller that wants an empty list has to clear it
  // itself.
  EXPECT_EQ(f.m.global_items.length, 1);
  EXPECT_EQ(f.m.problem, &f.problem);
}

TEST(ModifierSegregateTest, TheSimplifierFillsEmptyParts) {
  SymbolicFixture f;
  Tree* t = add(add(tagged(u(), XCoord, XCoord), tagged(v(), XCoord)), var("w", 3));
  Classifier::classify_xorder(f.m, t);
  t = f.m.segregate_xorder(t);
  // Simplifying turns the Null+w of the segregated tree into w. In the negated tree below, the
  // middle part -(Null) becomes 0, so the node keeps its three parts in place.
  t = Simplifier::simplify(f.m, t);
  Owned result(t);
  EXPECT_EQ(parts(result.t), "u.XX | v.X | w");
  Tree* n = un(negateop, add(tagged(u(), XCoord, XCoord), var("w", 3)));
  Classifier::classify_xorder(f.m, n);
  n = f.m.segregate_xorder(n);
  n = Simplifier::simplify(f.m, n);
  Owned negated(n);
  EXPECT_EQ(parts(negated.t), "-(u.XX) |  0 | -(w)");
}
