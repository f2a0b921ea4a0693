// The implicit-curve tracer on curves with known answers: circles and a straight line.
#include "domain/RKtrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "eval/BasisPoint.h"
#include "problem/Evaluator.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

using tb::add;
using tb::coord;
using tb::mul;
using tb::num;
using tb::sub;

// Sums, differences and products of numbers and the coordinates x and y at the point.
struct PointEvaluator : Evaluator {
  double eval(const Tree* t) override {
    switch (t->op) {
      case treeop::realval: return t->val;
      case treeop::realzero: return 0;
      case treeop::coordop: return t->index == 1 ? point->point.x : point->point.y;
      case treeop::addop: return eval(t->left) + eval(t->right);
      case treeop::subop: return eval(t->left) - eval(t->right);
      case treeop::mulop: return eval(t->left) * eval(t->right);
      default: throw RTException("PointEvaluator: no rule", stop_exec);
    }
  }
};

// F, dF/dx and dF/dy by hand, freed with the fixture.
struct Curve : ::testing::Test {
  PointEvaluator ev;
  Tree *f = nullptr, *fx = nullptr, *fy = nullptr;
  RKtrace trace;
  void TearDown() override {
    Free_Tree(&f);
    Free_Tree(&fx);
    Free_Tree(&fy);
  }
  void circle() {  // x*x + y*y - 1
    f = sub(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))), num(1));
    fx = mul(num(2), coord(1));
    fy = mul(num(2), coord(2));
    setup(1);
  }
  void line() {  // y - 0.5
    f = sub(coord(2), num(0.5));
    fx = num(0);
    fy = num(1);
    setup(1);
  }
  void setup(double scale) {
    trace.setfuntrees(f, fx, fy);
    trace.setevaluator(&ev);
    trace.setscale(scale, scale);
  }
  void check_invariants() {
    ASSERT_EQ(trace.points.length, trace.lengths.length);
    ASSERT_EQ(trace.points.length, trace.turning.length);
    for (int i = 2; i <= trace.lengths.length; ++i)
      EXPECT_LE(trace.lengths[i - 1], trace.lengths[i]);
  }
};

TEST_F(Curve, SetflipOrientsByDirectionCode) {
  circle();
  struct Case { int code; double flip; } cases[] = {{4, 1}, {8, -1}, {0, 1}, {1, 1}, {2, 1}};
  for (const Case& c : cases) {
    trace.direction = c.code;
    EXPECT_TRUE(trace.setflip({1, 0}));
    EXPECT_EQ(trace.flip, c.flip) << c.code;
  }
  trace.direction = 1;  // at (0, 1) the natural tangent points towards -x
  EXPECT_TRUE(trace.setflip({0, 1}));
  EXPECT_EQ(trace.flip, -1);
  EXPECT_FALSE(trace.setflip({0, 0}));  // the gradient vanishes at the centre
}

TEST_F(Curve, QuarterCircleCounterClockwise) {
  circle();
  trace.direction = 4;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.integrate_to({1, 0}, {0, 1}, 0, 1000000);
  check_invariants();
  const int n = trace.points.length;
  EXPECT_TRUE(trace.reached);
  EXPECT_EQ(trace.points[n].x, 0);
  EXPECT_EQ(trace.points[n].y, 1);
  EXPECT_NEAR(trace.traced_length(), std::numbers::pi / 2, 1e-4 * std::numbers::pi / 2);
  // The chord sum of a few long steps falls short of the arc's quarter turn.
  EXPECT_GT(trace.turning[n], 1.2);
  EXPECT_LE(trace.turning[n], std::numbers::pi / 2 + 1e-9);
  // Counter-clockwise: every point stays in the first quadrant and on the circle.
  for (int i = 1; i <= n; ++i) {
    EXPECT_GE(trace.points[i].x, -1e-9);
    EXPECT_GE(trace.points[i].y, -1e-9);
    EXPECT_NEAR(std::hypot(trace.points[i].x, trace.points[i].y), 1, 1e-5);
  }
  EXPECT_NEAR(trace.box.xmax, 1, 1e-12);
  EXPECT_NEAR(trace.box.ymax, 1, 1e-12);
}

TEST_F(Curve, ClockwiseGoesTheLongWay) {
  circle();
  trace.direction = 8;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.integrate_to({1, 0}, {0, 1}, 0, 1000000);
  check_invariants();
  EXPECT_TRUE(trace.reached);
  EXPECT_NEAR(trace.traced_length(), 3 * std::numbers::pi / 2, 1e-4 * 3 * std::numbers::pi / 2);
  EXPECT_NEAR(trace.box.ymin, -1, 0.03);
  EXPECT_NEAR(trace.box.xmin, -1, 0.03);
  EXPECT_GT(trace.box.xmax, 1 - 1e-12);
  // The radius of curvature from three traced points is near the circle's.
  EXPECT_NEAR(trace.radius({-1, 0}), 1, 0.06);
}

