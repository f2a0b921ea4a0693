// Tests of the border entries' k-d tree: the entry of least value (first in list order among
// equal values, also among the entries before a given one) and the entries below a bound or
// inside a box equal those of a scan of every entry, for entries on a cube's surface with
// repeated spacings and positions (ties) and unusable entries among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mesh/BorderPointTree.h"

namespace {

struct Entries {
  DPoint3Vector pos;
  LDVector border;
  int nnodes = 0;
};

// Nodes on the unit cube's faces on a grid of 1/8 (so that many share a distance from a
// grid point), spacings from three values; every 13th entry names no node or one beyond the
// mesh, and every 17th repeats the node of the entry before it.
Entries cube_entries() {
  Entries s;
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> k(0, 8), face(0, 5), level(0, 2);
  const double spacings[3] = {0.05, 0.1, 0.125};
  for (int i = 1; i <= 900; ++i) {
    double c[3] = {k(rng) / 8.0, k(rng) / 8.0, k(rng) / 8.0};
    const int f = face(rng);
    c[f / 2] = f % 2;
    s.pos.push(DPoint3{c[0], c[1], c[2]});
    ++s.nnodes;
    int node = s.nnodes;
    if (i % 17 == 0) node = s.nnodes - 1;
    if (i % 13 == 0) node = i % 2 ? 0 : s.nnodes + 5;
    s.border.push(node, spacings[level(rng)]);
  }
  return s;
}

double value_of(const Entries& s, int e, const DPoint3& c, double grow) {
  return grow * DPoint::distance(c, s.pos[s.border.keys[e]]) + s.border.values[e];
}
bool usable(const Entries& s, int e) { return s.border.keys[e] > 0 && s.border.keys[e] <= s.nnodes; }

TEST(BorderPointTree, AnswersEqualTheScan) {
  const Entries s = cube_entries();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> g(-2, 10);
  std::uniform_int_distribution<int> pick(0, s.border.length + 1);
  for (const double grow : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE(grow);
    BorderPointTree tree;
    tree.build(s.border, s.pos, s.nnodes, grow);
    for (int q = 0; q < 400; ++q) {
      // Grid points (ties) and points outside the cube.
      const DPoint3 c{g(rng) / 8.0, g(rng) / 8.0, g(rng) / 8.0};
      const int before = q % 3 ? pick(rng) : 0;
      int want = 0;
      double least = 0;
      for (int e = 1; e <= s.border.length && (before == 0 || e < before); ++e)
        if (usable(s, e) && (want == 0 || value_of(s, e, c, grow) < least)) want = e, least = value_of(s, e, c, grow);
      double value = -1;
      ASSERT_EQ(tree.least(c, before, value), want) << c.x << "," << c.y << "," << c.z << " before " << before;
      if (want) {
        EXPECT_EQ(value, least);
      }
      // Below the least plus a box's growth, or inside the box of side 1/8 about c.
      const double bound = least + grow / 8;
      const DRect3 box{c.x - 1 / 16.0, c.y - 1 / 16.0, c.z - 1 / 16.0, c.x + 1 / 16.0, c.y + 1 / 16.0, c.z + 1 / 16.0};
      std::vector<int> expected, found;
      for (int e = 1; e <= s.border.length; ++e)
        if (usable(s, e) && (box.contains(s.pos[s.border.keys[e]]) || bound > value_of(s, e, c, grow)))
          expected.push_back(e);
      tree.collect(c, bound, box, found);
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
    }
  }
}

TEST(BorderPointTree, NoUsableEntryGivesNone) {
  Entries s;
  s.pos.push(DPoint3{0, 0, 0});
  s.nnodes = 1;
  s.border.push(0, 0.1);
  s.border.push(2, 0.1);
  BorderPointTree tree;
  tree.build(s.border, s.pos, s.nnodes, 0.5);
  double value = -1;
  EXPECT_EQ(tree.least({0, 0, 0}, 0, value), 0);
  std::vector<int> found;
  tree.collect({0, 0, 0}, 1e300, DRect3{-1, -1, -1, 1, 1, 1}, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
