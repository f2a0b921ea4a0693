// Expression trees built from script text: shapes by infix text, node kinds and locations,
// folded numbers, names by kind, IF nesting, strings and $ formatting, and the messages of
// broken expressions.
#include "script/PDEExpressionActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "geometry/DPoint.h"
#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ScriptRun.h"
#include "support/TreeInfix.h"
#include "symbolic/Formulas.h"
#include "text/symtab.h"

namespace {

// The right side of u's equation in a three-variable script, and what the parse said.
class Expression : public ScriptRun {
public:
  explicit Expression(const std::string& right, const char* head = "") {
    run(std::string("VARIABLES u v w\n") + head + "\nEQUATIONS u: u = " + right +
        "\n v: v = 0 w: w = 0 BOUNDARIES END");
  }
  // Null when parsing stopped before an equation was stored. A test that reads the tree therefore
  // checks the message first.
  const Tree* tree() const {
    return problem.equations.count ? problem.equations[1]->definition->right : nullptr;
  }
};

TEST(PDEExpressionActions, TreesOfOperatorsAndNames) {
  // The infix text shows the grouping: ^ binds tighter than a leading minus, AND tighter than OR,
  // and "1 + 2*v - w/3" groups from the left. Numbers print with a leading blank. A leading minus
  // stays a node around a positive number, VECTOR fills its missing third component with 0, and
  // CONST folds its argument to 14.
  const struct {
    const char* text;
    const char* infix;
  } cases[] = {
      {"1 + 2*v - w/3", "( 1+( 2*V))-(W/ 3)"},
      {"-(v + w)^2", "-((V+W)^ 2)"},
      {"(IF v > 0 THEN 1 ELSE IF v < 0 THEN -1 ELSE 0)",
       "if(V> 0) then( 1) else(if(V< 0) then(-( 1)) else( 0))"},
      {"(IF v >= 1 AND NOT (w <> 2) OR v <= w THEN 1 ELSE 2)",
       "if(((V>= 1)&!(W!= 2))|(V<=W)) then( 1) else( 2)"},
      {"VECTOR(v, w)", "vector(V,W, 0)"},
      {"COMPLEX(v, 2)", "Complex(V, 2)"},
      {"CONST(2*(3+4))", " 14"},
      {"PI", " 3.14159"},
  };
  for (const auto& c : cases) {
    Expression e(c.text);
    ASSERT_EQ(e.message, "") << c.text;
    EXPECT_EQ(infix(e.tree()), c.infix) << c.text;
  }
}

// TENSOR of two or three points or vectors: a Tensor node at the keyword whose rows are
// Vector nodes (points become vectors), a missing third row a Vector of zeros.
TEST(PDEExpressionActions, TensorsTakeTheirRows) {
  // Rows are listed as they must be after filling. A point contributes two entries and a 0, and a
  // short VECTOR is filled the same way.
  const struct {
    const char* text;
    double rows[3][3];
  } cases[] = {
      {"TENSOR((1, 2), (3, 4))", {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}},
      {"TENSOR((1, 2), (3, 4), (5, 6))", {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}},
      {"TENSOR(VECTOR(1, 2), VECTOR(3, 4, 5))", {{1, 2, 0}, {3, 4, 5}, {0, 0, 0}}},
      {"TENSOR(VECTOR(1), VECTOR(0, 2), VECTOR(0, 0, 3))", {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}},
  };
  for (const auto& c : cases) {
    Expression e(c.text);
    ASSERT_EQ(e.message, "") << c.text;
    const Tree* t = e.tree();
    ASSERT_NE(t, nullptr) << c.text;
    ASSERT_EQ(t->op, treeop::tensor) << c.text;
    EXPECT_EQ(t->nleaf, 3) << c.text;
    EXPECT_EQ(t->where.start_line, 3) << c.text;
    EXPECT_EQ(t->where.start_column, 18) << c.text;  // at TENSOR
    for (int r = 1; r <= 3; ++r) {
      const Tree* row = t->child(r);
      ASSERT_NE(row, nullptr) << c.text << " row " << r;
      ASSERT_EQ(row->op, treeop::vector) << c.text << " row " << r;
      for (int k = 1; k <= 3; ++k) {
        const Tree* entry = row->child(k);
        ASSERT_NE(entry, nullptr) << c.text << " row " << r << " entry " << k;
        // A filled or written zero may be either a zero node or a number node, so val is read just
        // for the latter.
        const double value = entry->op == treeop::realzero ? 0 : entry->val;
        EXPECT_TRUE(entry->op == treeop::realval || entry->op == treeop::realzero)
            << c.text << " row " << r << " entry " << k;
        EXPECT_EQ(value, c.rows[r - 1][k - 1]) << c.text << " row " << r << " entry " << k;
      }
    }
  }
}

TEST(PDEExpressionActions, NodeKindsAndLocations) {
  Expression e("(v) * 2 + (IF v > 0 THEN 1 ELSE IF v < 0 THEN -1 ELSE 0)");
  ASSERT_EQ(e.message, "");
  const Tree* sum = e.tree();
  ASSERT_EQ(sum->op, treeop::addop);
  // An operator's node is located at its sign. From column 18 the text "(v) * 2 +" puts v at 19, *
  // at 22 and + at 26.
  EXPECT_EQ(sum->where.start_column, 26);  // at the operator
  EXPECT_EQ(sum->left->op, treeop::mulop);
  EXPECT_EQ(sum->left->where.start_column, 22);
  EXPECT_EQ(sum->left->left->where.start_column, 19);  // (v) keeps v's own location
  const Tree* outer = sum->right;
  ASSERT_EQ(outer->op, treeop::ifthen);
  // An If node keeps its condition in extra, the THEN value in left and the ELSE value in right,
  // so an ELSE IF chain grows down the right side.
  EXPECT_EQ(outer->extra->op, treeop::gtrop);
  EXPECT_EQ(outer->left->val, 1.0);
  ASSERT_EQ(outer->right->op, treeop::ifthen);  // the inner If is the second child
  EXPECT_EQ(outer->right->extra->op, treeop::ltnop);
  EXPECT_EQ(outer->right->left->op, treeop::negateop);

  // The sum groups as ((v#2 + v%1) + v#0) + VECTOR(v). The child paths below follow that shape.
  Expression names("v#2 + v%1 + v#0 + VECTOR(v)");
  ASSERT_EQ(names.message, "");
  const Tree* t = names.tree();
  EXPECT_EQ(t->right->op, treeop::vector);
  EXPECT_EQ(t->right->right->op, treeop::realval);  // missing components are zeros
  EXPECT_EQ(t->left->right->op, treeop::oldvarble);
  // For # the number is stored in kdat, even 0: v#0 stays an old-value node and does not become a
  // plain variable.
  EXPECT_EQ(t->left->right->kdat, 0);
  EXPECT_EQ(t->left->left->left->op, treeop::oldvarble);
  EXPECT_EQ(t->left->left->left->kdat, 2);
  // index names the variable (v is the second of u v w), while kdat holds the number behind # or
  // %.
  EXPECT_EQ(t->left->left->left->index, 2);
  EXPECT_EQ(t->left->left->right->op, treeop::varpower);
  EXPECT_EQ(t->left->left->right->kdat, 1);
}

TEST(PDEExpressionActions, DefaultNamesBecomeDefinitions) {
  // The script defines neither R nor THETA. Using them must create parameter records, and the
  // expression refers to those by index without containing their formulas.
  Expression e("R + THETA");
  ASSERT_EQ(e.message, "");
  EXPECT_EQ(infix(e.tree()), "R+THETA");
  IDRecord* record = e.record("R");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, ParameterId);
  EXPECT_EQ(e.tree()->left->op, treeop::param);
  EXPECT_EQ(e.tree()->left->index, record->index);
  // Their values at (3, 4): the distance from the origin and the angle from the x axis.
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  // The evaluator needs a problem to bind to, so it gets an empty one of its own. The trees it
  // evaluates still belong to the parsed script.
  Formulas formulas{slot.get()};
  slot->formulas = &formulas;
  Evaluator evaluator;
  evaluator.bind(&slot);
  evaluator.cell->ndim = 2;  // vector operations take the dimension of the cell
  const Parameter& params = e.data.formulas().params;
  const Tree* r = params.get_definition(record->index, 0, 0);
  const Tree* theta = params.get_definition(e.record("THETA")->index, 0, 0);
  EXPECT_NEAR(evaluator.eval_root_p2(r, DPoint2{3, 4}), 5, 1e-15);
  EXPECT_NEAR(evaluator.eval_root_p2(theta, DPoint2{3, 4}), std::atan2(4.0, 3.0), 1e-15);
}

