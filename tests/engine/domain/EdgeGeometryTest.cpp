// Edge geometry of lines and circles: point at a length, length at a point, both ways round
// and beyond a quarter turn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/CurveFixture.h"
#include "support/Raised.h"

namespace {

constexpr double pi = std::numbers::pi;

using Geometry = CurveFixture;

TEST_F(Geometry, LinePointsAndLengthsAreLimitedToTheEdge) {
  const int e = edges.make_line_edge(joint(1, 1), joint(4, 5), tol, BString());
  struct Case { double s, x, y; };
  const Case cases[] = {{0, 1, 1}, {2.5, 2.5, 3}, {5, 4, 5}, {7, 4, 5}, {-1, 1, 1}};
  for (const Case& k : cases) {
    const DPoint3 p = edges[e].point_at_length(k.s);
    EXPECT_NEAR(p.x, k.x, 1e-14) << k.s;
    EXPECT_NEAR(p.y, k.y, 1e-14) << k.s;
  }
  EXPECT_NEAR(edges[e].length_at({2.5, 3, 0}), 2.5, 1e-14);
}

TEST_F(Geometry, CircleLengthRoundTripsBeyondAQuarterTurnBothWays) {
  // Counter-clockwise 270 degrees about (1, 1) radius 2, then the same circle clockwise.
  const DPoint3 c{1, 1, 0};
  const int ccw = edges.make_arc_edge(joint(3, 1), 0, 0, 3, c, 0, 1.5 * pi, tol, where, BString());
  const int cw = edges.make_arc_edge(joint(1, 3), 0, 0, 3, c, 0, -0.75 * pi, tol, where, BString());
  struct Case { int e; double s, x, y; };
  const double r = std::sqrt(2.0);
  const Case cases[] = {{ccw, 0, 3, 1},       {ccw, pi, 1, 3},          {ccw, 2 * pi, -1, 1},
                        {ccw, 2.5 * pi, 1 - r, 1 - r}, {ccw, 3 * pi, 1, -1}, {ccw, 4 * pi, 1, -1},
                        {cw, 0, 1, 3},        {cw, pi, 3, 1},           {cw, 1.5 * pi, 1 + r, 1 - r}};
  for (const Case& k : cases) {
    const Edge& x = edges[k.e];
    const DPoint3 p = x.point_at_length(k.s);
    EXPECT_NEAR(p.x, k.x, 1e-13) << k.e << " " << k.s;
    EXPECT_NEAR(p.y, k.y, 1e-13) << k.e << " " << k.s;
    EXPECT_NEAR(x.length_at(p), std::min(k.s, x.length), 1e-13) << k.e << " " << k.s;
  }
  // A point just before the start counts as a little negative, not nearly a full turn.
  EXPECT_NEAR(edges[ccw].length_at({1 + 2 * std::cos(-0.01), 1 + 2 * std::sin(-0.01), 0}), -0.02,
              1e-13);
}

TEST_F(Geometry, OtherCurvesRaise) {
  const int e = edges.new_edge(joint(0, 0), joint(1, 0), BString());
  edges[e].type = implicit_edge;
  EXPECT_EQ(raised([&] { edges[e].point_at_length(0); }), "Error: Edge Curve Points Not Available\n");
  EXPECT_EQ(raised([&] { edges[e].length_at({}); }), "Error: BAD EDGE SHAPE\n");
}

}  // namespace
