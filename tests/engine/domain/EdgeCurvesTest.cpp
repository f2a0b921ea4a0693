// Edge makers: lines with their signed distance and reuse, arcs by three points, by radius and
// by centre and sweep, and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/CurveFixture.h"
#include "symbolic/Metric.h"
#include "support/Raised.h"

namespace {

// Builds edges through an EdgeList over the fixture's joints and checks the stored result: type,
// line coefficients, arc, length, bounding box and names. The makers take 1-based joint numbers
// and return an edge number, negated when an existing edge is met walking the other way. Each test
// relies on that sign convention and on the tolerance object that the makers and split also write
// to. Failing calls are run through raised, which turns the error into text to compare.
constexpr double pi = std::numbers::pi;

struct Curves : CurveFixture {
  // Evaluates the edge's stored a x + b y + c. It gives a distance, not just a sign, because the
  // normal (a, b) has unit length.
  double side(int e, double x, double y) {
    const double* l = edges[e].line;
    return l[0] * x + l[1] * y + l[2];
  }
  // Mode 2 builds the arc from two joints and a signed radius; the third joint, the centre and the
  // sweep are unused and passed as zeros.
  int radius_arc(int a, int b, double R) {
    return edges.make_arc_edge(a, b, 0, 2, {}, R, 0, tol, where, BString());
  }
};

TEST_F(Curves, LineGivesSignedDistancePositiveToTheRight) {
  const int a = joint(1, 1), b = joint(4, 5);
  const int e = edges.make_line_edge(a, b, tol, BString("wall"));
  EXPECT_EQ(edges[e].type, line_edge);
  EXPECT_DOUBLE_EQ(edges[e].length, 5);
  // Making an edge also records its length in the shared tolerance, here the 5 of the 3-4-5
  // triangle.
  EXPECT_DOUBLE_EQ(tol.shortseg, 5);
  // travel (3, 4)/5; its right-hand normal (4, -3)/5.
  EXPECT_NEAR(side(e, 1 + 4, 1 - 3), 5, 1e-12);
  // The point lies one unit to the left of the start: (4 * 0.2 - 3 * 1.6) / 5 - 0.2 = -1.
  EXPECT_NEAR(side(e, 1 - 0.8, 1 + 0.6), -1, 1e-12);
  EXPECT_NEAR(side(e, 2.5, 3), 0, 1e-12);
  // The box holds the least x, y, z and then the greatest x, y, z.
  const double box[6] = {1, 1, 0, 4, 5, 0};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(edges[e].box[k], box[k]) << k;
}

TEST_F(Curves, LineWalkedBackIsTheSameEdgeNegated) {
  const int a = joint(0, 0), b = joint(2, 0), c = joint(2, 2);
  const int e = edges.make_line_edge(a, b, tol, BString("bottom"));
  // The new name is added to the edge already there, while repeating "bottom" on the next line
  // adds none, so the edge ends with two names.
  EXPECT_EQ(edges.make_line_edge(b, a, tol, BString("outer")), -e);
  EXPECT_EQ(edges.make_line_edge(a, b, tol, BString("bottom")), e);
  EXPECT_NE(edges.make_line_edge(b, c, tol, BString()), e);
  EXPECT_EQ(edges.count, 2);
  ASSERT_EQ(edges[e].names.length(), 2);
  EXPECT_STREQ(edges[e].names[2].c_str(), "outer");
  // An arc between the same joints is another curve: a new edge.
  EXPECT_GT(radius_arc(a, b, 1), 0);
}

TEST_F(Curves, ThreePointsGiveTheCircumcircle) {
  // In mode 0 the third joint is a further point that fixes the circle; the edge still runs from a
  // to b.
  const int a = joint(1, 0), b = joint(-1, 0), c = joint(0, 1);
  const int e = edges.make_arc_edge(a, b, c, 0, {}, 0, 0, tol, where, BString("rim"));
  const Arc& arc = edges[e].arc;
  EXPECT_EQ(edges[e].type, arc_edge);
  EXPECT_TRUE(edges[e].flags & edge_curve);
  EXPECT_NEAR(arc.centre.x, 0, 1e-14);
  EXPECT_NEAR(arc.centre.y, 0, 1e-14);
  EXPECT_DOUBLE_EQ(arc.radii.x, 1);
  EXPECT_DOUBLE_EQ(arc.radii.y, 1);
  EXPECT_NEAR(arc.start_angle, 0, 1e-14);
  EXPECT_NEAR(arc.sweep, pi, 1e-14);
  EXPECT_NEAR(edges[e].length, pi, 1e-14);
  // The same circle again, walked back and within 1 % of its size, is this edge.
  const int d = joint(0, -1.0);
  EXPECT_EQ(edges.make_arc_edge(b, a, d, 0, {}, 0, 0, tol, where, BString()), -e);
  EXPECT_EQ(edges.count, 1);
}

TEST_F(Curves, RadiusArcCentreLiesLeftOfTheChord) {
  struct Case { double R, cx, cy; };
  // Half the chord is 1, so the centre stands sqrt(R^2 - 1) off its midpoint: 0 for R = 1 and
  // sqrt(3) for R = 2. Travel is along +x, so left is +y, and a negative R puts the centre on the
  // other side.
  const Case cases[] = {{1, 1, 0}, {2, 1, std::sqrt(3.0)}, {-2, 1, -std::sqrt(3.0)}};
  for (const Case& k : cases) {
    EdgeList list;
    // joint() adds to the fixture's list, so the fresh edge list must point there before it can
    // look up a and b.
    list.joint_list = &joints;
    const int a = joint(0, 0), b = joint(2, 0);
    const int e = list.make_arc_edge(a, b, 0, 2, {}, k.R, 0, tol, where, BString());
    EXPECT_NEAR(list[e].arc.centre.x, k.cx, 1e-14) << k.R;
    EXPECT_NEAR(list[e].arc.centre.y, k.cy, 1e-14) << k.R;
    EXPECT_DOUBLE_EQ(list[e].arc.radii.x, std::fabs(k.R));
  }
}

TEST_F(Curves, HalfCircleWithinFuzzRunsTheShorterWay) {
  const int a = joint(0, 0), b = joint(2, 0);
  // R^2 / (half chord)^2 - 1 = -1e-12: within 2 fuzz, a half circle about the midpoint (its
  // centre a hair left of the chord, so the arc takes the side below).
  const int e = radius_arc(a, b, std::sqrt(1 - 1e-12));
  EXPECT_NEAR(edges[e].arc.centre.x, 1, 1e-14);
  // The offset is sqrt(1e-12) = 1e-6. It shortens the sweep by about 2e-6 from pi, which is why
  // the sweep and the box bottom are compared with a looser 1e-5.
  EXPECT_NEAR(edges[e].arc.centre.y, 1e-6, 1e-10);
  EXPECT_NEAR(edges[e].arc.sweep, pi, 1e-5);
  EXPECT_NEAR(edges[e].box[1], -1, 1e-5);
  EXPECT_NEAR(edges[e].box[4], 0, 1e-14);
}

TEST_F(Curves, BadArcsReportAtTheStatement) {
  const int a = joint(0, 0), b = joint(2, 0), c = joint(5, 0);
  const std::string at = "category 100: Line 0 Col 0: ";
  // Here R^2 / (half chord)^2 - 1 is about -0.02, far beyond the fuzz that lets a slightly short
  // radius pass as a half circle.
  EXPECT_EQ(raised([&] { radius_arc(a, b, 0.99); }), at + "Radius too small for distance.");
  // The three joints are collinear, so no circle passes through them.
  EXPECT_EQ(raised([&] { edges.make_arc_edge(a, b, c, 0, {}, 0, 0, tol, where, BString()); }),
            at + "Arc Specification is ambiguous\n(More than one ellipse satisfies the specification)");
  EXPECT_EQ(raised([&] { radius_arc(a, a, 1); }),
            at + "Arc Specification is ambiguous\n(More than one ellipse satisfies the specification)");
  // The centre coincides with the start joint, which leaves a radius of 0.
  EXPECT_EQ(raised([&] { edges.make_arc_edge(a, b, 0, 3, {0, 0, 0}, 0, 1, tol, where, BString()); }),
            at + "Zero-Radius arc");
  // A refused arc must not leave a half-made edge in the list.
  EXPECT_EQ(edges.count, 0);
}

TEST_F(Curves, SweepArcKeepsItsSweepAndMakesTheEndJoint) {
  const int a = joint(1, 0);
  // An end joint of 0 asks the maker to create one where the sweep stops: 270 degrees on from (1,
  // 0) is (0, -1).
  const int e = edges.make_arc_edge(a, 0, 0, 3, {0, 0, 0}, 0, 1.5 * pi, tol, where, BString());
  const Edge& x = edges[e];
  EXPECT_DOUBLE_EQ(x.arc.sweep, 1.5 * pi);
  EXPECT_DOUBLE_EQ(x.length, 1.5 * pi);
  ASSERT_EQ(joints.count, 2);
  EXPECT_EQ(x.end, 2);
  EXPECT_NEAR(joints[2].position.x, 0, 1e-14);
  EXPECT_NEAR(joints[2].position.y, -1, 1e-14);
  // The arc passes the top, left and bottom of the circle and starts at its right, so the box is
  // the whole square although the end joints span a quarter of it.
  const double box[6] = {-1, -1, 0, 1, 1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(x.box[k], box[k], 1e-14) << k;
}

TEST_F(Curves, CentreAndTiltGivesCirclesAndEllipsesWithTheirLengths) {
  // Both joints are 2 from the centre, so the tilt of 35 degrees has no effect and the result is a
  // plain circle arc of length 2 * pi / 2.
  const int circle = edges.make_arc_edge(joint(2, 0), joint(0, 2), 0, 1, {0, 0, 0}, 0, 35, tol, where,
                                         BString());
  EXPECT_EQ(edges[circle].type, arc_edge);
  EXPECT_NEAR(edges[circle].length, pi, 1e-14);
  const int ell = edges.make_arc_edge(joint(3, 0), joint(0, 1), 0, 1, {0, 0, 0}, 0, 0, tol, where,
                                      BString("e"));
  const Edge& x = edges[ell];
  EXPECT_EQ(x.type, erc_edge);
  EXPECT_TRUE(x.flags & edge_curve);
  EXPECT_NEAR(x.arc.radii.x, 3, 1e-14);
  EXPECT_NEAR(x.arc.radii.y, 1, 1e-14);
  EXPECT_NEAR(x.length, 3.341223305139, 1e-9);  // a quarter of the perimeter (fine quadrature)
  EXPECT_NEAR(x.box[4], 1, 1e-15);
  // The same ellipse walked back is the same edge.
  EXPECT_EQ(edges.make_arc_edge(x.end, x.start, 0, 1, {0, 0, 0}, 0, 0, tol, where, BString("f")), -ell);
  EXPECT_EQ(edges[ell].names.length(), 2);
  const std::string at = "category 100: Line 0 Col 0: ";
  // With no tilt, (1, 0) forces x^2 to have coefficient 1; then (2, 1) would need 4 + k = 1, a
  // negative k, which no ellipse has.
  EXPECT_EQ(raised([&] {
              edges.make_arc_edge(joint(1, 0), joint(2, 1), 0, 1, {0, 0, 0}, 0, 0, tol, where, BString());
            }),
            at + "Bad Arc. No ellipse passes through the given points.");
  EXPECT_EQ(raised([&] {
              edges.make_arc_edge(joint(1, 0), joint(2, 1), 0, 9, {0, 0, 0}, 0, 0, tol, where, BString());
            }),
            at + "Arc Specification is ambiguous\n(More than one ellipse satisfies the specification)");
}

TEST_F(Curves, SplittingKeepsTheCurveAndTheLengthsAddUp) {
  const int a = joint(0, 0), b = joint(4, 0), m = joint(1, 0);
  const int line = edges.make_line_edge(a, b, tol, BString("bottom"));
  // Raised out of the way so that earlier edges cannot hide the lengths of the two pieces.
  tol.shortseg = 1e300;
  // The new edge takes the part before the joint, and the old number keeps the part after it. Code
  // holding the old number therefore sees its start move, not its end.
  const auto [first, shortest] = edges.split(line, m, tol);
  EXPECT_EQ(edges[first].start, a);
  EXPECT_EQ(edges[first].end, m);
  EXPECT_EQ(edges[line].start, m);
  EXPECT_EQ(edges[line].end, b);
  EXPECT_EQ(edges[first].length, 1);
  EXPECT_EQ(edges[line].length, 3);
  EXPECT_EQ(shortest, 1);
  EXPECT_EQ(edges[line].split_bases.length, 1);
  EXPECT_NEAR(edges[first].line[2], 0, 1e-15);
  // A 270-degree circle split at its bottom keeps its turning direction in both parts.
  const int s = joint(1, 0);
  const int arc = edges.make_arc_edge(s, 0, 0, 3, {0, 0, 0}, 0, 1.5 * pi, tol, where, BString());
  const int bottom = joint(-1, 0);
  // The joint (-1, 0) is half a turn from the start, so the first piece has length pi and the
  // 270-degree arc has pi / 2 left.
  const auto parts = edges.split(arc, bottom, tol);
  EXPECT_NEAR(edges[parts.first].length, pi, 1e-12);
  EXPECT_NEAR(edges[arc].length, pi / 2, 1e-12);
  EXPECT_GT(edges[arc].arc.sweep, 0);
  const int cubic = edges.new_edge(joint(0, 5), joint(1, 5), BString());
  edges[cubic].type = cubic_edge;
  EXPECT_EQ(raised([&] { edges.split(cubic, joint(0.5, 5), tol); }),
            "category 100: Line 0 Col 0: Illegal Intersection with Spline Edge");
}

TEST_F(Curves, AVerticalEdgeFromAnAxisJointIsACircleAboutTheAxis) {
  const int a = joints.add_joint({0, 0, 0}, 'y'), b = joints.add_joint({0, 0, 0}, 'y');
  // The first value is the radius and the third the angle. Going from 3 to 1 is a turn of -2,
  // taken as the positive sweep 2 pi - 2, and the length is that times the radius 2.
  joints[a].given = {2, 1, 3};
  joints[b].given = {2, 1, 1};
  EXPECT_EQ(raised([&] { edges.make_vline_edge(a, b, tol, BString(), nullptr); }),
            "Error: NULL Metric pointer in make_vline_edge\n");
  Metric metric;
  const int e = edges.make_vline_edge(a, b, tol, BString(), &metric);
  const Edge& x = edges[e];
  EXPECT_EQ(x.type, arc3_edge);
  EXPECT_EQ(x.arc.axis, 'y');
  EXPECT_EQ(x.arc.radii.z, 2);
  EXPECT_NEAR(x.arc.sweep, 2 * pi - 2, 1e-15);
  EXPECT_NEAR(x.length, 2 * (2 * pi - 2), 1e-14);
  EXPECT_EQ(edges.make_vline_edge(a, b, tol, BString(), &metric), e);
}

}  // namespace