TEST(PDEExpressionActions, BrokenExpressionsGiveTheirMessage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"q + 1", "Line 3 Col 18: Undefined Name: Q\n"},
      {"v#4", "Line 3 Col 20: Illegal time index"},
      {"v%4", "Line 3 Col 20: Illegal power selector"},
      {"LAMBDA*v", "Line 3 Col 18: LAMBDA is reserved for eigenvalue problems"},
      {"(IF v > 0 THEN 1)", "Line 3 Col 33: 'ELSE' Clause Required."},
      {"MODE#1", "Line 3 Col 22: Illegal Form"},
      {"CONST(v)", "Line 3 Col 24: A Constant value is required"},
      {"JUMP(2)", "Line 3 Col 23: Variable Name Required"},
      {"1 + (v *",  // the half-built trees are freed with the syntax error
       "Line 4 Col 3: Varnoke grammar does not allow '<:>' in this location.\n"
       "Allowable symbols are:\n<^>\n<power>\n"},
  };
  for (const auto& c : cases) {
    Expression e(c.text);
    EXPECT_EQ(e.message, std::string("category 100: ") + c.message) << c.text;
  }
  Expression p("k#1", "DEFINITIONS k = 1");
  EXPECT_EQ(p.message, "category 100: Line 3 Col 18: The name of a VARIABLE is required");
}

