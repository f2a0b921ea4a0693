// Galerkin integrals and cell integrals: constant forms, entrywise differences, the test
// functions by index, boundary forms and their coordinate checks, plain integrals of a field,
// parameter values and the streamline-upwind test functions.
#include "problem/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "eval/BasisPointArray.h"
#include "support/IntegrationBench.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

const std::vector<DPoint3> triangle = {{0.2, 0.1, 0}, {1.4, 0.3, 0}, {0.5, 1.2, 0}};
const double area = 0.5 * ((1.4 - 0.2) * (1.2 - 0.1) - (0.5 - 0.2) * (0.3 - 0.1));

// integral node over an integrand, test functions by index (dc1 0) or derivative code.
Tree* weighted(Tree* integrand, int index, int dc1 = 0) {
  Tree* n = un(treeop::integral, integrand);
  n->index = index;
  n->dc1 = static_cast<uint8_t>(dc1);
  return n;
}

Tree* boundary(Tree* integrand, int dc1) {
  Tree* n = un(treeop::bintegral, integrand);
  n->dc1 = static_cast<uint8_t>(dc1);
  return n;
}

}  // namespace

TEST(EvaluatorGalerkinTest, ConstantsDifferencesAndIndices) {
  IntegrationBench b(2, 2, triangle);
  b.ev.volume_weights();
  DVector r;
  // A form without test functions adds w c to every entry.
  Owned constant(num(2.5));
  b.ev.vol_galerkin(r, constant.t);
  ASSERT_EQ(r.length, 6);
  for (int j = 1; j <= 6; ++j) EXPECT_NEAR(r[j], 2.5 * area, 1e-12);
  // Every tri6 function integrates to A/3 (vertex functions lambda_k, side functions
  // 4 lambda_i lambda_j).
  Owned mass(weighted(num(1), 1));
  b.ev.vol_galerkin(r, mass.t);
  for (int j = 1; j <= 6; ++j) EXPECT_NEAR(r[j], area / 3, 1e-12) << j;
  // c - g is entrywise, not g - c.
  Owned difference(sub(num(1), weighted(num(1), 1)));
  b.ev.vol_galerkin(r, difference.t);
  for (int j = 1; j <= 6; ++j) EXPECT_NEAR(r[j], area - area / 3, 1e-12);
  // Without upwinding the upwind part is zero; W3 equals W1.
  Owned upwind(weighted(num(1), 2)), full(weighted(num(1), 3));
  b.ev.vol_galerkin(r, upwind.t);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(r[j], 0);
  b.ev.vol_galerkin(r, full.t);
  for (int j = 1; j <= 6; ++j) EXPECT_NEAR(r[j], area / 3, 1e-12);
  // Afterwards the point is the cell's own and the context is clear.
  EXPECT_EQ(b.ev.point, &b.ev.cell->point);
  EXPECT_EQ(b.ev.context, nullptr);
  EXPECT_EQ(b.ev.store->work_vectors_used, 0);
}

TEST(EvaluatorGalerkinTest, FieldIntegralsAndSquares) {
  IntegrationBench b(2, 1, triangle);
  // u = x: the vertex coefficients are the x coordinates.
  DVector c(3);
  for (int i = 1; i <= 3; ++i) c[i] = triangle[i - 1].x;
  b.set_coefficients(c);
  b.ev.volume_weights();
  Owned u(var("u"));
  const double cx = (0.2 + 1.4 + 0.5) / 3;
  EXPECT_NEAR(b.ev.vol_integrate(u.t, true), cx * area, 1e-12);
  double s1, s2;
  b.ev.square_integrate(s1, s2, u.t);
  EXPECT_NEAR(s1, cx * area, 1e-12);
  // The integral of x^2 over a triangle: A/6 (x1^2 + x2^2 + x3^2 + x1 x2 + x1 x3 + x2 x3).
  const double x1 = 0.2, x2 = 1.4, x3 = 0.5;
  EXPECT_NEAR(s2, area / 6 * (x1 * x1 + x2 * x2 + x3 * x3 + x1 * x2 + x1 * x3 + x2 * x3), 1e-12);
  // Unweighted sums add the plain values.
  EXPECT_NEAR(b.ev.vol_integrate(Owned(num(1)).t, false), b.ev.vq_count, 1e-15);
  // Side 3 runs from vertex 1 to vertex 2: the mean of u times the length.
  b.ev.surface_weights();
  const double length = std::hypot(1.2, 0.2);
  EXPECT_NEAR(b.ev.side_integrate(u.t, 3, true), 0.5 * (x1 + x2) * length, 1e-12);
  EXPECT_EQ(b.ev.tangent_sign, 1.0);
}

