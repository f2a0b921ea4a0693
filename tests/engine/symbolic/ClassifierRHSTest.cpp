// The right-hand-side classification: merge tables, leaves through parameters, tables,
// items and component selectors, user-function frames and the recursion guard.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "problem/Table.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"

using namespace treeop;
using namespace tb;

namespace {
// Takes over the tree, so callers pass a fresh one and do not free it. When nothing is thrown it
// returns "(none)", which makes a missing error show up as a plain text mismatch.
std::string error_of(SymbolicFixture& f, Tree* t) {
  Owned owned(t);
  try {
    Classifier::classify_rhs(f.m, owned.t);
  } catch (const RTException& e) {
    return e.message();
  }
  return "(none)";
}
}  // namespace

TEST(ClassifierRHSTest, MergeTablesDifferOnlyWhereVariablesMeetTheEigenvalue) {
  // The pairs (3,4) and (4,3) are left out because the two tables disagree there. The named checks
  // after the loop pin down both results in both orders.
  for (int a = 0; a <= 4; ++a)
    for (int b = 0; b <= 4; ++b)
      if (!((a == 3 && b == 4) || (a == 4 && b == 3))) {
        EXPECT_EQ(Classifier::general_merge(a, b), Classifier::product_merge(a, b)) << a << b;
      }
  EXPECT_EQ(Classifier::general_merge(Varex, Lamdex), Varex);
  EXPECT_EQ(Classifier::product_merge(Varex, Lamdex), Lamdex);
  EXPECT_EQ(Classifier::product_merge(Lamdex, Varex), Lamdex);
  EXPECT_EQ(Classifier::general_merge(Lamdex, Varex), Varex);
}

TEST(ClassifierRHSTest, Cases) {
  SymbolicFixture f;
  const int c = f.define("c", num(2));
  // The coordinate in its definition makes k Coordex while c stays Constex, so their sum shows the
  // class of a definition reaching its user and the higher one winning.
  const int k = f.define("k", mul(num(2), coord(1)));
  Table* table = &f.formulas.params.tables.add("t.tbl");
  table->args[0] = 1;
  table->args[1] = static_cast<int16_t>(100 + c);
  const int tab = table->number;
  const int item = f.fits.add(coord(2));
  Tree* fit = Tree::make(fitfun, item);
  // A product of u and Lambda is Lamdex but their sum is Varex, following the two merge tables. A
  // component selector looks only at the component it picks, so a vector containing u can still
  // give Constex. In the ifthen row both numbers are constant, and the comparison on u alone makes
  // the result Varex.
  struct Case {
    Tree* t;
    int expected;
  } cases[] = {
      {mul(var("u"), leaf(Lambda)), Lamdex},
      {add(var("u"), leaf(Lambda)), Varex},
      {un(integral, num(2)), Coordex},
      {Tree::make(tableval, tab), Coordex},
      {f.ref(c), Constex},
      {add(f.ref(c), f.ref(k)), Coordex},
      {fit, Coordex},
      {leaf(voljac), Coordex},
      {un(vxcomp, Tree::make(num(1), var("u"), num(2))), Varex},
      {un(vycomp, Tree::make(var("u"), num(1), num(2))), Constex},
      {tri(ifthen, num(1), num(2), bin(gtrop, var("u"), num(0))), Varex},
      {tri(pointval, num(1), coord(1), var("u")), Coordex},
      {nullptr, NoRHSclass},
  };
  for (Case& cs : cases) {
    EXPECT_EQ(Classifier::classify_rhs(f.m, cs.t), cs.expected) << infix(cs.t);
    // The null row has a class to return but no node to store it in.
    if (cs.t) {
      EXPECT_EQ(cs.t->rhsclass, cs.expected);
    }
    Free_Tree(&cs.t);
  }
  // The same leaf was Coordex in the table above; once the mesh moves, its class rises to Varex.
  f.problem.MOVING = 1;
  Owned jac(leaf(voljac));
  EXPECT_EQ(Classifier::classify_rhs(f.m, jac.t), Varex);
}

