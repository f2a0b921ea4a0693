// Tests of the periodic map record: the mapped-point test at its tolerance and the growth of
// the map list.
#include <gtest/gtest.h>

#include "domain/Periodic.h"

#include <string>

#include "base/ThreadTable.h"
#include "expr/Tree.h"
#include "problem/VariableList.h"

namespace {

// What f writes to a memory stream.
template <class F>
std::string written(F f) {
  char* text = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&text, &size);
  f(file);
  // Closing the stream flushes it and settles text and size, so the string can only be built
  // afterwards; the buffer then belongs to the caller.
  fclose(file);
  std::string s(text, size);
  free(text);
  return s;
}

TEST(Periodic, ImageMatchAcceptsExactlyTheTolerance) {
  Periodic map;
  EXPECT_EQ(map.fuzz, 1e-9);
  map.warp_to.identity();
  map.warp_to.translate(-1, 0, 0);  // x + 1
  map.warp_from.identity();
  map.warp_from.translate(1, 0, 0);
  map.fuzz = 0.25;
  // The flag true applies warp_to, which takes the origin to (1, 0, 0), exactly 0.25 from the
  // second point.
  EXPECT_TRUE(map.image_match({0, 0, 0}, {1.25, 0, 0}, true)) << "a distance equal to fuzz";
  // The extra 0.01 in y lifts the distance just above 0.25, so the full distance counts and not
  // each axis alone.
  EXPECT_FALSE(map.image_match({0, 0, 0}, {1.25, 0.01, 0}, true));
  // With false the map runs backwards: (1, 0, 0) goes to the origin, 0.25 from the second point.
  EXPECT_TRUE(map.image_match({1, 0, 0}, {0, 0.25, 0}, false));
  EXPECT_FALSE(map.image_match({1, 0, 0}, {1.25, 0, 0}, false));
}

TEST(Periodic, OneMoreGrowsTheList) {
  PeriodicList list;
  EXPECT_EQ(periodic_list::one_more(list), 1);
  EXPECT_EQ(list.capacity, 4);
  EXPECT_EQ(list[1].number, 1);
  EXPECT_EQ(list[1].owner, static_cast<int16_t>(current_thread_index(-1))) << "made on this thread";
  EXPECT_EQ(list.owner, list[1].owner);
  list[1].inactive = 1;
  while (list.count < 5) periodic_list::one_more(list);
  // The fifth map is the first that does not fit in four slots and doubles the capacity.
  EXPECT_EQ(list.capacity, 8);
  EXPECT_EQ(list[1].inactive, 1) << "maps keep their slots";
  periodic_list::destruct(list);
  // Resizing sets the count as well as the capacity, so the next map gets number 11.
  periodic_list::resize(list, 10, 10);
  EXPECT_EQ(list.capacity, 10);
  EXPECT_EQ(periodic_list::one_more(list), 11);
  EXPECT_EQ(list.capacity, 16);
  periodic_list::destruct(list);
  // Destruction also resets count and capacity, which lets the same list be filled again, as
  // above.
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.capacity, 0);
}

TEST(Periodic, CopyRenumbersPairsAndPrints) {
  PeriodicList s;
  periodic_list::one_more(s);
  s[1].inactive = 1;
  s[1].jointpairs.insert(2, 3);
  s[1].edgepairs.insert(1, 0);
  s[1].perwate.push(-1.0);
  NVector joints, none;
  // The vector is a table from old joint number to new: place 2 holds 20 and place 3 holds 30, so
  // the pair (2, 3) becomes (20, 30).
  for (int j : {0, 20, 30}) joints.push(static_cast<int16_t>(j));
  PeriodicList d;
  EXPECT_EQ(periodic_list::copy_plist(d, s, false, joints, none, none), 1);
  EXPECT_EQ(d[1].inactive, 1);
  EXPECT_EQ(d[1].perwate[1], -1.0);
  EXPECT_EQ(d[1].jointpairs.lookup(20), 30) << "renumbered";
  EXPECT_EQ(d[1].edgepairs.key(1), 1) << "an empty list keeps the numbers; 0 stays 0";
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  periodic_list::print(d, f, "MAPS");
  fclose(f);
  EXPECT_EQ(std::string(text, size), "\n        MAPS\nPERIODIC 1\nJointpairs  (20,30)\nEdgepairs  (1,0)\nFacepairs  \n");
  free(text);
  PeriodicList bare;
  // The flag true leaves the pair lists empty in the copy, whatever the tables hold.
  periodic_list::copy_plist(bare, s, true, joints, none, none);
  EXPECT_EQ(bare[1].jointpairs.count, 0) << "without pairs";
  periodic_list::destruct(s);
  periodic_list::destruct(d);
  periodic_list::destruct(bare);
}

TEST(Periodic, PrintMapNamesTheImagedVariables) {
  VariableList vars;
  for (const char* n : {"u", "v", "w"}) vars.add(BString(n), 1);
  Periodic map;
  for (int i = 1; i <= 3; ++i) {
    // Each variable maps to itself with weight 1, and such entries print nothing.
    map.coefmap.push(static_cast<uint16_t>(i));
    map.perwate.push(1.0);
  }
  EXPECT_EQ(written([&](FILE* f) { map.print_map(f, &vars); }), "") << "identity map";
  // u and v now trade places, v with a minus sign. The weight 0 of w also prints as a minus, and
  // its index 4 lies past the three variables, so no name follows.
  map.coefmap[1] = 2;
  map.coefmap[2] = 1;
  map.perwate[2] = -1.0;
  map.perwate[3] = 0.0;
  map.coefmap[3] = 4;  // beyond the variables: no name
  EXPECT_EQ(written([&](FILE* f) { map.print_map(f, &vars); }), " u:v v:-u w:-");
  EXPECT_EQ(written([&](FILE* f) { map.print_map(f, nullptr); }), " : :- :-")
      << "no names: each side prints as empty text";
  vars.release();
}

TEST(Periodic, CopyDeepCopiesTheMapping) {
  PeriodicList s;
  const int m = periodic_list::one_more(s);
  s[m].pmap = Tree::make(Tree::make(static_cast<int>(treeop::coordop), int32_t{1}),
                         Tree::make(static_cast<int>(treeop::coordop), int32_t{2}), nullptr);
  PeriodicList d;
  NVector none;
  // Leaving out the pairs does not leave out the mapping tree, which is still copied.
  periodic_list::copy_plist(d, s, true, none, none, none);
  ASSERT_NE(d[1].pmap, nullptr);
  EXPECT_NE(d[1].pmap, s[1].pmap) << "its own tree";
  EXPECT_EQ(d[1].pmap->nleaf, s[1].pmap->nleaf);
  // Destroying the source first shows that the copy holds no pointer into it; a shared tree would
  // be gone by now.
  periodic_list::destruct(s);  // the copy outlives its source
  ASSERT_NE(d[1].pmap, nullptr);
  int walked = 0;
  for (const Periodic& map : d) walked += map.number;
  // The walk adds up map numbers, so a sum of 1 means that it met map 1 once and nothing else.
  EXPECT_EQ(walked, 1);
  EXPECT_EQ(d.find(2), nullptr);
  periodic_list::destruct(d);
}

}  // namespace
