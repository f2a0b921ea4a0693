// RungeKutta: known solutions, the halt and retry rules, and the guards that keep every
// step size and tolerance from looping forever.
#include "numerics/RungeKutta.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/Raised.h"
#include "support/VectorTestSupport.h"

namespace {

constexpr auto make = &vector_test::vector_of<DVector, double>;

// A stepper over a derivative given as a function, recording what the base does.
class Stepper : public RungeKutta {
public:
  using Derivative = std::function<void(const DVector&, DVector&, double)>;
  explicit Stepper(Derivative f) : f_(std::move(f)) {}
  // Called for the stages of accepted and rejected tries alike, so trial_sizes holds the same h
  // several times in a row.
  void derivs(const DVector& yv, DVector& d, double xv) override {
    ++calls;
    trial_sizes.push_back(h);
    f_(yv, d, xv);
  }
  // A negative halt_value leaves the decision to the base class; otherwise the test fixes the
  // length.
  double halt() override { return halt_value < 0 ? RungeKutta::halt() : halt_value; }
  // Records the error and the end of each accepted step; rejected tries do not get here.
  void after_step(DVector&) override {
    accepted_errors.push_back(scaled_error());
    accepted_ends.push_back(x_next);
  }
  double halt_value = -1;
  int calls = 0;
  std::vector<double> trial_sizes, accepted_errors, accepted_ends;

private:
  Derivative f_;
};

void growth(const DVector& y, DVector& d, double) { d[1] = y[1]; }
void decay(const DVector& y, DVector& d, double) { d[1] = -y[1]; }

TEST(RungeKutta, ExponentialGrowthEndsNearE) {
  Stepper s(growth);
  // The second vector is the scale by which the error of each component is divided before it is
  // compared with the tolerance.
  s.start(make({1.0}), make({1.0}));
  s.integrate(0.0, 1.0, 0.1, 1e-6);
  EXPECT_NEAR(s.yout[1], std::numbers::e, 1e-6);
  EXPECT_DOUBLE_EQ(s.x_next, 1.0);
  ASSERT_FALSE(s.accepted_errors.empty());
  for (double e : s.accepted_errors) EXPECT_LE(e, 1e-6);
  EXPECT_EQ(s.steps, static_cast<int64_t>(s.accepted_errors.size()));
}

TEST(RungeKutta, HarmonicOscillatorReturnsAfterOnePeriod) {
  Stepper s([](const DVector& y, DVector& d, double) {
    d[1] = y[2];
    d[2] = -y[1];
  });
  // From (1, 0) the solution is cos x and -sin x, which is back at its start after 2 pi.
  s.start(make({1.0, 0.0}), make({1.0, 1.0}));
  s.integrate(0.0, 2 * std::numbers::pi, 0.01, 1e-10);
  EXPECT_NEAR(s.yout[1], 1.0, 1e-8);
  EXPECT_NEAR(s.yout[2], 0.0, 1e-8);
}

TEST(RungeKutta, GlobalErrorFollowsTheTolerance) {
  double errors[2];
  const double tolerances[2] = {1e-6, 1e-10};
  for (int k = 0; k < 2; ++k) {
    Stepper s(decay);
    s.start(make({1.0}), make({1.0}));
    s.integrate(0.0, 5.0, 0.5, tolerances[k]);
    errors[k] = std::fabs(s.yout[1] - std::exp(-5.0));
    EXPECT_LT(errors[k], 10 * tolerances[k]);
  }
  // The tolerance drops by a factor of 10^4; the error need only drop a hundredfold, as it does
  // not follow the tolerance exactly.
  EXPECT_LT(errors[1], errors[0] / 100);
}

TEST(RungeKutta, EmptyOrBackwardIntervalChangesNothing) {
  // An empty interval, a backward one and NaN, for which every ordered comparison is false. In
  // none of them may the derivative be evaluated.
  for (double x2 : {1.0, 0.5, std::nan("")}) {
    Stepper s(growth);
    s.start(make({3.0}), make({1.0}));
    s.integrate(1.0, x2, 0.1, 1e-6);
    EXPECT_EQ(s.yout[1], 3.0);
    EXPECT_EQ(s.calls, 0);
  }
}

TEST(RungeKutta, HaltShorterThanTheStepEndsAfterIt) {
  Stepper s([](const DVector&, DVector& d, double) { d[1] = 1.0; });  // exact for any step
  s.halt_value = 0.3;
  s.start(make({0.0}), make({1.0}));
  s.integrate(0.0, 10.0, 0.5, 1e-6);
  EXPECT_EQ(s.steps, 1);
  EXPECT_EQ(s.halt_length, 0.3);
  // The end moves in to the halt length 0.3, but the step of 0.5 is already done and is not cut
  // back, so y is 0.5.
  EXPECT_EQ(s.x_end, 0.3);
  EXPECT_EQ(s.x_next, 0.5);  // the accepted step stands
  EXPECT_DOUBLE_EQ(s.yout[1], 0.5);
}

TEST(RungeKutta, RejectedStepShrinksByAtMostTenfold) {
  Stepper s(decay);
  s.start(make({1.0}), make({1.0}));
  // The first step spans the whole interval and is far too long for this tolerance, which forces
  // several cuts in a row.
  s.integrate(0.0, 40.0, 40.0, 1e-8);
  ASSERT_GT(s.rejected, 2);
  // Consecutive distinct trial sizes of the first step: each cut keeps at least a tenth.
  std::vector<double> first;
  for (double t : s.trial_sizes) {
    // A larger size than the one before means the first step was accepted and a later one has
    // begun.
    if (!first.empty() && t > first.back()) break;
    if (first.empty() || t != first.back()) first.push_back(t);
  }
  ASSERT_GT(first.size(), 2u);
  EXPECT_EQ(first[0], 40.0);
  for (size_t i = 1; i < first.size(); ++i) {
    // The factor just below 1 allows for rounding; after 40 the next size may not be under 4.
    EXPECT_GE(first[i], 0.1 * first[i - 1] * (1 - 1e-15));
    EXPECT_LT(first[i], first[i - 1]);
  }
  EXPECT_NEAR(s.yout[1], std::exp(-40.0), 1e-7);
}

// The second component has scale 0 but also error 0, a quotient of 0 / 0 that must not spoil the
// step control. A zero scale with a real error is refused, as the guard cases show.
TEST(RungeKutta, ZeroScaleComponentWithoutErrorIsIgnored) {
  Stepper s([](const DVector& y, DVector& d, double) {
    d[1] = y[1];
    d[2] = 0;
  });
  s.start(make({1.0, 2.0}), make({1.0, 0.0}));
  s.integrate(0.0, 1.0, 0.1, 1e-6);
  EXPECT_NEAR(s.yout[1], std::numbers::e, 1e-6);
  EXPECT_EQ(s.yout[2], 2.0);
}

struct GuardCase {
  const char* what;
  std::function<void(const DVector&, DVector&, double)> f;
  double scale, x2, h1, eps;
  const char* message;
};

TEST(RungeKutta, NoEndlessLoopForAnyStepOrTolerance) {
  // The error estimate becomes NaN and never meets the tolerance, however small the step.
  const auto nan_slope = [](const DVector&, DVector& d, double) { d[1] = std::nan(""); };
  // From y = 1 the solution is 1 / (1 - x), which has no finite value at x = 1, inside the
  // interval up to 2.
  const auto blow_up = [](const DVector& y, DVector& d, double) { d[1] = y[1] * y[1]; };
  // Bad arguments have messages of their own. Cases that can only be noticed while stepping end
  // when the step size has shrunk too far.
  const GuardCase cases[] = {
      {"zero tolerance", growth, 1.0, 1.0, 0.1, 0.0, RungeKutta::bad_tolerance},
      {"negative tolerance", growth, 1.0, 1.0, 0.1, -1e-6, RungeKutta::bad_tolerance},
      {"NaN tolerance", growth, 1.0, 1.0, 0.1, std::nan(""), RungeKutta::bad_tolerance},
      {"zero first step", growth, 1.0, 1.0, 0.0, 1e-6, RungeKutta::bad_first_step},
      {"negative first step", growth, 1.0, 1.0, -0.1, 1e-6, RungeKutta::bad_first_step},
      {"infinite end", growth, 1.0, INFINITY, 0.1, 1e-6, RungeKutta::bad_interval},
      {"NaN derivative", nan_slope, 1.0, 1.0, 0.1, 1e-6, RungeKutta::step_underflow},
      {"zero scale", growth, 0.0, 1.0, 0.1, 1e-6, RungeKutta::step_underflow},
      {"tolerance below rounding", growth, 1.0, 1.0, 0.1, 1e-300, RungeKutta::step_underflow},
      {"singular solution", blow_up, 1.0, 2.0, 0.1, 1e-6, RungeKutta::step_underflow},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    Stepper s(c.f);
    s.start(make({1.0}), make({c.scale}));
    EXPECT_EQ(raised([&] { s.integrate(0.0, c.x2, c.h1, c.eps); }), c.message);
  }
}

TEST(RungeKutta, StepLimitStopsAnOverlongIntegration) {
  Stepper s(decay);
  s.step_limit = 5;
  s.start(make({1.0}), make({1.0}));
  EXPECT_EQ(raised([&] { s.integrate(0.0, 1.0, 1e-4, 1e-12); }),
            RungeKutta::too_many_steps);
  // The limit counts accepted steps: five are completed before the sixth is refused.
  EXPECT_EQ(s.steps, 5);
}

TEST(RungeKutta, StartRefusesMismatchedScale) {
  Stepper s(growth);
  // The message gives both lengths, first that of y and then that of the scale.
  EXPECT_EQ(raised([&] { s.start(make({1.0, 2.0}), make({1.0})); }),
            "Length Error 2:1 in RungeKutta::start");
}

}  // namespace
