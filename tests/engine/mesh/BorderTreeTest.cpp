// Tests of the border tree: its spacing answer and its two nearest distances equal the full
// scan bit for bit, for boundary-like and scattered entries and for growth rates 0 and above.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mesh/BorderTree.h"
#include "support/MeshFixtures.h"

namespace {

TEST(BorderTree, AnswersEqualTheScan) {
  PDEData pde;
  TestMesh m(&pde);
  m.set_dim_order(2, 1, 1);
  m.default_spacing = 0.3;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1), h(0.001, 0.05);
  LDVector border;
  // Entries around the unit circle with a few scattered ones, empty entries among them.
  for (int i = 0; i < 3000; ++i) {
    const double a = 2 * M_PI * u(rng);
    const DPoint3 p = i % 10 ? DPoint3{std::cos(a), std::sin(a), 0} : DPoint3{u(rng), u(rng), 0.1 * u(rng)};
    const int n = m.new_node(p, 0);
    border.push(i % 97 ? n : 0, h(rng));
  }
  BorderTree tree;
  tree.build(border, m.pos);
  EXPECT_EQ(tree.size(), 3000 - 31);
  NVector none;
  for (double grow : {0.0, 0.25, 1.7}) {
    pde.GROW2D = grow;
    for (int q = 0; q < 2000; ++q) {
      const DPoint3 p{3 * u(rng) - 1.5, 3 * u(rng) - 1.5, 0};
      double mean_scan = 0, mean_tree = 0;
      const double scan = m.bspace_feature(p, border, none, nullptr, &mean_scan);
      const double fast = m.bspace_feature(p, border, none, nullptr, &mean_tree, &tree);
      ASSERT_EQ(scan, fast) << grow << " at " << p.x << "," << p.y;
      ASSERT_EQ(mean_scan, mean_tree);
    }
  }
}

TEST(BorderTree, EmptyAndSingleEntries) {
  PDEData pde;
  TestMesh m(&pde);
  m.set_dim_order(2, 1, 1);
  m.default_spacing = 1;
  LDVector border;
  BorderTree tree;
  tree.build(border, m.pos);
  EXPECT_TRUE(tree.empty());
  NVector none;
  double mean = 0;
  EXPECT_EQ(m.bspace_feature({0, 0, 0}, border, none, nullptr, &mean, &tree), 1.0);
  EXPECT_EQ(mean, 1e37);
  border.push(m.new_node({3, 4, 0}, 0), 0.125);
  tree.build(border, m.pos);
  pde.GROW2D = 0.1;
  EXPECT_DOUBLE_EQ(m.bspace_feature({0, 0, 0}, border, none, nullptr, &mean, &tree), 0.1 * 5 + 0.125);
  EXPECT_EQ(mean, (5 + 1e37) / 2);
}

}  // namespace
