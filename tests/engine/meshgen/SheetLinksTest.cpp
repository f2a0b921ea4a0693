// Tests of the sheet links: the lateral-quad code of a prism between two facing faces picks
// the closing steps (the codes 0x212 and 0x210 alike, 0x001 after two turns, 0x111 and 0x222
// through a split edge), a closing with an unexpected count and missing lateral links are
// reported, and a thin slab's faces pair only when its wall is low enough. The closing steps
// are test doubles that record what they are asked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/Raised.h"

namespace {

using Call = std::array<int, 4>;

// Face A (1, 2, 3) at z = 0 and face B (4, 6, 5) above it, facing down; the lateral pairs
// 1-4, 2-5, 3-6. The near sets hold the faces' edges, the lateral pairs and the diagonals
// the code asks for.
struct Prism {
  PDEData pde;
  FrontMesh f{&pde, 0, 0, 1.75, 0};
  std::vector<Call> tacos, splits;
  int taco_result = 1;
  int count = 0;
  int fail_at = 0;  // the taco call (1-based) that makes nothing

  void link(int x, int y) {
    f.nearset[x].push_unique(y);
    f.nearset[y].push_unique(x);
  }
  Prism(int code, bool lateral22 = true) {
    pde.quiet = true;
    f.set_dim_order(2, 1, 1);
    const DPoint3 p[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.05}, {1, 0, 0.05}, {0, 1, 0.05}};
    for (const DPoint3& q : p) f.parent[f.new_node(q, 0)] = 0;
    for (const auto& v : {std::array<int, 3>{1, 2, 3}, std::array<int, 3>{4, 6, 5}}) {
      const int e = f.new_frontcell();
      f.set_nodix3(e, v[0], v[1], v[2]);
      for (const int n : v) f.new_nodecell(n, e);
    }
    f.node_resize();
    f.cell_resize();
    link(1, 2), link(2, 3), link(3, 1), link(4, 5), link(5, 6), link(6, 4);
    link(1, 4), link(3, 6);
    if (lateral22) link(2, 5);
    // a0..a2 = 1, 2, 3 and b0, b1, b2 = 4, 6, 5.
    const int hundreds = code >> 8 & 15, tens = code >> 4 & 15, units = code & 15;
    if (hundreds == 1) link(3, 5);
    if (hundreds == 2) link(2, 6);
    if (tens == 1) link(1, 6);
    if (tens == 2) link(3, 4);
    if (units == 1) link(2, 4);
    if (units == 2) link(1, 5);
    f.taco_closer = [this](FrontMesh&, int a, int b, int c, int d) {
      tacos.push_back({a, b, c, d});
      return ++count == fail_at ? 0 : taco_result;
    };
    f.leg_splitter = [this](FrontMesh&, int a, int b, int c, int d) {
      splits.push_back({a, b, c, d});
      return 99;
    };
  }
};

TEST(SheetLinksTest, TheCodeOfThePrismPicksItsClosing) {
  struct Case {
    int code;
    int made;
    std::vector<Call> splits, tacos;
  };
  const Case cases[] = {
      {0x212, 3, {}, {{1, 2, 3, 6}, {1, 2, 6, 5}, {1, 5, 6, 4}}},
      {0x210, 3, {}, {{1, 2, 3, 6}, {1, 2, 6, 5}, {1, 5, 6, 4}}},
      {0x220, 3, {}, {{2, 3, 1, 4}, {2, 3, 4, 6}, {2, 6, 4, 5}}},
      {0x120, 3, {}, {{2, 3, 1, 4}, {4, 2, 3, 5}, {4, 5, 3, 6}}},
      {0x110, 3, {}, {{1, 2, 3, 5}, {1, 5, 3, 6}, {1, 5, 6, 4}}},
      // Turned twice: a0, a1, a2 = 3, 1, 2 and b0, b1, b2 = 6, 5, 4, where it reads 0x100.
      {0x001, 3, {}, {{3, 1, 2, 4}, {3, 4, 2, 5}, {3, 4, 5, 6}}},
      {0x111, 2, {{2, 3, 1, 6}}, {{1, 2, 3, 99}, {99, 3, 1, 6}}},
      {0x222, 2, {{3, 1, 2, 5}}, {{1, 2, 3, 99}, {99, 1, 2, 5}}},
      {0x000, 0, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.code));
    Prism s(k.code);
    EXPECT_EQ(s.f.sheet_link(1, 1, 2, 1), k.made);
    EXPECT_EQ(s.splits, k.splits);
    EXPECT_EQ(s.tacos, k.tacos);
  }
}

