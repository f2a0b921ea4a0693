// Equation records and their list: numbering, growth by eight, definitions by region.
#include <gtest/gtest.h>

#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "support/TreeBuild.h"

using namespace treeop;
using namespace tb;

namespace {

TEST(EquationList, ListGrowsByEightAndKeepsDefinitions) {
  PDEData problem;
  EquationList list(&problem);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(list.add(i == 9 ? ConstraintEquation : FieldEquation), i);
  EXPECT_EQ(list.capacity, 16);
  EXPECT_EQ(list[9]->kind, ConstraintEquation);
  EXPECT_EQ(list[9]->number, 9);
  EXPECT_EQ(list[9]->problem, &problem);
  EXPECT_EQ(list[10], nullptr);
  list.set_tree(2, var("u"));
  list.set_tree(2, add(var("u"), num(1)));  // the first definition is freed (ASan)
  EXPECT_EQ(infix(list.get_tree(2, 0)), infix(Owned(add(var("u"), num(1))).t));
  EXPECT_EQ(list.get_tree(2, 1), nullptr);  // no space part yet
  list[2]->space_part.create(1);
  list[2]->space_part.set(1, num(3));
  EXPECT_EQ(list.get_tree(2, 1), list[2]->space_part[1]);
  list.release();
  EXPECT_EQ(list.count, 0);
}

}  // namespace
