// BC entries, sets, the merge rules and the set listing.
#include "domain/BCTable.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/PrintCapture.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

// Position in a set, from 1, is the variable number and the value there is an entry index, with 0
// for no condition. Values are narrowed to 16 bits.
NVector set_of(std::initializer_list<int> values) {
  NVector v;
  for (int x : values) v.push(static_cast<uint16_t>(x));
  return v;
}

TEST(BCTable, EntriesGrowByEightAndKindZeroIsNone) {
  BCTable t;
  // Index 0 stands for no entry, so asking for the none kind must leave the count unchanged and
  // real entries are numbered from 1.
  EXPECT_EQ(t.find_or_add_entry(nullptr, bc_none, 1, 0), 0);
  EXPECT_EQ(t.count, 0);
  // The ninth entry no longer fits in eight slots, which takes the capacity to 16.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(t.add_entry(), i);
  EXPECT_EQ(t.capacity, 16);
  EXPECT_EQ(t.entry(9).kind, 0);
}

TEST(BCTable, FindOrAddEntryMatchesKindVariableRankAndTree) {
  BCTable t;
  const int a = t.find_or_add_entry(tb::num(2), bc_value, 1, 0);
  Tree* same = tb::num(2);
  // This tree is a separate object with the same content, so the match is by value and not by
  // address. On a match the tree stays with the caller, which is why the test frees it.
  EXPECT_EQ(t.find_or_add_entry(same, bc_value, 1, 0), a);
  Free_Tree(&same);
  // Each of these calls differs from the first entry in just one property, rank, variable or tree,
  // and each must add an entry, giving four in all.
  EXPECT_NE(t.find_or_add_entry(tb::num(2), bc_value, 1, 1), a);
  EXPECT_NE(t.find_or_add_entry(tb::num(2), bc_value, 2, 0), a);
  EXPECT_NE(t.find_or_add_entry(tb::num(3), bc_value, 1, 0), a);
  EXPECT_EQ(t.count, 4);
}

TEST(BCTable, FindSetSharesEqualSetsAndStoresNoZeroSet) {
  BCTable t;
  // A set of zeros, whatever its length, maps to set number 0 and is not stored.
  EXPECT_EQ(t.find_set(set_of({0, 0})), 0);
  EXPECT_EQ(t.find_set(NVector()), 0);
  EXPECT_EQ(t.sets.length, 0);
  EXPECT_EQ(t.find_set(set_of({1, 0})), 1);
  EXPECT_EQ(t.find_set(set_of({1, 0})), 1);
  // Length is part of equality: a trailing zero makes this a different set from {1, 0}.
  EXPECT_EQ(t.find_set(set_of({1, 0, 0})), 2);
  EXPECT_EQ(t.find_set(set_of({0, 1})), 3);
  EXPECT_EQ(t.sets.length, 3);
}

// Entries: 1 nat r0, 2 val r5 tree 1, 3 val r2 tree 7, 4 val r2 tree 1, 5 contact, 6 nat r1,
// 7 equ, all for variable 1.
struct MergeFixture : ::testing::Test {
  BCTable t;
  // The order of these calls fixes the entry numbers used by the tests below. Entries 2 and 4 hold
  // equal trees in separate objects, so that equal content can be told from a shared address.
  void SetUp() override {
    t.set_entry(t.add_entry(), nullptr, bc_natural, 1, 0);
    t.set_entry(t.add_entry(), tb::num(1), bc_value, 1, 5);
    t.set_entry(t.add_entry(), tb::num(7), bc_value, 1, 2);
    t.set_entry(t.add_entry(), tb::num(1), bc_value, 1, 2);
    t.set_entry(t.add_entry(), nullptr, bc_contact, 1, 0);
    t.set_entry(t.add_entry(), nullptr, bc_natural, 1, 1);
    t.set_entry(t.add_entry(), nullptr, bc_equation, 1, 0);
  }
  // (resulting entry, conflict) of merging s into d for variable 1.
  std::pair<int, int> merge(int d, int s) {
    // Both sets are built afresh for each call because merging changes dst; no case can then
    // affect the next one.
    NVector dst = set_of({d}), src = set_of({s});
    const int conflict = t.merge_sets(dst, src);
    return {dst[1], conflict};
  }
};

