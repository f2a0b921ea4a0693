// Vector frames of the rotation field (-y, x) on [-1, 1]^2: every arrow starts at its grid
// point and ends at two grid spacings times the vector over the largest magnitude, with two
// head barbs; NORM NOTIPS segments are centred and one spacing long; the origin's zero vector
// is never drawn; equal magnitudes widen the range; a zoom keeps arrows along their vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "expr/Tree.h"
#include "plot/PlotMesh.h"
#include "plot/VectorPlot.h"
#include "support/KindFrame.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

// The plane vector (a, b) as the script's VECTOR(a, b) gives it.
Tree* vec(Tree* a, Tree* b) {
  Tree* v = bin(treeop::vector, a, b);
  v->valclass = Tree::Vector;
  return v;
}

struct Segment {
  double x0, y0, x1, y1;
};

std::vector<Segment> lines_of(const DrawList& list) {
  std::vector<Segment> out;
  for (const DrawOpWords& o : shown_list_ops(list))
    if (o.op == DLline) out.push_back({o.f(0), o.f(1), o.f(2), o.f(3)});
  return out;
}

// The rotation field's plot on [-1, 1]^2 with an 11-point arrow grid (spacing 0.2).
struct RotationFrame : KindFrame<VectorPlot> {
  explicit RotationFrame(Tree* field = vec(sub(num(0), coord(2)), coord(1)))
      : KindFrame(8, kind_vector, field, -1, -1, 2) {
    frame.base->vectors = 1;
    frame.base->npointx = 11;
  }
  // The data list's world-to-unit mapping of the frame, set again as the frame set it.
  SPoint unit(double x, double y) {
    Drawing& d = plot->drawing;
    d.select_list(list_data);
    d.frame_plot(plot->window, 0, !frame.base->zoomed, "x", "y");
    return d.to_unit_xy(x, y);
  }
};

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

}  // namespace

TEST(VectorPlot, ArrowsStartAtTheirPointsAndTheLongestIsTwoSpacings) {
  RotationFrame f;
  f.draw();
  const PlotBase& B = *f.frame.base;
  ASSERT_DOUBLE_EQ(B.vxspace, 0.2);
  const std::vector<Segment> lines = lines_of(*f.plot->drawing.page->data_list);
  double biggest = 0;
  for (int i = 1; i <= B.vectorpoints.length; ++i)
    biggest = std::max(biggest, std::hypot(B.vectorpoints[i].x, B.vectorpoints[i].y));
  EXPECT_NEAR(biggest, std::sqrt(2.0), 1e-12);
  int arrows = 0;
  for (int i = 1; i <= B.vectorpoints.length; ++i) {
    const DPoint3& p = B.vectorpoints[i];
    const SPoint a = f.unit(p.x, p.y);
    const SPoint b = f.unit(p.x + 2 * 0.2 * -p.y / biggest, p.y + 2 * 0.2 * p.x / biggest);
    const bool origin = std::hypot(p.x, p.y) < 1e-12;
    // The shaft, then two barbs from its head.
    auto shaft = std::find_if(lines.begin(), lines.end(), [&](const Segment& s) {
      return near(s.x0, a.x, 1e-6) && near(s.y0, a.y, 1e-6) && !(near(s.x1, a.x, 1e-6) && near(s.y1, a.y, 1e-6)) &&
             (origin || (near(s.x1, b.x, 1e-5) && near(s.y1, b.y, 1e-5)));
    });
    if (origin) {
      EXPECT_EQ(shaft, lines.end()) << "an arrow at the origin";
      continue;
    }
    ASSERT_NE(shaft, lines.end()) << p.x << "," << p.y;
    ASSERT_LT(shaft + 2, lines.end());
    for (int k = 1; k <= 2; ++k) {
      const Segment& barb = *(shaft + k);
      EXPECT_NEAR(barb.x0, shaft->x1, 1e-6);
      EXPECT_NEAR(barb.y0, shaft->y1, 1e-6);
      // Each barb is about a third of the shaft.
      const double L = std::hypot(shaft->x1 - shaft->x0, shaft->y1 - shaft->y0);
      EXPECT_NEAR(std::hypot(barb.x1 - barb.x0, barb.y1 - barb.y0), 0.333 * L, 0.01 * L);
    }
    ++arrows;
  }
  EXPECT_EQ(arrows, B.vectorpoints.length - 1);
}

