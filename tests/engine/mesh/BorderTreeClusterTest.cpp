// Tests of the border tree on crowded entries: many entries at one point, whole leaves of
// equal coordinates along the split axis, a cluster far from the rest, entries on one line,
// and trees of every small size; queries placed exactly on entries and on their shared
// coordinates. Every answer (the spacing value and the two nearest distances, apart and in
// one search) equals the full scan bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mesh/BorderTree.h"
#include "support/MeshFixtures.h"

namespace {

struct CrowdMesh {
  PDEData pde;
  TestMesh m{&pde};
  LDVector border;
  BorderTree tree;
  NVector none;
  explicit CrowdMesh(double spacing) {
    m.set_dim_order(2, 1, 1);
    m.default_spacing = spacing;
  }
  void add(const DPoint3& p, double spacing) { border.push(m.new_node(p, 0), spacing); }
};

// The queries of one crowd: at every entry, at points sharing an entry's x or y with random
// other coordinates, and at random points over twice the crowd's box.
std::vector<DPoint3> queries_of(CrowdMesh& c, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<DPoint3> q;
  for (int i = 1; i <= c.border.length; ++i) {
    const DPoint3& p = c.m.pos[c.border.keys[i]];
    q.push_back(p);
    q.push_back({p.x, 2 * u(rng), 0});
    q.push_back({2 * u(rng), p.y, 0});
  }
  for (int k = 0; k < 500; ++k) q.push_back({2 * u(rng), 2 * u(rng), 0});
  return q;
}

TEST(BorderTreeCrowds, CrowdedEntriesEqualTheScan) {
  struct Case {
    const char* name;
    void (*fill)(CrowdMesh&, std::mt19937&);
  };
  const Case cases[] = {
      {"three hundred entries at one point",
       [](CrowdMesh& c, std::mt19937& rng) {
         std::uniform_real_distribution<double> s(0.01, 0.1);
         for (int i = 0; i < 300; ++i) c.add({0.25, -0.5, 0}, s(rng));
       }},
      {"columns of equal x",
       [](CrowdMesh& c, std::mt19937& rng) {
         std::uniform_real_distribution<double> y(-1, 1), s(0.01, 0.1);
         for (int col = 0; col < 4; ++col)
           for (int i = 0; i < 120; ++i) c.add({-0.75 + 0.5 * col, y(rng), 0}, s(rng));
       }},
      {"a grid of repeated points",
       [](CrowdMesh& c, std::mt19937&) {
         for (int i = 0; i < 12; ++i)
           for (int j = 0; j < 12; ++j)
             for (int r = 0; r < 3; ++r) c.add({-1 + i / 6.0, -1 + j / 6.0, 0}, 0.01 + 0.01 * ((i + j + r) % 4));
       }},
      {"a tight cluster beside a ring",
       [](CrowdMesh& c, std::mt19937& rng) {
         std::uniform_real_distribution<double> a(0, 2 * M_PI), e(-1e-9, 1e-9), s(0.01, 0.1);
         for (int i = 0; i < 200; ++i) {
           const double t = a(rng);
           c.add({std::cos(t), std::sin(t), 0}, s(rng));
         }
         for (int i = 0; i < 200; ++i) c.add({0.1 + e(rng), 0.2 + e(rng), 0}, s(rng));
       }},
      {"collinear entries",
       [](CrowdMesh& c, std::mt19937& rng) {
         std::uniform_real_distribution<double> t(-1, 1), s(0.01, 0.1);
         for (int i = 0; i < 400; ++i) {
           const double x = t(rng);
           c.add({x, 0.5 * x - 0.125, 0}, s(rng));
         }
       }},
      {"collinear entries evenly spaced on an axis",
       [](CrowdMesh& c, std::mt19937&) {
         for (int i = 0; i < 257; ++i) c.add({-1 + i / 128.0, 0, 0}, 0.01 + 0.001 * (i % 7));
       }},
  };
  for (const Case& k : cases) {
    CrowdMesh c(0.5);
    std::mt19937 rng(3);
    k.fill(c, rng);
    c.tree.build(c.border, c.m.pos);
    const std::vector<DPoint3> queries = queries_of(c, rng);
    for (double grow : {0.0, 1e-310, 0.25, 1.7}) {
      c.pde.GROW2D = grow;
      for (size_t q = 0; q < queries.size(); ++q) {
        const DPoint3& p = queries[q];
        double mean_scan = 0, mean_tree = 0;
        const double scan = c.m.bspace_feature(p, c.border, c.none, nullptr, &mean_scan);
        ASSERT_EQ(c.m.bspace_feature(p, c.border, c.none, nullptr, &mean_tree, &c.tree), scan)
            << k.name << " grow " << grow << " query " << q;
        ASSERT_EQ(mean_tree, mean_scan) << k.name << " grow " << grow << " query " << q;
        ASSERT_EQ(c.m.bspace_feature(p, c.border, c.none, nullptr, nullptr, &c.tree), scan)
            << k.name << " grow " << grow << " query " << q;
        double d1 = 0, d2 = 0, e1 = 0, e2 = 0;
        ASSERT_EQ(c.tree.least_and_nearest2(p, grow, 0.5, d1, d2), c.tree.least(p, grow, 0.5)) << k.name;
        c.tree.nearest2(p, e1, e2);
        ASSERT_EQ(d1, e1) << k.name << " query " << q;
        ASSERT_EQ(d2, e2) << k.name << " query " << q;
      }
    }
  }
}

// Every tree shape of the first few sizes (leaves beside inner nodes, half-filled groups of
// nodes, a single leaf), entries on a ring with a point inside: random and marching queries.
TEST(BorderTreeCrowds, EverySmallTreeEqualsTheScan) {
  for (int entries = 1; entries <= 90; ++entries) {
    CrowdMesh c(0.5);
    std::mt19937 rng(entries);
    std::uniform_real_distribution<double> u(-1, 1), s(0.01, 0.1);
    for (int i = 0; i < entries; ++i) {
      const double a = 2 * M_PI * i / entries;
      c.add(i % 11 == 5 ? DPoint3{0.1 * u(rng), 0.1 * u(rng), 0} : DPoint3{std::cos(a), std::sin(a), 0}, s(rng));
    }
    c.tree.build(c.border, c.m.pos);
    for (double grow : {0.0, 1e-310, 0.25, 1.7}) {
      c.pde.GROW2D = grow;
      for (int q = 0; q < 300; ++q) {
        // Every other query a small step on from the last one.
        const double a = 0.01 * q;
        const DPoint3 p = q % 2 ? DPoint3{0.6 * std::cos(a), 0.6 * std::sin(a), 0} : DPoint3{1.5 * u(rng), 1.5 * u(rng), 0};
        double mean_scan = 0, mean_tree = 0;
        const double scan = c.m.bspace_feature(p, c.border, c.none, nullptr, &mean_scan);
        ASSERT_EQ(c.m.bspace_feature(p, c.border, c.none, nullptr, &mean_tree, &c.tree), scan)
            << entries << " entries, grow " << grow << " query " << q;
        ASSERT_EQ(mean_tree, mean_scan) << entries << " entries, grow " << grow << " query " << q;
        ASSERT_EQ(c.m.bspace_feature(p, c.border, c.none, nullptr, nullptr, &c.tree), scan)
            << entries << " entries, grow " << grow << " query " << q;
      }
    }
  }
}

}  // namespace
