// Equation groups: sorted variable and equation lists, collection over a set of groups, and
// the refused tenth group.
#include <gtest/gtest.h>

#include "problem/EquationGroup.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "support/Raised.h"

namespace {

TEST(EquationGroup, ListsCollectAndTheTenthGroup) {
  PDEData problem;
  EquationList eqs(&problem);
  for (int i = 1; i <= 3; ++i) eqs.add(FieldEquation);
  eqs[2]->nonlinear = 1;
  eqs[3]->time_dependent = 1;
  EquationGroupList groups;
  groups.init(&problem);
  int g1 = groups.add(1);
  int g2 = groups.add(2);
  groups[g1].add(3, 1, false);
  groups[g1].add(1, 2, false);
  groups[g2].add(3, 3, true);
  NVector vars, numbers;
  bool nonlinear = false;
  ASSERT_TRUE(EquationGroup::var_eq_lists(groups[g1], eqs, vars, numbers, nonlinear));
  EXPECT_EQ(vars.length, 2);
  EXPECT_EQ(vars[1], 1);
  EXPECT_EQ(numbers[1], 2);
  EXPECT_EQ(vars[2], 3);
  EXPECT_EQ(numbers[2], 1);
  EXPECT_TRUE(nonlinear);
  NVector both;
  both.push(1);
  both.push(2);
  EXPECT_EQ(groups.collect(eqs, vars, numbers, nonlinear, both), 2);
  EXPECT_EQ(numbers[2], 3);  // the later group's equation for variable 3
  EXPECT_TRUE(nonlinear);
  EXPECT_EQ(groups.collect_timedep(eqs, vars, numbers, nonlinear, both), 1);
  EXPECT_EQ(vars[1], 3);
  EXPECT_FALSE(nonlinear);
  EXPECT_TRUE(groups.same_group(1, 1));
  EXPECT_FALSE(groups.same_group(3, 1));
  EXPECT_FALSE(groups.first_kind4(both, eqs, vars, numbers, nonlinear));
  for (int k = 3; k <= 9; ++k) EXPECT_EQ(groups.add(4), k);
  EXPECT_EQ(raised([&] { groups.add(2); }), "category 100: Too many equation groups (at most 9)");
  EXPECT_EQ(groups.count, 9);
}

}  // namespace