TEST_F(MergeFixture, RulesByKindAndRank) {
  using P = std::pair<int, int>;
  EXPECT_EQ(merge(2, 0), P(2, 0));  // empty src
  EXPECT_EQ(merge(0, 7), P(0, 0));  // kind 9 never replaces
  EXPECT_EQ(merge(2, 5), P(5, 0));  // contact replaces anything
  EXPECT_EQ(merge(0, 1), P(1, 0));  // natural fills an empty slot
  EXPECT_EQ(merge(1, 6), P(6, 0));  // natural of higher rank
  EXPECT_EQ(merge(6, 1), P(6, 0));
  EXPECT_EQ(merge(2, 6), P(2, 0));  // natural never replaces a value
  EXPECT_EQ(merge(5, 2), P(5, 0));  // a contact survives a value
  EXPECT_EQ(merge(1, 3), P(3, 0));  // value replaces natural
  EXPECT_EQ(merge(3, 2), P(2, 0));  // higher rank wins
  // The direction matters. Rank 2 merged into rank 5 leaves entry 2 in place and reports a
  // conflict, whereas rank 5 merged into rank 2 above replaces it silently.
  EXPECT_EQ(merge(2, 3), P(2, 1));  // lower rank, other tree: conflict
  EXPECT_EQ(merge(2, 4), P(2, 0));  // lower rank, equal tree: none
}

TEST_F(MergeFixture, DstGrowsToSrcLengthAndLastConflictIsReported) {
  t.set_entry(t.add_entry(), tb::num(1), bc_value, 3, 5);  // 8
  t.set_entry(t.add_entry(), tb::num(2), bc_value, 3, 0);  // 9
  NVector dst = set_of({2});
  // The result 1 is the number of the conflicting variable. The shorter dst is extended with zeros
  // to three places.
  EXPECT_EQ(t.merge_sets(dst, set_of({3, 0, 0})), 1);
  NVector longer = set_of({2, 0, 8});
  // Variables 1 and 3 both conflict here, since entries 3 and 9 have lower rank and other trees
  // than 2 and 8. Only the later one, 3, is returned.
  EXPECT_EQ(t.merge_sets(longer, set_of({3, 0, 9})), 3);
  EXPECT_EQ(dst.length, 3);
  EXPECT_EQ(dst[3], 0);
}

TEST_F(MergeFixture, CombineSets) {
  // These are set numbers, not entry numbers. Combining a set with itself or with set 0 must give
  // back the existing number.
  const int a = t.find_set(set_of({1})), b = t.find_set(set_of({2}));
  EXPECT_EQ(t.combine_sets(a, a), a);
  EXPECT_EQ(t.combine_sets(0, b), b);
  EXPECT_EQ(t.combine_sets(a, 0), a);
  // The value entry 2 replaces the natural entry 1, giving {2}, which is already stored.
  const int c = t.combine_sets(a, b);
  EXPECT_EQ(t.set(c)[1], 2);
  EXPECT_EQ(c, b);  // the merged set equals set b
}

TEST(BCTable, PrintSetsListsEveryVariable) {
  BCTable t;
  t.set_entry(t.add_entry(), tb::num(1), bc_value, 1, 0);
  t.set_entry(t.add_entry(), nullptr, bc_contact, 2, 0);
  t.find_set(set_of({1, 0}));
  t.find_set(set_of({0, 2}));
  BStringVector names;
  names.push_text("u");
  names.push_text("temp");
  // Names are right-aligned to four characters, and a variable with no entry is still listed, as
  // nat(0). The number in brackets is the entry index.
  const std::string text = captured([&](FILE* f) { t.print_sets(f, names); });
  EXPECT_EQ(text,
            "\nBOUNDARY CONDITION TAGS with associated BC INDEX\n"
            "BC SET   1: BC(   u)= val(1)\n            BC(temp)= nat(0)\n            \n"
            "BC SET   2: BC(   u)= nat(0)\n            BC(temp)= jmp(2)\n            \n");
  BCTable bad;
  // The entry is for variable 2 but is placed in the slot of variable 1 below, which the listing
  // must reject.
  bad.set_entry(bad.add_entry(), nullptr, bc_value, 2, 0);
  bad.find_set(set_of({1}));
  EXPECT_EQ(raised([&] { captured([&](FILE* f) { bad.print_sets(f, names); }); }),
            "Error: BC variable mismatch\n");
}

TEST(BCTable, RegionIndexAndUnlistedRegion) {
  BCTable t;
  BCEntry& e = t.entry(t.add_entry());
  e.regions.push(4);
  e.regions.push(9);
  // The result is the position in the list, counted from 1: region 9 comes second after 4.
  EXPECT_EQ(e.region_index(9), 2);
  std::string log;
  EXPECT_EQ(raised([&] { e.region_index(3); }, &log), "Error: Look Up BC in Unlisted Region\n");
  // The log names the region asked for, then the number of listed regions and the regions
  // themselves.
  EXPECT_NE(log.find("UNLISTED REGION 3 OF 2: 4 9\n"), std::string::npos) << log;
}

}  // namespace