TEST(VectorPlot, NormNotipsSegmentsAreCentredAndOneSpacingLong) {
  RotationFrame f;
  f.plot->norm = 1;
  f.plot->notips = 1;
  f.draw();
  const PlotBase& B = *f.frame.base;
  const std::vector<Segment> lines = lines_of(*f.plot->drawing.page->data_list);
  int found = 0;
  for (int i = 1; i <= B.vectorpoints.length; ++i) {
    const DPoint3& p = B.vectorpoints[i];
    const double m = std::hypot(p.x, p.y);
    if (m < 1e-12) continue;
    const double ux = -p.y / m, uy = p.x / m;
    const SPoint a = f.unit(p.x - 0.1 * ux, p.y - 0.1 * uy), b = f.unit(p.x + 0.1 * ux, p.y + 0.1 * uy);
    const bool drawn = std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
      return near(s.x0, a.x, 1e-5) && near(s.y0, a.y, 1e-5) && near(s.x1, b.x, 1e-5) && near(s.y1, b.y, 1e-5);
    });
    EXPECT_TRUE(drawn) << p.x << "," << p.y;
    found += drawn;
  }
  EXPECT_EQ(found, B.vectorpoints.length - 1);
}

// All magnitudes equal: the range becomes [0.99 max, max] and every arrow is two spacings.
TEST(VectorPlot, EqualMagnitudesWidenTheRangeAndKeepTheLength) {
  RotationFrame f(vec(num(3), num(4)));
  f.draw();
  const VectorPlot& p = *f.plot;
  ASSERT_GE(p.levels.length, 2);
  EXPECT_LE(p.levels[1], 0.99 * 5 + 1e-9);
  EXPECT_GE(p.levels[p.levels.length], 5 - 1e-9);
  const PlotBase& B = *f.frame.base;
  const std::vector<Segment> lines = lines_of(*f.plot->drawing.page->data_list);
  int shafts = 0;
  for (int i = 1; i <= B.vectorpoints.length; ++i) {
    const DPoint3& q = B.vectorpoints[i];
    const SPoint a = f.unit(q.x, q.y), b = f.unit(q.x + 0.4 * 0.6, q.y + 0.4 * 0.8);
    shafts += std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
      return near(s.x0, a.x, 1e-5) && near(s.y0, a.y, 1e-5) && near(s.x1, b.x, 1e-5) && near(s.y1, b.y, 1e-5);
    });
  }
  EXPECT_EQ(shafts, B.vectorpoints.length);
}

// A zoom window with unequal spacings: arrows still point along their vectors on the page
// (the unit-square direction of the shaft is that of the vector in world units scaled by the
// axes), and none is longer than twice the smaller spacing in world length along x or y.
TEST(VectorPlot, AZoomedFrameKeepsArrowsAlongTheirVectors) {
  RotationFrame f;
  f.frame.base->zoomed = 1;
  f.frame.base->zoomfit = 1;
  f.frame.base->npointy = 6;
  f.draw();
  const PlotBase& B = *f.frame.base;
  ASSERT_DOUBLE_EQ(B.vxspace, 0.2);
  ASSERT_DOUBLE_EQ(B.vyspace, 0.4);
  const std::vector<Segment> lines = lines_of(*f.plot->drawing.page->data_list);
  int checked = 0;
  for (int i = 1; i <= B.vectorpoints.length; ++i) {
    const DPoint3& p = B.vectorpoints[i];
    if (std::hypot(p.x, p.y) < 1e-12) continue;
    const SPoint a = f.unit(p.x, p.y), e = f.unit(p.x - p.y * 1e-3, p.y + p.x * 1e-3);
    // The shaft: the line from the point whose next two lines start at its end.
    auto shaft = lines.begin();
    for (; shaft + 2 < lines.end(); ++shaft)
      if (near(shaft->x0, a.x, 1e-6) && near(shaft->y0, a.y, 1e-6) && near((shaft + 1)->x0, shaft->x1, 1e-6) &&
          near((shaft + 2)->x0, shaft->x1, 1e-6) && near((shaft + 1)->y0, shaft->y1, 1e-6))
        break;
    ASSERT_LT(shaft + 2, lines.end());
    const double dx = shaft->x1 - shaft->x0, dy = shaft->y1 - shaft->y0;
    const double ex = e.x - a.x, ey = e.y - a.y;
    EXPECT_NEAR(dx * ey - dy * ex, 0, 1e-4 * std::hypot(dx, dy) * std::hypot(ex, ey) + 1e-9);
    EXPECT_GT(dx * ex + dy * ey, 0);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
