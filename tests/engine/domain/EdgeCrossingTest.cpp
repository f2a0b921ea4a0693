// Crossing tests of edges: rays that locate points (joints counted once, tangents), segments
// against lines, circles and tilted ellipses, and edges against edges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/CurveFixture.h"
#include "vector/BVector.h"

namespace {

constexpr double pi = std::numbers::pi;

struct Crossing : CurveFixture {
  BVector marks;
  void clear_marks() {
    marks.resize(joints.count, -1);
    for (int j = 1; j <= joints.count; ++j) marks[j] = 0;
  }
};

TEST_F(Crossing, ARayThroughAJointSharedByTwoLinesCountsOnce) {
  const int a = joint(0, 0), b = joint(1, 1), c = joint(0, 2);
  const int e1 = edges.make_line_edge(a, b, tol, BString());
  const int e2 = edges.make_line_edge(b, c, tol, BString());
  clear_marks();
  const DPoint3 p{3, 1, 0};
  EXPECT_EQ(edges[e1].ray_cross(p, marks), 1);
  EXPECT_EQ(edges[e2].ray_cross(p, marks), -1);
  clear_marks();
  EXPECT_EQ(edges[e1].ray_cross({0.5, 1, 0}, marks), -1);  // the joint is right of the point
  EXPECT_EQ(edges[e1].ray_cross({1, 1, 0}, marks), 0);     // at the joint
  EXPECT_EQ(edges[e1].ray_cross({0.25, 0.5, 0}, marks), -1);
  EXPECT_EQ(edges[e1].ray_cross({0.75, 0.5, 0}, marks), 1);
  EXPECT_EQ(edges[e1].ray_cross({0.5, 0.5, 0}, marks), 0);
  EXPECT_EQ(edges[e1].ray_cross({5, 3, 0}, marks), -1);
}

// A ray through the joint of two edges, one of them or both splines (here straight ones),
// crosses the boundary once where the path passes through the joint and not at all (or twice)
// where it only touches, whichever edge is asked first.
TEST_F(Crossing, ARayThroughASplineJointCountsByTheSidesOfThePath) {
  const struct {
    const char* name;
    double before, after;  // the y of the path's points before and after the joint (1, 0)
    bool first_spline, second_spline;
    bool crosses;
  } cases[] = {
      {"two splines passing up", -1, 1, true, true, true},
      {"two splines passing down", 1, -1, true, true, true},
      {"two splines touching from below", -1, -1, true, true, false},
      {"two splines touching from above", 1, 1, true, true, false},
      {"a line then a spline passing up", -1, 1, false, true, true},
      {"a line then a spline passing down", 1, -1, false, true, true},
      {"a spline then a line passing up", -1, 1, true, false, true},
      {"a spline then a line passing down", 1, -1, true, false, true},
  };
  for (const auto& c : cases) {
    const int a = joint(0, c.before), b = joint(1, 0), z = joint(0, c.after);
    auto make = [&](int from, int to, bool spline) {
      const int e = spline ? edges.new_edge(from, to, BString()) : edges.make_line_edge(from, to, tol, BString());
      if (spline) {
        const DPoint3 &p = joints[from].position, &q = joints[to].position;
        edges[e].type = cubic_edge;
        edges[e].length = std::hypot(q.x - p.x, q.y - p.y);
        edges[e].spline.set(p.x, p.y, q.x, q.y, 0, 0, 0, 0, edges[e].length);
      }
      return e;
    };
    const int e1 = make(a, b, c.first_spline), e2 = make(b, z, c.second_spline);
    for (bool reversed : {false, true}) {
      clear_marks();
      int crossings = 0;
      for (int e : reversed ? std::vector<int>{e2, e1} : std::vector<int>{e1, e2})
        crossings += edges[e].ray_cross({3, 0, 0}, marks) > 0;
      EXPECT_EQ(crossings % 2 == 1, c.crosses) << c.name << (reversed ? ", second edge first" : "");
    }
    clear_marks();
    EXPECT_EQ(edges[e2].ray_cross({1, 0, 0}, marks), 0) << c.name << ": the point at the joint";
  }
}

TEST_F(Crossing, ARayTangentToACircleTopOnlyHitsAtTheTangentPoint) {
  // The upper half circle of radius 1 about the origin, from (1, 0) to (-1, 0).
  const int e = edges.make_arc_edge(joint(1, 0), joint(-1, 0), 0, 3, {0, 0, 0}, 0, pi, tol, where,
                                    BString());
  clear_marks();
  EXPECT_EQ(edges[e].ray_cross({3, 1, 0}, marks), -1);
  EXPECT_EQ(edges[e].ray_cross({0, 1, 0}, marks), 0);
  EXPECT_EQ(edges[e].ray_cross({3, 0.5, 0}, marks), -1);  // through both sides of the arc
  EXPECT_EQ(edges[e].ray_cross({0, 0.5, 0}, marks), 1);   // one side left of the point
  EXPECT_EQ(edges[e].ray_cross({0, -0.5, 0}, marks), -1); // the lower half is not the edge
  EXPECT_EQ(edges[e].ray_cross({0, 2, 0}, marks), -1);
}

TEST_F(Crossing, ARayAgainstATiltedEllipseEdge) {
  // The ellipse of radii 2 and 1 tilted by 90 degrees (its long axis along y), the quarter
  // from (0, -2) to (1, 0).
  const int e = edges.make_arc_edge(joint(0, -2), joint(1, 0), 0, 1, {0, 0, 0}, 0, 90, tol, where,
                                    BString());
  ASSERT_EQ(edges[e].type, erc_edge);
  clear_marks();
  EXPECT_EQ(edges[e].ray_cross({3, 0, 0}, marks), 1);
  EXPECT_EQ(edges[e].ray_cross({0.5, 0, 0}, marks), -1);
  EXPECT_EQ(edges[e].ray_cross({1, 0, 0}, marks), 0);
  EXPECT_EQ(edges[e].ray_cross({3, 3, 0}, marks), -1);
}

TEST_F(Crossing, SegmentsAgainstLinesAndCircles) {
  const int line = edges.make_line_edge(joint(0, 0), joint(2, 2), tol, BString());
  DPoint2Vector& w = edges.work;
  EXPECT_EQ(edges[line].cross_segment(w, {0, 2}, {2, 0}, 1e-9), 1);
  EXPECT_NEAR(w[1].x, 1, 1e-14);
  EXPECT_EQ(edges[line].cross_segment(w, {3, 2}, {5, 0}, 1e-9), 0);
  EXPECT_EQ(w.length, 0);
  EXPECT_EQ(edges[line].cross_segment(w, {1, 1}, {1, 1}, 1e-9), 0);
  // The upper half of the unit circle, crossed twice by y = 0.5; the crossing nearer to the
  // start joint (1, 0) comes first.
  const int arc = edges.make_arc_edge(joint(1, 0), joint(-1, 0), 0, 3, {0, 0, 0}, 0, pi, tol, where,
                                      BString());
  EXPECT_EQ(edges[arc].cross_segment(w, {-3, 0.5}, {3, 0.5}, 1e-9), 2);
  EXPECT_NEAR(w[1].x, std::sqrt(0.75), 1e-14);
  EXPECT_NEAR(w[2].x, -std::sqrt(0.75), 1e-14);
  EXPECT_EQ(edges[arc].cross_segment(w, {-3, -0.5}, {3, -0.5}, 1e-9), 0);
}

TEST_F(Crossing, SegmentsCrossTiltedEllipsesWhereTheTiltedCurveIs) {
  const double c = std::cos(pi / 6), s = std::sin(pi / 6);
  // A quarter of the ellipse of radii 2 and 1 tilted by 30 degrees, vertex to vertex.
  const int e = edges.make_arc_edge(joint(2 * c, 2 * s), joint(-s, c), 0, 1, {0, 0, 0}, 0, 30, tol,
                                    where, BString());
  ASSERT_EQ(edges[e].type, erc_edge);
  DPoint2Vector& w = edges.work;
  ASSERT_EQ(edges[e].cross_segment(w, {0, 0}, {0, 3}, 1e-9), 1);
  const double x = w[1].x, y = w[1].y;
  const double u = x * c + y * s, v = y * c - x * s;
  EXPECT_NEAR(u * u / 4 + v * v, 1, 1e-13);
  EXPECT_NEAR(x, 0, 1e-14);
}

TEST_F(Crossing, ALineThroughACircleArcIntersectsIt) {
  const int arc = edges.make_arc_edge(joint(1, 0), joint(-1, 0), 0, 3, {0, 0, 0}, 0, pi, tol, where,
                                      BString());
  const int line = edges.make_line_edge(joint(0.3, -1), joint(0.3, 2), tol, BString());
  DPoint2Vector& w = edges.work;
  ASSERT_EQ(edges[arc].intersect(w, edges[line], 1e-6), 1);
  EXPECT_NEAR(w[1].x, 0.3, 1e-12);
  EXPECT_NEAR(w[1].y, std::sqrt(0.91), 1e-12);
  const int away = edges.make_line_edge(joint(3, -1), joint(3, 2), tol, BString());
  EXPECT_EQ(edges[arc].intersect(w, edges[away], 1e-6), 0);
}

// Records what an edge drawing asks of its canvas.
struct Canvas {
  int lines = 0;
  DPoint3 first_from, last_to;
  std::string text;
  DPoint3 text_at;
  void line3d(const DPoint3& a, const DPoint3& b) {
    if (lines++ == 0) first_from = a;
    last_to = b;
  }
  void text3d(const DPoint3& p, const char* t) {
    text = t;
    text_at = p;
  }
};

TEST_F(Crossing, DrawingAnEdgeJoinsTwentyOnePointsAndLabelsItsMiddle) {
  const int e = edges.make_line_edge(joint(0, 0), joint(20.01, 0), tol, BString());
  Canvas canvas;
  edges[e].draw_edge(canvas, 7);
  EXPECT_EQ(canvas.lines, 21);
  EXPECT_EQ(canvas.first_from.x, 0);
  EXPECT_NEAR(canvas.last_to.x, 20, 1e-12);
  EXPECT_EQ(canvas.text, "e7");
  EXPECT_NEAR(canvas.text_at.x, 10.005, 1e-12);
  Canvas unlabelled;
  edges[e].draw_edge(unlabelled, 0);
  EXPECT_EQ(unlabelled.text, "");
  Canvas none;
  const int zero = edges.make_line_edge(joint(5, 5), joint(5, 5), tol, BString());
  edges[zero].draw_edge(none, 3);
  EXPECT_EQ(none.lines, 0);
  EXPECT_EQ(none.text, "");
}

}  // namespace