TEST(EvaluatorGalerkinTest, BoundaryFormsOnSides) {
  IntegrationBench b(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.ev.surface_weights();
  DVector r;
  // The side's length weight: the boundary mass row sums of side 3 (vertices 1 and 2).
  Owned one(boundary(num(1), 0));
  b.ev.surf_galerkin(r, one.t, 3);
  EXPECT_NEAR(r[1], 0.5, 1e-15);
  EXPECT_NEAR(r[2], 0.5, 1e-15);
  EXPECT_NEAR(r[3], 0, 1e-15);
  // Weighted normal components: side 1's outward normal (1, 1)/sqrt 2 over length sqrt 2.
  Owned nx(sub(boundary(num(2), 1), boundary(num(1), 2)));
  b.ev.surf_galerkin(r, nx.t, 1);
  EXPECT_NEAR(r[2], 0.5, 1e-15);
  EXPECT_NEAR(r[3], 0.5, 1e-15);
  // Codes above the weights give 0; r and phi are internal errors naming the coordinate.
  Owned seven(boundary(num(1), 7)), four(boundary(num(1), 4));
  b.ev.point = &b.ev.quadloc[2][1];
  EXPECT_EQ(b.ev.eval_sg(seven.t), 0);
  for (const char* name : {"X", "Y", "Z", "R", "Phi"}) b.slot->coordinate_names.push_text(name);
  EXPECT_EQ(raised([&] { b.ev.eval_sg(four.t); }), "Error: Illegal coordinate \"R\" in eval_sg\n");
  // The scalar evaluation of the node follows the same rule.
  EXPECT_EQ(raised([&] { b.ev.eval(four.t); }), "Error: Illegal coordinate \"R\" in eval_sg\n");
  EXPECT_EQ(b.ev.eval(seven.t), 0);
}

TEST(EvaluatorGalerkinTest, UnknownNodesAreIllegalOperators) {
  IntegrationBench b(2, 1, triangle);
  b.ev.volume_weights();
  DVector r;
  Owned bad(mul(weighted(num(1), 1), num(2)));
  const std::string message = raised([&] { b.ev.vol_galerkin(r, bad.t); });
  EXPECT_NE(message.find("ILLEGAL OPERATOR"), std::string::npos) << message;
  EXPECT_EQ(b.ev.point, &b.ev.cell->point);
  EXPECT_EQ(b.ev.store->work_vectors_used, 0);
}

TEST(EvaluatorGalerkinTest, UpwindTestFunctions) {
  IntegrationBench b(2, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.ev.volume_weights();
  Owned flow(Tree::make(1.0, 0.0, 0.0)), none(Tree::make(0.0, 0.0, 0.0)), diffusion(Tree::make(0.0, 0.0, 0.0));
  for (Tree* t : {flow.t, none.t, diffusion.t}) t->valclass = Tree::Vector;
  // Zero mean flow leaves W2 = 0.
  b.ev.upwind_weights(diffusion.t, none.t, false, 1);
  for (int j = 1; j <= b.ev.vq_count; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(b.ev.quadloc[0][j].upwind_part[i], 0);
  // Unit flow along x without diffusion: alpha 1, h 1, tau = s 0.5 UPFACTOR h alpha / q / d.
  b.slot->settings.UPFACTOR = 2;
  b.ev.upwind_weights(diffusion.t, flow.t, false, 3);
  const double tau = 3 * 0.5 * 2 * 1 * 1 / 1.0 / 2;
  for (int j = 1; j <= b.ev.vq_count; ++j) {
    BasisPoint& q = b.ev.quadloc[0][j];
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(q.upwind_part[i], tau * q.bx[i], 1e-15);
      EXPECT_EQ(q.weighted_test[i], q.test_values[i] + q.upwind_part[i]);
    }
  }
  EXPECT_EQ(b.ev.point, &b.ev.cell->point);
  // A fresh placement resets the upwind part.
  b.ev.volume_weights();
  EXPECT_EQ(b.ev.quadloc[0][1].upwind_part[2], 0);
}
