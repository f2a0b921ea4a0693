// The backward-difference weights, the error combination and the extrapolation on equal and
// unequal time levels: classical coefficients, exact derivatives and values of polynomials up
// to the order, and the refusals (zero step, unknown order, coinciding levels).
#include "solve/TimeSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "problem/PDEData.h"
#include "support/Raised.h"
#include "vector/DVector.h"

namespace {

// Fills the four times, newest first, and derives both steps from them, so steps and levels agree.
// A test that needs them to disagree must overwrite a step after this call.
void levels(PDEData& p, double t, double t0, double t1, double t2) {
  p.time_new = t, p.time_now = t0, p.time_prev = t1, p.time_prev2 = t2;
  p.dt_try = t - t0;
  p.dt_last = t0 - t1;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(TimeWeightsTest, EqualStepsGiveTheClassicalCoefficients) {
  // Each row holds the weights for the new level first. For order 2 the derivative is (1.5 u(n+1)
  // - 2 u(n) + 0.5 u(n-1)) / h, and levels that an order does not use have weight 0.
  struct Case {
    int order;
    double w[4];  // times h
  } cases[] = {
      {1, {1, -1, 0, 0}},
      {2, {1.5, -2, 0.5, 0}},
      {3, {11.0 / 6, -3, 1.5, -1.0 / 3}},
  };
  const double h = 0.25;
  for (const Case& c : cases) {
    PDEData p;
    levels(p, 1, 1 - h, 1 - 2 * h, 1 - 3 * h);
    TimeSolve::time_weights(p, c.order);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.bdf_weights[k] * h, c.w[k], 1e-12) << c.order << " " << k;
  }
}

TEST(TimeWeightsTest, UnequalStepsDifferentiatePolynomialsOfTheOrderExactly) {
  const double sets[][4] = {{1, 0.7, 0.5, 0.1}, {2.05, 2, 1.5, 1.45}, {0.3, 0.2, -0.4, -0.45}};
  for (const auto& t : sets) {
    for (int order = 1; order <= 3; ++order) {
      PDEData p;
      levels(p, t[0], t[1], t[2], t[3]);
      TimeSolve::time_weights(p, order);
      const double* w = p.bdf_weights;
      // The weights must cancel on a constant, whose derivative is 0. The loop below starts at
      // t^1, so degree 0 is covered only here.
      EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 0, 1e-9) << order << " at " << t[0];
      for (int j = 1; j <= order; ++j) {
        double d = 0;
        for (int k = 0; k < 4; ++k) d += w[k] * std::pow(t[k], j);
        // The tolerance grows with the derivative, since rounding in the weighted sum grows with
        // its terms.
        EXPECT_NEAR(d, j * std::pow(t[0], j - 1), 1e-9 * (1 + std::fabs(d))) << "order " << order << " t^" << j;
      }
    }
  }
}

TEST(TimeWeightsTest, BadStepsAndOrdersAreRefused) {
  PDEData p;
  levels(p, 1, 0.5, 0.5, 0.1);  // t(n) = t(n-1): no order-2 weights exist
  // The levels just set would give a last step of 0. With 0.25 in its place the refusal has to
  // come from the coinciding times themselves.
  p.dt_last = 0.25;
  p.bdf_weights[0] = 7;
  const std::string coincide = raised([&] { TimeSolve::time_weights(p, 2); });
  EXPECT_TRUE(has(coincide, "time_weights: the time levels 1, 0.5, 0.5, 0.1")) << coincide;
  EXPECT_TRUE(has(raised([&] { TimeSolve::time_weights(p, 4); }), TimeSolve::illegal_order_text));
  // The times still differ by 0.5 here, so it is the stored step that triggers this refusal.
  p.dt_try = 0;
  EXPECT_TRUE(has(raised([&] { TimeSolve::time_weights(p, 1); }), "Timestep has fallen below computer resolution"));
}

TEST(TimeWeightsTest, TheErrorCombinationIsTheScaledThirdDifference) {
  // Equal steps: (u+ - 3u + 3u- - u--) / 2.
  PDEData p;
  levels(p, 1, 0.75, 0.5, 0.25);
  TimeSolve::ErrorCoefficients c = TimeSolve::error_coefficients(p);
  EXPECT_NEAR(c.c_new, 0.5, 1e-12);
  EXPECT_NEAR(c.c_now, -1.5, 1e-12);
  EXPECT_NEAR(c.c_prev, 1.5, 1e-12);
  EXPECT_NEAR(c.c_prev2, -0.5, 1e-12);
  // Unequal steps: 0 for any quadratic, h^2 (t(n+1) - t(n-2)) for t^3 (third difference 1).
  levels(p, 1, 0.7, 0.5, 0.1);
  c = TimeSolve::error_coefficients(p);
  const double t[4] = {1, 0.7, 0.5, 0.1};
  auto apply = [&](double (*f)(double)) {
    return c.c_new * f(t[0]) + c.c_now * f(t[1]) + c.c_prev * f(t[2]) + c.c_prev2 * f(t[3]);
  };
  EXPECT_NEAR(apply([](double x) { return 3 - 2 * x + 5 * x * x; }), 0, 1e-12);
  // The step is 1 - 0.7 = 0.3 and the full span is 1 - 0.1 = 0.9, which gives 0.081.
  EXPECT_NEAR(apply([](double x) { return x * x * x; }), 0.3 * 0.3 * 0.9, 1e-12);
}

TEST(TimeWeightsTest, ExtrapolationIsExactForItsDegree) {
  PDEData p;
  levels(p, 1, 0.7, 0.5, 0.1);
  const double T = 1, t0 = 0.7, t1 = 0.5, t2 = 0.1;
  // The polynomial has exactly degree k, and df is its derivative. For k = 2 the three levels hold
  // 1.86, 1.5 and 1.74, and the extrapolation to t = 1 must give value 3 and rate 5.
  auto f = [](int k, double x) { return k == 0 ? 2.0 : k == 1 ? 2 - 3 * x : 2 - 3 * x + 4 * x * x; };
  auto df = [](int k, double x) { return k == 0 ? 0.0 : k == 1 ? -3.0 : -3 + 8 * x; };
  for (int k = 0; k <= 2; ++k) {
    DVector now(1), prev(1), prev2(1), out, rate;
    now[1] = f(k, t0), prev[1] = f(k, t1), prev2[1] = f(k, t2);
    TimeSolve::extrapolate(p, k, now, prev, prev2, out, &rate);
    EXPECT_NEAR(out[1], f(k, T), 1e-12) << k;
    EXPECT_NEAR(rate[1], df(k, T), 1e-12) << k;
  }
}
