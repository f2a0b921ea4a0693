// SUM(name, from, to, expression) through whole scripts: the Sum node's shape and numbers,
// known sums evaluated by the engine's evaluator, nesting, the index's scope, and the
// messages of bad headers at their positions.
#include "script/PDESumActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

namespace {

std::string script(const std::string& definitions) {
  return "VARIABLES u\nDEFINITIONS\n" + definitions +
         "\nEQUATIONS u: div(grad(u)) = 0\nBOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO (1,1) "
         "TO CLOSE\nEND";
}

const Tree* definition(ScriptRun& s, const char* name) {
  return s.problem.formulas->params.get_definition(s.record(name)->index, 0, 0);
}

TEST(PDESumActions, OneSumNodeWithBoundsAndBody) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("a = SUM(i, 1, 3, i + 1)\nb = SUM(i, 2, 5, 2*i)")), "");
  const Tree* a = definition(s, "A");
  ASSERT_EQ(a->op, treeop::sumop);
  EXPECT_EQ(a->index, 1);
  ASSERT_NE(a->left, nullptr);
  EXPECT_EQ(a->left->op, treeop::realval);
  EXPECT_EQ(a->left->val, 1);
  EXPECT_EQ(a->right->val, 3);
  ASSERT_EQ(a->extra->op, treeop::addop);
  EXPECT_EQ(a->extra->left->op, treeop::sumvar);
  EXPECT_EQ(a->extra->left->index, 1);
  // The second SUM is number 2, and the index name may be used again.
  EXPECT_EQ(definition(s, "B")->index, 2);
  ASSERT_EQ(s.problem.sum_names.length(), 2);
  EXPECT_EQ(std::string(s.problem.sum_names[1].c_str()), "I");
  // The index lives only in its SUM.
  EXPECT_EQ(s.record("I"), nullptr);
}

TEST(PDESumActions, SumsEvaluateToTheirKnownValues) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("n = 10\n"
                         "squares = SUM(i, 1, n, i^2)\n"
                         "triangle = SUM(i, 1, 3, SUM(j, 1, i, j))\n"
                         "harmonic = SUM(k, 1, 4, 1/k)\n"
                         "empty = SUM(i, 3, 1, i)\n"
                         "placed = SUM(i, 1, 3, i*x) + y")),
            "");
  ScriptEvaluator e(s.problem);
  EXPECT_EQ(e.at(definition(s, "SQUARES")), 385);          // n(n+1)(2n+1)/6
  EXPECT_EQ(e.at(definition(s, "TRIANGLE")), 1 + 3 + 6);   // nested, inner bound the outer index
  EXPECT_DOUBLE_EQ(e.at(definition(s, "HARMONIC")), 25.0 / 12);
  EXPECT_EQ(e.at(definition(s, "EMPTY")), 0);              // an empty range adds nothing
  EXPECT_EQ(e.at(definition(s, "PLACED"), 2, 0.5), 12.5);  // (1+2+3)*x + y at (2, 0.5)
}

TEST(PDESumActions, SumsOverArrayElementsAreClassifiedAndEvaluated) {
  ScriptRun s;
  ASSERT_EQ(s.run(script("a = ARRAY(1, 4, 9)\ntotal = SUM(i, 1, SIZEOF(a), a[i])")), "");
  ScriptEvaluator e(s.problem);
  s.problem.evaluator = &e.evaluator;
  // The class of a[i] cannot be taken from an element: i has a value only inside the SUM.
  Modifier m(&s.problem);
  Tree* copy = Tree::copy_tree(definition(s, "TOTAL"));
  EXPECT_EQ(Classifier::classify_rhs(m, copy), Constex);
  Free_Tree(&copy);
  EXPECT_EQ(e.at(definition(s, "TOTAL")), 1 + 4 + 9);
  s.problem.evaluator = nullptr;
}

TEST(PDESumActions, BadSumsGiveTheirMessageAtTheirPosition) {
  const std::string provide =
      "Provide a definition in that region,or declare a default value in Definitions";
  const std::string undefined_i = "Line 5 Col 12: I is undefined in region 1\n" + provide;
  const struct {
    const char* definitions;
    std::string message;
  } cases[] = {
      // The index must be a new name: a coordinate, a definition, an enclosing SUM's index.
      {"a = SUM(x, 1, 3, x)", "Line 3 Col 9: Name has already been defined"},
      {"k = 1\na = SUM(k, 1, 3, k)", "Line 4 Col 9: Name has already been defined"},
      {"a = SUM(i, 1, 3, SUM(i, 1, 2, i))", "Line 3 Col 22: Name has already been defined"},
      // Outside its SUM the index is unknown.
      {"a = SUM(i, 1, 3, i) + i", "Line 3 Col 23: Undefined Name: I\n"},
      // A name held as lookahead when a SUM, a range formula or a function body closes its
      // scope is read again as a new name (the scope's record is gone): here a parameter
      // declared without a value.
      {"a = SUM(i, 1, 3, i) i", undefined_i},
      {"m = MATRIX FOR i(1, 2) VERSUS j(3) : 10 i", undefined_i},
      {"f(q) = q q", "Line 5 Col 12: Q is undefined in region 1\n" + provide},
      {"a = SUM(i, 1, 3)",
       "Line 3 Col 16: Varnoke grammar does not allow '<)>' in this location.\n"
       "Allowable symbols are:\n<comma>\n<semicolon>\n"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(script(c.definitions)), std::string("category 100: ") + c.message)
        << c.definitions;
  }
}

}  // namespace
