// The 3D box and view of a drawing: box set-up, the projection, the labelled box with its
// hidden corner, arcs and the 3D polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "draw/Drawing.h"
#include "support/DrawTexts.h"
#include "support/DrawBounds.h"
#include "support/DrawWords.h"
#include "support/Raised.h"

namespace {


TEST(DrawingView3D, ProjectionFollowsTheViewFormula) {
  Drawing d;
  d.set_box3d(box_of(0, 0, 0, 2, 1, 1), 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  d.set_view3d(v);
  const double th = v.theta, ph = v.phi, dist = v.distance;
  for (const DPoint3 p : {DPoint3{0, 0, 0}, DPoint3{2, 1, 1}, DPoint3{1.5, 0.2, 0.7}}) {
    // Coordinates are taken from the box centre and divided by the box range, so the box becomes a
    // unit cube around the origin: (2, 1, 1) gives 0.5 on all three axes.
    const double qx = (p.x - 1) / 2, qy = (p.y - 0.5) / 1, qz = (p.z - 0.5) / 1;
    // The azimuth ph turns the horizontal plane and w is the part pointing towards the eye. The
    // angle th then tilts this against the vertical. A point nearer the eye has a smaller depth.
    const double w = std::cos(ph) * qx + std::sin(ph) * qy;
    const double X = -std::sin(ph) * qx + std::cos(ph) * qy, Y = std::sin(th) * qz - std::cos(th) * w;
    const double depth = dist - (std::sin(th) * w + std::cos(th) * qz);
    double got_depth;
    const DPoint2 q = d.project3d(p, &got_depth);
    EXPECT_NEAR(got_depth, depth, 1e-12);
    // The perspective factor is distance over depth: 1 for a point in the plane through the
    // centre, larger in front of it.
    EXPECT_NEAR(q.x, X * dist / depth, 1e-12);
    EXPECT_NEAR(q.y, Y * dist / depth, 1e-12);
  }
  // The centre maps to the origin at the viewing distance.
  double depth;
  const DPoint2 c = d.project3d({1, 0.5, 0.5}, &depth);
  EXPECT_NEAR(c.x, 0, 1e-12);
  EXPECT_NEAR(c.y, 0, 1e-12);
  EXPECT_DOUBLE_EQ(depth, 3);
}

TEST(DrawingView3D, BoxSetUpZeroZRangeEqualScalingAndBadRanges) {
  Drawing d;
  d.set_box3d(box_of(0, 0, 5, 2, 1, 5), 0, false, false, 0, 1.1f);
  // A flat box gets a small z range in place of 0, which keeps the division by the range defined.
  EXPECT_DOUBLE_EQ(d.box3d.range.z, 0.002);
  EXPECT_EQ(d.scale3_x, 2);
  EXPECT_EQ(d.scale3_y, 1);
  // With the second of the three flags all axes share the largest range, here 4 from z. The first
  // flag, used further down, shares only the larger of x and y, here 3.
  d.set_box3d(box_of(0, 0, 0, 1, 1, 4), 0, false, true, 0, 1.1f);
  EXPECT_EQ(d.scale3_x, 4);
  EXPECT_EQ(d.scale3_y, 4);
  EXPECT_EQ(d.scale3_z, 4);
  EXPECT_EQ(d.diagonal3, 1);
  d.set_box3d(box_of(0, 0, 0, 1, 3, 1), 0, true, false, 0, 1.1f);
  EXPECT_EQ(d.scale3_x, 3);
  EXPECT_EQ(d.scale3_y, 3);
  // Unlike a zero z range, a zero x range is refused with an error that names the axis and both
  // limits.
  EXPECT_EQ(raised([&] { d.set_box3d(box_of(1, 2, 3, 1, 2, 3), 0, false, false, 0, 1.1f); }),
            "BAD X-Coordinate Range(1,1) in 3D Plot");
  // A log flag on a non-positive axis is dropped.
  d.set_box3d(box_of(1, -1, 1, 100, 1, 10), 3, false, false, 0, 1.1f);
  EXPECT_EQ(d.log3_x, 1);
  EXPECT_EQ(d.log3_y, 0);
  EXPECT_DOUBLE_EQ(d.box3_limits[3], std::log(100.0));
}

TEST(DrawingView3D, BoxOmitsTheThreeEdgesAtTheNearestCorner) {
  PlotStyle style;
  style.init(0, 0, 0, 0);
  Drawing d(nullptr, &style);
  const Bounds b = box_of(0, 0, 0, 1, 1, 1);
  d.set_box3d(b, 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  d.set_view3d(v);
  d.set_window(d.frame_box, true);
  d.draw_box3d(b, "x", "y", "z", true);
  const auto ops = load_ops(*d.page->data_list);
  int lines = 0;
  for (const auto& o : ops) lines += o.op == DLline;
  // A box has 12 edges. The three that meet at the corner nearest the eye are left out, which
  // leaves 9.
  EXPECT_EQ(lines, 9);
  // The nearest corner is the one toward the eye (azimuth 1.375 pi: x and y below the centre,
  // above it in z).
  double nearest = 1e300;
  int n = 0;
  // Finds the corner of smallest depth by projecting all eight, so the expected hidden corner does
  // not depend on the drawing code's own choice. Corners are numbered from 1.
  for (int k = 1; k <= 8; ++k) {
    double depth;
    d.project3d(d.scaled_corners[k], &depth);
    if (depth < nearest) nearest = depth, n = k;
  }
  EXPECT_EQ(n, 5);
  EXPECT_EQ(printed_texts(*d.page->data_list), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(DrawingView3D, BoxValuesBelongToTheirCorners) {
  PlotStyle style;
  style.init(0, 0, 0, 0);
  Drawing d(nullptr, &style);
  const Bounds b = box_of(0, 0, 0, 1, 2, 3);
  d.set_box3d(b, 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  d.set_view3d(v);
  // Null names and a false last argument print the six limits without axis names, whereas the
  // previous test, with names and true, prints the names alone.
  d.draw_box3d(b, nullptr, nullptr, nullptr, false);
  // Corner 5 nearest: x from 1 to 2 (xmin, xmax), y from 4 to 1 (ymax, ymin), z from 8 to 4
  // (zmax, zmin).
  EXPECT_EQ(printed_texts(*d.page->data_list), (std::vector<std::string>{" 0", " 1", " 2", " 0", " 3", " 0"}));
}

TEST(DrawingView3D, ArcsAndPolylines) {
  Drawing d;
  d.set_box3d(box_of(-1, -1, -1, 1, 1, 1), 0, false, false, 0, 1.1f);
  Viewpoint v;
  v.init();
  d.set_view3d(v);
  d.arc3d({1, 0}, 0, 1, 1, 0, 2 * M_PI);
  auto ops = load_ops(*d.page->data_list);
  // One move to the start is followed by 36 draws, one for each 10 degrees.
  ASSERT_EQ(ops.size(), 37u);
  EXPECT_EQ(ops[0].op, DLmove);
  for (size_t i = 1; i < ops.size(); ++i) EXPECT_EQ(ops[i].op, DLdraw);
  Drawing e;
  e.set_box3d(box_of(-1, -1, -1, 1, 1, 1), 0, false, false, 0, 1.1f);
  e.set_view3d(v);
  // A zero radius, polylines of a single point and empty vectors must not leave even a starting
  // move on the list.
  e.arc3d({1, 0}, 0, 0, 1, 0, 1);
  DVector x(1), y(1), z(1);
  e.polyline3d_xyz(x, y, z);
  e.polyline3d(DPoint3Vector());
  e.polyline3d_points_z(DPoint2Vector(), 0);
  EXPECT_TRUE(load_ops(*e.page->data_list).empty());
  // Clipped to the right half: only the chords there, as lines.
  e.arc3d_clipped({1, 0}, {0, -2, 2, 2}, 0, 1, 1, 0, 2 * M_PI);
  ops = load_ops(*e.page->data_list);
  EXPECT_GE(ops.size(), 17u);
  EXPECT_LE(ops.size(), 19u);
  for (const auto& o : ops) EXPECT_EQ(o.op, DLline);
}

TEST(DrawingView3D, OrientationIcon) {
  Drawing d;
  d.draw_orientation_icon(3, 1.375 * M_PI, M_PI / 3);
  const auto codes = op_codes(load_ops(*d.page->data_list));
  int moves = 0, lines = 0, pens = 0;
  // Comparisons count as 0 or 1, so the sums are the numbers of operations of each kind.
  for (int c : codes) moves += c == DLmove, lines += c == DLline, pens += c == DLpencolorop;
  EXPECT_EQ(pens, 4);
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(lines, 4);
}

TEST(DrawingView3D, ViewPreviewInDegreesOrRadiansDrawsTheSameBox) {
  Drawing a, b;
  a.view_preview(3, 60, 45, false);
  // The last argument tells whether the angles are in radians: 60 and 45 degrees are pi/3 and
  // pi/4. Only the operation codes are compared, since the conversion may change the last bits of
  // the coordinates.
  b.view_preview(3, M_PI / 3, M_PI / 4, true);
  const auto oa = load_ops(*a.page->data_list), ob = load_ops(*b.page->data_list);
  ASSERT_EQ(oa.size(), ob.size());
  EXPECT_EQ(op_codes(oa), op_codes(ob));
  int pens = 0;
  for (int c : op_codes(oa)) pens += c == DLpencolorop;
  EXPECT_EQ(pens, 4);
  // Another azimuth moves the box's picture.
  Drawing c;
  c.view_preview(3, 60, 135, false);
  EXPECT_EQ(op_codes(load_ops(*c.page->data_list)), op_codes(oa));
  // The sequence of operations does not depend on the azimuth, so the difference has to be looked
  // for in the operands.
  EXPECT_NE(load_ops(*c.page->data_list)[1].args, oa[1].args);
}

}  // namespace