TEST(PDEExpressionActions, EigenvalueNamesInEigenvalueProblems) {
  ScriptRun s;
  // The flag must be set before the run, since LAMBDA is accepted or refused while the expression
  // is parsed.
  s.problem.eigenvalue_problem = 1;
  EXPECT_EQ(s.run("VARIABLES u EQUATIONS u: u = LAMBDA*u BOUNDARIES END"), "");
  EXPECT_EQ(s.problem.equations[1]->definition->right->left->op, treeop::Lambda);
}

// Strings: $ formatting, concatenation, CURRENT_DIRECTORY, as TITLE texts.
TEST(PDEExpressionActions, StringTerms) {
  std::string folder = std::filesystem::current_path().string() + "/";
  // The number in $[n] limits the significant digits without padding: $[3]PI gives 3.14, but $[4]5
  // gives 5. An empty title marks the case whose text depends on the working directory.
  const struct {
    const char* text;
    std::string title;
  } cases[] = {
      {"TITLE $[3]PI", "3.14"},
      {"TITLE $5", "5"},
      {"TITLE $[4]5", "5"},
      {"TITLE 'a' + 'b' + $2.5", "ab2.5"},
      {"TITLE CURRENT_DIRECTORY + 'x'", ""},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(std::string(c.text) + " BOUNDARIES END"), "") << c.text;
    // CURRENT_DIRECTORY ends with a slash, so the expected title is the folder with x directly
    // after it.
    std::string want = c.title.empty() ? folder + "x" : c.title;
    EXPECT_STREQ(s.problem.title.c_str(), want.c_str()) << c.text;
  }
}

}  // namespace
