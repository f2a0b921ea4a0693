// Tests of mesh drawing on the recording canvas: outlines draw region interfaces from both
// sides, outlined meshes draw inner sides once (every side of a single region), filled meshes
// fill every cell and refuse region 0, and an empty mesh emits nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/Drawing.h"
#include "draw/Viewpoint.h"
#include "geometry/Bounds.h"
#include "geometry/DRect2.h"
#include "support/DrawWords.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"

namespace {

int count_ops(const Drawing& d, int op) {
  const auto ops = load_ops(*d.page->data_list);
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [op](const DrawOpWords& o) { return o.op == op; }));
}

// The unit square in 2 x 2 squares (8 triangles, 16 sides: 8 outer, 8 inner); the cells with
// their centroid right of x = 0.5 are region 2.
void two_regions(CoreMesh& m) {
  fill_square(m, 2);
  for (int c = 1; c <= m.ncells; ++c) {
    double x = 0;
    for (int v = 1; v <= 3; ++v) x += m.pos[m.nodix(c, v)].x / 3;
    m.cellreg[c] = x > 0.5 ? 2 : 1;
  }
  m.resolve_nabors2();
  m.build_side_lists(false);
  m.bounding_box();
}

// The cells' regions as their levels.
LVector region_levels(const CoreMesh& m) {
  LVector levels;
  levels.resize(m.ncells, m.ncells);
  for (int c = 1; c <= m.ncells; ++c) levels[c] = m.cellreg[c];
  return levels;
}

TEST(CoreMeshDraw, OutlineDrawsTheInterfaceFromBothSides) {
  TestMesh m(nullptr);
  two_regions(m);
  // Interface sides: those between a cell of region 1 and one of region 2.
  int interface = 0;
  for (int c = 1; c <= m.ncells; ++c)
    for (int k = 1; k <= 3; ++k) {
      const int n = m.nabor(c, k);
      interface += n > 0 && m.cellreg[n] != m.cellreg[c];
    }
  ASSERT_EQ(interface % 2, 0);
  ASSERT_GT(interface, 0);
  Drawing d;
  Bounds bounds;
  Viewpoint view;
  m.draw_outline(d, bounds, view, "x", "y", "z");
  EXPECT_EQ(count_ops(d, DLline), 8 + interface) << "outer sides once, interface sides twice";
}

TEST(CoreMeshDraw, A3DOutlineFillsItsOwnWindow) {
  // The box of a 3D mesh drawn into the label list after the list held another window (the
  // label rows, 20 x 40 units): the box edges land inside the list's unit square and span
  // most of its width, as they do when the list starts from the unit window.
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 1);
  m.bounding_box();
  auto edges = [&](bool other_window) {
    Drawing d;
    d.select_list(list_label);
    if (other_window) d.set_window_xy(false, 0, 0, 20, 40);
    Bounds bounds;
    bounds.reset();
    Viewpoint view;
    view.init();
    m.draw_outline(d, bounds, view, "x", "y", "z");
    std::vector<DrawOpWords> lines;
    for (const DrawOpWords& o : load_ops(*d.page->label_list))
      if (o.op == DLline) lines.push_back(o);
    return lines;
  };
  const auto fresh = edges(false), after = edges(true);
  ASSERT_EQ(after.size(), fresh.size());
  ASSERT_GE(after.size(), 9u) << "the box's edges less those at its nearest corner";
  float lo = 1, hi = 0;
  for (size_t i = 0; i < after.size(); ++i)
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(after[i].f(k), fresh[i].f(k)) << i << " " << k;
      EXPECT_GE(after[i].f(k), 0.0f);
      EXPECT_LE(after[i].f(k), 1.0f);
      if (k % 2 == 0) lo = std::min(lo, after[i].f(k)), hi = std::max(hi, after[i].f(k));
    }
  EXPECT_GT(hi - lo, 0.5f);
}

TEST(CoreMeshDraw, OutlinedMeshDrawsInnerSidesOnceAndARegionAllItsSides) {
  TestMesh m(nullptr);
  two_regions(m);
  const LVector levels = region_levels(m);
  {
    Drawing d;
    m.draw_mesh(d, m.pos, levels, 0, false, 2);
    EXPECT_EQ(count_ops(d, DLmove), 16);
    EXPECT_EQ(count_ops(d, DLdraw), 16);
  }
  int in_two = 0;
  for (int c = 1; c <= m.ncells; ++c) in_two += m.cellreg[c] == 2;
  Drawing d;
  m.draw_mesh(d, m.pos, levels, 2, false, 2);
  EXPECT_EQ(count_ops(d, DLmove), 3 * in_two);
}

TEST(CoreMeshDraw, FilledMeshAndItsErrors) {
  TestMesh m(nullptr);
  two_regions(m);
  const LVector levels = region_levels(m);
  Drawing d;
  m.draw_mesh(d, m.pos, levels, 0, true, 2);
  EXPECT_EQ(count_ops(d, DLpolyfill), m.ncells);
  EXPECT_EQ(count_ops(d, DLline), 3 * m.ncells) << "every cell outlined";
  m.cellreg[3] = 0;
  Drawing z;
  EXPECT_NE(raised([&] { m.draw_mesh(z, m.pos, levels, 0, true, 2); }).find(CoreMesh::zero_region), std::string::npos);
  // A mesh without nodes shows nothing.
  TestMesh empty(nullptr);
  empty.set_dim_order(2, 1, 1);
  Drawing e;
  empty.show_mesh(e, DRect2{0, 0, 1, 1}, "x", "y", levels, false);
  EXPECT_TRUE(load_ops(*e.page->data_list).empty());
  // Node boxes: one closed square path per live node.
  Drawing b;
  m.draw_node_boxes(b, 0.1);
  EXPECT_EQ(count_ops(b, DLmove), m.nnodes);
  EXPECT_EQ(count_ops(b, DLdraw), 4 * m.nnodes);
}

}  // namespace
