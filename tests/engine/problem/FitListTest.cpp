// The item list: merging of equal occurrences by each key form, the highest-numbered match,
// new items with their numbers, growth without moving records, and the item's trees by
// compartment and variable.
#include "problem/FitList.h"

#include <gtest/gtest.h>

#include "expr/TreeOp.h"
#include "support/TreeBuild.h"

using namespace tb;

TEST(FitListTest, EqualOccurrencesShareAnItem) {
  FitList fits;
  const BString left("left"), right("right");
  const int a = fits.enter_selector(var("u"), 0, &left, treeop::volint);
  EXPECT_EQ(fits.enter_selector(var("u"), 0, &left, treeop::volint), a);
  // Other selector names, operators, numbers or trees make new items.
  const int b = fits.enter_selector(var("u"), 0, &right, treeop::volint);
  const int c = fits.enter_selector(var("u"), 0, &left, treeop::bdryint);
  const int d = fits.enter_selector(var("v", 2), 0, &left, treeop::volint);
  const int e = fits.enter_selector(var("u"), 3, &left, treeop::volint);
  EXPECT_EQ(fits.count(), 5);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(e, 5);
  const FitItem& item = *fits.item(e);
  EXPECT_EQ(item.item_number, 5);
  EXPECT_EQ(item.selector_number, 3);
  EXPECT_EQ(item.consumed.size(), 1u);
  EXPECT_EQ(item.valid, 0);
  EXPECT_EQ(item.kind, 0);
  // Lists of names match in order and count.
  const int f = fits.enter_selectors(var("u"), 0, {left, right}, treeop::volint);
  EXPECT_EQ(fits.enter_selectors(var("u"), 0, {left, right}, treeop::volint), f);
  EXPECT_NE(fits.enter_selectors(var("u"), 0, {right, left}, treeop::volint), f);
  // Values: operator, key number and numeric key; pairs: both trees.
  const int g = fits.enter_value(var("u"), 2, treeop::SAVE, 0.5);
  EXPECT_EQ(fits.enter_value(var("u"), 2, treeop::SAVE, 0.5), g);
  EXPECT_NE(fits.enter_value(var("u"), 2, treeop::SAVE, 0.25), g);
  const int h = fits.enter_pair(var("u"), num(1), treeop::fitfun);
  EXPECT_EQ(fits.enter_pair(var("u"), num(1), treeop::fitfun), h);
  EXPECT_NE(fits.enter_pair(var("u"), num(2), treeop::fitfun), h);
}

TEST(FitListTest, TheHighestNumberedMatchWins) {
  FitList fits;
  // Two equal items made directly; an entry of the same key returns the later one.
  for (int k = 0; k < 2; ++k) {
    const int n = fits.add(var("u"));
    fits.item(n)->op = treeop::volint;
  }
  EXPECT_EQ(fits.enter_value(var("u"), 0, treeop::volint, 0), 2);
}

TEST(FitListTest, RecordsStayInPlaceAsTheListGrows) {
  FitList fits;
  const FitItem* first = fits.item(fits.add(num(1)));
  for (int k = 2; k <= 40; ++k) EXPECT_EQ(fits.add(num(k)), k);
  EXPECT_EQ(fits.item(1), first);
  EXPECT_EQ(fits.item(40)->item_number, 40);
  EXPECT_EQ(fits.item(41), nullptr);
  fits.release();
  EXPECT_EQ(fits.count(), 0);
}

TEST(FitListTest, TreesByCompartmentAndVariable) {
  FitList fits;
  const int k = fits.add(var("u"));
  FitItem& item = *fits.item(k);
  Tree* expression = item.tree;
  EXPECT_EQ(FitList::item_tree(&fits, k, 1, 0), expression);
  Tree* regional = num(2);
  item.operand.push(nullptr);
  item.operand.push(regional);
  EXPECT_EQ(FitList::item_tree(&fits, k, 2, 0), regional);
  EXPECT_EQ(FitList::item_tree(&fits, k, 1, 0), expression);
  Tree* derivative = num(3);
  item.fitjterms.push();
  item.fitjterms.push();
  item.fitjterms[2].push(nullptr);
  item.fitjterms[2].push(derivative);
  EXPECT_EQ(FitList::item_tree(&fits, k, 2, 2), derivative);
  EXPECT_EQ(FitList::item_tree(&fits, k, 2, 1), regional);  // no tree for variable 1
  EXPECT_EQ(FitList::item_tree(&fits, k, 2, 0), regional);
  EXPECT_EQ(FitList::item_tree(&fits, 9, 2, 0), nullptr);
  EXPECT_EQ(FitList::item_tree(nullptr, k, 2, 0), nullptr);
}
