// Parse-record services for names and items: uniquename against the domain's component names
// and equalst's move of a value item with the result's start.
#include "script/PDEParserData.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/Domain.h"
#include "domain/Loop.h"
#include "expr/Tree.h"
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

}  // namespace