TEST(SheetLinksTest, FailuresAreReported) {
  // A closing that makes fewer tetrahedra than its row expects, printed with its code.
  Prism short_count(0x111);
  short_count.fail_at = 2;
  std::string text = raised([&] { short_count.f.sheet_link(1, 1, 2, 1); });
  EXPECT_NE(text.find("SHEET_LINK 111 FAILED!"), std::string::npos) << text;

  Prism three(0x212);
  three.fail_at = 3;
  text = raised([&] { three.f.sheet_link(1, 1, 2, 1); });
  EXPECT_NE(text.find("SHEET_LINK 212 FAILED!"), std::string::npos) << text;

  // A lateral pair the front does not join.
  Prism missing(0x212, false);
  text = raised([&] { missing.f.sheet_link(1, 1, 2, 1); });
  EXPECT_NE(text.find(FrontMesh::missing_22_link), std::string::npos) << text;

  // Without the closing steps nothing is linked.
  Prism bare(0x212);
  bare.f.taco_closer = nullptr;
  text = raised([&] { bare.f.sheet_link(1, 1, 2, 1); });
  EXPECT_NE(text.find(FrontMesh::no_sheet_closer), std::string::npos) << text;
}

}  // namespace

namespace {

// The closed front of a slab [0,1]^2 x [0,t]: bottom faces tagged 1 (normals up, into the
// slab), top faces tagged 2, walls tagged 3. The top corners move out by t tan(tilt) on both
// axes, so every wall leans out by `tilt` from the right angle.
struct Slab {
  PDEData pde;
  FrontMesh f{&pde, 0, 0, 1.75, 0};
  std::vector<Call> tacos;
  explicit Slab(double t, double tilt = 0) {
    pde.quiet = true;
    f.set_dim_order(2, 1, 1);
    const double d = t * std::tan(tilt);
    for (const double z : {0.0, t})
      for (const auto& xy : {std::array<double, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        const double out = z > 0 ? d : 0;
        const DPoint3 p{xy[0] + (xy[0] > 0 ? out : -out), xy[1] + (xy[1] > 0 ? out : -out), z};
        f.parent[f.new_node(p, 0)] = 0;
      }
    const int faces[12][4] = {{1, 2, 3, 1}, {1, 3, 4, 1}, {5, 7, 6, 2}, {5, 8, 7, 2}, {1, 5, 2, 3}, {2, 5, 6, 3},
                              {2, 6, 3, 3}, {3, 6, 7, 3}, {3, 7, 4, 3}, {4, 7, 8, 3}, {4, 8, 1, 3}, {1, 8, 5, 3}};
    for (const auto& v : faces) {
      const int e = f.new_frontcell();
      f.set_nodix3(e, v[0], v[1], v[2]);
      for (int i = 0; i < 3; ++i) f.new_nodecell(v[i], e);
    }
    f.resolve_nabors2();
    f.node_resize();
    f.cell_resize();
    f.facetag.resize(f.ncells, f.ncells);
    for (int c = 1; c <= 12; ++c) f.facetag[c] = faces[c - 1][3];
    f.nodescale.resize(f.nnodes, f.nnodes);
    for (int n = 1; n <= f.nnodes; ++n) f.nodescale[n] = 1;
    f.sheettag[0] = 1;
    f.sheettag[1] = 2;
    // The first closing takes the sheets out of the front (their tags cleared).
    f.taco_closer = [this](FrontMesh& front, int a, int b, int c, int d) {
      tacos.push_back({a, b, c, d});
      for (int e = 1; e <= 4; ++e) front.facetag[e] = 0;
      return 1;
    };
    f.leg_splitter = [](FrontMesh&, int, int, int, int) { return 0; };
  }
};

TEST(SheetLinksTest, AThinSlabPairsItsSheetsAcrossLowWalls) {
  // Bottom face 1 pairs with top face 3 across the wall x = 1: a0..a2 = 1, 2, 3 and
  // b0, b1, b2 = 5, 7, 6; the walls give the code 0x101, which closes after two turns as
  // 0x110 with a0..a2 = 3, 1, 2 and b0, b1, b2 = 7, 6, 5.
  Slab thin(0.05);
  EXPECT_EQ(thin.f.sheet_links(), 3);
  const std::vector<Call> expected = {{3, 1, 2, 5}, {3, 5, 2, 6}, {3, 5, 6, 7}};
  EXPECT_EQ(thin.tacos, expected);

  // Walls leaning 0.09 from the right angle still pair the sheets, 0.11 do not.
  Slab leaning(0.05, 0.09);
  EXPECT_EQ(leaning.f.sheet_links(), 3);
  EXPECT_EQ(leaning.tacos, expected);
  Slab steep(0.05, 0.11);
  EXPECT_EQ(steep.f.sheet_links(), 0);
  EXPECT_TRUE(steep.tacos.empty());

  // A wall higher than a tenth of the spacing: nothing pairs.
  Slab thick(0.2);
  EXPECT_EQ(thick.f.sheet_links(), 0);
  EXPECT_TRUE(thick.tacos.empty());
}

}  // namespace
