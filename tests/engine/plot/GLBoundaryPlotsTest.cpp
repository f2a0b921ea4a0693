// GL views of a 3D mesh's boundary on the two-layer cube: vertices made per region colour
// (the ring where the layers meet the sides repeated), four triangles per six-point face in
// the fixed corner and midside order, every leg's two segments once, level colours of the
// value widened by 0.005 of its span, a constant value in level 1; the GL mesh at its three
// coordinate expressions in two colours under the viewpoint text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "plot/GLContourPlot.h"
#include "plot/GLMeshPlot.h"
#include "support/DrawTexts.h"
#include "support/GLFaceOrder.h"
#include "support/KindFrame.h"
#include "support/PlotFileRead.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/TwoLayerTets.h"

using namespace tb;

namespace {

GLRead shown_gl(const Plot& p) {
  GLRead gl;
  for (const DrawOpWords& o : shown_list_ops(*p.drawing.page->data_list)) read_gl_op(o.op, o.args, gl);
  return gl;
}

bool has_text_starting(const std::vector<std::string>& texts, const std::string& start) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
}

// Distinct boundary points of the n = 2 cube at z = 1/2: 8 nodes and 8 legs around the sides.
constexpr int ring_points = 16;
// Edges of the 48 boundary triangles.
constexpr int boundary_legs = 72;

struct GLFrame {
  TwoLayerTets t{2};
  template <class P>
  std::unique_ptr<P> plot(int kind) {
    auto p = std::make_unique<P>(kind, t.slot.get());
    p->plotbase = t.base;
    return p;
  }
};

}  // namespace

TEST(GLContourPlot, VerticesPerRegionColourCarryTheLevelOfTheirValue) {
  GLFrame f;
  auto p = f.plot<GLContourPlot>(kind_glcontour);
  p->exprs.push(coord(3));
  p->contours = 10;
  p->do_plot(1, &f.t.ev, &f.t.ev);
  const GLRead gl = shown_gl(*p);
  ASSERT_EQ(gl.boxes.size(), 1u);
  EXPECT_FLOAT_EQ(gl.boxes[0][4], 0);
  EXPECT_FLOAT_EQ(gl.boxes[0][5], 1);
  // 26 nodes and 72 legs, the ring at z = 1/2 once more for the second colour group.
  EXPECT_EQ(static_cast<int>(gl.vertices.size()), 26 + boundary_legs + ring_points);
  EXPECT_EQ(std::count_if(gl.vertices.begin(), gl.vertices.end(), [](const auto& v) { return v[2] == 0.5f; }),
            2 * ring_points);
  EXPECT_EQ(gl.triangles.size(), 4u * 48);
  expect_face_order(gl);
  for (const auto& t : gl.triangles) {
    const bool flat = gl.vertices[t[0] - 1][2] == 0.5f && gl.vertices[t[1] - 1][2] == 0.5f &&
                      gl.vertices[t[2] - 1][2] == 0.5f;
    EXPECT_FALSE(flat);
  }
  // Every leg once, as two segments.
  EXPECT_EQ(static_cast<int>(gl.lines.size()), 2 * boundary_legs);
  std::set<std::pair<int, int>> seen;
  for (const auto& l : gl.lines) EXPECT_TRUE(seen.insert({std::min(l[0], l[1]), std::max(l[0], l[1])}).second);
  // The value is z: its level by the widened range.
  const float lo = -0.005f, hi = 1.005f, span = hi - lo;
  const int n = p->levels.length;
  ASSERT_GT(n, 1);
  for (const auto& v : gl.vertices) {
    const int i = std::clamp(static_cast<int>((v[2] - lo) * static_cast<float>(n) / span + 1), 1, n);
    EXPECT_EQ(v[3], static_cast<float>(PlotStyle::level_colour(&p->style, i, n))) << v[2];
  }
  EXPECT_FALSE(shown_texts(*p->drawing.page->label_list).empty());
}