TEST(ClassifierRHSTest, UserFunctionFrames) {
  SymbolicFixture f;
  // f(a) = a*2, called with u and with 3.
  const int fn = f.define("f", nullptr, FunctionParameterId);
  // The argument reference combines the function's number, times 16, with the argument's position,
  // here 1. The body's class therefore depends on what each call passes.
  f.formulas.params.define(fn, 0, 0, mul(Tree::make(fargop, fn * 16 + 1), num(2)));
  auto call = [&](Tree* argument) {
    Tree* chain = un(argchain, argument);
    Tree* node = Tree::make(function, fn);
    node->left = chain;
    return node;
  };
  Owned with_u(call(var("u")));
  EXPECT_EQ(Classifier::classify_rhs(f.m, with_u.t), Varex);
  Owned with_3(call(num(3)));
  EXPECT_EQ(Classifier::classify_rhs(f.m, with_3.t), Constex);
  // Both calls must have removed their frames, or a later classification would start with a stale
  // argument on the stack.
  EXPECT_EQ(f.m.fstack.length, 0);

  // Inside the body an array indexed by the argument takes the class of element 1.
  const int arr = f.define("A", nullptr, ArrayNameId);
  ParamDef* A = f.formulas.params.entry(arr);
  A->elements.push(var("u"));
  A->elements.push(num(1));
  const int g = f.define("g", nullptr, FunctionParameterId);
  f.formulas.params.define(g, 0, 0, Tree::make(arrayix, arr));
  // The index is attached to the stored body after the definition, since it needs the number of g.
  f.formulas.params.compartment_definition(g, 0)->left = Tree::make(fargop, g * 16 + 1);
  Tree* gcall = Tree::make(function, g);
  gcall->left = un(argchain, num(2));
  Owned gc(gcall);
  EXPECT_EQ(Classifier::classify_rhs(f.m, gc.t), Varex);
}

TEST(ClassifierRHSTest, RecursiveDefinitionsAreParseErrors) {
  SymbolicFixture f;
  // Both names are defined empty first, because each body needs the other's number. Starting from
  // a, the path is a, b, a, and the message names the parameter met twice.
  const int a = f.define("a", nullptr);
  const int b = f.define("b", nullptr);
  f.formulas.params.define(a, 0, 0, add(f.ref(b), num(1)));
  f.formulas.params.define(b, 0, 0, f.ref(a));
  EXPECT_EQ(error_of(f, f.ref(a)), "Error: Recursive definition of a\n\n");
}

TEST(ClassifierRHSTest, Errors) {
  SymbolicFixture f;
  EXPECT_EQ(error_of(f, un(vycomp, Tree::make(treeop::vector))),
            "Error: Illegal Y-Component\n");
  EXPECT_EQ(error_of(f, leaf(farrayref)),
            "Error: Expression Classifier has encountered\nan ILLEGAL OPERATOR (Func Array Reference)\n");
}

TEST(ClassifierRHSTest, FieldValues) {
  SymbolicFixture f;
  const int k = f.define("k", num(1));
  // Both definitions of k are constants, yet having a regional one beside the global makes k a
  // field value, as it can differ between compartments.
  f.formulas.params.define(k, 2, 0, num(3));
  struct Case {
    Tree* t;
    bool field;
  } cases[] = {
      {var("u"), true},
      {num(1), false},
      {f.ref(k), true},
      {Tree::make(globalvar, 1), false},
      {leaf(Lambda), false},
      {un(evalop, var("u")), false},
  };
  for (Case& c : cases) {
    Classifier::classify_rhs(f.m, c.t);
    EXPECT_EQ(Classifier::is_field_value(f.m, c.t), c.field) << infix(c.t);
    Free_Tree(&c.t);
  }
}
