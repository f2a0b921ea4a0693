// Points pushed onto surfaces, spline chains, and fillets and bevels at corners.
// The symbolic fixture first: its evaluator names operators that geometry headers also name.
#include "support/SymbolicFixture.h"
#include "support/PointEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/DialogRecord.h"
#include "support/PolygonDomain.h"
#include "support/Raised.h"
#include "symbolic/Metric.h"

namespace {

using namespace tb;
constexpr double pi = std::numbers::pi;


struct Shapes : ::testing::Test {
  PolygonDomain d;
  PointEvaluator ev;
  // The corner path (0,-5) -> corner -> (5,0) with a connector edge between the corner's two
  // joints flagged as fillet or bevel of size a; returns the connector.
  int corner(uint32_t flag, double a, double ex = 5, double ey = 0) { return corner_in(d, flag, a, ex, ey); }
  static int corner_in(PolygonDomain& d, uint32_t flag, double a, double ex, double ey) {
    const int p = d.joints.add_joint({0, -5, 0}, 0), A = d.joints.add_joint({0, 0, 0}, 0);
    const int B = d.joints.add_joint({0, 0, 0}, 0), q = d.joints.add_joint({ex, ey, 0}, 0);
    d.edges.make_line_edge(p, A, d.domain.tolerances, BString());
    const int c = d.edges.new_edge(A, B, BString());
    d.edges[c].flags |= flag;
    d.edges[c].arc.radii.x = a;
    d.edges.make_line_edge(B, q, d.domain.tolerances, BString());
    return c;
  }
};

TEST_F(Shapes, PushToAFlatSurfaceBracketsThenLandsOnIt) {
  Tree* F = sub(coord(3), num(1));
  Tree* G = Tree::make(0.0, 0.0, 1.0);
  // The bisection narrows the bracket to 1e-7 of the scale; the chord across it ends on the
  // plane to round-off, so that nodes of a flat sheet lie exactly at its height.
  for (double scale : {1.0, 100.0}) {
    DPoint3 p{0, 0, 0};
    d.domain.push_to_surface(p, F, G, &ev, scale);
    EXPECT_NEAR(p.z, 1, 1e-14) << scale;
    EXPECT_EQ(p.x, 0);
  }
  // A tilted plane z = 0.5 + 0.3 x + 0.2 y: the push runs along its normal and ends on it.
  Tree* T = sub(sub(sub(coord(3), num(0.5)), mul(num(0.3), coord(1))), mul(num(0.2), coord(2)));
  Tree* N = Tree::make(-0.3, -0.2, 1.0);
  for (const DPoint3& start : {DPoint3{0.2, 0.7, 0}, DPoint3{0.4, 0.1, 1}}) {
    DPoint3 p = start;
    d.domain.push_to_surface(p, T, N, &ev, 1.0);
    EXPECT_NEAR(p.z - 0.5 - 0.3 * p.x - 0.2 * p.y, 0, 1e-14) << start.x;
    // Along the normal: the move is parallel to (-0.3, -0.2, 1).
    EXPECT_NEAR((p.x - start.x) / (p.z - start.z), -0.3, 1e-9) << start.x;
    EXPECT_NEAR((p.y - start.y) / (p.z - start.z), -0.2, 1e-9) << start.x;
  }
  Free_Tree(&T);
  Free_Tree(&N);
  // A tiny scale finds no sign change within 13 tries: the vertical correction lands exactly.
  DPoint3 p{0, 0, 0};
  d.domain.push_to_surface(p, F, G, &ev, 1e-6);
  EXPECT_NEAR(p.z, 1, 1e-13);
  EXPECT_EQ(raised([&] { d.domain.push_to_surface(p, F, F, &ev, 1); }), "Error: Bad Gradient\n");
  Free_Tree(&F);
  Free_Tree(&G);
}

TEST_F(Shapes, AGradientThatCannotBeEvaluatedIsReportedAfterBoundedRetries) {
  Tree* F = sub(coord(3), num(1));
  // (-1)^0.5 is not a number anywhere.
  Tree* G = Tree::make(num(0), num(0), tb::bin(treeop::powerop, num(-1), num(0.5)));
  DPoint3 p{0, 0, 0};
  EXPECT_EQ(raised([&] { d.domain.push_to_surface(p, F, G, &ev, 1); }),
            "Error: Surface gradient is not computable\nnear (0,0,0)\n");
  Free_Tree(&F);
  Free_Tree(&G);
}

TEST_F(Shapes, AFilletAtARightAngleIsAQuarterCircleInsideTheCorner) {
  const int c = corner(edge_fillet, 1);
  d.domain.filletize();
  const Edge& arc = d.edges[c];
  EXPECT_EQ(arc.type, arc_edge);
  EXPECT_TRUE(arc.flags & edge_curve);
  EXPECT_NEAR(arc.length, pi / 2, 1e-12);
  EXPECT_NEAR(arc.arc.centre.x, 1, 1e-12);
  EXPECT_NEAR(arc.arc.centre.y, -1, 1e-12);
  EXPECT_NEAR(d.joints[2].position.y, -1, 1e-12);  // set back by 1 along each edge
  EXPECT_NEAR(d.joints[3].position.x, 1, 1e-12);
  EXPECT_NEAR(d.edges[1].length, 4, 1e-12);
  EXPECT_NEAR(d.edges[3].length, 4, 1e-12);
}

TEST_F(Shapes, ABevelSetsBackByTheHalfChordOverTheHalfAngleSine) {
  const int c = corner(edge_bevel, 1);
  d.domain.filletize();
  EXPECT_EQ(d.edges[c].type, line_edge);
  EXPECT_NEAR(d.joints[2].position.y, -1 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(d.joints[3].position.x, 1 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(d.edges[c].length, 1, 1e-12);
}

TEST_F(Shapes, CornersThatCannotBeRoundedAreRefused) {
  struct Case { double a, ex, ey; };
  // A setback beyond the edges, a corner folding back on itself, and a corner joint with a
  // third edge.
  const Case cases[] = {{6, 5, 0}, {1, 0, -5}};
  for (const Case& k : cases) {
    PolygonDomain fresh;
    const int c = corner_in(fresh, edge_fillet, k.a, k.ex, k.ey);
    fresh.edges[c].where.start_line = 9;
    EXPECT_EQ(raised([&] { fresh.domain.filletize(); }),
              "category 100: Line 9 Col 0: fillet joint is too complex or incomplete")
        << k.a;
  }
  const int c = corner(edge_fillet, 1);
  d.edges.make_line_edge(d.edges[c].start, d.joints.add_joint({-3, 0, 0}, 0), d.domain.tolerances, BString());
  EXPECT_EQ(raised([&] { d.domain.filletize(); }),
            "category 100: Line 0 Col 0: fillet joint is too complex or incomplete");
}

TEST_F(Shapes, ASplineThroughCollinearJointsIsStraight) {
  LVector chain, chain_edges;
  for (int i = 0; i < 3; ++i) chain.push(d.joints.add_joint({2.0 * i, 1.0 * i, 0}, 0));
  for (int i = 1; i < 3; ++i)
    chain_edges.push(d.edges.new_edge(chain[i], chain[i + 1], BString()));
  d.domain.make_spline_edges(chain, chain_edges);
  const double half = std::sqrt(5.0);
  for (int i = 1; i <= 2; ++i) {
    const Edge& e = d.edges[chain_edges[i]];
    EXPECT_EQ(e.type, cubic_edge);
    EXPECT_NEAR(e.length, half, 1e-12);
    const DPoint2 mid = e.spline.point_at(e.length / 2);
    EXPECT_NEAR(mid.y, (2.0 * i - 1) / 2, 1e-12);
    EXPECT_NEAR(mid.x, 2 * mid.y, 1e-12);
  }
  EXPECT_FALSE(d.joints[chain[1]].flags & joint_spline);
  EXPECT_TRUE(d.joints[chain[2]].flags & joint_spline);
  EXPECT_FALSE(d.joints[chain[3]].flags & joint_spline);
}

TEST_F(Shapes, ACurvedSplineConvergesOnItsLength) {
  LVector chain, chain_edges;
  for (int i = 0; i <= 4; ++i) {
    const double t = pi / 2 * i / 4;
    chain.push(d.joints.add_joint({std::cos(t), std::sin(t), 0}, 0));
  }
  for (int i = 1; i < 5; ++i) chain_edges.push(d.edges.new_edge(chain[i], chain[i + 1], BString()));
  paused_texts().clear();
  d.domain.make_spline_edges(chain, chain_edges);
  EXPECT_TRUE(paused_texts().empty());
  double total = 0;
  for (int i = 1; i <= 4; ++i) total += d.edges[chain_edges[i]].length;
  EXPECT_NEAR(total, pi / 2, 3e-3);  // a natural spline through five points of the arc
}

// A closed spline through the corners of the unit square bulges beyond them (its bottom dips
// to y = -0.12): the edges' boxes, the region's box and the domain's bounds hold the bulge,
// so points between the curve and the corners' box are found in the region.
TEST_F(Shapes, AClosedSplineRegionHoldsItsBulge) {
  LVector chain, chain_edges;
  const double corners[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& c : corners) chain.push(d.joints.add_joint({c[0], c[1], 0}, 0));
  chain.push(chain[1]);
  const int r = d.regions.add_region(includereg, 0, 0);
  const int loop = d.loops.new_loop();
  d.regions[r].loops.push(loop);
  for (int i = 1; i < 5; ++i) {
    chain_edges.push(d.edges.new_edge(chain[i], chain[i + 1], BString()));
    d.loops.add_edge(loop, chain_edges[i]);
    d.edges[chain_edges[i]].left_region = r;
  }
  d.fit(0);
  d.domain.make_spline_edges(chain, chain_edges);
  d.domain.bound_regions();
  double low = 0;
  for (int i = 1; i <= 4; ++i) {
    const Edge& e = d.edges[chain_edges[i]];
    for (int k = 0; k <= 100; ++k) {
      const DPoint2 q = e.spline.point_at(e.length * k / 100);
      low = std::min(low, q.y);
      EXPECT_TRUE(e.box[0] <= q.x && q.x <= e.box[3] && e.box[1] <= q.y && q.y <= e.box[4]) << i << " " << k;
      EXPECT_TRUE(d.domain.tolerances.bounds.xmin <= q.x && q.x <= d.domain.tolerances.bounds.xmax &&
                  d.domain.tolerances.bounds.ymin <= q.y && q.y <= d.domain.tolerances.bounds.ymax) << i << " " << k;
    }
  }
  ASSERT_LT(low, -0.1);
  const DPoint2 dip = d.edges[chain_edges[1]].spline.point_at(d.edges[chain_edges[1]].length / 2);
  EXPECT_EQ(d.domain.find_region({dip.x, dip.y / 2, 0}), r);      // inside, below the corners
  EXPECT_EQ(d.domain.find_region({dip.x, 1.5 * dip.y, 0}), 0);    // below the curve
  EXPECT_EQ(d.domain.find_region({0.5, 0.5, 0}), r);
}

TEST_F(Shapes, PhoneySheetsAreTheFlatPlaneWithZeroCurvature) {
  SymbolicFixture symbolic;
  d.polygon({{0, 0}, {1, 0}, {1, 1}});
  d.polygon({{1, 0}, {2, 0}, {1, 1}});
  d.domain.phoney_sheets(symbolic.m);
  ASSERT_EQ(d.domain.sheetreg.length, 2);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(d.domain.sheetreg[r]->op, treeop::coordop);
    EXPECT_EQ(d.domain.sheetreg[r]->index, 3);
    const Tree* g = d.domain.gradsheet[r];
    ASSERT_EQ(g->op, treeop::vector);
    ev.place_point(DPoint3{0, 0, 5});
    EXPECT_EQ(ev.eval(g->left), 0);
    EXPECT_EQ(ev.eval(g->right), 0);
    EXPECT_EQ(ev.eval(g->extra), 1);
    ASSERT_NE(d.domain.curvsheet[r], nullptr);
    EXPECT_EQ(ev.eval(d.domain.curvsheet[r]->left), 0);
  }
}

TEST_F(Shapes, PushToAFaceMovesAcrossTheEdgeOnly) {
  // The face x + z - 2 = 0 (normal (1, 0, 1)); the edge runs along y.
  const int f = d.faces.add_face(surface_face);
  d.faces[f].function = add(add(coord(1), coord(3)), num(-2));
  d.faces[f].gradient = Tree::make(1.0, 0.0, 1.0);
  DPoint3 p{0, 3, 0};
  d.domain.push_to_face(f, p, {0, 1, 0}, &ev, 1);
  EXPECT_NEAR(p.x + p.z, 2, 1e-8);
  EXPECT_NEAR(p.x, 1, 1e-8);
  EXPECT_EQ(p.y, 3);
  EXPECT_NEAR(d.domain.tolerances.bounds.xmax, 1, 1e-8);
}

TEST_F(Shapes, JointsSwitchToCartesianAndBack) {
  SymbolicFixture symbolic;
  Metric metric;
  metric.kind = 7;  // (x, r, angle) about the x axis
  symbolic.problem.metric = &metric;
  d.domain.problem = &symbolic.problem;
  const int j = d.joints.add_joint({9, 9, 9}, 'x');
  d.joints[j].given = {1, 2, pi / 2};
  DPoint3Vector saved;
  d.domain.joints_to_cartesian(saved);
  EXPECT_NEAR(d.joints[j].position.y, 0, 1e-15);
  EXPECT_NEAR(d.joints[j].position.z, 2, 1e-15);
  d.domain.restore_joints(saved);
  EXPECT_EQ(d.joints[j].position.x, 9);
  symbolic.problem.metric = nullptr;
}

TEST_F(Shapes, LiftingOntoAnEdgeProjectsThenStepsOntoItsSurface) {
  // The base edge: the circle of radius 2 about the origin; the surface z = 1 + x.
  PolygonDomain base;
  const int arc = base.edges.make_arc_edge(base.joint(2, 0), base.joint(0, 2), 0, 1, {0, 0, 0}, 0, 0,
                                           base.domain.tolerances, TextLoc(), BString());
  const int e = d.edges.new_edge(d.joint(2, 0), d.joint(0, 2), BString());
  d.edges[e].base[1] = arc;
  const int f = d.faces.add_face(surface_face);
  d.faces[f].function = sub(coord(3), add(num(1), coord(1)));
  d.faces[f].gradient = Tree::make(-1.0, 0.0, 1.0);
  d.edges[e].faces.push(f);
  d.domain.built_from = &base.domain;
  DPoint3 p{1, 1, 0};
  EXPECT_TRUE(d.domain.lift_to_edge(e, p, &ev));
  EXPECT_NEAR(p.x, std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(p.z, 1 + std::sqrt(2.0), 1e-14);
  d.domain.axial = 1;
  DPoint3 q{1, 1, 0};
  EXPECT_FALSE(d.domain.lift_to_edge(e, q, &ev));
  EXPECT_EQ(q.x, 1);
  // Without a layered record the domain's own edges are the base: e, a line, its own.
  d.domain.axial = 0;
  d.domain.built_from = nullptr;
  d.edges[e].base[1] = e;
  d.edges[e].set_line();
  DPoint3 r{1.5, 1.5, 0};
  EXPECT_TRUE(d.domain.lift_to_edge(e, r, &ev));
  EXPECT_NEAR(r.x, 1, 1e-14);
  EXPECT_NEAR(r.y, 1, 1e-14);
}

}  // namespace
