// The value stack: growth keeps every item's value, its real lists included; release empties
// and frees the trees the items still hold.
#include "script/ParseValueStack.h"

#include <gtest/gtest.h>

#include "expr/Tree.h"

namespace {

TEST(ParseValueStack, GrowthKeepsTheItemsWhole) {
  ParseValueStack values;
  EXPECT_TRUE(values.empty());
  values.resize(200);
  EXPECT_EQ(values.limit(), 200);
  for (int i = 0; i <= 200; ++i) {
    values[i].symbol = i;
    values[i].text.assign_text("x");
    values[i].reals.push(0.5 * i);
  }
  for (int n = 400; n <= 2000; n += 200) values.resize(n);
  EXPECT_EQ(values.limit(), 2000);
  EXPECT_EQ(values.count(), 2000);
  for (int i = 0; i <= 200; ++i) {
    ASSERT_EQ(values[i].symbol, i);
    ASSERT_STREQ(values[i].text.c_str(), "x");
    ASSERT_EQ(values[i].reals.length, 1);
    ASSERT_EQ(values[i].reals[1], 0.5 * i);
  }
  EXPECT_EQ(values[2000].symbol, 0);
  values.release();
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(values.limit(), 0);
  EXPECT_EQ(values.count(), 0);
}

TEST(ParseValueStack, ANegativeSizeKeepsOneItem) {
  ParseValueStack values;
  values.resize(-3);
  EXPECT_EQ(values.limit(), 0);
  EXPECT_EQ(values.count(), -3);
  EXPECT_EQ(values[0].symbol, 0);
}

// The trees an item holds are the stack's: releasing the stack, or destroying it, frees them
// whatever ended the parse (the sanitizer build's leak check holds both to it).
TEST(ParseValueStack, ReleaseFreesTheTreesItsItemsHold) {
  auto fill = [](ParseValueStack& values) {
    values.resize(3);
    values[1].tree = Tree::make(1.0);
    values[2].tree2 = Tree::make(Tree::make(1.0), Tree::make(2.0), Tree::make(3.0));
    values[3].trees.push(Tree::make(4.0));
    values[3].tree_rows.push();
    values[3].tree_rows[1].push(Tree::make(5.0));
  };
  ParseValueStack values;
  fill(values);
  values.release();
  EXPECT_TRUE(values.empty());
  {
    ParseValueStack dropped;
    fill(dropped);
    dropped.free_trees();
    EXPECT_EQ(dropped[1].tree, nullptr);
    EXPECT_EQ(dropped[2].tree2, nullptr);
    EXPECT_EQ(dropped[3].trees.length, 0);
    EXPECT_EQ(dropped[3].tree_rows[1].length, 0);
    fill(dropped);
  }
}

}  // namespace
