// Tests of the front's bins: after nodes move inside the front's box, far outside it (where
// the bins are kept by key) and die, every search lists each live piece whose box meets the
// search box, ascending and once, and nothing far from it; a box wider than everything lists
// every live piece.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meshgen/FrontIndex.h"
#include "meshgen/FrontMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A closed front of n segments on the unit circle: segment s runs from node s to node s + 1.
void ring(FrontMesh& f, int n) {
  f.set_dim_order(1, 1, 1);
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * pi * (i - 1) / n;
    f.new_node({std::cos(a), std::sin(a), 0}, 0);
  }
  for (int s = 1; s <= n; ++s) {
    const int c = f.new_frontcell();
    f.set_nodix2(c, s, s % n + 1);
  }
}

struct Piece {
  double xmin, ymin, xmax, ymax;
};

Piece node_box(const FrontMesh& f, int n) { return {f.pos[n].x, f.pos[n].y, f.pos[n].x, f.pos[n].y}; }

Piece segment_box(const FrontMesh& f, int s) {
  const DPoint3 &a = f.pos[f.nodix(s, 1)], &b = f.pos[f.nodix(s, 2)];
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Whether a piece's box meets the search box grown by margin on every side.
bool meets(const Piece& p, const FrontIndex::Box& b, double margin) {
  return p.xmax >= b.xmin - margin && p.xmin <= b.xmax + margin && p.ymax >= b.ymin - margin &&
         p.ymin <= b.ymax + margin;
}

// The listing of one search against the pieces: ascending, once each, live; every live piece
// meeting the box listed; none but the long ones farther than two bins (bins are about two
// segment lengths).
template <class BoxOf, class Live>
void check_listing(const std::vector<int>& listed, int count, const FrontIndex::Box& box, double bin,
                   BoxOf box_of, Live live) {
  for (size_t k = 1; k < listed.size(); ++k) EXPECT_LT(listed[k - 1], listed[k]);
  std::vector<bool> in(static_cast<size_t>(count) + 1, false);
  for (const int item : listed) {
    ASSERT_GE(item, 1);
    ASSERT_LE(item, count);
    EXPECT_TRUE(live(item)) << item;
    in[static_cast<size_t>(item)] = true;
    // A long piece (its box over a few hundred bins) is listed with every search.
    const Piece p = box_of(item);
    const double bins = (std::floor((p.xmax - p.xmin) / bin) + 2) * (std::floor((p.ymax - p.ymin) / bin) + 2);
    if (bins < 200) {
      EXPECT_TRUE(meets(p, box, 2 * bin)) << item << " is far from the box";
    }
  }
  for (int item = 1; item <= count; ++item) {
    if (live(item) && meets(box_of(item), box, 0)) {
      EXPECT_TRUE(in[static_cast<size_t>(item)]) << item << " missing";
    }
  }
}

TEST(FrontIndex, SearchesListThePiecesInsideAndOutsideTheFrontsBox) {
  PDEData pde;
  FrontMesh f(&pde, 0, 0, 1.75, 0);
  const int n = 64;
  ring(f, n);
  FrontIndex index;
  index.build(f, {1, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(index.ready());
  const double bin = 2 * 2 * std::sin(pi / n);  // twice the segment length
  // Moves: inside the box, far outside it (kept bins), and back inside.
  struct Move {
    int node;
    DPoint3 to;
  };
  const Move moves[] = {{5, {0.2, -0.1, 0}}, {9, {40.0, 35.0, 0}}, {17, {-25.0, 0.3, 0}}, {33, {0.0, -60.0, 0}},
                        {17, {-0.5, 0.5, 0}}};
  for (const Move& m : moves) {
    f.pos[m.node] = m.to;
    index.node_moved(m.node);
    for (int s = 1; s <= n; ++s)
      if (f.nodix(s, 1) == m.node || f.nodix(s, 2) == m.node) index.segment_moved(s);
  }
  // A dead node and segment leave the bins.
  f.kill_node(41);
  index.node_moved(41);
  f.cellflags[41] &= ~CellFlag::LIVE;
  index.segment_moved(41);
  const struct {
    const char* name;
    FrontIndex::Box box;
  } boxes[] = {
      {"around a moved inner node", {0.15, -0.15, 0.25, -0.05}},
      {"a quarter of the ring", {0.0, 0.0, 1.1, 1.1}},
      {"around the far node", {39.9, 34.9, 40.1, 35.1}},
      {"left of the ring, crossing out of its box", {-30.0, -1.0, -0.9, 1.0}},
      {"far below", {-1.0, -61.0, 1.0, -59.0}},
      {"where the far node was", {0.8, 0.5, 0.95, 0.7}},
      {"around the dead node", {-0.2, -1.1, 0.2, -0.9}},
      {"wider than everything", {-1e6, -1e6, 1e6, 1e6}},
      {"empty space outside", {100.0, 100.0, 101.0, 101.0}},
  };
  std::vector<int> listed;
  for (const auto& c : boxes) {
    SCOPED_TRACE(c.name);
    index.nodes_in(c.box, listed);
    check_listing(listed, f.nnodes, c.box, bin, [&](int i) { return node_box(f, i); },
                  [&](int i) { return f.node_live(i); });
    index.segments_in(c.box, listed);
    check_listing(listed, f.ncells, c.box, bin, [&](int s) { return segment_box(f, s); },
                  [&](int s) { return f.cell_live(s); });
  }
  // The far node is found where it went, and the wide box lists every live piece.
  index.nodes_in({39.9, 34.9, 40.1, 35.1}, listed);
  EXPECT_EQ(listed, std::vector<int>{9});
  index.nodes_in({-1e6, -1e6, 1e6, 1e6}, listed);
  EXPECT_EQ(static_cast<int>(listed.size()), n - 1);
  index.segments_in({-1e6, -1e6, 1e6, 1e6}, listed);
  EXPECT_EQ(static_cast<int>(listed.size()), n - 1);
}

}  // namespace
