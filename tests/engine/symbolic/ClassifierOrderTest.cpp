// Time and space orders of differentiation.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"

using namespace treeop;
using namespace tb;

TEST(ClassifierOrderTest, TimeOrders) {
  SymbolicFixture f;
  // Each time tag adds one to the order of what it is applied to, so a tag over a vardot gives 1 +
  // 1 = 2. A sum takes the higher order of its operands: 0 and 1 give 1.
  struct Case {
    Tree* t;
    int expected;
  } cases[] = {
      {tagged(var("u"), TimeCoord, TimeCoord), 2},
      {Tree::make(vardot, 1), 1},
      {leaf(Lambda), 1},
      {add(var("u"), mul(num(2), Tree::make(vardot, 1))), 1},
      {tagged(un(deriv, Tree::make(vardot, 1)), TimeCoord), 2},
      {num(1), 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Classifier::classify_torder(f.m, c.t), c.expected) << infix(c.t);
    EXPECT_EQ(c.t->Torder, c.expected);
    Free_Tree(&c.t);
  }
}

TEST(ClassifierOrderTest, SpaceOrders) {
  SymbolicFixture f;
  // Time tags do not count here, so u tagged with x and time has order 1. A coordinate under a
  // derivative adds no order of its own.
  struct Case {
    Tree* t;
    int expected;
  } cases[] = {
      {tagged(un(deriv, tagged(var("u"), XCoord)), XCoord), 2},
      {tagged(un(deriv, coord(1)), XCoord), 0},
      {tagged(var("u"), XCoord, TimeCoord), 1},
      {add(tagged(var("u"), XCoord, YCoord), Tree::make(jump, 1)), 2},
      {Tree::make(var("a"), tagged(var("u"), ZCoord), num(1)), 1},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Classifier::classify_xorder(f.m, c.t), c.expected) << infix(c.t);
    Free_Tree(&c.t);
  }
}

TEST(ClassifierOrderTest, Errors) {
  SymbolicFixture f;
  // The qualifier is needed because the variable being declared already hides the operator of the
  // same name inside its own initializer.
  Owned integral(un(treeop::integral, var("u")));
  EXPECT_THROW(Classifier::classify_torder(f.m, integral.t), RTException);
  Owned unclassifiable(tagged(un(deriv, leaf(undef)), XCoord));
  try {
    Classifier::classify_xorder(f.m, unclassifiable.t);
    FAIL();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: UNCLASSIFIABLE EXPRESSION\n");
  }
}
