// Tests of node-ring re-triangulation: the tables hold the Catalan numbers of triangulations
// and the listed small ones, each triangulation's first n - 3 cuts are its diagonals, and the
// choice on known rings (a triangle, a unit square, a concave ring, too many nodes).
#include "refine/NodeRing.h"

#include <gtest/gtest.h>

#include <set>

#include "support/MeshFixtures.h"

namespace {

int pack(int f, int m, int l) { return f * 256 + m * 16 + l; }

TEST(NodeRingTest, TablesHoldTheCatalanNumbersAndTheirDiagonals) {
  const int catalan[] = {1, 2, 5, 14, 42, 132, 429, 1430};
  for (int n = 3; n <= 10; ++n) {
    const auto& t = NodeRing::triangulations(n);
    ASSERT_EQ(static_cast<int>(t.size()), catalan[n - 3]) << n;
    std::set<std::set<int>> distinct;
    for (const auto& tri : t) {
      ASSERT_EQ(static_cast<int>(tri.size()), n - 2);
      std::set<int> diagonals, cuts;
      for (int k = 0; k < n - 2; ++k) {
        const int f = tri[k] >> 8, l = tri[k] & 15;
        const int key = std::min(f, l) * 16 + std::max(f, l);
        if (k < n - 3) diagonals.insert(key);
        cuts.insert(key);
        const int gap = std::abs(f - l);
        if (k < n - 3) {
          EXPECT_TRUE(gap > 1 && gap < n - 1) << "a ring side as cut";
        }
      }
      EXPECT_EQ(static_cast<int>(diagonals.size()), n - 3);
      EXPECT_EQ(cuts, n == 3 ? cuts : diagonals);  // the last cut repeats a diagonal
      distinct.insert(diagonals);
    }
    if (n > 3) {
      EXPECT_EQ(static_cast<int>(distinct.size()), catalan[n - 3]);
    }
  }
  using V = std::vector<std::vector<int>>;
  EXPECT_EQ(NodeRing::triangulations(4), (V{{pack(4, 1, 2), pack(2, 3, 4)}, {pack(1, 2, 3), pack(3, 4, 1)}}));
  EXPECT_EQ(NodeRing::triangulations(5), (V{{pack(5, 1, 2), pack(5, 2, 3), pack(3, 4, 5)},
                                            {pack(5, 1, 2), pack(2, 3, 4), pack(4, 5, 2)},
                                            {pack(1, 2, 3), pack(1, 3, 4), pack(4, 5, 1)},
                                            {pack(1, 2, 3), pack(3, 4, 5), pack(5, 1, 3)},
                                            {pack(2, 3, 4), pack(4, 5, 1), pack(1, 2, 4)}}));
}

struct Ring2 {
  PDEData pde;
  TestMesh m{&pde};
  LVector ring;
  explicit Ring2(std::initializer_list<DPoint3> points) {
    m.set_dim_order(2, 1, 1);
    for (const DPoint3& p : points) ring.push(m.new_node(p, 0));
  }
};

TEST(NodeRingTest, ChoosesTheBestValidTriangulation) {
  LVector none;
  {
    Ring2 r({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    NodeRing q;
    EXPECT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, false), 1);
    EXPECT_EQ(q.ring_score, 0);
  }
  {
    Ring2 r({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    NodeRing q;
    ASSERT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, false), 2);
    EXPECT_EQ(q.cutnodes.I, 2);
    const int want[2][3] = {{4, 1, 2}, {2, 3, 4}};
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(q.cutnodes(k, j), r.ring[want[k - 1][j - 1]]);
    EXPECT_DOUBLE_EQ(q.ring_score, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(q.longest_cut, std::sqrt(2.0));
    // Forbidding the diagonal 2-4 leaves the other one.
    LVector forbid;
    forbid.push(4 * 256 + 2);
    ASSERT_EQ(q.retriangulate(r.m, 0, r.ring, 0, forbid, false), 2);
    EXPECT_EQ(q.cutnodes(1, 1), r.ring[1]);
    EXPECT_EQ(q.cutnodes(1, 3), r.ring[3]);
  }
  {
    // A concave ring (an arrowhead, notch at node 3): the short diagonal 2-4 runs outside, so
    // only 1-3 is valid. Unsigned areas would take the outside one.
    Ring2 r({{-3, 0, 0}, {0, -0.5, 0}, {-0.5, 0, 0}, {0, 0.5, 0}});
    NodeRing q;
    ASSERT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, false), 2);
    EXPECT_EQ(q.cutnodes(1, 1), r.ring[1]);
    EXPECT_EQ(q.cutnodes(1, 3), r.ring[3]);
    EXPECT_DOUBLE_EQ(q.ring_score, 2.5);
  }
  {
    // Three collinear ring nodes make a flat triangle: invalid unless forced.
    Ring2 r({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    NodeRing q;
    ASSERT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, false), 2);
    EXPECT_EQ(q.cutnodes(1, 1), r.ring[4]);  // (4, 1, 2), (2, 3, 4): the cut 2-4
    EXPECT_EQ(q.cutnodes(1, 3), r.ring[2]);
    EXPECT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, true), 2);
  }
  {
    Ring2 r({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {4, 2, 0}, {3, 2, 0}, {2, 2, 0},
             {1, 2, 0}});
    NodeRing q;
    EXPECT_EQ(q.retriangulate(r.m, 0, r.ring, 0, none, true), 0);
    EXPECT_EQ(q.cutnodes.I, 0);
    EXPECT_EQ(q.ring_score, 1e300);
  }
}

}  // namespace
