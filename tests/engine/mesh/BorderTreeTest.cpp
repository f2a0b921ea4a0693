// Tests of the border tree: its spacing answer and its two nearest distances equal the full
// scan bit for bit, for boundary-like and scattered entries and for growth rates 0 and above,
// for random points and for marching ones (each query started at the last query's leaf).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "mesh/BorderTree.h"
#include "support/MeshFixtures.h"

namespace {

// A 2D mesh to hold the border nodes, with its default spacing.
struct BorderMesh {
  PDEData pde;
  TestMesh m{&pde};
  LDVector border;
  BorderTree tree;
  NVector none;
  explicit BorderMesh(double spacing) {
    m.set_dim_order(2, 1, 1);
    m.default_spacing = spacing;
  }
};

TEST(BorderTree, AnswersEqualTheScan) {
  BorderMesh b(0.3);
  PDEData& pde = b.pde;
  TestMesh& m = b.m;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1), h(0.001, 0.05);
  LDVector& border = b.border;
  // Entries around the unit circle with a few scattered ones, empty entries among them.
  for (int i = 0; i < 3000; ++i) {
    const double a = 2 * M_PI * u(rng);
    const DPoint3 p = i % 10 ? DPoint3{std::cos(a), std::sin(a), 0} : DPoint3{u(rng), u(rng), 0.1 * u(rng)};
    const int n = m.new_node(p, 0);
    border.push(i % 97 ? n : 0, h(rng));
  }
  BorderTree& tree = b.tree;
  tree.build(border, m.pos);
  EXPECT_EQ(tree.size(), 3000 - 31);
  const NVector& none = b.none;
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

// A point marching in small steps around and across a square border whose entries share
// coordinates (ties on every split), through the same tree and a copy of it.
TEST(BorderTree, MarchingQueriesEqualTheScan) {
  BorderMesh b(0.5);
  TestMesh& m = b.m;
  LDVector& border = b.border;
  constexpr int per_side = 400;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < per_side; ++i) {
      const double t = static_cast<double>(i) / per_side;
      const DPoint3 p = side == 0 ? DPoint3{t, 0, 0} : side == 1 ? DPoint3{1, t, 0} : side == 2 ? DPoint3{1 - t, 1, 0} : DPoint3{0, 1 - t, 0};
      border.push(m.new_node(p, 0), 0.002 + 0.001 * ((i * 7 + side) % 5));
    }
  BorderTree& tree = b.tree;
  tree.build(border, m.pos);
  const BorderTree copy = tree;
  const NVector& none = b.none;
  for (double grow : {0.25, 1.7}) {
    b.pde.GROW2D = grow;
    // A spiral from outside the square in to its centre, about half a border spacing a step.
    for (int q = 0; q < 6000; ++q) {
      const double a = q * 0.004, r = 0.8 * (1 - q / 6000.0);
      const DPoint3 p{0.5 + r * std::cos(a), 0.5 + r * std::sin(a), 0};
      double mean_scan = 0, mean_tree = 0, mean_copy = 0;
      const double scan = m.bspace_feature(p, border, none, nullptr, &mean_scan);
      ASSERT_EQ(m.bspace_feature(p, border, none, nullptr, &mean_tree, &tree), scan) << grow << " step " << q;
      ASSERT_EQ(mean_tree, mean_scan) << grow << " step " << q;
      ASSERT_EQ(m.bspace_feature(p, border, none, nullptr, &mean_copy, &copy), scan) << grow << " step " << q;
      ASSERT_EQ(mean_copy, mean_scan);
    }
  }
}