TEST_F(Curve, MissedTargetStopsAtTheBound) {
  circle();
  trace.direction = 4;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.length_limit = 20;
  trace.integrate_to({1, 0}, {3, 3}, 0, 1000000);  // not on the curve
  EXPECT_TRUE(trace.overrun);
  EXPECT_FALSE(trace.reached);
  EXPECT_GT(trace.traced_length(), 20);
  EXPECT_LT(trace.traced_length(), 21);
  trace.length_limit = 0;
  trace.point_limit = 50;
  trace.integrate_to({1, 0}, {3, 3}, 0, 1000000);
  EXPECT_TRUE(trace.overrun);
  EXPECT_EQ(trace.points.length, 50);
}

TEST_F(Curve, FindByPointAndByLength) {
  circle();
  trace.direction = 4;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.integrate_to({1, 0}, {0, 1}, 0, 1000000);
  const int n = trace.points.length;
  EXPECT_EQ(trace.find(DPoint2{2, 0}), 1);
  EXPECT_EQ(trace.find(DPoint2{0, 5}), n);
  DPoint2 p;
  trace.find(p, std::numbers::pi / 4);
  // One Newton step from the long chord comes to within its squared offset of the circle.
  EXPECT_NEAR(std::hypot(p.x, p.y), 1, 3e-3);
  EXPECT_NEAR(p.x, std::sqrt(0.5), 0.01);
  trace.find(p, 10);  // beyond the end: the last point
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 1);
  EXPECT_EQ(raised([&] { trace.find(p, -1); }), "Error: Point not found in RKtrace::find\n");
  RKtrace empty;
  EXPECT_EQ(empty.find(DPoint2{0, 0}), 0);
  EXPECT_EQ(raised([&] { empty.find(p, 0); }), "Error: Point not found in RKtrace::find\n");
  EXPECT_EQ(empty.radius({0, 0}), RKtrace::infinite);
  EXPECT_EQ(empty.cross_yline({0, 0}), 0);
}

TEST_F(Curve, PushToCurveIsOneNewtonStep) {
  circle();
  double x = 2, y = 0;
  EXPECT_EQ(trace.push_to_curve(x, y), 3);
  EXPECT_DOUBLE_EQ(x, 1.25);  // 2 - 4 * 3 / 16
  EXPECT_EQ(y, 0);
  x = 0.6, y = 0.8;
  trace.push_to_curve(x, y);
  EXPECT_DOUBLE_EQ(x, 0.6);
}

TEST_F(Curve, StraightTraceHasInfiniteRadius) {
  line();
  trace.direction = 2;
  ASSERT_TRUE(trace.setflip({0, 0.5}));
  trace.integrate_to({0, 0.5}, {-3, 0.5}, 0, 1000000);
  check_invariants();
  EXPECT_TRUE(trace.reached);
  EXPECT_GT(trace.points.length, 3);
  EXPECT_NEAR(trace.traced_length(), 3, 1e-12);
  EXPECT_EQ(trace.radius({-1, 0.5}), static_cast<double>(1e37f));
  EXPECT_NEAR(trace.radius({-1, 0.5}), 9.99999993e36, 1e28);
  EXPECT_NE(trace.radius({-1, 0.5}), 1e37);
  EXPECT_NEAR(trace.turning[trace.turning.length], 0, 1e-9);
}

TEST_F(Curve, CrossYline) {
  circle();
  trace.direction = 4;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.integrate_to({1, 0}, {0, 1}, 0, 1000000);
  EXPECT_EQ(trace.cross_yline({2, 0.5}), 1);   // the arc crosses left of the point
  EXPECT_EQ(trace.cross_yline({0, 0.5}), 0);   // right of the point only
  EXPECT_EQ(trace.cross_yline({-5, 0}), 1);    // the first point's y counts whatever its x
  EXPECT_EQ(trace.cross_yline({2, 2}), 0);
}

TEST_F(Curve, CopyCarriesThePolyline) {
  circle();
  trace.direction = 4;
  trace.level = 0;
  ASSERT_TRUE(trace.setflip({1, 0}));
  trace.integrate_to({1, 0}, {0, 1}, 0, 1000000);
  RKtrace c;
  c.copy(trace, true);
  EXPECT_EQ(c.points.length, trace.points.length);
  EXPECT_EQ(c.traced_length(), trace.traced_length());
  EXPECT_EQ(c.F, trace.F);
  EXPECT_EQ(c.flip, trace.flip);
  // A copy sized again traces again.
  c.resize(3);
  ASSERT_TRUE(c.setflip({0, 1}));
  c.integrate_to({0, 1}, {-1, 0}, 0, 1000000);
  EXPECT_NEAR(c.traced_length(), std::numbers::pi / 2, 1e-3);
  RKtrace bare;
  bare.copy(trace, false);
  EXPECT_EQ(bare.points.length, 0);
}

}  // namespace
