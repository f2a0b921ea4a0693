// Test helper: what a mesh change must leave alone on the boundary of a 2D mesh. A record of
// the boundary sides (by their end nodes: edge id and the periodic and curved flags) compared
// after the change, and the check that periodic image links stay mutual and join translated
// sides.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "mesh/CompMesh.h"

struct BoundarySides {
  struct Marks {
    int edge = 0;
    uint8_t flags = 0;
    bool operator==(const Marks&) const = default;
  };
  std::map<std::pair<int, int>, Marks> sides;
  static std::map<std::pair<int, int>, Marks> of(const CompMesh& m) {
    std::map<std::pair<int, int>, Marks> out;
    for (int s = 1; s <= m.nsides; ++s) {
      if (!m.side_live(s) || m.sidecells(s, 2) > 0) continue;
      int a = 0, b = 0;
      m.side_endpoints(a, b, s);
      out[{std::min(a, b), std::max(a, b)}] = {m.sbdid[s], static_cast<uint8_t>(m.sideflags[s] & (SideFlag::PBC | SideFlag::WARPED))};
    }
    return out;
  }
  explicit BoundarySides(const CompMesh& m) : sides(of(m)) {}
  // The same boundary sides with the same marks.
  void expect_kept(const CompMesh& m) const {
    const auto now = of(m);
    EXPECT_EQ(now.size(), sides.size());
    for (const auto& [ends, marks] : sides) {
      const auto it = now.find(ends);
      if (it == now.end()) {
        ADD_FAILURE() << "boundary side " << ends.first << "-" << ends.second << " is gone";
      } else {
        EXPECT_EQ(it->second.edge, marks.edge) << ends.first << "-" << ends.second;
        EXPECT_EQ(it->second.flags, marks.flags) << ends.first << "-" << ends.second;
      }
    }
  }
};

// Every image link is mutual, the linked sides are images of each other, a side's own cell comes
// first in its cell links (then the image cell, where linked), and their ends are translates by `period` along x.
inline void expect_images_linked(const CompMesh& m, double period = 1.0) {
  int links = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int o = m.nabor(c, k);
      if (o >= 0) continue;
      ++links;
      ASSERT_TRUE(m.cell_live(-o)) << c << " links to dead " << o;
      const int back = m.nabor_index(-o, -c);
      ASSERT_GT(back, 0) << c << " links to " << o;
      const int s = m.sidix(c, k), t = m.sidix(-o, back);
      EXPECT_EQ(m.sideimage[s], t);
      EXPECT_EQ(m.sideimage[t], s);
      EXPECT_EQ(m.sidecells(s, 1), c) << "side " << s;
      EXPECT_TRUE(m.sidecells(s, 2) == 0 || m.sidecells(s, 2) == o) << "side " << s << " cells " << m.sidecells(s, 1) << "," << m.sidecells(s, 2) << " link " << o << " from " << c;
      int a = 0, b = 0, p = 0, q = 0;
      m.side_endpoints(a, b, s);
      m.side_endpoints(p, q, t);
      const double ys = m.pos[a].y + m.pos[b].y, yt = m.pos[p].y + m.pos[q].y;
      EXPECT_NEAR(ys, yt, 1e-15) << "sides " << s << " and " << t << " are no images";
      const double xs = m.pos[a].x + m.pos[b].x, xt = m.pos[p].x + m.pos[q].x;
      EXPECT_NEAR(std::fabs(xs - xt), 2 * period, 1e-15);
    }
  }
  EXPECT_GT(links, 0);
}
