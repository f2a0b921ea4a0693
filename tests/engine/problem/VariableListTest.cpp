// The variable list: numbering, kinds and presets of new records, growth that keeps records
// in place.
#include "problem/VariableList.h"

#include <gtest/gtest.h>

TEST(VariableListTest, RecordsKeepTheirPlaceAsTheListGrows) {
  VariableList list;
  EXPECT_EQ(list.add(BString("U"), 1), 1);
  EXPECT_EQ(list.capacity(), 32);
  const VariableRecord* first = &list[1];
  for (int i = 2; i <= 32; ++i) list.add(BString("V"), 1);
  EXPECT_EQ(list.capacity(), 32);
  EXPECT_EQ(list.add(BString("G"), 2), 33);
  EXPECT_EQ(list.capacity(), 64);
  EXPECT_EQ(&list[1], first);
  EXPECT_STREQ(list[1].name.c_str(), "U");
  const VariableRecord& g = list[33];
  EXPECT_EQ(g.type, 2);
  EXPECT_EQ(g.is_global, 1);
  EXPECT_EQ(g.is_field, 0);
  EXPECT_EQ(g.error_weight, 1.0);
  EXPECT_EQ(list[1].is_field, 1);
  list.release();
  EXPECT_EQ(list.count(), 0);
}
