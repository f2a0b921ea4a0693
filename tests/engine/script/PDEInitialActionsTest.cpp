// INITIAL VALUES, RESOLVE and FRONT through whole scripts: the initial-value trees of plain,
// complex, vector and array variables, the FIT items of the refinement statements, and the
// exact messages of broken targets. Also the geometry-number and time-gradient services.
#include "script/PDEInitialActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"

namespace {

// Variables are numbered in declaration order and compound ones take a slot per part: u is 1, c is
// 2 and 3, w is 4 and 5, a is 6 and 7. The trees are compared unevaluated, so a component shows as
// Xcomp of the whole vector.
TEST(PDEInitialActions, InitialValuesByVariableKind) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u c = COMPLEX(cr, ci) w = VECTOR(wx, wy) a = ARRAY[2]\n"
                  "INITIAL VALUES u = 1 c = 2 w = VECTOR(3, 4) a[2] = 5 LAMBDA = 6 DT(u) = 7\n"
                  "BOUNDARIES END"),
            "");
  const treeVECTOR& v = s.problem.formulas->initial_values;
  // The list is indexed from 1, so expected[0] is a filler. Slot 1 reads 7, not 1, because DT(u) =
  // 7 comes after u = 1 and lands in the same slot. Slot 6 stays null, since a[1] is given no
  // value.
  ASSERT_GE(v.length, 7);
  // u, then the parts of c, the components of w, the elements of a.
  const char* expected[] = {"", " 7", "Real( 2)", "Imag( 2)", "Xcomp(vector( 3, 4, 0))",
                            "Ycomp(vector( 3, 4, 0))", "", " 5"};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(v[k] ? infix(v[k]) : "", expected[k]) << k;
  EXPECT_STREQ(s.problem.variables[7].name.c_str(), "A_2");
  // LAMBDA is not a variable slot; its value goes to a list of its own.
  ASSERT_EQ(s.problem.formulas->initial_lambda.length, 1);
  EXPECT_EQ(infix(s.problem.formulas->initial_lambda[1]), " 6");
  EXPECT_EQ(s.data.section, PDEParserData::boundaries_section);
}

TEST(PDEInitialActions, BrokenTargetsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"k = 1", "Line 2 Col 16: The name of a VARIABLE is required"},
      {"u[1] = 1", "Line 2 Col 16: The name of a VARIABLE is required"},
      {"SIN(u) = 1", "Line 2 Col 16: Illegal Function reference"},
      {"q = 1", "Line 2 Col 16: The name of a VARIABLE is required"},  // not declared
  };
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(std::string("VARIABLES u DEFINITIONS k = 2\nINITIAL VALUES ") + c.text +
          " BOUNDARIES END");
    // The message is read from the run object, whose return value is ignored here.
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.text;
  }
}

// The refusal comes while the weight is half parsed, and its column is that of the ** operator: 14
// after RESOLVE, 12 after the shorter FRONT. The assertions see the message alone; a leaked weight
// tree would need a leak checker to show.
TEST(PDEInitialActions, RefusedWeightsAreFreed) {
  const struct {
    const char* text;
    const char* at;
  } cases[] = {{"RESOLVE (u, u**2)", "Line 2 Col 14: "}, {"FRONT (u, u**2)", "Line 2 Col 12: "}};
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(std::string("VARIABLES u EQUATIONS u: u = 1\n") + c.text + " BOUNDARIES END");
    EXPECT_EQ(s.message, std::string("category 100: ") + c.at +
                             "Version 6 and later allow only ^ as the exponentiation operator.")
        << c.text;
  }
}

