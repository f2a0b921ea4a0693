// Whole scripts through lexer, driver and the main-road actions: the problem record they fill
// (variables, equation groups and equations, definitions), the trees of expressions with their
// locations, and the exact messages of broken scripts.
#include "script/PDEMainActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "text/symtab.h"

namespace {

// The global definition of a definition's name.
const Tree* definition(ScriptRun& s, const char* name) {
  IDRecord* r = s.record(name);
  if (!r || r->kind != ParameterId) return nullptr;
  return s.problem.formulas->params.get_definition(r->index, 0, 0);
}

TEST(PDEMainActions, OneVariableOneEquationOneDefinition) {
  ScriptRun s;
  ASSERT_EQ(s.run("TITLE 'heat' VARIABLES u DEFINITIONS k = 1 "
                  "EQUATIONS u: u - k = 0 BOUNDARIES END"),
            "");
  PDEData& p = s.problem;
  EXPECT_STREQ(p.title.c_str(), "heat");
  ASSERT_EQ(p.variables.count(), 1);
  EXPECT_STREQ(p.variables[1].name.c_str(), "U");
  EXPECT_EQ(p.variables[1].type, 1);
  EXPECT_EQ(p.variable_count, 1);
  ASSERT_EQ(p.groups.count, 1);
  EXPECT_EQ(p.groups[1].kind, 1);
  ASSERT_EQ(p.groups[1].DoEqs.length, 1);
  EXPECT_EQ(p.groups[1].DoEqs[1], 1);
  EXPECT_EQ(p.groups[1].DoVars[1], 1);
  EXPECT_EQ(p.equation_groups, std::vector<int>{1});
  ASSERT_EQ(p.equations.count, 1);
  const Equation& e = *p.equations[1];
  EXPECT_EQ(e.variable, 1);
  EXPECT_EQ(e.kind, FieldEquation);
  EXPECT_EQ(e.group, 1);
  // Subtract(left, right): left is u - k, right the literal 0.
  ASSERT_EQ(e.definition->op, treeop::subop);
  const Tree* left = e.definition->left;
  ASSERT_EQ(left->op, treeop::subop);
  EXPECT_EQ(left->left->op, treeop::varble);
  EXPECT_EQ(left->left->index, 1);
  EXPECT_EQ(left->right->op, treeop::param);
  EXPECT_EQ(e.definition->right->op, treeop::realval);
  EXPECT_EQ(e.definition->right->val, 0.0);
  // k is defined globally as the value 1, and u - k refers to k's number.
  IDRecord* k = s.record("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kind, ParameterId);
  EXPECT_EQ(left->right->index, k->index);
  const Tree* value = definition(s, "K");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->op, treeop::realval);
  EXPECT_EQ(value->val, 1.0);
  EXPECT_EQ(s.record("U")->kind, VariableId);
  EXPECT_EQ(s.data.section, PDEParserData::boundaries_section);
}

TEST(PDEMainActions, ExpressionNodesSitAtTheirOperators) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u v\n"
                  "EQUATIONS\n"
                  "u: (u) + v*2 = -v/u^2\n"
                  "v: v = 1\n"
                  "BOUNDARIES END"),
            "");
  const Tree* eq = s.problem.equations[1]->definition;
  const Tree* sum = eq->left;  // (u) + v*2
  ASSERT_EQ(sum->op, treeop::addop);
  EXPECT_EQ(sum->where.start_column, 8);
  EXPECT_EQ(sum->left->op, treeop::varble);
  EXPECT_EQ(sum->left->where.start_column, 5);  // (u) keeps u's own location
  ASSERT_EQ(sum->right->op, treeop::mulop);
  EXPECT_EQ(sum->right->where.start_column, 11);
  EXPECT_EQ(sum->right->right->val, 2.0);
  const Tree* negated = eq->right;  // -v/u^2
  ASSERT_EQ(negated->op, treeop::negateop);
  EXPECT_EQ(negated->where.start_column, 16);
  ASSERT_EQ(negated->left->op, treeop::divop);
  ASSERT_EQ(negated->left->right->op, treeop::powerop);
  EXPECT_EQ(negated->left->right->left->index, 1);
  // The equation node lies at its right side.
  EXPECT_EQ(eq->where.start_column, 16);
  EXPECT_EQ(s.problem.equations[2]->variable, 2);
}

TEST(PDEMainActions, BrokenScriptsGiveTheirMessageAtTheItem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"TITLE 'x' END", "Line 1 Col 11: No BOUNDARIES Specified"},
      {"DEFINITIONS k = 2\nk = 3 BOUNDARIES END",
       "Line 2 Col 1: Name has already been defined"},
      {"DEFINITIONS a = b BOUNDARIES END", "Line 1 Col 17: Undefined Name: B\n"},
      {"DEFINITIONS SIN = 3 BOUNDARIES END",
       "Line 1 Col 13: Attempting to redefine a built-in function name."},
      {"VARIABLES u u", "Line 1 Col 13: Name has already been defined"},
      {"VARIABLES u VARIABLES v", "Line 1 Col 13: This SECTION may not be duplicated"},
      {"DEFINITIONS GLOBAL VARIABLES g", "Line 1 Col 13: Section Must follow VARIABLES"},
      {"VARIABLES u EQUATIONS u: u = 1 = 2",
       "Line 1 Col 32: Second Equal Sign\nDid you omit an equation tag?"},
      {"VARIABLES u v EQUATIONS u = 1",
       "Line 1 Col 25: Each equation must identify its primary variable\n"
       " with the prefix 'variable_name :'"},
      {"VARIABLES u EQUATIONS u = 1 u = 2", "Line 1 Col 29: Too Many Equations"},
      {"VARIABLES u EQUATIONS u: u = 1 u: u = 2",
       "Line 1 Col 32: This Variable already has an associated Equation"},
      {"VARIABLES u DEFINITIONS k = 1 EQUATIONS k: u = 1",
       "Line 1 Col 41: The name of a VARIABLE is required"},
      {"VARIABLES u v EQUATIONS u: u = 1 BOUNDARIES END",
       // at the section's last equation (the equation list carries its item)
       "Line 1 Col 25: Variable V is not associated with any Equation."},
      {"TITLE 'x' VARIABLES u EQUATIONS u: u = (1 + ", ""},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    std::string got = s.run(c.text);
    if (*c.message)
      EXPECT_EQ(got, std::string("category 100: ") + c.message) << c.text;
    else
      EXPECT_NE(got, "") << c.text;  // a syntax error in a half-built tree frees it
  }
}

}  // namespace
