// Value-stack items: clearing keeps storage, the parser's move leaves the real lists behind;
// the item never frees the trees its lists point at (the fake addresses here would fail).
#include "script/ParseValue.h"

#include <gtest/gtest.h>

namespace {

// Gives the members values that differ from their cleared state. The tree pointers are addresses
// inside v itself, good only for comparing: following or freeing one would be an error.
void fill(ParseValue& v) {
  v.symbol = 269;
  v.character = 'x';
  v.dims = 3;
  v.location = TextLoc(nullptr, 4, 2, 5, 9);
  v.tree = reinterpret_cast<Tree*>(&v);
  v.tree2 = reinterpret_cast<Tree*>(&v.real);
  v.text.assign_text("ABC");
  v.real = 2.5;
  v.integer = 7;
  v.point[2] = 1.5;
  v.reals.push(1.0);
  v.reals.push(2.0);
  v.reals2.push(3.0);
  v.trees.push(v.tree);
  v.trees.push(v.tree2);
  // The empty row must be pushed first, since rows count from 1 and tree_rows[1] does not exist
  // before.
  v.tree_rows.push();
  v.tree_rows[1].push(v.tree);
}

TEST(ParseValue, ClearZeroesEverythingAndKeepsTheStorage) {
  ParseValue v;
  fill(v);
  // Buffer addresses are noted before clearing, so that equal addresses afterwards show the
  // storage was reused.
  const double* reals = v.reals.data;
  const char* text = v.text.data();
  v.clear();
  EXPECT_EQ(v.symbol, 0);
  EXPECT_EQ(v.character, 0);
  EXPECT_EQ(v.dims, 0);
  EXPECT_EQ(v.location.end_line, 0);
  EXPECT_EQ(v.tree, nullptr);
  EXPECT_EQ(v.tree2, nullptr);
  EXPECT_EQ(v.text.length(), 0);
  EXPECT_EQ(v.real, 0);
  EXPECT_EQ(v.integer, 0);
  EXPECT_EQ(v.point[2], 0);
  EXPECT_EQ(v.reals.length, 0);
  EXPECT_EQ(v.reals2.length, 0);
  EXPECT_EQ(v.trees.length, 0);
  EXPECT_GE(v.trees.limit, 2);
  // The length is 0 but the slot remains allocated, and it must not keep a stale tree pointer.
  EXPECT_EQ(v.trees.items[1], nullptr);
  EXPECT_EQ(v.tree_rows.length, 0);
  EXPECT_EQ(v.reals.data, reals);
  EXPECT_EQ(v.text.data(), text);
}

TEST(ParseValue, MoveTakesTheValueButLeavesTheRealLists) {
  ParseValue from, to;
  fill(from);
  // Saved first because the move nulls both pointers in the source, leaving one holder for each
  // tree.
  Tree* tree = from.tree;
  Tree* from_tree2 = from.tree2;
  to.move(from);
  EXPECT_EQ(to.symbol, 269);
  EXPECT_EQ(to.dims, 3);
  EXPECT_EQ(to.location.end_column, 9);
  EXPECT_EQ(to.tree, tree);
  EXPECT_STREQ(to.text.c_str(), "ABC");
  EXPECT_EQ(to.real, 2.5);
  EXPECT_EQ(to.point[2], 1.5);
  EXPECT_EQ(to.trees.length, 2);
  EXPECT_EQ(to.trees[2], from_tree2);
  EXPECT_EQ(to.tree_rows.length, 1);
  EXPECT_EQ(to.reals.length, 0);
  EXPECT_EQ(from.trees.length, 0);
  EXPECT_EQ(from.tree_rows.length, 0);
  EXPECT_EQ(from.tree, nullptr);
  EXPECT_EQ(from.tree2, nullptr);
  EXPECT_EQ(from.text.length(), 0);
  // Both real lists stay whole in the source, with 2 and 1 values.
  EXPECT_EQ(from.reals.length, 2);
  EXPECT_EQ(from.reals2.length, 1);
}

}  // namespace
