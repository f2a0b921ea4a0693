// Arrays and matrices read in expressions: indexer nodes with their children, values by the
// engine's evaluator (indices that depend on the point included), SIZEOF, entries of tables,
// and the messages of names that cannot be indexed.
#include "script/PDEArrayIndexActions.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/Parameter.h"

namespace {

std::string script(const std::string& definitions, const char* variables = "u") {
  return std::string("VARIABLES ") + variables + "\nDEFINITIONS\n" + definitions +
         "\nBOUNDARIES REGION 1 START(0,0) LINE TO (1,0) TO CLOSE\nEND";
}

// Names are passed in upper case: the script writes b and the record is asked for as B. The
// record's index leads to the tree stored for element 0, 0 of the definition. The name must
// already be declared, since the record is dereferenced without a check.
const Tree* definition(ScriptRun& s, const char* name) {
  return s.problem.formulas->params.get_definition(s.record(name)->index, 0, 0);
}

constexpr const char tables[] = "a = ARRAY(1, 4, 9)\nm = MATRIX((1, 2, 3), (4, 5, 6))\n";

TEST(PDEArrayIndexActions, IndexedNamesReadTheirElements) {
  ScriptRun s;
  // This has to be an ASSERT: the lines below follow tree pointers that exist only after a parse
  // without a message.
  ASSERT_EQ(s.run(script(std::string(tables) +
                         "b = a[2] + m[2, 3]\nc = a[1 + x]\nd = m[y, 2*y]\n"
                         "n = SIZEOF(a)\nr = SIZEOF(m)")),
            "");
  const Tree* b = definition(s, "B");
  ASSERT_EQ(b->op, treeop::addop);
  ASSERT_EQ(b->left->op, treeop::arrayix);
  EXPECT_EQ(b->left->index, s.record("A")->index);
  EXPECT_EQ(b->left->left->val, 2);
  ASSERT_EQ(b->right->op, treeop::matrixix);
  EXPECT_EQ(b->right->index, s.record("M")->index);
  EXPECT_EQ(b->right->left->val, 2);
  EXPECT_EQ(b->right->right->val, 3);
  ScriptEvaluator e(s.problem);
  // Indices count from 1 and a matrix is read row first: a[2] is 4 and m[2, 3] is the last entry
  // of (4, 5, 6), so the sum is 10.
  EXPECT_EQ(e.at(b), 4 + 6);
  // The index is evaluated where the expression is: a[1 + x] at x = 2 is a[3].
  EXPECT_EQ(e.at(definition(s, "C"), 2, 0), 9);
  EXPECT_EQ(e.at(definition(s, "D"), 0, 1), 2);  // m[1, 2]
  // SIZEOF: the element count of an array, the row count of a matrix.
  EXPECT_EQ(definition(s, "N")->op, treeop::realval);
  // SIZEOF leaves a plain constant in the tree rather than an operator. The array gives 3 for its
  // three elements, while m gives 2 for its rows and not 6 for its entries.
  EXPECT_EQ(definition(s, "N")->val, 3);
  EXPECT_EQ(definition(s, "R")->val, 2);
}

TEST(PDEArrayIndexActions, VariableArraysGiveTheirIndexer) {
  ScriptRun s;
  // The second argument replaces the variable list, so u becomes an array of three variables. Its
  // indexer has an operator of its own, with the declared length 3 in kdat and the index
  // expression as its left child.
  ASSERT_EQ(s.run(script("b = u[2] + u[1]", "u = ARRAY[3]")), "");
  const Tree* b = definition(s, "B");
  ASSERT_EQ(b->op, treeop::addop);
  EXPECT_EQ(b->left->op, treeop::varrayix);
  EXPECT_EQ(b->left->kdat, 3);
  EXPECT_EQ(b->left->left->val, 2);
}

// The number of indices decides which message appears: two indices on the array a ask for a
// MATRIX, one index on the matrix m asks for an ARRAY. The undeclared q gets the same text as the
// scalar k. Columns point at the bracket, or at the argument inside SIZEOF.
TEST(PDEArrayIndexActions, NamesThatCannotBeIndexedGiveTheirMessage) {
  const struct {
    const char* definitions;
    const char* message;
  } cases[] = {
      {"k = 1\nb = k[1]", "Line 6 Col 6: Name is not an ARRAY"},
      {"b = q[1]", "Line 5 Col 6: Name is not an ARRAY"},
      {"b = a[1, 2]", "Line 5 Col 6: Name is not a MATRIX"},
      {"b = m[2]", "Line 5 Col 6: Name is not an ARRAY"},
      {"b = m[*, 2]",
       "Line 5 Col 6: A whole row or column of a MATRIX cannot be used in an expression"},
      {"b = m[1, *]",
       "Line 5 Col 6: A whole row or column of a MATRIX cannot be used in an expression"},
      {"k = 1\nb = SIZEOF(k)", "Line 6 Col 12: Illegal Argument"},
      {"b = SIZEOF(q)", "Line 5 Col 12: Illegal Argument"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    s.run(script(std::string(tables) + c.definitions));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.definitions;
  }
}

// A name standing for a table of the given dimension count and modifier: a definition whose
// value is a Table Value of the table's number, as the table statements declare it.
int declare_table(ScriptRun& s, const char* name, int dimensions, int modifier) {
  Parameter& params = s.data.formulas().params;
  Table* table = &params.tables.add("t.tbl");
  table->dimensions = static_cast<int16_t>(dimensions);
  table->modifier = modifier;
  // The number links everything together: it goes into the index of the tableval node here, and
  // the tests expect the same number in the index of each tablentry node.
  const int number = table->number;
  IDRecord* r = s.data.new_record(BString(name));
  r->kind = ParameterId;
  r->index = params.add(r);
  Tree* value = Tree::make(static_cast<int>(treeop::tableval));
  value->index = number;
  params.define(r->index, 0, 0, value);
  return number;
}

TEST(PDEArrayIndexActions, TablesAreIndexedByTheirDimensions) {
  ScriptRun s;
  // Both tables must be declared before the run, on the same ScriptRun, so that the parser finds T
  // and G as names it can index.
  const int one = declare_table(s, "T", 1, 0), two = declare_table(s, "G", 2, 0);
  ASSERT_EQ(s.run(script("b = T[2] + G[1, 1 + x]")), "");
  const Tree* b = definition(s, "B");
  ASSERT_EQ(b->op, treeop::addop);
  const Tree* t = b->left;
  ASSERT_EQ(t->op, treeop::tablentry);
  EXPECT_EQ(t->index, one);
  // nleaf holds the count of indices. With one index the right child stays null; with two, left
  // and right hold them in order, and 1 + x remains a tree to be evaluated later.
  EXPECT_EQ(t->nleaf, 1);
  EXPECT_EQ(t->left->val, 2);
  EXPECT_EQ(t->right, nullptr);
  const Tree* g = b->right;
  ASSERT_EQ(g->op, treeop::tablentry);
  EXPECT_EQ(g->index, two);
  EXPECT_EQ(g->nleaf, 2);
  EXPECT_EQ(g->left->val, 1);
  EXPECT_EQ(g->right->op, treeop::addop);
}

// The count is checked before the modifier: S has one dimension and a modifier, so S[1, 2] reports
// the wrong count and only S[1] reaches the message about modified tables. A wrong count is
// reported at the closing bracket, a modified table at the opening one.
TEST(PDEArrayIndexActions, TablesRefuseOtherIndexCountsAndModifiedData) {
  const struct {
    const char* definitions;
    const char* message;
  } cases[] = {
      {"b = T[1, 2]", "Line 3 Col 11: Wrong number of indices"},
      {"b = G[1]", "Line 3 Col 8: Wrong number of indices"},
      {"b = S[1]", "Line 3 Col 6: Modified TABLES cannot be indexed."},
      {"b = S[1, 2]", "Line 3 Col 11: Wrong number of indices"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    declare_table(s, "T", 1, 0);
    declare_table(s, "G", 2, 0);
    declare_table(s, "S", 1, 1);  // smoothed
    s.run(script(c.definitions));
    EXPECT_EQ(s.message, std::string("category 100: ") + c.message) << c.definitions;
  }
}

}  // namespace
