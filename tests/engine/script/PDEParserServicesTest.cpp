// Parse-record services for names and items: uniquename against the domain's component names,
// equalst's move of a value item with the result's start, constant folding of item trees and
// the current folder as a text; named constants wherever a script asks for a constant.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Loop.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/HeldTree.h"

namespace {

TEST(PDEParserServices, UniqueNameChecksEveryComponentKind) {
  PDEData problem;
  PDEParserData data(&problem);
  const TextLoc at(nullptr, 3, 7, 3, 12);
  EXPECT_TRUE(data.uniquename(BString("LEFT"), at));  // no domain yet: every name is new
  Domain domain;
  LoopList loops;
  domain.loops = &loops;
  loops[loops.new_loop()].name.assign_text("RIM");
  domain.regionnames.push_text("LEFT");
  domain.layernames.push_text("SLAB");
  domain.sheetnames.push_text("TOP");
  problem.domain = &domain;
  EXPECT_TRUE(data.uniquename(BString("RIGHT"), at));
  for (const char* name : {"RIM", "left", "SLAB", "Top"}) {
    const std::string message = raised([&] { data.uniquename(BString(name), at); });
    EXPECT_EQ(message, std::string("category 100: Line 3 Col 7: Duplicated Domain component Name: ") +
                           name + "\nComponent names must be unique.")
        << name;
  }
}

TEST(PDEParserServices, EqualstMovesTheValueWithTheResultsStart) {
  PDEData problem;
  PDEParserData data(&problem);
  ParseValue result, value;
  result.location = TextLoc(nullptr, 1, 5, 1, 6);
  value.location = TextLoc(nullptr, 2, 3, 2, 9);
  Tree* tree = Tree::make(2.5);
  value.tree = tree;
  value.real = 2.5;
  data.equalst(result, value);
  EXPECT_EQ(result.tree, tree);
  EXPECT_EQ(value.tree, nullptr);
  EXPECT_EQ(result.real, 2.5);
  EXPECT_EQ(result.location.start_line, 1);
  EXPECT_EQ(result.location.start_column, 5);
  EXPECT_EQ(result.location.end_line, 2);
  EXPECT_EQ(result.location.end_column, 9);
  Free_Tree(&result.tree);
}

// constize folds a constant tree to its number (the tree is freed unless kept) and refuses a
// tree that depends on the point, at the item's position.
TEST(PDEParserServices, ConstizeFoldsConstantTrees) {
  PDEData problem;
  PDEParserData data(&problem);
  const TextLoc at(nullptr, 4, 2, 4, 9);
  auto pair = [](int op, Tree* a, Tree* b) {
    Tree* t = Tree::make(op);
    t->left = a;
    t->right = b;
    t->nleaf = 2;
    return t;
  };
  Tree* sum = pair(treeop::addop, Tree::make(3.0), Tree::make(4.0));
  EXPECT_EQ(data.constize(pair(treeop::mulop, Tree::make(2.0), sum), at, false), 14.0);
  Tree* kept = pair(treeop::subop, Tree::make(1.0), Tree::make(0.25));
  EXPECT_EQ(data.constize(kept, at, true), 0.75);
  ASSERT_EQ(kept->op, treeop::realval) << "kept for the caller, folded in place";
  EXPECT_EQ(kept->val, 0.75);
  Free_Tree(&kept);
  Tree* x = Tree::make(static_cast<int>(treeop::coordop));
  x->index = 1;
  const std::string message = raised([&] { data.constize(pair(treeop::mulop, Tree::make(2.0), x), at, false); });
  EXPECT_EQ(message, "category 100: Line 4 Col 2: A Constant value is required");
}

// Every place that asks for a constant takes the one constant evaluation: a definition of a
// constant (or a chain of them, PI, functions of constants) is accepted where the literal is,
// and one that depends on the coordinates or the solution is refused at the place it is used.
TEST(PDEParserServices, NamedConstantsStandWhereALiteralStands) {
  const struct {
    const char* definitions;
    const char* statement;
    const char* message;
  } cases[] = {
      {"w = 2", "REGION 1 START(0,0) LINE TO (w,0) TO (w,1) TO CLOSE", ""},
      {"a = 1  w = 2*a", "REGION 1 START(0,0) LINE TO (w,0) ARC(CENTER = w, a) ANGLE = 90 LINE TO CLOSE", ""},
      {"r = sqrt(pi^2) / (2*pi)",
       "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) ARC(RADIUS = r) TO (0,1) LINE TO CLOSE", ""},
      {"n = 2", "REGION 1 START(0,0) REPEAT i = 1 TO n LINE TO (i,0) ENDREPEAT LINE TO (n,1) TO CLOSE", ""},
      {"xs = ARRAY(0, 1, 1)  ys = ARRAY(0, 0, 1)  k = 1",
       "REGION 1 START(0,0) LINE LIST(xs, ys) TO (CONST(k/2), k) TO CLOSE", ""},
      {"w = x", "REGION 1 START(0,0) LINE TO (w,0) TO (1,1) TO CLOSE",
       "category 100: Line 4 Col 29: A Constant value is required"},
      {"r = u", "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) ARC(RADIUS = r) TO (0,1) LINE TO CLOSE",
       "category 100: Line 4 Col 57: A Constant value is required"},
      {"n = y", "REGION 1 START(0,0) REPEAT i = 1 TO n LINE TO (i,0) ENDREPEAT LINE TO (1,1) TO CLOSE",
       "category 100: Line 4 Col 37: A Constant value is required"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    ScriptEvaluator evaluator(s.problem);
    s.problem.evaluator = &evaluator.evaluator;
    s.run(std::string("VARIABLES u\nDEFINITIONS ") + c.definitions + "\nBOUNDARIES\n" + c.statement +
          "\nEND");
    s.problem.evaluator = nullptr;
    EXPECT_EQ(s.message, c.message) << c.definitions << " / " << c.statement;
    if (*c.message == 0) {
      EXPECT_GE(s.problem.domain->edges->count, 3) << c.statement;
    }
  }
}

// A constant that does not fold to a number is the evaluator's: without one the evaluation
// says so instead of refusing a constant as not constant, or reading it as 0.
TEST(PDEParserServices, AConstantThatDoesNotFoldNeedsTheEvaluator) {
  ScriptRun s;
  ASSERT_EQ(s.run("VARIABLES u\nDEFINITIONS w = 2\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) "
                  "TO CLOSE\nEND"),
            "");
  const IDRecord* w = s.record("W");
  ASSERT_NE(w, nullptr);
  auto reference = [&] {
    Tree* leaf = Tree::make(static_cast<int>(treeop::param));
    leaf->index = w->index;
    return leaf;
  };
  const TextLoc at(nullptr, 6, 3, 6, 4);
  EXPECT_EQ(raised([&] { s.data.constize(reference(), at, false); }),
            "Error: Constant values need the problem's evaluator\n");
  double value = -1;
  EXPECT_EQ(raised([&] {
              HeldTree t(reference());  // freed when the raise leaves the scope
              s.data.if_constant(t.t, value);
            }),
            "Error: Constant values need the problem's evaluator\n");
  ScriptEvaluator evaluator(s.problem);
  s.problem.evaluator = &evaluator.evaluator;
  EXPECT_EQ(s.data.constize(reference(), at, false), 2.0);
  Tree* kept = reference();
  EXPECT_TRUE(s.data.if_constant(kept, value));
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(kept->op, treeop::param) << "if_constant leaves the caller's tree alone";
  Free_Tree(&kept);
  s.problem.evaluator = nullptr;
}

// CURRENT_DIRECTORY ends in "/"; a working folder that no longer exists is an error at the
// item, not an empty or stale text.
TEST(PDEParserServices, CurrentFolderEndsInASlashOrFails) {
  PDEData problem;
  PDEParserData data(&problem);
  const TextLoc at(nullptr, 2, 5, 2, 21);
  BString text;
  data.current_folder(text, at);
  EXPECT_EQ(std::string(text.c_str()), std::filesystem::current_path().string() + "/");
  const std::filesystem::path home = std::filesystem::current_path();
  char gone[] = "/tmp/varnoke-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(gone), nullptr);
  ASSERT_EQ(chdir(gone), 0);
  ASSERT_EQ(rmdir(gone), 0);
  const std::string message = raised([&] { data.current_folder(text, at); });
  std::filesystem::current_path(home);
  EXPECT_EQ(message, "category 100: Line 2 Col 5: The current folder cannot be read");
}

}  // namespace
