// Spline edge face functions through the evaluator: the signed distance from the edge's cubic
// on and off the curve, the unit normal, and an edge that is not a spline.
#include "eval/SplineFace.h"

#include <gtest/gtest.h>

#include <cmath>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"
#include "support/ValueBench.h"

using namespace treeop;

namespace {

struct SplineBench : ValueBench {
  Domain domain;
  EdgeList edges;
  SplineBench() {
    domain.edges = &edges;
    slot->domain = &domain;
    if (!ev.point) ev.point = &ev.cell->point;
    // Edge 1: the straight cubic from (0,0) to (2,0) over parameter length 4 (|dP/du| = 1/2).
    int k = edges.add();
    edges[k].type = cubic_edge;
    edges[k].spline.set(0, 0, 2, 0, 0, 0, 0, 0, 4);
    // Edge 2: a bent cubic from (0,0) to (1,1).
    k = edges.add();
    edges[k].type = cubic_edge;
    edges[k].spline.set(0, 0, 1, 1, 0, 0, 3, -2, 1.5);
    // Edge 3: a line.
    k = edges.add();
    edges[k].type = line_edge;
  }
  ~SplineBench() { slot->domain = nullptr; }
  double f(int edge, double x, double y) {
    ev.place_point(DPoint3{x, y, 0});
    tb::Owned t(tb::leaf(cubicf, edge));
    return ev.eval(t.t);
  }
  DPoint3 g(int edge, double x, double y) {
    ev.place_point(DPoint3{x, y, 0});
    tb::Owned t(ValueBench::of(tb::leaf(cubicg, edge), Tree::Vector));
    DPoint3 out;
    EXPECT_EQ(ev.eval_vec(out, t.t), Tree::Vector);
    return out;
  }
};

}  // namespace

TEST(SplineFaceTest, DistanceAndNormalOfAStraightSpline) {
  SplineBench b;
  struct Case {
    double x, y, distance;
  } cases[] = {{1, 0.5, 0.5}, {1, -0.25, -0.25}, {0.5, 0, 0}, {1.5, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_NEAR(b.f(1, c.x, c.y), c.distance, 1e-12) << c.x << "," << c.y;
    const DPoint3 n = b.g(1, c.x, c.y);
    EXPECT_NEAR(n.x, 0, 1e-12);
    EXPECT_NEAR(n.y, -1, 1e-12);
    EXPECT_EQ(n.z, 0);
  }
}

// Points on the bent curve have distance 0; points a step d along the unit normal there have
// distance -d (the normal points to the right of travel, where distances are negative).
TEST(SplineFaceTest, DistanceOnAndOffABentSpline) {
  SplineBench b;
  const SplineSegment& s = b.edges[2].spline;
  for (double u : {0.3, 0.75, 1.2}) {
    const DPoint2 p = s.point_at(u), t = s.tangent_at(u);
    const double l = std::hypot(t.x, t.y);
    EXPECT_NEAR(b.f(2, p.x, p.y), 0, 1e-12) << u;
    for (double d : {0.01, -0.02}) {
      const double x = p.x + d * t.y / l, y = p.y - d * t.x / l;
      EXPECT_NEAR(b.f(2, x, y), -d, 1e-12) << u << " " << d;
      const DPoint3 n = b.g(2, x, y);
      EXPECT_NEAR(n.x, t.y / l, 1e-9) << u;
      EXPECT_NEAR(n.y, -t.x / l, 1e-9) << u;
      EXPECT_NEAR(std::hypot(n.x, n.y), 1, 1e-14);
    }
  }
}

TEST(SplineFaceTest, AnEdgeThatIsNoSplineIsAnError) {
  SplineBench b;
  EXPECT_EQ(raised([&] { b.f(3, 0, 0); }), "Error: Spline edge 3 is not defined\n");
  EXPECT_EQ(raised([&] { b.g(9, 0, 0); }), "Error: Spline edge 9 is not defined\n");
}
