// Tests of the periodic map record: the mapped-point test at its tolerance and the growth of
// the map list.
#include <gtest/gtest.h>

#include "domain/Periodic.h"

#include <string>

namespace {

TEST(Periodic, ImageMatchAcceptsExactlyTheTolerance) {
  Periodic map;
  EXPECT_EQ(map.fuzz, 1e-9);
  map.warp_to.identity();
  map.warp_to.translate(-1, 0, 0);  // x + 1
  map.warp_from.identity();
  map.warp_from.translate(1, 0, 0);
  map.fuzz = 0.25;
  EXPECT_TRUE(map.image_match({0, 0, 0}, {1.25, 0, 0}, true)) << "a distance equal to fuzz";
  EXPECT_FALSE(map.image_match({0, 0, 0}, {1.25, 0.01, 0}, true));
  EXPECT_TRUE(map.image_match({1, 0, 0}, {0, 0.25, 0}, false));
  EXPECT_FALSE(map.image_match({1, 0, 0}, {1.25, 0, 0}, false));
}

TEST(Periodic, OneMoreGrowsTheList) {
  PeriodicList list;
  EXPECT_EQ(periodic_list::one_more(list), 1);
  EXPECT_EQ(list.capacity, 4);
  EXPECT_EQ(list[1].number, 1);
  list[1].inactive = 1;
  while (list.count < 5) periodic_list::one_more(list);
  EXPECT_EQ(list.capacity, 8);
  EXPECT_EQ(list[1].inactive, 1) << "maps keep their slots";
  periodic_list::destruct(list);
  periodic_list::resize(list, 10, 10);
  EXPECT_EQ(list.capacity, 10);
  EXPECT_EQ(periodic_list::one_more(list), 11);
  EXPECT_EQ(list.capacity, 16);
  periodic_list::destruct(list);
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
  periodic_list::copy_plist(bare, s, true, joints, none, none);
  EXPECT_EQ(bare[1].jointpairs.count, 0) << "without pairs";
  periodic_list::destruct(s);
  periodic_list::destruct(d);
  periodic_list::destruct(bare);
}

}  // namespace
