// Equation groups: sorted variable and equation lists, collection over a set of groups, and
// the refused tenth group (also from a script, at the statement that opens it), and the
// release of the entries.
#include <gtest/gtest.h>

#include <string>

#include "problem/EquationGroup.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ScriptRun.h"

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

// Nine groups fit; the statement that opens a tenth (THEN, FINALLY or an equations header)
// is named in the error. The script's first line holds the nine groups.
TEST(EquationGroup, TenthGroupOfAScriptIsRefusedAtItsStatement) {
  std::string nine = "VARIABLES u\nEQUATIONS u: u = 0";
  for (int g = 2; g <= 9; ++g) nine += " THEN u: u = " + std::to_string(g);
  nine += "\n";
  const struct {
    const char* tail;
    const char* message;
  } cases[] = {
      {"THEN u: u = 10", "Line 3 Col 1: Too many equation groups (at most 9)"},
      {"  FINALLY u: u = 10", "Line 3 Col 3: Too many equation groups (at most 9)"},
      {"INITIAL EQUATIONS u: u = 10", "Line 3 Col 1: Too many equation groups (at most 9)"},
  };
  for (const auto& c : cases) {
    ScriptRun s;
    EXPECT_EQ(s.run(nine + c.tail + "\nBOUNDARIES END"), std::string("category 100: ") + c.message)
        << c.tail;
    EXPECT_EQ(s.problem.groups.count, 9);
  }
  ScriptRun accepted;
  EXPECT_EQ(accepted.run(nine + "BOUNDARIES END"), "");
  EXPECT_EQ(accepted.problem.groups.count, 9);
}

TEST(EquationGroup, ReleaseEmptiesEntriesLastToFirst) {
  PDEData problem;
  EquationGroupList& groups = problem.groups;
  for (int k = 1; k <= 3; ++k) {
    groups[groups.add(k)].add(k, k, k == 2);
    groups[k].name.assign_text("g");
  }
  groups.release_group(2);
  EXPECT_EQ(groups[2].DoVars.length, 0);
  EXPECT_EQ(groups[2].Tdep.length, 0);
  EXPECT_EQ(groups[2].name.length(), 0);
  EXPECT_EQ(groups[3].DoVars.length, 1);
  groups.release_group(0);   // outside the list: nothing
  groups.release_group(10);
  groups.release();
  EXPECT_EQ(groups.count, 0);
  for (int k = 1; k <= EquationGroupList::max_groups; ++k) EXPECT_EQ(groups[k].DoEqs.length, 0);
}

}  // namespace
