// The Cash-Karp tableau and error weights: consistency conditions, the missing-stage-5
// trap, and the embedded estimate against the true error of the fourth-order solution.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/CashKarp.h"

using namespace cash_karp;

TEST(CashKarp, ErrorWeightsKnownValuesAndZeroSum) {
  EXPECT_NEAR(dc1, -4.2937748e-3, 1e-10);
  EXPECT_NEAR(dc3, 1.8668586e-2, 1e-9);
  EXPECT_NEAR(dc4, -3.4155027e-2, 1e-9);
  EXPECT_NEAR(dc5, -1.9321987e-2, 1e-9);
  EXPECT_NEAR(dc6, 3.9102202e-2, 1e-9);
  EXPECT_EQ(dc5, -277.0 / 14336.0);
  // Both solutions are consistent, so the difference of their weights sums to 0;
  // leaving out stage 5 would leave 0.0193.
  EXPECT_NEAR(dc1 + dc3 + dc4 + dc5 + dc6, 0.0, 1e-16);
}

TEST(CashKarp, TableauConsistency) {
  EXPECT_NEAR(c1 + c3 + c4 + c6, 1.0, 1e-15);
  EXPECT_NEAR(d1 + d3 + d4 + d5 + d6, 1.0, 1e-15);
  // Each stage's weights sum to its node.
  EXPECT_NEAR(b21, a2, 1e-15);
  EXPECT_NEAR(b31 + b32, a3, 1e-15);
  EXPECT_NEAR(b41 + b42 + b43, a4, 1e-15);
  EXPECT_NEAR(b51 + b52 + b53 + b54, a5, 1e-15);
  EXPECT_NEAR(b61 + b62 + b63 + b64 + b65, a6, 1e-15);
}

TEST(CashKarp, StepControlConstants) {
  EXPECT_NEAR(growth_threshold(), 1.889568e-4, 1e-10);
  EXPECT_NEAR(growth_threshold(), std::pow(0.18, 5), 1e-18);
  EXPECT_EQ(safety, 0.9);
  EXPECT_EQ(grow_exponent, -0.2);
  EXPECT_EQ(shrink_exponent, -0.25);
}

// One step of y' = y from y = 1 with step h.
struct Step {
  double y5, y4, estimate, estimate_without_stage5;
};

Step exponential_step(double h) {
  const double k1 = 1.0;
  const double k2 = 1.0 + h * b21 * k1;
  const double k3 = 1.0 + h * (b31 * k1 + b32 * k2);
  const double k4 = 1.0 + h * (b41 * k1 + b42 * k2 + b43 * k3);
  const double k5 = 1.0 + h * (b51 * k1 + b52 * k2 + b53 * k3 + b54 * k4);
  const double k6 = 1.0 + h * (b61 * k1 + b62 * k2 + b63 * k3 + b64 * k4 + b65 * k5);
  Step s;
  s.y5 = 1.0 + h * (c1 * k1 + c3 * k3 + c4 * k4 + c6 * k6);
  s.y4 = 1.0 + h * (d1 * k1 + d3 * k3 + d4 * k4 + d5 * k5 + d6 * k6);
  s.estimate_without_stage5 = h * (dc1 * k1 + dc3 * k3 + dc4 * k4 + dc6 * k6);
  s.estimate = s.estimate_without_stage5 + h * dc5 * k5;
  return s;
}

// The fifth-order result is e^h within O(h^6), and the embedded estimate matches the true
// error of the fourth-order result ever better as h shrinks (relative deviation O(h)).
TEST(CashKarp, EmbeddedEstimateOnExponential) {
  double deviation[2];
  const double steps[2] = {0.1, 0.05};
  for (int i = 0; i < 2; ++i) {
    const double h = steps[i];
    const Step s = exponential_step(h);
    const double exact = std::exp(h);
    EXPECT_LT(std::fabs(s.y5 - exact), 1e-9) << h;
    EXPECT_NEAR(s.estimate, s.y5 - s.y4, 1e-16) << h;
    const double true_error = exact - s.y4;
    deviation[i] = std::fabs(s.estimate / true_error - 1.0);
    EXPECT_LT(deviation[i], 0.1) << h;
    // Without the stage-5 weight the estimate is off by orders of magnitude.
    EXPECT_GT(std::fabs(s.estimate_without_stage5 / true_error), 1000.0) << h;
  }
  EXPECT_NEAR(deviation[1] / deviation[0], 0.5, 0.1);
}
