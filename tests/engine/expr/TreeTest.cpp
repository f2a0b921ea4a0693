// Node constructors and the node-level error raisers.
#include <gtest/gtest.h>

#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "support/LogCapture.h"
#include "support/TreeBuild.h"

using namespace treeop;

// Pins the node's memory layout: a field added or widened so that the size changes fails here
// first.
TEST(TreeTest, NodeIsSixtyFourBytes) { EXPECT_EQ(sizeof(Tree), 64u); }

// The code 300 lies beyond the operator table, so make does not keep it: the node gets operator
// 211 with group 7 and no leaves.
TEST(TreeTest, CodeAboveTheTableBecomesTheGuardOperator) {
  tb::Owned node(Tree::make(300));
  EXPECT_EQ(node->op, 211);
  EXPECT_EQ(node->group, 7);
  EXPECT_EQ(node->nleaf, 0);
}

// The argument types pick the overload: the double 0.0 makes a realval leaf, while an operator
// code alone makes a node with its group and leaf count set and the rest blank.
TEST(TreeTest, ConstructorsSetOnlyWhatTheyName) {
  tb::Owned zero(Tree::make(0.0));
  EXPECT_EQ(zero->op, realval);
  EXPECT_EQ(zero->val, 0.0);
  tb::Owned minus(Tree::make(varble, -1));
  EXPECT_EQ(minus->index, -1);
  // 100000 does not fit in sixteen bits, so the index field has to be wider than that.
  tb::Owned big(Tree::make(param, 100000));
  EXPECT_EQ(big->index, 100000);
  tb::Owned add(Tree::make(addop));
  EXPECT_EQ(add->group, binops);
  // The leaf count says how many children the operator takes, not how many are attached: addop
  // reports 2 while both pointers are still null.
  EXPECT_EQ(add->nleaf, 2);
  EXPECT_EQ(add->left, nullptr);
  EXPECT_EQ(add->right, nullptr);
  EXPECT_EQ(add->tags(), 0u);
  EXPECT_EQ(add->where.file, nullptr);

  tb::Owned v(Tree::make(1.0, 2.0, 3.0));
  EXPECT_EQ(v->op, vector);
  EXPECT_EQ(v->nleaf, 3);
  // child counts from 1, so child k of the vector holds the value k.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(v->child(k)->op, realval);
    EXPECT_EQ(v->child(k)->val, k);
    EXPECT_EQ(v->child(k)->where.file, nullptr);
  }
  TextLoc loc(nullptr, 4, 2, 4, 9);
  tb::Owned p(Tree::make(DPoint3{1, 2, 3}, loc));
  EXPECT_EQ(p->op, pointval);
  EXPECT_EQ(p->where.start_line, 4);
  EXPECT_EQ(p->where.end_column, 9);
  // A point's third coordinate sits in a node of its own behind extra: DPoint3{1, 2, 3} leaves 3.0
  // there.
  EXPECT_EQ(p->extra->val, 3.0);
}

TEST(TreeTest, CoordTagTakesTheNameOfTheThreadsProblem) {
  tb::Owned c(Tree::CoordTag(2));
  EXPECT_EQ(c->op, coordop);
  EXPECT_EQ(c->index, 2);
  EXPECT_EQ(c->refname, nullptr);  // no workspace bound
}

TEST(TreeTest, IllegalOperatorIsRaisedAtTheNode) {
  LogCapture log;
  tb::Owned node(Tree::make(lastop));
  try {
    Tree::illegal_operator(node.t, "Expression Classifier");
    FAIL();
  } catch (const RTException& e) {
    // A node built by the program has no source file: the parse error relays.
    EXPECT_EQ(e.category(), stop_exec);
    EXPECT_EQ(std::string(e.message()),
              "Error: Expression Classifier has encountered\nan ILLEGAL OPERATOR (Illegal op)\n");
  }
  // The relay leaves its trace in the log only, so the capture has to be in place before the error
  // is raised.
  EXPECT_NE(log.text().find("Invalid Tree reference in Parse_Error (Relay to Exec_Error)\n"),
            std::string::npos);
}

TEST(TreeTest, ParseErrorAtANodeWithASourceCarriesItsPosition) {
  // The variable holds its own address, which is enough because the expected message shows line
  // and column but no file name.
  TextFile* file = reinterpret_cast<TextFile*>(&file);  // any non-null file marks a source
  tb::Owned node(Tree::make(addop, TextLoc(file, 7, 3, 7, 8)));
  try {
    Tree::illegal_operator(node.t, "Expression Simplifier");
    FAIL();
  } catch (const RTException& e) {
    // With a source the error stays a parse error: the category differs from the relayed case, and
    // the text has neither the "Error: " prefix nor the final newline.
    EXPECT_EQ(e.category(), stop_parse);
    EXPECT_EQ(std::string(e.message()),
              "Line 7 Col 3: Expression Simplifier has encountered\nan ILLEGAL OPERATOR (Add)");
  }
}

TEST(TreeTest, InvalidAddress) {
  try {
    Tree::invalid_address();
    FAIL();
  } catch (const RTException& e) {
    // "(nil)" is how glibc prints a null pointer with %p; other C libraries spell it differently.
    EXPECT_EQ(std::string(e.message()), "Error: Invalid Tree Address (nil)\n");
  }
}
