// Implicit edges traced from equations: lengths of known curves, the level taken at the start
// joint, reuse, pieces and re-traces sharing their trees, and the located errors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The symbolic fixture first: its evaluator names operators that geometry headers also name.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"
#include "support/CurveFixture.h"
#include "support/Raised.h"

namespace {

constexpr double pi = std::numbers::pi;
using namespace tb;


struct Implicit : CurveFixture {
  SymbolicFixture symbolic;
  PointEvaluator ev;
  void SetUp() override {
    CurveFixture::SetUp();
    edges.problem = &symbolic.problem;
    edges.evaluator = &ev;
    tol.gridlock = 1e-6;
  }
  // x^2 + y^2 - r2
  static Tree* circle(double r2) {
    return sub(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))), num(r2));
  }
  int located(int j, int line) {
    joints[j].where.start_line = line;
    return j;
  }
};

TEST_F(Implicit, AQuarterCircleTracedEitherWay) {
  const int a = joint(1, 0), b = joint(0, 1);
  const int ccw = edges.make_implicit_edge(a, b, circle(1), 4, tol, BString("arc"));
  EXPECT_EQ(edges[ccw].type, implicit_edge);
  EXPECT_TRUE(edges[ccw].flags & edge_curve);
  EXPECT_NEAR(edges[ccw].length, pi / 2, 1e-4 * pi / 2);
  EXPECT_NEAR(edges[ccw].box[3], 1, 1e-9);
  // Going down (code 8) from (1, 0) runs clockwise, three quarters round.
  const int c = joint(1, 0), d = joint(0, 1);
  const int cw = edges.make_implicit_edge(c, d, circle(1), 8, tol, BString());
  EXPECT_NEAR(edges[cw].length, 1.5 * pi, 1e-4 * 1.5 * pi);
  const DPoint3 p = edges[ccw].point_at_length(pi / 4);
  // Points come from the traced polyline (a few points per quarter turn), moved towards the
  // curve by one Newton step.
  EXPECT_NEAR(p.x * p.x + p.y * p.y, 1, 1e-2);
  EXPECT_NEAR(p.x, std::sqrt(0.5), 1e-2);
  EXPECT_NEAR(edges[ccw].length_at(p), pi / 4, 1e-2);
}

TEST_F(Implicit, AnEqualCurveBetweenTheSameJointsIsReused) {
  const int a = joint(1, 0), b = joint(0, 1);
  const int e = edges.make_implicit_edge(a, b, circle(1), 4, tol, BString("one"));
  EXPECT_EQ(edges.make_implicit_edge(b, a, circle(1), 2, tol, BString("two")), -e);
  EXPECT_EQ(edges.count, 1);
  EXPECT_EQ(edges[e].names.length(), 2);
  const int other = edges.make_implicit_edge(a, b, circle(1.0), 4, tol, BString());
  EXPECT_EQ(other, e);
}

TEST_F(Implicit, TheLevelComesFromTheStartJointForCurveModes) {
  // x^2 + y^2 = 4 through (2, 0): F = x^2 + y^2 with the level taken there.
  const int e = edges.make_implicit_edge(joint(2, 0), joint(-2, 0), circle(0), 4 | 32, tol,
                                         BString());
  EXPECT_NEAR(edges[e].implicit.trace.level, 4, 1e-15);
  EXPECT_NEAR(edges[e].length, 2 * pi, 1e-4 * 2 * pi);
}

TEST_F(Implicit, PointsOffTheCurveAndSingularStartsAreLocatedErrors) {
  const int off = located(joint(1.5, 0), 4), on = located(joint(0, 1), 9);
  EXPECT_EQ(raised([&] { edges.make_implicit_edge(off, on, circle(1), 4, tol, BString()); }),
            "category 100: Line 4 Col 0: Start point is not on the curve.");
  const int s = located(joint(1, 0), 5), bad_end = located(joint(0, 2), 6);
  EXPECT_EQ(raised([&] { edges.make_implicit_edge(s, bad_end, circle(1), 4, tol, BString()); }),
            "category 100: Line 6 Col 0: End point is not on the curve.");
  const int centre = located(joint(0, 0), 7);
  EXPECT_EQ(raised([&] { edges.make_implicit_edge(centre, on, circle(0), 4 | 16, tol, BString()); }),
            "category 100: Line 7 Col 0: Cannot follow curve from a singularity.\n"
            "(Function and its derivatives are all zero)");
}

TEST_F(Implicit, ATraceThatNeverMeetsItsEndJointIsRefusedThere) {
  // x^2 = 1: the start lies on the line x = 1, the end on the other line x = -1.
  Tree* F = sub(mul(coord(1), coord(1)), num(1));
  const int a = joint(1, 0), b = located(joint(-1, 0), 12);
  EXPECT_EQ(raised([&] { edges.make_implicit_edge(a, b, F, 4, tol, BString()); }),
            "category 100: Line 12 Col 0: Curve tracing did not reach the end point.");
}

TEST_F(Implicit, PiecesShareTheTreesAndTheirLengthsAddUp) {
  const int a = joint(1, 0), b = joint(-1, 0);
  const int whole = edges.make_implicit_edge(a, b, circle(1), 4, tol, BString("ring"));
  const int m = joint(0, 1);
  const int first = edges.segment_implicit_edge(a, m, whole);
  const int second = edges.segment_implicit_edge(m, b, whole);
  EXPECT_EQ(edges[first].implicit.trees, edges[whole].implicit.trees);
  EXPECT_EQ(edges[first].names.length(), 1);
  EXPECT_NEAR(edges[first].length + edges[second].length, edges[whole].length, 5e-4);
  EXPECT_NEAR(edges[first].length, pi / 2, 1e-4);
  EXPECT_EQ(edges.segment_implicit_edge(m, a, whole), -first);
  // Re-traced from a later start joint, the whole edge is a quarter shorter.
  EXPECT_NEAR(edges.remake_icurve(edges[whole].implicit, m, b), pi / 2, 1e-4);
}

}  // namespace
