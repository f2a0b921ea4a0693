// The value stack: growth keeps every item's value, its real lists included; release empties.
#include "script/ParseValueStack.h"

#include <gtest/gtest.h>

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

}  // namespace