// Border shapes moved far from the origin and scaled far from 1 (the tree keeps its own
// frame), with entries off the plane: each query with and without the mean, for random
// points inside, outside and far inside, equals the scan; the one-search answer equals the
// two separate ones.
TEST(BorderTree, ShiftedAndScaledBordersEqualTheScan) {
  struct Case {
    const char* name;
    double shift, size;
    int entries;
  };
  const Case cases[] = {
      {"unit", 0, 1, 2000},
      {"far from the origin", 1e6, 1, 2000},
      {"tiny", 0, 1e-7, 1500},
      {"large and shifted", -3e9, 1e4, 1500},
      {"few", 0.5, 2, 40},
  };
  for (const Case& c : cases) {
    BorderMesh b(0.4 * c.size);
    TestMesh& m = b.m;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < c.entries; ++i) {
      // An ellipse with a notch, a few entries off the plane, spacings varying along it.
      const double a = 2 * M_PI * i / c.entries;
      const double r = i % 50 < 3 ? 0.3 : 1;
      const DPoint3 p{c.shift + c.size * r * 1.5 * std::cos(a), c.shift + c.size * r * std::sin(a),
                      i % 13 == 0 ? c.size * 0.05 * u(rng) : 0};
      b.border.push(m.new_node(p, 0), c.size * (0.002 + 0.01 * u(rng)));
    }
    b.tree.build(b.border, m.pos);
    for (double grow : {0.0, 1e-310, 0.25, 1.7}) {
      b.pde.GROW2D = grow;
      for (int q = 0; q < 1500; ++q) {
        const double scale = q % 3 == 0 ? 0.3 : q % 3 == 1 ? 1.2 : 3;
        const DPoint3 p{c.shift + c.size * scale * (2 * u(rng) - 1), c.shift + c.size * scale * (2 * u(rng) - 1), 0};
        double mean_scan = 0, mean_tree = 0;
        const double scan = m.bspace_feature(p, b.border, b.none, nullptr, &mean_scan);
        ASSERT_EQ(m.bspace_feature(p, b.border, b.none, nullptr, &mean_tree, &b.tree), scan)
            << c.name << " grow " << grow << " query " << q;
        ASSERT_EQ(mean_tree, mean_scan) << c.name << " grow " << grow << " query " << q;
        ASSERT_EQ(m.bspace_feature(p, b.border, b.none, nullptr, nullptr, &b.tree), scan)
            << c.name << " grow " << grow << " query " << q;
        double d1 = 0, d2 = 0, e1 = 0, e2 = 0;
        const double start = m.default_spacing;
        ASSERT_EQ(b.tree.least_and_nearest2(p, grow, start, d1, d2), b.tree.least(p, grow, start)) << c.name;
        b.tree.nearest2(p, e1, e2);
        ASSERT_EQ(d1, e1) << c.name;
        ASSERT_EQ(d2, e2) << c.name;
      }
    }
  }
}

// Points that are not finite, or so far off that every distance overflows, compare no entry as
// nearer or smaller: the tree answers as the scan does.
TEST(BorderTree, NonFinitePointsEqualTheScan) {
  BorderMesh b(0.3);
  for (int i = 0; i < 500; ++i) {
    const double a = 2 * M_PI * i / 500;
    b.border.push(b.m.new_node({std::cos(a), std::sin(a), 0}, 0), 0.01 + 0.005 * std::sin(3 * a));
  }
  b.tree.build(b.border, b.m.pos);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const DPoint3 points[] = {{nan, 0, 0}, {0, nan, 0}, {0.2, 0.1, nan}, {inf, 0, 0},   {-inf, 0.5, 0},
                            {0, 0, inf}, {1e300, -1e300, 0}, {1e200, 0, 0}, {inf, -inf, 0}};
  for (double grow : {1e-310, 0.25, 1.7}) {
    b.pde.GROW2D = grow;
    for (const DPoint3& p : points) {
      double mean_scan = 0, mean_tree = 0;
      const double scan = b.m.bspace_feature(p, b.border, b.none, nullptr, &mean_scan);
      EXPECT_EQ(b.m.bspace_feature(p, b.border, b.none, nullptr, &mean_tree, &b.tree), scan)
          << grow << " at " << p.x << "," << p.y << "," << p.z;
      EXPECT_EQ(mean_tree, mean_scan) << grow << " at " << p.x << "," << p.y << "," << p.z;
      EXPECT_EQ(b.m.bspace_feature(p, b.border, b.none, nullptr, nullptr, &b.tree), scan);
    }
  }
}

TEST(BorderTree, EmptyAndSingleEntries) {
  BorderMesh b(1);
  TestMesh& m = b.m;
  LDVector& border = b.border;
  BorderTree& tree = b.tree;
  const NVector& none = b.none;
  tree.build(border, m.pos);
  EXPECT_TRUE(tree.empty());
  double mean = 0;
  EXPECT_EQ(m.bspace_feature({0, 0, 0}, border, none, nullptr, &mean, &tree), 1.0);
  EXPECT_EQ(mean, 1e37);
  border.push(m.new_node({3, 4, 0}, 0), 0.125);
  tree.build(border, m.pos);
  b.pde.GROW2D = 0.1;
  EXPECT_DOUBLE_EQ(m.bspace_feature({0, 0, 0}, border, none, nullptr, &mean, &tree), 0.1 * 5 + 0.125);
  EXPECT_EQ(mean, (5 + 1e37) / 2);
}

}  // namespace
