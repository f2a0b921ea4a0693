// Creep: Rosenbrock's valley, a quadratic bowl, the constant objective and the evaluation
// budget rules of the downhill simplex.
#include "numerics/Creep.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/VectorTestSupport.h"

namespace {

// Builds a DVector from a braced list. Its elements are numbered from 1, so the first value is
// x[1].
constexpr auto make = &vector_test::vector_of<DVector, double>;

// Turns a callable into the objective that the simplex calls, and records how often and at which
// points it is evaluated.
class Function : public Creep {
public:
  explicit Function(std::function<double(const DVector&)> f) : f_(std::move(f)) {}
  double objective(const DVector& p) override {
    ++calls;
    // Stores a copy of the coordinates, so the record stays right if the caller changes p later.
    points.emplace_back(p.begin(), p.end());
    return f_(p);
  }
  int calls = 0;
  std::vector<std::vector<double>> points;

private:
  std::function<double(const DVector&)> f_;
};

// The minimum is 0 at (1, 1). At the start (-1.2, 1) a = 2.2 and b = -0.44, which gives 4.84 +
// 19.36 = 24.2.
double rosenbrock(const DVector& p) {
  const double a = 1 - p[1], b = p[2] - p[1] * p[1];
  return a * a + 100 * b * b;
}

TEST(Creep, RosenbrockFromTheClassicStart) {
  Function f(rosenbrock);
  DVector x = make({-1.2, 1.0});
  const double spread = f.minimize(x, 2000, 0.5, 1e-14, 1e-10);
  EXPECT_NEAR(x[1], 1.0, 1e-3);
  EXPECT_NEAR(x[2], 1.0, 1e-3);
  EXPECT_LE(f.calls, 2000);
  EXPECT_EQ(f.evals, f.calls + 1);  // evals counts from 1
  EXPECT_EQ(spread, f.spread);
  EXPECT_LE(f.best, 1e-6);
  // Exact equality holds because x must be the very point at which best was computed.
  EXPECT_EQ(f.best, rosenbrock(x));
}

TEST(Creep, QuadraticBowlInFourDimensions) {
  const double centre[4] = {1, -2, 3, 0.5};
  Function f([&](const DVector& p) {
    double s = 0;
    // The weight i gives each axis a different curvature, so the bowl is not symmetric.
    for (int i = 1; i <= 4; ++i) s += i * (p[i] - centre[i - 1]) * (p[i] - centre[i - 1]);
    return s;
  });
  DVector x = make({0, 0, 0, 0});
  f.minimize(x, 5000, 1.0, 1e-16, 1e-9);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(x[i], centre[i - 1], 1e-5);
  EXPECT_LE(f.size, 1e-5);
}

TEST(Creep, InitialSimplexSpansHalfTheStep) {
  Function f(rosenbrock);
  DVector x = make({-1.2, 1.0});
  f.minimize(x, 1, 0.5, 0, 0);
  ASSERT_GE(f.points.size(), 3u);
  // Half the step of 0.5 is 0.25: vertex 1 lowers the first coordinate, vertex 2 the second, and
  // vertex 3 raises both.
  const std::vector<std::vector<double>> expected = {{-1.45, 1.0}, {-1.2, 0.75}, {-0.95, 1.25}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.points[i], expected[i]);
}

TEST(Creep, ConstantObjectiveStopsAfterOnePassAtVertexOne) {
  Function f([](const DVector&) { return 7.0; });
  DVector x = make({1.0, 2.0, 3.0});
  EXPECT_EQ(f.minimize(x, 1000, 2.0, 1e-8, 1e-8), 0.0);
  // Vertices, reflection, contraction, then the shrink of three vertices: one pass.
  EXPECT_EQ(f.calls, 4 + 1 + 1 + 3);
  EXPECT_EQ(f.spread, 0.0);
  EXPECT_EQ(f.best, 7.0);
  // Vertex 1 is the start with half the step taken off its first coordinate: 1 - 2.0 / 2 = 0.
  EXPECT_EQ(x[1], 0.0);
  EXPECT_EQ(x[2], 2.0);
  EXPECT_EQ(x[3], 3.0);
}

TEST(Creep, SmallBudgetStillMakesOnePassAfterTheVertices) {
  for (int max_evals : {-5, 0, 1, 3, 4}) {
    SCOPED_TRACE(max_evals);
    Function f(rosenbrock);
    DVector x = make({-1.2, 1.0});
    f.minimize(x, max_evals, 0.5, 0, 0);
    // The count starts at 1, the three vertices bring it to 4, and the pass adds at least one
    // trial point.
    EXPECT_GE(f.evals, 2 + 3);  // n + 3
    // The result is a tested vertex, never the unevaluated start.
    EXPECT_EQ(f.best, rosenbrock(x));
    EXPECT_GT(f.spread, 0.0);
  }
}

TEST(Creep, NonFiniteObjectiveEndsWithinTheBudget) {
  // Every ordered comparison with NaN is false, so a convergence test cannot be relied on to end
  // the loop.
  Function f([](const DVector&) { return std::nan(""); });
  DVector x = make({1.0, 1.0});
  f.minimize(x, 50, 1.0, 1e-8, 1e-8);
  EXPECT_LE(f.evals, 50 + 3);
}

TEST(Creep, EmptyStartPointIsRefused) {
  Function f(rosenbrock);
  DVector x;
  LogCapture log;
  std::string message;
  try {
    f.minimize(x, 100, 1.0, 0, 0);
  } catch (const RTException& e) {
    message = e.message();
  }
  // The message starts out empty, so the test also fails if nothing is thrown.
  EXPECT_EQ(message, Creep::empty_point);
  EXPECT_EQ(f.calls, 0);
}

}  // namespace
