// Integration points and weights: side, volume and leg weights against the cells' measures and
// normals, the sign of negative rule weights, the upwind factor's branches and cap, the cell
// extent along a direction, the outer product and the errors of missing rules.
#include "problem/Evaluator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "eval/BasisPointArray.h"
#include "expr/Tree.h"
#include "support/IntegrationBench.h"
#include "support/Raised.h"

namespace {

const std::vector<DPoint3> unit_triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<DPoint3> unit_tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

double norm(const DPoint3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

struct SideSum {
  double weight = 0;
  DPoint3 normal{0, 0, 0};
};

SideSum side_sum(Evaluator& ev, int side) {
  SideSum s;
  for (int j = 1; j <= ev.sq_count; ++j) {
    const BasisPoint& q = ev.quadloc[side + 1][j];
    EXPECT_EQ(q.side, side);
    s.weight += q.weight;
    s.normal = s.normal + q.weighted_normal;
  }
  return s;
}

}  // namespace

TEST(EvaluatorWeightsTest, UnitTriangleSidesAndVolume) {
  IntegrationBench b(2, 1, unit_triangle);
  b.ev.surface_weights();
  const struct {
    double weight;
    DPoint3 normal;
  } expected[] = {{std::sqrt(2.0), {1, 1, 0}}, {1, {-1, 0, 0}}, {1, {0, -1, 0}}};
  for (int side = 1; side <= 3; ++side) {
    SCOPED_TRACE(side);
    const SideSum s = side_sum(b.ev, side);
    EXPECT_NEAR(s.weight, expected[side - 1].weight, 1e-14);
    EXPECT_NEAR(s.normal.x, expected[side - 1].normal.x, 1e-14);
    EXPECT_NEAR(s.normal.y, expected[side - 1].normal.y, 1e-14);
  }
  // The order-1 cell rule has a negative weight; the volume weights still sum to the area,
  // which becomes the cell's curved measure, and every point carries W1 = W3 = b, W2 = 0.
  b.ev.volume_weights();
  double sum = 0, smallest = 1;
  for (int j = 1; j <= b.ev.vq_count; ++j) {
    const BasisPoint& q = b.ev.quadloc[0][j];
    sum += q.weight;
    smallest = std::min(smallest, q.weight);
    for (int i = 1; i <= b.n(); ++i) {
      EXPECT_EQ(q.test_values[i], q.b[i]);
      EXPECT_EQ(q.weighted_test[i], q.b[i]);
      EXPECT_EQ(q.upwind_part[i], 0);
    }
  }
  EXPECT_NEAR(sum, 0.5, 1e-15);
  EXPECT_EQ(b.ev.cell->curved_area, sum);
  EXPECT_LT(smallest, 0);
}

TEST(EvaluatorWeightsTest, TetrahedronFacesKeepTheSignOfNegativeRuleWeights) {
  // The 4-point face rule of order 1 has a negative weight: each face still sums to its area.
  IntegrationBench b(3, 1, unit_tet);
  b.ev.surface_weights();
  ASSERT_EQ(b.ev.sq_count, 4);
  const double area[] = {std::sqrt(3.0) / 2, 0.5, 0.5, 0.5};
  for (int side = 1; side <= 4; ++side) {
    SCOPED_TRACE(side);
    const SideSum s = side_sum(b.ev, side);
    EXPECT_NEAR(s.weight, area[side - 1], 1e-14);
    EXPECT_NEAR(norm(s.normal), area[side - 1], 1e-14);
    bool negative = false;
    for (int j = 1; j <= b.ev.sq_count; ++j) negative |= b.ev.quadloc[side + 1][j].weight < 0;
    EXPECT_TRUE(negative);
  }
  b.ev.volume_weights();
  double sum = 0;
  for (int j = 1; j <= b.ev.vq_count; ++j) sum += b.ev.quadloc[0][j].weight;
  EXPECT_NEAR(sum, 1.0 / 6, 1e-15);
  // Legs: the weights sum to the leg's length, the weighted tangents to the leg vector.
  const double length[] = {std::sqrt(2.0), 1, 1, 1, std::sqrt(2.0), std::sqrt(2.0)};
  for (int leg = 1; leg <= 6; ++leg) {
    SCOPED_TRACE(leg);
    b.ev.leg_weights(leg);
    double w = 0;
    DPoint3 t{0, 0, 0};
    for (int j = 1; j <= b.ev.lq_count; ++j) {
      const BasisPoint& q = b.ev.quadloc[leg + 6][j];
      EXPECT_EQ(q.leg, leg);
      w += q.weight;
      t = t + q.weighted_normal;
    }
    EXPECT_NEAR(w, length[leg - 1], 1e-14);
    EXPECT_NEAR(norm(t), length[leg - 1], 1e-14);
  }
}

TEST(EvaluatorWeightsTest, OneDimensionalSidesCarryTheRuleWeight) {
  IntegrationBench b(1, 1, {{0, 0, 0}, {2, 0, 0}});
  b.ev.surface_weights();
  for (int side = 1; side <= 2; ++side) {
    const SideSum s = side_sum(b.ev, side);
    EXPECT_EQ(s.weight, 1);
    EXPECT_EQ(s.normal.x, 1);
  }
  b.ev.volume_weights();
  double sum = 0;
  for (int j = 1; j <= b.ev.vq_count; ++j) sum += b.ev.quadloc[0][j].weight;
  EXPECT_NEAR(sum, 2, 1e-14);
}

TEST(EvaluatorWeightsTest, MissingRulesAreFatal) {
  IntegrationBench b(2, 1, unit_triangle);
  const std::string fatal = "Error: \nQuadrature has not been initialized!\nRun Halted.";
  b.slot->cell_rule.reset();
  EXPECT_EQ(raised([&] { b.ev.volume_weights(); }), fatal);
  b.slot->side_rule.reset();
  EXPECT_EQ(raised([&] { b.ev.surface_weights(); }), fatal);
  b.slot->leg_rule.reset();
  EXPECT_EQ(raised([&] { b.ev.leg_weights(1); }), fatal);
}

TEST(EvaluatorWeightsTest, GalerkinWeightsByCodeAndIndex) {
  IntegrationBench b(2, 1, unit_triangle);
  b.ev.volume_weights();
  b.ev.point = &b.ev.quadloc[0][1];
  Tree node(treeop::integral);
  DVector out;
  node.index = 1;
  b.ev.galerkin_weights(out, &node);
  EXPECT_EQ(out[2], b.ev.point->b[2]);
  node.index = 2;
  b.ev.galerkin_weights(out, &node);
  EXPECT_EQ(out[2], 0);
  node.index = 0;
  node.dc1 = 1;
  b.ev.galerkin_weights(out, &node);
  EXPECT_EQ(out[1], -1);  // d lambda1/dx on the unit triangle with vertex 1 at the origin
  EXPECT_EQ(out[2], 1);
  node.dc1 = 4;
  EXPECT_EQ(raised([&] { b.ev.galerkin_weights(out, &node); }), "Error: Illegal Coord\n");
}

TEST(EvaluatorWeightsTest, UpwindFactorBranchesAndCap) {
  EXPECT_EQ(Evaluator::alpha_opt(0, 2, 0.5, 0), 1);
  EXPECT_EQ(Evaluator::alpha_opt(1, 2, 0, 0), 0);
  EXPECT_EQ(Evaluator::alpha_opt(1, 1e-38, 1, 0), 0);
  // Above 10 |k| the closed form; with a time step the factor is capped at v dt / h.
  EXPECT_DOUBLE_EQ(Evaluator::alpha_opt(0.1, 4, 1, 0), 1 - 0.2 / 4);
  EXPECT_DOUBLE_EQ(Evaluator::alpha_opt(0, 2, 0.5, 0.1), 2 * 0.1 / 0.5);
  // P = v h / 2k = 0.1: the series just below, coth(P) - 1/P from there; they differ by
  // about 2e-8.
  const double at = Evaluator::alpha_opt(1, 0.2, 1, 0);
  const double below = Evaluator::alpha_opt(1, 0.2 * (1 - 1e-13), 1, 0);
  EXPECT_NEAR(at, 1 / std::tanh(0.1) - 10, 1e-12);
  EXPECT_NEAR(below, (1 - 0.01 / 15) * 0.1 / 3, 1e-12);
  EXPECT_GT(std::fabs(at - below), 1e-8);
  EXPECT_LT(std::fabs(at - below), 4e-8);
  // A Peclet number of 0.05 (series) against the exact coth form.
  const double p = 0.05;
  EXPECT_NEAR(Evaluator::alpha_opt(1, 0.1, 1, 0), 1 / std::tanh(p) - 1 / p, 1e-9);
}

TEST(EvaluatorWeightsTest, ExtentAlongADirectionAndOuterProduct) {
  IntegrationBench b(2, 1, unit_triangle);
  EXPECT_EQ(b.ev.vsize({1, 0, 0}), 1);
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(b.ev.vsize({r, r, 0}), r, 1e-15);
  DVector a(2), c(3);
  a[1] = 2, a[2] = -1, c[1] = 1, c[2] = 3, c[3] = 5;
  DMatrix m;
  Evaluator::colrow(m, a, c);
  ASSERT_EQ(m.I, 2);
  ASSERT_EQ(m.J, 3);
  EXPECT_STREQ(m.name, "JM");
  EXPECT_EQ(m(1, 3), 10);
  EXPECT_EQ(m(2, 2), -3);
}
