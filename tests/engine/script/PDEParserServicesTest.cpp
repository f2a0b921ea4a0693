// Parse-record services for names and items: uniquename against the domain's component names,
// equalst's move of a value item with the result's start, constant folding of item trees and
// the current folder as a text.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "domain/Domain.h"
#include "domain/Loop.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/PDEData.h"
#include "support/Raised.h"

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
