// Planar surface functions: a coordinate equal to a value, planes through the axis of a 3D
// cylinder at an angle, the refused constant radius, and the constant normal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/Raised.h"
#include "support/SymbolicFixture.h"

using namespace treeop;
using namespace tb;

namespace {

struct Planes : ::testing::Test {
  SymbolicFixture f;
  std::string text(Tree* t) { return infix(Owned(t).t); }
};

TEST_F(Planes, CoordinateEqualToAValue) {
  Tree* function = nullptr;
  Tree* gradient = nullptr;
  f.m.plane_function(function, gradient, sub(coord(3), num(5)));
  Owned fn(function), grad(gradient);
  EXPECT_EQ(infix(fn.t), text(sub(coord(3), num(5))));
  ASSERT_EQ(grad->op, vector);
  EXPECT_EQ(infix(grad.t), text(Tree::make(0.0, 0.0, 1.0)));
  Owned normal(f.m.plane_normal(fn.t));
  EXPECT_EQ(infix(normal.t), text(Tree::make(0.0, 0.0, 1.0)));
  Owned curved(mul(coord(1), coord(1)));
  EXPECT_EQ(raised([&] { f.m.plane_normal(curved.t); }), "Error: Planar Surface Required\n");
}

TEST_F(Planes, AnglesInAnXCylinder) {
  f.problem.cylinder_axis = 'x';
  struct Case {
    double degrees;
    Tree* expected;
  };
  const Case cases[] = {
      {30, sub(coord(3), mul(coord(2), num(std::tan(3.141592653589793 / 6))))},
      {90, coord(2)},
  };
  for (const Case& c : cases) {
    Tree* value = num(c.degrees);
    value->bitflags |= DEGREES;
    Tree* function = nullptr;
    Tree* gradient = nullptr;
    f.m.plane_function(function, gradient, sub(coord(5), value));
    Owned fn(function), grad(gradient);
    Owned expected(c.expected);
    // Compared by value at a point: the simplifier may order the terms its own way.
    for (double y : {0.5, -2.0}) {
      f.evaluator.coords[2] = y;
      f.evaluator.coords[3] = 1.25;
      EXPECT_NEAR(f.evaluator.eval(fn.t), f.evaluator.eval(expected.t), 1e-12) << c.degrees;
    }
  }
  Tree* function = nullptr;
  Tree* gradient = nullptr;
  EXPECT_EQ(raised([&] { f.m.plane_function(function, gradient, sub(coord(4), num(2))); }),
            "category 100: Line 0 Col 0: Planar face required");
}

}  // namespace
