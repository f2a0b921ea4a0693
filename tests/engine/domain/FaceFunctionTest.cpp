// Face surface functions built from edges: zero on the edge's curve, their gradients, the
// spline and implicit forms, and the revolved form.
#include <gtest/gtest.h>

#include <cmath>

#include "domain/Face.h"
// The symbolic fixture first: its evaluator names operators that geometry headers also name.
#include "support/SymbolicFixture.h"
#include "support/CurveFixture.h"
#include "support/Raised.h"

namespace {

// Turns edges into face functions, which are expression trees, and evaluates them at chosen
// points. edge_function fills the function, its gradient and the curved mark from one edge;
// axiface_function then reworks the function already in the face, so it has to run second. at()
// writes x, y and the radius into evaluator slots 1, 2 and 4 on every call, so no coordinate is
// left over from an earlier point.
struct FaceFunction : CurveFixture {
  SymbolicFixture symbolic;
  Face face;
  double at(const Tree* t, double x, double y, double r = 0) {
    symbolic.evaluator.coords[1] = x;
    symbolic.evaluator.coords[2] = y;
    symbolic.evaluator.coords[4] = r;
    return symbolic.evaluator.eval(t);
  }
};

TEST_F(FaceFunction, ALineFaceIsTheSignedDistance) {
  const int e = edges.make_line_edge(joint(0, 0), joint(3, 4), tol, BString());
  face.edge_function(edges[e], symbolic.m);
  // The line has length 5, so the function is (4x - 3y) / 5; at (4, -3) that gives (16 + 9) / 5 =
  // 5.
  EXPECT_NEAR(at(face.function, 4, -3), 5, 1e-14);  // right of the travel
  EXPECT_NEAR(at(face.function, 1.5, 2), 0, 1e-14);
  ASSERT_NE(face.gradient, nullptr);
  EXPECT_EQ(face.gradient->op, treeop::vector);
  // The gradient of a line is the constant (4/5, -3/5), so the point of evaluation does not
  // matter.
  EXPECT_NEAR(at(face.gradient->left, 0, 0), 0.8, 1e-14);
  EXPECT_NEAR(at(face.gradient->right, 0, 0), -0.6, 1e-14);
  EXPECT_EQ(face.curved, 0);
}

TEST_F(FaceFunction, AnArcFaceVanishesOnTheEllipseAndIsCurved) {
  const int e = edges.make_arc_edge(joint(3, 1), joint(1, 2), 0, 1, {1, 1, 0}, 0, 0, tol, where,
                                    BString());
  face.edge_function(edges[e], symbolic.m);
  // The ellipse about (1, 1) has half axes 2 and 1, and these parameters stay below a quarter
  // turn, between the two end joints.
  for (double t : {0.0, 0.7, 1.4}) {
    const double x = 1 + 2 * std::cos(t), y = 1 + std::sin(t);
    EXPECT_NEAR(at(face.function, x, y), 0, 1e-14) << t;
  }
  EXPECT_LT(at(face.function, 1, 1), 0);
  EXPECT_EQ(face.curved, 1);
}

TEST_F(FaceFunction, SplineAndImplicitFacesAndBadShapes) {
  const int s = edges.new_edge(joint(0, 0), joint(1, 0), BString());
  edges[s].type = cubic_edge;
  face.edge_function(edges[s], symbolic.m);
  EXPECT_EQ(face.function->op, treeop::cubicf);
  // The node carries the edge number, so the curve is looked up by that index.
  EXPECT_EQ(face.function->index, s);
  EXPECT_EQ(face.gradient->op, treeop::cubicg);
  const int v = edges.new_edge(joint(0, 0), joint(1, 0), BString());
  edges[v].type = vline_edge;
  EXPECT_EQ(raised([&] { face.edge_function(edges[v], symbolic.m); }), "Error: Illegal Boundary Shape\n");
}

TEST_F(FaceFunction, RevolvingReadsTheRadialCoordinate) {
  const int e = edges.make_line_edge(joint(0, 1), joint(1, 1), tol, BString());  // y = 1
  face.edge_function(edges[e], symbolic.m);
  face.axiface_function(1, symbolic.m);
  // Travel along +x makes the function 1 - y, so radius 3 gives -2; reading y = 7 instead would
  // give -6.
  EXPECT_NEAR(at(face.function, 0, 7, 3), -2, 1e-14);  // the radius 3 replaces y
}

}  // namespace
