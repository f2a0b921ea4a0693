// Vector operators expanded by the metric: Laplacians with known values in cartesian,
// cylindrical and spherical coordinates, the identities curl grad f = 0 and div curl v = 0,
// gradients and curls of explicit fields, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/RTException.h"
#include "script/PDESymTable.h"
#include "support/SymbolicFixture.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Metric.h"
#include "symbolic/Simplifier.h"

using namespace treeop;
using namespace tb;

namespace {

// metric and f.problem point at each other, so a fixture must stay where it was built; copying it
// would leave pointers to the old one.
struct VectorFixture {
  SymbolicFixture f;
  Metric metric;
  PDESymTable table;
  explicit VectorFixture(const char* keyword) {
    metric.problem = &f.problem;
    f.problem.metric = &metric;
    // select returns the dimension that goes with the keyword, and it runs before build, which
    // works from the selected geometry.
    f.problem.dimension = metric.select(keyword, nullptr);
    metric.build(table, 0, nullptr);
  }
  // The operator expanded, its derivatives taken, simplified.
  Tree* expand(Tree* t) {
    // The order matters: expansion writes the vector operator as derivatives of the components,
    // differ_tree carries them out, and the simplifier then folds what is left. The argument is
    // taken over and the caller frees the result.
    Classifier::classify_value(f.m, t, Tree::Scalar);
    t = f.m.expand_vecops(t);
    t = Simplifier::simplify(f.m, Differentiator::differ_tree(f.m, t));
    return t;
  }
  double at(const Tree* t, double c1, double c2, double c3) {
    f.evaluator.coords[1] = c1;
    f.evaluator.coords[2] = c2;
    f.evaluator.coords[3] = c3;
    return f.evaluator.eval(t);
  }
};

Tree* sq(Tree* a) { return un(square, a); }

struct LaplaceCase {
  const char* keyword;
  // A builder gives each run a fresh tree, since expand takes over the one it receives.
  std::function<Tree*()> field;
  double expected;
};

TEST(ModifierVector, LaplaciansOfKnownFields) {
  const LaplaceCase cases[] = {
      {"CARTESIAN2", [] { return add(sq(coord(1)), sq(coord(2))); }, 4},
      {"XCYLINDER", [] { return sq(coord(2)); }, 4},   // R is coordinate 2
      {"SPHERE3", [] { return sq(coord(1)); }, 6},     // R is coordinate 1
  };
  for (const LaplaceCase& c : cases) {
    VectorFixture vf(c.keyword);
    Tree* t = vf.expand(un(del2, c.field()));
    // With R^2 as the field, the cylinder gives (1/R) d/dR(R*2R) = 4 and the sphere (1/R^2)
    // d/dR(R^2*2R) = 6. These are constant, so the point matters only in that R is not zero: 0.7
    // and 1.3 here.
    EXPECT_NEAR(vf.at(t, 1.3, 0.7, 0.4), c.expected, 1e-12) << c.keyword << ": " << infix(t);
    Free_Tree(&t);
  }
}

TEST(ModifierVector, CurlGradAndDivCurlVanish) {
  VectorFixture vf("CARTESIAN3");
  // f = x^2*y + sin(z)*x
  Tree* f = add(mul(sq(coord(1)), coord(2)), mul(un(sinop, coord(3)), coord(1)));
  Tree* t = vf.expand(un(vcurl, un(grad, f)));
  // Every component simplifies to zero: the null vector.
  EXPECT_EQ(t->op, nullvector) << infix(t);
  Free_Tree(&t);
  // v = (x*y, y*z^2, sin(x)*z)
  Tree* v = Tree::make(mul(coord(1), coord(2)), mul(coord(2), sq(coord(3))),
                       mul(un(sinop, coord(1)), coord(3)));
  Tree* d = vf.expand(un(vdiv, un(vcurl, v)));
  // Unlike the curl of a gradient above, this result is checked by its value at a point, so the
  // terms need not cancel symbolically.
  EXPECT_NEAR(vf.at(d, 0.3, -0.8, 1.1), 0, 1e-12) << infix(d);
  Free_Tree(&d);
  // div v itself: y + z^2 + sin(x)
  Tree* v2 = Tree::make(mul(coord(1), coord(2)), mul(coord(2), sq(coord(3))),
                        mul(un(sinop, coord(1)), coord(3)));
  Tree* dv = vf.expand(un(vdiv, v2));
  EXPECT_NEAR(vf.at(dv, 0.3, -0.8, 1.1), -0.8 + 1.21 + std::sin(0.3), 1e-12) << infix(dv);
  Free_Tree(&dv);
}

TEST(ModifierVector, GradientAndTwoDimensionalCurl) {
  VectorFixture vf("CARTESIAN2");
  Tree* g = vf.expand(un(grad, mul(coord(1), sq(coord(2)))));
  ASSERT_EQ(g->op, vector);
  // For x*y^2 at (0.5, 2) the components are y^2 = 4 and 2*x*y = 2.
  EXPECT_NEAR(vf.at(g->child(1), 0.5, 2, 0), 4, 1e-12);
  EXPECT_NEAR(vf.at(g->child(2), 0.5, 2, 0), 2, 1e-12);
  Free_Tree(&g);
  // curl (P, Q) in two dimensions is the scalar dQ/dx - dP/dy.
  Tree* c = vf.expand(un(vcurl, Tree::make(mul(coord(2), coord(2)), mul(coord(1), coord(2)), nullptr)));
  // The simplifier pads the vector to three components first: the curl is (0, 0, that).
  const Tree* c3 = c->op == vector ? c->child(3) : c;
  // P = y^2 and Q = x*y, so dQ/dx = y = 2 and dP/dy = 2y = 4.
  EXPECT_NEAR(vf.at(c3, 0.5, 2, 0), 2 - 4, 1e-12) << infix(c);
  Free_Tree(&c);
}

TEST(ModifierVector, Errors) {
  VectorFixture vf("CARTESIAN3");
  auto message = [&](Tree* t) {
    try {
      Tree* r = vf.f.m.expand_vecops(t);
      Free_Tree(&r);
      return std::string("no error");
    } catch (const RTException& e) {
      return std::string(e.message());
    }
  };
  Tree* bad = Tree::make(vector);
  // Only the first of the three components is set, which is too few for a divergence in three
  // dimensions.
  bad->left = coord(1);
  Tree* div_short = un(vdiv, bad);
  try {
    // The step is called directly, and its return value is not used: an error is expected, after
    // which the tree is still whole and freed below.
    vf.f.m.expand_vdiv(div_short);
    ADD_FAILURE();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: deficient vector dimension\n");
  }
  Free_Tree(&div_short);
  // lastop is no operator that an expression can hold; it must end in the error for illegal
  // operators rather than pass through the expansion.
  Tree* guard_row = Tree::make(lastop);
  EXPECT_EQ(message(guard_row), "Error: Expression Analyzer has encountered\nan ILLEGAL OPERATOR (Illegal op)\n");
  Free_Tree(&guard_row);
  Tree* not_grad = coord(1);
  try {
    vf.f.m.expand_grad(not_grad);
    ADD_FAILURE();
  } catch (const RTException& e) {
    // Just this fragment is compared, so the rest of the message may change without breaking the
    // test.
    EXPECT_NE(std::string(e.message()).find("ILLEGAL EXPAND_GRAD"), std::string::npos);
  }
  Free_Tree(&not_grad);
}

TEST(ModifierVector, CheckVectorsWantsScalarComponents) {
  VectorFixture vf("CARTESIAN3");
  // A null third component is accepted: the check rejects components that are vectors themselves,
  // as in the nested case below, not absent ones.
  Owned good(add(Tree::make(coord(1), coord(2), nullptr), num(1)));
  Classifier::classify_value(vf.f.m, good.t, Tree::Vector);
  EXPECT_NO_THROW(vf.f.m.check_vectors(good.t));
  Owned nested(Tree::make(Tree::make(coord(1), coord(2), coord(3)), num(1), num(2)));
  Classifier::classify_value(vf.f.m, nested.t, Tree::Vector);
  try {
    vf.f.m.check_vectors(nested.t);
    ADD_FAILURE();
  } catch (const RTException& e) {
    EXPECT_EQ(std::string(e.message()), "Error: a vector must have scalar components\n");
  }
}

}  // namespace
