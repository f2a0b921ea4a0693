// Derivatives by the radius and azimuth of a 3D cylinder about x, rewritten into Cartesian
// derivatives; mixed second derivatives; trees without them; other geometries; and the
// radius and azimuth as functions of the Cartesian coordinates.
#include <gtest/gtest.h>

#include <string>

#include "symbolic/Differentiator.h"
#include "symbolic/Metric.h"
#include "symbolic/Simplifier.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

struct Axialize : ::testing::Test {
  SymbolicFixture f;
  Metric metric;
  void cylinder() {
    metric.problem = &f.problem;
    ASSERT_EQ(metric.select("XCYLINDER3", nullptr), 3);
    ASSERT_EQ(metric.kind, 7);
    f.problem.metric = &metric;
  }
  Tree* u(int dc1, int dc2 = 0) { return tagged(var("u"), dc1, dc2); }
  // A Coordinate leaf with the problem's own name.
  Tree* c(int code) { return f.m.coordinate_leaf(code); }
  // The expected tree, differentiated and simplified as the rewrite does.
  std::string expected(Tree* t) {
    Modifier& m = *f.formulas.modifier;
    return infix(Owned(Simplifier::simplify(m, Differentiator::differ_tree(m, t))).t);
  }
  static bool has_cylinder_codes(const Tree* t) {
    if (!t) return false;
    for (int c : {t->dc1, t->dc2, t->dc3})
      if (c == RCoord || c == PhiCoord) return true;
    for (int k = 1; k <= t->nleaf; ++k)
      if (has_cylinder_codes(t->child(k))) return true;
    return false;
  }
};

TEST_F(Axialize, RadiusAndAzimuthAboutX) {
  cylinder();
  Tree* dr = u(RCoord);
  EXPECT_EQ(f.formulas.axialize_deriv(dr), 1);
  Owned r(dr);
  EXPECT_EQ(infix(r.t), expected(add(mul(u(YCoord), dvd(c(2), c(4))),
                                     mul(u(ZCoord), dvd(c(3), c(4))))));
  EXPECT_NE(infix(r.t).find("Y)/R"), std::string::npos) << infix(r.t);
  Tree* dphi = u(PhiCoord);
  EXPECT_EQ(f.formulas.axialize_deriv(dphi), 1);
  Owned phi(dphi);
  EXPECT_EQ(infix(phi.t), expected(sub(mul(u(ZCoord), c(2)), mul(u(YCoord), c(3)))));
}

TEST_F(Axialize, MixedSecondDerivativeIsSplitAndBothRewritten) {
  cylinder();
  Tree* t = mul(num(2), u(RCoord, PhiCoord));
  EXPECT_EQ(f.formulas.axialize_deriv(t), 2);
  Owned r(t);
  EXPECT_FALSE(has_cylinder_codes(r.t)) << infix(r.t);
}

TEST_F(Axialize, NothingToRewrite) {
  cylinder();
  Tree* t = mul(coord(1), u(YCoord));
  const std::string before = infix(t);
  EXPECT_EQ(f.formulas.axialize_deriv(t), 0);
  Owned r(t);
  EXPECT_EQ(infix(r.t), before);
  // Without a 3D cylinder a radius derivative is only differentiated and simplified.
  f.problem.metric = nullptr;
  Tree* dr = u(RCoord);
  EXPECT_EQ(f.formulas.axialize_deriv(dr), 0);
  Owned kept(dr);
  EXPECT_EQ(kept->dc1, RCoord);
}

TEST_F(Axialize, RadiusAndAngleLeavesBecomeCartesian) {
  cylinder();
  Tree* t = add(coord(4), coord(5));
  EXPECT_EQ(f.formulas.axialize_tree(t), 2);
  Owned r(t);
  EXPECT_EQ(f.m.find_op(r.t, coordop)->index != RCoord, true);
  f.evaluator.coords[2] = 3;
  f.evaluator.coords[3] = 4;
  Owned angle(bin(atan2piop, num(4), num(3)));
  EXPECT_NEAR(f.evaluator.eval(r.t), 5 + f.evaluator.eval(angle.t), 1e-12);
}

}  // namespace