TEST(PDEInitialActions, ResolveAndFrontEnterFitItems) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u EQUATIONS u: u = 1\n"
                  "RESOLVE (u) (u, 2*x) ON 'left' ON REGION 'core', (u)\n"
                  "FRONT (u, 0.1) BOUNDARIES END"),
            "");
  PDEData& p = s.problem;
  ASSERT_NE(p.fits, nullptr);
  // Two equal RESOLVE (u) share one item.
  EXPECT_EQ(p.resolve_items, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(p.front_items, std::vector<int>{3});
  ASSERT_EQ(p.fits->count(), 3);
  // The weight is kept as the item's second tree. Both ON clauses feed one selector list in
  // written order, which puts the region name 'core' at index 1.
  const FitItem* weighted = p.fits->item(2);
  EXPECT_EQ(weighted->op, 31);
  EXPECT_EQ(infix(weighted->second), " 2*X");
  ASSERT_EQ(weighted->selectors.size(), 2u);
  EXPECT_STREQ(weighted->selectors[1].c_str(), "core");
  EXPECT_EQ(p.fits->item(3)->op, 207);
  EXPECT_EQ(infix(p.fits->item(3)->tree), "U");
}

// An evaluator that gives every tree the same value.
class FixedEvaluator : public Evaluator {
public:
  double eval(const Tree*) override { return 1.5; }
};

// The fixed 1.5 tells the two routes apart: 2*7 gives 14 only if it is folded as a constant, while
// a tree with a staged parameter has to go through the evaluator and gives 1.5.
TEST(PDEInitialActions, GeometryNumbersSwitchStageGridOnlyWhenStaged) {
  ScriptRun s;
  ASSERT_EQ(s.run("DEFINITIONS q = STAGED(1, 2) BOUNDARIES END"), "");
  FixedEvaluator evaluator;
  s.problem.evaluator = &evaluator;
  TextLoc where;
  Tree* sum = Tree::make(static_cast<int>(treeop::mulop), where);
  sum->left = Tree::make(2.0);
  sum->right = Tree::make(7.0);
  double value = 0;
  EXPECT_TRUE(s.data.if_constant(sum, value));
  EXPECT_EQ(value, 14);
  EXPECT_EQ(sum->op, treeop::mulop);  // the caller's tree is untouched
  EXPECT_EQ(s.data.stageize(sum, where), 14);
  // This must be checked before the staged tree is tried, because that call sets the flag on the
  // same problem.
  EXPECT_EQ(s.problem.STAGEGRID, 0);
  IDRecord* q = s.record("Q");
  ASSERT_NE(q, nullptr);
  Tree* staged = Tree::make(static_cast<int>(treeop::addop), where);
  staged->left = Tree::make(1.0);
  // The node refers to q by its record's index and name, so the script has to define q before the
  // tree can be built.
  staged->right = Tree::make(static_cast<int>(treeop::stageparam), static_cast<int32_t>(q->index),
                             &q->name);
  EXPECT_EQ(s.data.stageize(staged, where), 1.5);
  EXPECT_EQ(s.problem.STAGEGRID, 1);
}

TEST(PDEInitialActions, TimeGradientRewritesTheVariablesGradientInADivergence) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u v EQUATIONS u: div(grad(u)) = 0 v: div(grad(u)) = v BOUNDARIES END"),
            "");
  // The rewrite changes the tree in place, so the test works on its own copy, which it frees at
  // the end, and the problem's equation stays as parsed.
  Tree* equation = Tree::copy_tree(s.problem.equations[1]->definition);
  s.data.time_gradient(equation, 2);  // another variable's gradient stays
  EXPECT_EQ(infix(equation->left), "DIV(GRAD(U))");
  s.data.time_gradient(equation, 1);
  // From the equation node the path goes to its left side, the DIV, then the GRAD, then the
  // gradient's argument. That argument was U and is now the time derivative of U.
  const Tree* argument = equation->left->left->left;
  ASSERT_EQ(argument->op, treeop::deriv);
  EXPECT_EQ(argument->dc1, TimeCoord);
  EXPECT_EQ(argument->left->op, treeop::varble);
  Free_Tree(&equation);
}

}  // namespace
