// GL surface frames: one float4 vertex per plot node at (x, y, u/s) with s the value span
// over the longer side, the colour index of the level formula, the triangles of the plot
// cells; a level list fixes the range; MESH carries each plot-mesh edge once; a constant
// field lies flat in the colour of level 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "expr/Tree.h"
#include "plot/GLSurfacePlot.h"
#include "plot/PlotMesh.h"
#include "support/DrawTexts.h"
#include "support/KindFrame.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

Tree* paraboloid() { return add(mul(coord(1), coord(1)), mul(coord(2), coord(2))); }

const DrawOpWords* find_op(const std::vector<DrawOpWords>& ops, int op) {
  for (const DrawOpWords& o : ops)
    if (o.op == op) return &o;
  return nullptr;
}

// Checks the vertices and triangles against the plot mesh, the values and the range lo..hi.
void expect_surface(GLSurfacePlot& p, double lo, double hi, double side) {
  const PlotMesh& M = *p.plotbase->pmesh;
  const std::vector<DrawOpWords> ops = shown_list_ops(*p.drawing.page->data_list);
  ASSERT_NE(find_op(ops, DLglBoundBox), nullptr);
  const DrawOpWords* verts = find_op(ops, DLglColorIndexedVerts);
  const DrawOpWords* cells = find_op(ops, DLglVertIndexedCells);
  ASSERT_NE(verts, nullptr);
  ASSERT_NE(cells, nullptr);
  int live = 0;
  for (int c = 1; c <= M.ncells; ++c) live += M.cell_live(c);
  ASSERT_EQ(static_cast<int>(cells->args.size()), 3 * live);
  const int nv = static_cast<int>(verts->args.size()) / 4;
  std::set<int> nodes;
  const double s = (hi - lo) / side;
  const int n = p.levels.length;
  int k = 0;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    for (int j = 1; j <= 3; ++j, ++k) {
      const int v = cells->i(k), node = M.nodix(c, j);
      ASSERT_GE(v, 1);
      ASSERT_LE(v, nv);
      nodes.insert(node);
      const double u = p.values[1][node];
      EXPECT_FLOAT_EQ(verts->f(4 * (v - 1)), static_cast<float>(M.pos[node].x));
      EXPECT_FLOAT_EQ(verts->f(4 * (v - 1) + 1), static_cast<float>(M.pos[node].y));
      EXPECT_NEAR(verts->f(4 * (v - 1) + 2), u / s, 1e-6);
      const int index = std::clamp(static_cast<int>((u - lo) * n / (hi - lo) + 1), 1, n);
      EXPECT_EQ(verts->f(4 * (v - 1) + 3), static_cast<float>(PlotStyle::level_colour(&p.style, index, n)));
    }
  }
  // One vertex per plot node.
  EXPECT_EQ(static_cast<int>(nodes.size()), nv);
}

}  // namespace

TEST(GLSurfacePlot, OneVertexPerNodeAtTheScaledHeight) {
  KindFrame<GLSurfacePlot> k(4, kind_glsurface, paraboloid());
  k.draw();
  const ValueRange& R = k.plot->value_range;
  // The node values are taken a little inside their cells.
  EXPECT_NEAR(R.lo, 0, 1e-3);
  EXPECT_NEAR(R.hi, 2, 2e-3);
  expect_surface(*k.plot, R.lo, R.hi, 1);
  // The legend is drawn.
  EXPECT_FALSE(shown_texts(*k.plot->drawing.page->label_list).empty());
}

TEST(GLSurfacePlot, ALevelListFixesTheRangeAndTheHeightScale) {
  KindFrame<GLSurfacePlot> k(4, kind_glsurface, paraboloid(), -1, -1, 2);
  for (double v : {0.0, 1.0, 2.0, 4.0}) k.plot->level_list.push(v);
  k.draw();
  EXPECT_EQ(k.plot->fixed_range, 1);
  EXPECT_EQ(k.plot->value_range.lo, 0);
  EXPECT_EQ(k.plot->value_range.hi, 4);
  expect_surface(*k.plot, 0, 4, 2);
}

TEST(GLSurfacePlot, MeshCarriesEveryEdgeOnceInTheGreyList) {
  KindFrame<GLSurfacePlot> k(4, kind_glsurface, paraboloid());
  k.plot->mesh = 1;
  k.draw();
  const PlotMesh& M = *k.frame.base->pmesh;
  const std::vector<DrawOpWords> ops = shown_list_ops(*k.plot->drawing.page->data_list);
  EXPECT_EQ(find_op(ops, DLglColorIndexedVerts), nullptr);
  // The box's own line list comes first; the mesh's is the last.
  const DrawOpWords* mesh = nullptr;
  int lists = 0;
  for (const DrawOpWords& o : ops)
    if (o.op == DLglLineList) mesh = &o, ++lists;
  ASSERT_EQ(lists, 2);
  std::set<std::pair<int, int>> edges;
  for (int c = 1; c <= M.ncells; ++c)
    if (M.cell_live(c))
      for (int j = 1; j <= 3; ++j) {
        const int a = M.nodix(c, j), b = M.nodix(c, j % 3 + 1);
        edges.insert({std::min(a, b), std::max(a, b)});
      }
  ASSERT_EQ(mesh->args.size(), 6 * edges.size());
  // Every segment joins two nodes at their heights u/s.
  const double s = k.plot->value_range.hi - k.plot->value_range.lo;
  for (size_t e = 0; e < edges.size(); ++e)
    for (int end = 0; end < 2; ++end) {
      const float x = mesh->f(6 * e + 3 * end), y = mesh->f(6 * e + 3 * end + 1), z = mesh->f(6 * e + 3 * end + 2);
      int node = 0;
      for (int n = 1; n <= M.nnodes && !node; ++n)
        if (static_cast<float>(M.pos[n].x) == x && static_cast<float>(M.pos[n].y) == y) node = n;
      ASSERT_GT(node, 0);
      EXPECT_NEAR(z, k.plot->values[1][node] / s, 1e-6);
    }
  EXPECT_FALSE(shown_texts(*k.plot->drawing.page->label_list).empty());
}

TEST(GLSurfacePlot, AZeroFieldLiesFlatInTheFirstLevelsColour) {
  KindFrame<GLSurfacePlot> k(3, kind_glsurface, num(0));
  k.draw();
  const std::vector<DrawOpWords> ops = shown_list_ops(*k.plot->drawing.page->data_list);
  const DrawOpWords* verts = find_op(ops, DLglColorIndexedVerts);
  ASSERT_NE(verts, nullptr);
  const float first = static_cast<float>(PlotStyle::level_colour(&k.plot->style, 1, k.plot->levels.length));
  for (size_t v = 0; v < verts->args.size() / 4; ++v) {
    EXPECT_EQ(verts->f(4 * v + 2), 0.0f);
    EXPECT_EQ(verts->f(4 * v + 3), first);
  }
  const DrawOpWords* box = find_op(ops, DLglBoundBox);
  ASSERT_NE(box, nullptr);
  for (size_t j = 0; j < box->args.size(); ++j) EXPECT_TRUE(std::isfinite(box->f(j)));
}
