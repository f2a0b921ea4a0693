// Tests of the box grid: its sizing, the clamped key of a point, gathering with a reach,
// moves and renumbering, and the per-region array.
#include "mesh/BoxGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

DRect3 box(double x0, double y0, double z0, double x1, double y1, double z1) {
  DRect3 r;
  r.xmin = x0, r.ymin = y0, r.zmin = z0, r.xmax = x1, r.ymax = y1, r.zmax = z1;
  return r;
}

TEST(BoxGridTest, SetupSizesTheGrid) {
  BoxGrid g;
  // A box 100 deltas long needs 101 boxes: the box size grows by the single-precision factor.
  const double d = g.setup(box(0, 0, 0, 100, 1, 0), 0, 1.0);
  EXPECT_EQ(d, static_cast<double>(101.0f / 50.0f));
  EXPECT_EQ(g.nx, 50);
  EXPECT_EQ(g.ny, 1);
  EXPECT_EQ(g.nz, 1) << "a flat axis has one box";
  EXPECT_DOUBLE_EQ(g.origin_x, -0.001 * d);
  // Every point of the box lies inside the grid.
  EXPECT_EQ(g.key_of({100, 1, 0}), BoxGrid::pack(50, 1, 1));
  EXPECT_EQ(g.key_of({0, 0, 0}), BoxGrid::pack(1, 1, 1));
}

TEST(BoxGridTest, UnusableDeltaGivesOneBox) {
  for (double wanted : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    BoxGrid g;
    const double d = g.setup(box(0, 0, 0, 4, 2, 1), 1, wanted);
    EXPECT_TRUE(std::isfinite(d) && d > 0) << wanted;
    EXPECT_EQ(g.nx * g.ny * g.nz, 1) << wanted;
  }
}

TEST(BoxGridTest, GatherVisitsTheBoxesWithinReach) {
  BoxGrid g;
  g.setup(box(0, 0, 0, 10, 10, 10), 2, 1.0);
  ASSERT_EQ(g.nx, 11);
  struct Case {
    DPoint3 p;
    int reach, lists;
  } cases[] = {{{0, 0, 0}, 2, 27}, {{5, 5, 5}, 2, 125}, {{5, 5, 5}, 0, 1}, {{-50, 99, 5}, 1, 12}};
  for (const Case& c : cases) {
    g.reach = c.reach;
    g.gather(c.p, true);
    EXPECT_EQ(g.gathered.length, c.lists) << c.p.x << " reach " << c.reach;
  }
  // The point's own box comes first; a point outside gathers the nearest border box.
  g.reach = 0;
  EXPECT_EQ(g.gather({-50, 99, 5}, true), BoxGrid::pack(1, 11, 6));
  EXPECT_EQ(g.gathered[1].p, &g.box(1, 11, 6));
  // Without clearing, boxes already gathered are not listed again.
  g.reach = 1;
  g.gather({0, 10, 5}, false);
  EXPECT_EQ(g.gathered.length, 12);
}

TEST(BoxGridTest, AddMoveAndRenumber) {
  BoxGrid g;
  g.setup(box(0, 0, 0, 4, 4, 0), 0, 1.0);
  const int k1 = g.add(7, {0.5, 0.5, 0});
  g.add(8, {0.6, 0.5, 0});
  EXPECT_EQ(g.add_unique(7, {0.5, 0.5, 0}), k1);
  EXPECT_EQ(g.box_of_key(k1).length, 2);
  // Moving within the same box changes nothing.
  EXPECT_EQ(g.move(7, k1, {0.9, 0.9, 0}), k1);
  EXPECT_EQ(g.box_of_key(k1).length, 2);
  const int k2 = g.move(7, k1, {3.5, 3.5, 0});
  EXPECT_NE(k2, k1);
  EXPECT_EQ(g.box_of_key(k1).length, 1);
  EXPECT_EQ(g.box_of_key(k2)[1], 7);
  // Points outside the grid are clamped to its border boxes.
  const int far = g.add(9, {-1e300, std::numeric_limits<double>::quiet_NaN(), 1e300});
  EXPECT_EQ(far, BoxGrid::pack(1, 1, 1));
  LVector map(9);
  for (int i = 1; i <= 9; ++i) map[i] = i + 10;
  map[8] = 0;
  g.renumber(map);
  EXPECT_EQ(g.box_of_key(k1).length, 1);
  EXPECT_EQ(g.box_of_key(k1)[1], 19);
  EXPECT_EQ(g.box_of_key(k2)[1], 17);
}

TEST(BoxGridTest, ArrayKeepsItsGrids) {
  BoxGridArray a;
  a.resize(2, 0);
  EXPECT_EQ(a.capacity, 2);
  a[2].setup(box(0, 0, 0, 1, 1, 1), 0, 0.5);
  a[2].add(5, {0.1, 0.1, 0.1});
  a.resize(3, 6);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.capacity, 6);
  EXPECT_EQ(a[2].key_of({0.1, 0.1, 0.1}), BoxGrid::pack(1, 1, 1));
  EXPECT_EQ(a[2].box(1, 1, 1)[1], 5);
  EXPECT_EQ(a[6].nx, 0);
  a.release();
  EXPECT_EQ(a.capacity, 0);
}

}  // namespace

namespace {

TEST(BoxGridTest, PrintsKeysTenToALine) {
  BVector keys;
  for (int t = 1; t <= 11; ++t) {
    keys.push(t);
    keys.push(2);
    keys.push(3);
  }
  FILE* f = tmpfile();
  BoxGrid::print_keys(f, "KEYS", keys);
  fflush(f);
  std::string out(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  ASSERT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  std::string expected = "KEYS\n 1|";
  for (int t = 1; t <= 10; ++t) expected += " (" + std::to_string(t) + ",2,3)";
  expected += "\n 11| (11,2,3)\n";
  EXPECT_EQ(out, expected);
}

}  // namespace
