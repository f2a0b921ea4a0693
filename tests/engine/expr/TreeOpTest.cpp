// The operator table by its invariants: arity by group, the commutative set, clamping of
// codes above 211 and the spellings that messages share.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "expr/TreeOp.h"

namespace {

// Restates the arity rule apart from the table, so that a wrong row shows up. The sets list the
// exceptions to a group's usual count, which is one leaf in group 5 and three in group 7: code 150
// gives 2 and code 183 gives 3.
int expected_leaves(int code, int group) {
  static const std::set<int> g5_two = {146, 150, 152, 155, 157, 159};
  static const std::set<int> g7_zero = {192, 199, 204, 205, 207, 211};
  static const std::set<int> g7_one = {186, 193, 194, 198, 208, 209, 210};
  static const std::set<int> g7_two = {187, 195, 197, 200, 201};
  switch (group) {
    case 0: return 0;
    case 1: case 3: case 4: return 1;
    case 2: return 2;
    case 5: return code == 145 ? 0 : g5_two.count(code) ? 2 : 1;
    case 6:
      if (code == 160 || code == 172) return 0;
      if (code == 161 || code == 173) return 3;
      return code >= 162 && code <= 164 ? 2 : 1;
    default:
      return g7_zero.count(code) ? 0 : g7_one.count(code) ? 1 : g7_two.count(code) ? 2 : 3;
  }
}

int expected_group(int code) {
  // Holds the first code of each group, with 212 as an end mark. Code 113 passes 70 and 113 but
  // not 138, giving group 2. Only codes up to 211 may be passed, since nothing after 212 would
  // stop the walk.
  const int firsts[] = {0, 70, 113, 138, 140, 145, 160, 183, 212};
  int g = 0;
  while (code >= firsts[g + 1]) ++g;
  return g;
}

}  // namespace

TEST(TreeOpTest, ArityAndGroupFollowTheCodeRanges) {
  for (int code = 0; code <= 211; ++code) {
    const TreeOpRow& row = TreeOp[code];
    EXPECT_EQ(row.Group, expected_group(code)) << code;
    EXPECT_EQ(row.Leaves, expected_leaves(code, row.Group)) << code;
    // Asserted rather than expected, because building a std::string from a null name on the next
    // line would be undefined.
    ASSERT_NE(row.OpName, nullptr);
    EXPECT_LE(std::string(row.OpName).size(), 14u) << code;
    EXPECT_LE(std::string(row.TrapName).size(), 31u) << code;
    EXPECT_LE(std::string(row.label).size(), 16u) << code;
    EXPECT_FALSE(std::string(row.label).empty()) << code;
  }
}

TEST(TreeOpTest, CommutativeSetIsExact) {
  // Collecting the whole set and comparing it once catches a code that wrongly commutes as well as
  // one that is missing. Only the low bit of Commute is looked at.
  std::set<int> commuting;
  for (int code = 0; code <= 211; ++code)
    if (TreeOp[code].Commute & 1) commuting.insert(code);
  EXPECT_EQ(commuting, (std::set<int>{113, 115, 124, 125, 130, 131, 134, 135, 162}));
}

TEST(TreeOpTest, LookupsClampToTheGuardRow) {
  // Comparing addresses shows that the guard row itself is returned. Row 211 is the last one, so
  // an unclamped 212 or 300 would index outside the table.
  EXPECT_EQ(&tree_op(212), &TreeOp[211]);
  EXPECT_EQ(&tree_op(300), &TreeOp[211]);
  EXPECT_STREQ(tree_op(300).OpName, "lastop");
  EXPECT_STREQ(tree_op(300).TrapName, "Illegal op");
}

TEST(TreeOpTest, SpellingsThatMessagesShare) {
  struct Case {
    int a, b;
    const char* trap;
  } cases[] = {{128, 129, "Less"}, {132, 133, "Greater"}, {104, 136, "Gamma"}, {105, 106, "Expint"}};
  // Different operators may carry the same trap name, as codes 128 and 129 both do with "Less", so
  // a message text does not identify a code uniquely.
  for (const Case& c : cases) {
    EXPECT_STREQ(TreeOp[c.a].TrapName, c.trap);
    EXPECT_STREQ(TreeOp[c.b].TrapName, c.trap);
  }
  EXPECT_STREQ(TreeOp[treeop::bdryint].TrapName, "Boundary Integal");
  EXPECT_STREQ(TreeOp[treeop::Rlambda].OpName, "%Rlambda");
  EXPECT_STREQ(TreeOp[treeop::geqop].label, ">=");
  EXPECT_STREQ(TreeOp[treeop::realval].label, " ");
}