TEST(GLContourPlot, AConstantValueTakesLevelOneAndNoLinesLeavesTheLineOpEmpty) {
  for (const double value : {3.0, 0.0, -2.0}) {
    GLFrame f;
    auto p = f.plot<GLContourPlot>(kind_glcontour);
    p->exprs.push(num(value));
    p->contours = 5;
    p->nolines = 1;
    p->do_plot(1, &f.t.ev, &f.t.ev);
    const GLRead gl = shown_gl(*p);
    ASSERT_FALSE(gl.vertices.empty()) << value;
    const int n = p->levels.length;
    for (const auto& v : gl.vertices) {
      EXPECT_TRUE(std::isfinite(v[3])) << value;
      EXPECT_EQ(v[3], static_cast<float>(PlotStyle::level_colour(&p->style, 1, n))) << value;
    }
    for (int k = 1; k <= p->levels.length; ++k) EXPECT_TRUE(std::isfinite(p->levels[k])) << value;
    EXPECT_EQ(gl.line_ops, 1) << value;
    EXPECT_TRUE(gl.lines.empty()) << value;
  }
}

TEST(GLContourPlot, AnExplicitLevelListFixesTheRange) {
  GLFrame f;
  auto p = f.plot<GLContourPlot>(kind_glcontour);
  p->exprs.push(coord(3));
  for (double l : {0.0, 0.25, 0.5, 0.75, 2.0}) p->level_list.push(l);
  p->do_plot(1, &f.t.ev, &f.t.ev);
  EXPECT_EQ(p->fixed_range, 1);
  const GLRead gl = shown_gl(*p);
  for (const auto& v : gl.vertices) {
    const int i = std::clamp(static_cast<int>(v[2] * 5 / 2.0f + 1), 1, 5);
    EXPECT_EQ(v[3], static_cast<float>(PlotStyle::level_colour(&p->style, i, 5)));
  }
}

TEST(GLContourPlot, ADistortedGridNeedsAllThreeExpressions) {
  GLFrame f;
  auto p = f.plot<GLContourPlot>(kind_glcontour);
  p->exprs.push(coord(3));
  f.t.base->gonxtree = coord(1);
  const std::string error = raised([&] { p->do_plot(1, &f.t.ev, &f.t.ev); });
  EXPECT_NE(error.find(GLContourPlot::distorted_grid), std::string::npos) << error;
}

TEST(GLMeshPlot, TheSurfaceStandsAtItsExpressionsInTwoRegionColours) {
  for (const uint8_t printed : {0, 1}) {
    GLFrame f;
    auto p = f.plot<GLMeshPlot>(kind_glmesh);
    p->exprs.push(coord(1));
    p->exprs.push(coord(2));
    p->exprs.push(add(coord(3), mul(num(0.2), coord(1))));
    p->paint_regions = 1;
    p->print_only = printed;
    p->do_plot(1, &f.t.ev, &f.t.ev);
    const GLRead gl = shown_gl(*p);
    ASSERT_EQ(static_cast<int>(gl.vertices.size()), 26 + boundary_legs + ring_points);
    std::set<float> colours;
    for (const auto& v : gl.vertices) {
      const double h = (v[2] - 0.2 * v[0]) * 4;
      EXPECT_NEAR(h, std::round(h), 1e-5);
      colours.insert(v[3]);
    }
    EXPECT_EQ(colours, (std::set<float>{static_cast<float>(PlotStyle::level_colour(&p->style, 1, 2)),
                                        static_cast<float>(PlotStyle::level_colour(&p->style, 2, 2))}));
    expect_face_order(gl);
    EXPECT_TRUE(has_text_starting(shown_texts(*p->drawing.page->label_list), "viewpoint("));
    // The viewpoint text is the frame's, not the plot's.
    for (int k = 1; k <= p->titles.length(); ++k) EXPECT_NE(p->titles[k].c_str()[0], 'v');
  }
}
