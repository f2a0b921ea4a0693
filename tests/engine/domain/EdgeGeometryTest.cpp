// Edge geometry of lines and circles: point at a length, length at a point, both ways round
// and beyond a quarter turn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "support/CurveFixture.h"
#include "support/Raised.h"

namespace {

// Checks the queries on finished edges: point at a length, length at a point, projection,
// distance, curvature radius and spacing tables. Most tests make an edge with the fixture's list,
// query it and compare with values worked out by hand, often feeding a returned point back in to
// see that the two length functions invert each other. Where a maker would not give the wanted
// state, the edge is created bare with new_edge and its type is set directly.
constexpr double pi = std::numbers::pi;

using Geometry = CurveFixture;

TEST_F(Geometry, LinePointsAndLengthsAreLimitedToTheEdge) {
  const int e = edges.make_line_edge(joint(1, 1), joint(4, 5), tol, BString());
  struct Case { double s, x, y; };
  // The edge is 5 long, so 2.5 is its midpoint, while 7 and -1 are held at the end and the start.
  const Case cases[] = {{0, 1, 1}, {2.5, 2.5, 3}, {5, 4, 5}, {7, 4, 5}, {-1, 1, 1}};
  for (const Case& k : cases) {
    const DPoint3 p = edges[e].point_at_length(k.s);
    EXPECT_NEAR(p.x, k.x, 1e-14) << k.s;
    EXPECT_NEAR(p.y, k.y, 1e-14) << k.s;
  }
  EXPECT_NEAR(edges[e].length_at({2.5, 3, 0}), 2.5, 1e-14);
}

// On a surface the joints take their heights one edge at a time, so a line may run between a
// joint already lifted and one still at z = 0: the point at a length keeps the plane length
// (the inverse of length_at), whatever the heights. A vertical segment uses its 3D length.
TEST_F(Geometry, LinePointsKeepThePlaneLengthWhatTheJointHeightsAre) {
  struct Case { double z1, z2, s, x, z; };
  // In the first case a quarter of the plane length gives z = 1 - 0.25 = 0.75. Measuring along the
  // slope, sqrt(2) long, would put x near 0.18 instead.
  const Case cases[] = {{1, 0, 0.25, 0.25, 0.75}, {1, 0, 1, 1, 0},      {0, 1, 0.5, 0.5, 0.5},
                        {1, 1, 0.6, 0.6, 1},      {-2, 3, 0.2, 0.2, -1}, {0, 0, 0.7, 0.7, 0}};
  for (const Case& k : cases) {
    const int a = joint(0, 0), b = joint(1, 0);
    joints[a].position.z = k.z1;
    joints[b].position.z = k.z2;
    const int e = edges.make_line_edge(a, b, tol, BString());
    const DPoint3 p = edges[e].point_at_length(k.s);
    EXPECT_NEAR(p.x, k.x, 1e-14) << k.z1 << " " << k.z2 << " " << k.s;
    EXPECT_NEAR(p.y, 0, 1e-14) << k.z1 << " " << k.z2 << " " << k.s;
    EXPECT_NEAR(p.z, k.z, 1e-14) << k.z1 << " " << k.z2 << " " << k.s;
    EXPECT_NEAR(edges[e].length_at(p), k.s, 1e-14) << k.z1 << " " << k.z2 << " " << k.s;
  }
  const int a = joint(2, 2), b = joint(3, 3);
  // Moving the second joint directly above the first leaves a plane length of 0, so a fraction of
  // it cannot be formed; the length 1 must be measured along the 3D segment of length 4.
  joints[b].position = {2, 2, 4};
  const int up = edges.new_edge(a, b, BString());
  edges[up].type = line_edge;
  const DPoint3 p = edges[up].point_at_length(1);
  EXPECT_NEAR(p.z, 1, 1e-14);
}

TEST_F(Geometry, CircleLengthRoundTripsBeyondAQuarterTurnBothWays) {
  // Counter-clockwise 270 degrees about (1, 1) radius 2, then the same circle clockwise.
  const DPoint3 c{1, 1, 0};
  const int ccw = edges.make_arc_edge(joint(3, 1), 0, 0, 3, c, 0, 1.5 * pi, tol, where, BString());
  // A negative sweep runs clockwise: from the top of the circle, 135 degrees back to -45 degrees,
  // a length of 1.5 pi at radius 2.
  const int cw = edges.make_arc_edge(joint(1, 3), 0, 0, 3, c, 0, -0.75 * pi, tol, where, BString());
  struct Case { int e; double s, x, y; };
  const double r = std::sqrt(2.0);
  // A length s turns the radius by s / 2, so 2.5 pi on the first arc is 225 degrees, at (1 - r, 1
  // - r). Its length is 3 pi, so 4 pi stays at the end (1, -1).
  const Case cases[] = {{ccw, 0, 3, 1},       {ccw, pi, 1, 3},          {ccw, 2 * pi, -1, 1},
                        {ccw, 2.5 * pi, 1 - r, 1 - r}, {ccw, 3 * pi, 1, -1}, {ccw, 4 * pi, 1, -1},
                        {cw, 0, 1, 3},        {cw, pi, 3, 1},           {cw, 1.5 * pi, 1 + r, 1 - r}};
  for (const Case& k : cases) {
    const Edge& x = edges[k.e];
    const DPoint3 p = x.point_at_length(k.s);
    EXPECT_NEAR(p.x, k.x, 1e-13) << k.e << " " << k.s;
    EXPECT_NEAR(p.y, k.y, 1e-13) << k.e << " " << k.s;
    // Lengths past the end come back as the edge's own length, because the point was already held
    // there.
    EXPECT_NEAR(x.length_at(p), std::min(k.s, x.length), 1e-13) << k.e << " " << k.s;
  }
  // A point just before the start counts as a little negative, not nearly a full turn.
  EXPECT_NEAR(edges[ccw].length_at({1 + 2 * std::cos(-0.01), 1 + 2 * std::sin(-0.01), 0}), -0.02,
              1e-13);
}

TEST_F(Geometry, CurvesWithoutPlaneGeometryRaiseInternalErrors) {
  struct Case { int type; const char *point, *length, *project, *distance; };
  // An empty text means that no error is expected: distance accepts the vertical and axis-circle
  // types and refuses the bad one.
  const Case cases[] = {
      {vline_edge, "BAD CURVE TYPE", "BAD EDGE SHAPE", "ILLEGAL CURVE TYPE", ""},
      {bad_edge, "BAD CURVE TYPE", "BAD EDGE SHAPE", "ILLEGAL CURVE TYPE", "ILLEGAL SHAPE"},
      {arc3_edge, "BAD CURVE TYPE", "BAD EDGE SHAPE", "ILLEGAL CURVE TYPE", ""},
  };
  auto text = [](const char* m) { return *m ? "Error: " + std::string(m) + "\n" : std::string(); };
  for (const Case& k : cases) {
    const int e = edges.new_edge(joint(0, 0), joint(1, 0), BString());
    // Setting the type by hand reaches the type checks without building real geometry for each
    // kind.
    edges[e].type = k.type;
    DPoint3 p{0.5, 1, 0}, out;
    EXPECT_EQ(raised([&] { edges[e].point_at_length(0); }), text(k.point)) << k.type;
    EXPECT_EQ(raised([&] { edges[e].length_at(p); }), text(k.length)) << k.type;
    EXPECT_EQ(raised([&] { edges[e].project_to_curve(p); }), text(k.project)) << k.type;
    EXPECT_EQ(raised([&] { edges[e].distance(p, out, 1e-6); }), text(k.distance)) << k.type;
  }
}

TEST_F(Geometry, ProjectionPutsPointsOnEveryPlaneCurve) {
  const int line = edges.make_line_edge(joint(0, 1), joint(2, 3), tol, BString());
  DPoint3 p{2, 0, 0};
  edges[line].project_to_curve(p);
  // The line is y = x + 1, and the foot of the perpendicular from (2, 0) is (0.5, 1.5).
  EXPECT_NEAR(p.x, 0.5, 1e-14);
  EXPECT_NEAR(p.y, 1.5, 1e-14);
  const int circle = edges.make_arc_edge(joint(3, 0), joint(0, 3), 0, 1, {0, 0, 0}, 0, 0, tol, where,
                                         BString());
  DPoint3 q{1, 1, 0};
  edges[circle].project_to_curve(q);
  EXPECT_NEAR(q.x, 3 / std::sqrt(2.0), 1e-14);
  // The ellipse of radii 2 and 1 about (1, 1), tilted by 30 degrees.
  const double c = std::cos(pi / 6), w = std::sin(pi / 6);
  // The joints are the ends of the long and short half axes, turned by 30 degrees and shifted to
  // the centre, so they determine radii 2 and 1.
  const int ell = edges.make_arc_edge(joint(1 + 2 * c, 1 + 2 * w), joint(1 - w, 1 + c), 0, 1,
                                      {1, 1, 0}, 0, 30, tol, where, BString());
  ASSERT_EQ(edges[ell].type, erc_edge);
  DPoint3 r{3, 3, 0};
  edges[ell].project_to_curve(r);
  // Turns the result back into the ellipse's own axes, where the plain equation applies. This
  // proves that the point is on the curve, not that it is the nearest one.
  const double u = (r.x - 1) * c + (r.y - 1) * w, v = (r.y - 1) * c - (r.x - 1) * w;
  EXPECT_NEAR(u * u / 4 + v * v, 1, 1e-14);
}

TEST_F(Geometry, EllipseEdgePointsAndLengthsRoundTrip) {
  // A quarter of the ellipse x^2/4 + y^2 = 1, clockwise from (0, 1) to (2, 0).
  const int e = edges.make_arc_edge(joint(0, 1), joint(2, 0), 0, 1, {0, 0, 0}, 0, 0, tol, where,
                                    BString());
  const Edge& x = edges[e];
  ASSERT_EQ(x.type, erc_edge);
  EXPECT_LT(x.arc.sweep, 0);
  EXPECT_NEAR(x.length, 2.422112055137, 1e-9);  // a quarter of the perimeter (fine quadrature)
  for (double s : {0.0, 0.7, 1.5, x.length}) {
    const DPoint3 p = x.point_at_length(s);
    EXPECT_NEAR(p.x * p.x / 4 + p.y * p.y, 1, 1e-14) << s;
    // The tolerance is far looser than for the point itself: points satisfy the ellipse equation
    // to rounding, while arc length on an ellipse has no elementary formula.
    EXPECT_NEAR(x.length_at(p), s, 1e-6) << s;
  }
  const DPoint3 end = x.point_at_length(x.length + 5);
  EXPECT_NEAR(end.x, 2, 1e-6);
  // At the end of the long axis the radius of curvature is b^2 / a = 1 / 2.
  EXPECT_NEAR(x.radius_at({2, 0, 0}), 0.5, 1e-14);
}

TEST_F(Geometry, DistancesToLinesAndArcs) {
  const int line = edges.make_line_edge(joint(0, 0), joint(2, 0), tol, BString());
  const int arc = edges.make_arc_edge(joint(1, 0), joint(0, 1), 0, 1, {0, 0, 0}, 0, 0, tol, where,
                                      BString());
  struct Case { int e; DPoint3 p; double d, x, y; };
  // Beyond the ends of the line the nearer joint counts: (-3, 4) is 5 from (0, 0), and (5, -4) is
  // 5 from (2, 0).
  const Case cases[] = {
      {line, {1, 3, 0}, 3, 1, 0},      {line, {-3, 4, 0}, 5, 0, 0},      {line, {5, -4, 0}, 5, 2, 0},
      {arc, {2, 2, 0}, std::sqrt(8.0) - 1, std::sqrt(0.5), std::sqrt(0.5)},
      {arc, {0, -3, 0}, std::sqrt(10.0), 1, 0},  // outside the sweep: the nearer end
      {arc, {0, 0, 0}, 1, 0, 1},                 // at the centre: the end joint (not strictly nearer)
  };
  for (const Case& k : cases) {
    DPoint3 out;
    EXPECT_NEAR(edges[k.e].distance(k.p, out, 1e-9), k.d, 1e-14) << k.e;
    EXPECT_NEAR(out.x, k.x, 1e-14) << k.e;
    EXPECT_NEAR(out.y, k.y, 1e-14) << k.e;
  }
}

TEST_F(Geometry, FeatureTableLookupsInterpolateAndHoldTheLastValue) {
  const int e = edges.make_line_edge(joint(0, 0), joint(4, 0), tol, BString());
  Edge& x = edges[e];
  // The three tables run in parallel, with distances rising: spacing 1, 3 and 5 at lengths 0, 2
  // and 4.
  for (double d : {0.0, 2.0, 4.0}) {
    x.feature_D.push(d);
    x.feature_S.push(1 + d);
    x.feature_points.push(DPoint3{d, 0, 0});
  }
  // Halfway between the first two entries, 1 + (3 - 1) / 2 = 2; length 9 is past the table and
  // keeps the last value 5.
  EXPECT_EQ(x.feature_spacing(1), 2);
  EXPECT_EQ(x.feature_spacing(9), 5);
  // The point is first turned into its length along the edge, 3, which lies midway between
  // spacings 3 and 5.
  EXPECT_EQ(x.spacing_at({3, 0, 0}), 4);
  DPoint3 out;
  EXPECT_EQ(x.nearest_feature({1, 0, 0}, out), 2);
  EXPECT_EQ(out.x, 1);
}

TEST_F(Geometry, VerticalEdgesMoveAlongZOnlyWhenTrulyVertical) {
  const int a = joints.add_joint({1, 2, 0}, 0), b = joints.add_joint({1, 2, 4}, 0);
  const int c = joints.add_joint({3, 2, 4}, 0);
  // These joints have no axis, so the null metric is accepted.
  const int up = edges.make_vline_edge(a, b, tol, BString(), nullptr);
  const int slant = edges.make_vline_edge(a, c, tol, BString(), nullptr);
  EXPECT_EQ(edges[up].type, vline_edge);
  EXPECT_EQ(edges[up].length, 4);
  EXPECT_EQ(edges.make_vline_edge(b, a, tol, BString(), nullptr), -up);
  DPoint3 p;
  edges[up].point_at_length3(p, 1);
  EXPECT_EQ(p.z, 1);
  // p still holds z = 1 from the vertical edge. Reading 0 afterwards shows that it is overwritten
  // with the start joint (1, 2, 0), not left alone or moved along the slant.
  edges[slant].point_at_length3(p, 1);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.z, 0);
}

}  // namespace
