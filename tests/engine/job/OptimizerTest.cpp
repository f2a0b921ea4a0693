// The simplex search alone: its first points, its moves and its end on known minima.
#include "job/Optimizer.h"

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

Optimizer::Variable variable(double initial, double scale) {
  Optimizer::Variable v;
  v.initial = initial;
  v.scale = scale;
  return v;
}

// Runs the search on f from its start until it ends (at most `limit` evaluations); returns
// the number of evaluations.
int minimise(Optimizer& search, const std::function<double(const std::vector<double>&)>& f, int limit = 2000) {
  std::vector<double> point;
  search.next_point(point);
  for (int count = 1; count <= limit; ++count) {
    search.feed(f(point));
    search.next_point(point);
    if (search.converged()) return count;
  }
  return limit + 1;
}

}  // namespace

TEST(OptimizerTest, TheFirstPointsWalkTheInitialSimplexFromTheLastVertex) {
  struct Case {
    std::vector<Optimizer::Variable> variables;
    std::vector<std::vector<double>> points;
  } cases[] = {
      {{variable(2, 1)}, {{2.5}, {1.5}}},
      {{variable(0, 1), variable(0, 1)}, {{0.5, 0.5}, {0.5, -0.5}, {-0.5, 0}}},
      // Points are scale times the normalised coordinates.
      {{variable(4, 2)}, {{5}, {3}}},
  };
  for (const Case& c : cases) {
    Optimizer search;
    for (const auto& v : c.variables) search.declare(v);
    search.start(1e-9, 1e-9);
    std::vector<double> point;
    for (const auto& expected : c.points) {
      search.next_point(point);
      EXPECT_EQ(point, expected);
      EXPECT_EQ(search.phase(), 1);
      search.feed(1.0 + point[0]);
    }
    EXPECT_EQ(search.phase(), 2);
  }
}

TEST(OptimizerTest, ReflectionExpansionContractionAndShrinkUseTheirWeights) {
  // One variable at 0, scale 1: vertices 1 at -0.5, 2 at 0.5.
  struct Case {
    double value1, value2;      // values at -0.5 and 0.5
    double reflected_value;     // value fed for the reflected point
    double second;              // the point handed out next
    int phase_after;
  } cases[] = {
      // Worst is vertex 2 (0.5), centroid -0.5: reflected = 1.9(-0.5) - 0.9(0.5) = -1.4.
      // Better than the best: expansion -0.8(-0.5) + 1.8(-1.4) = -2.12.
      {1, 2, 0, -2.12, 3},
      // Worse than the worst: contraction 0.4(-0.5) + 0.6(0.5) = 0.1.
      {1, 2, 5, 0.1, 4},
  };
  for (const Case& c : cases) {
    Optimizer search;
    search.declare(variable(0, 1));
    search.start(1e-12, 1e-12);
    std::vector<double> point;
    search.next_point(point);  // 0.5
    search.feed(c.value2);
    search.next_point(point);  // -0.5
    search.feed(c.value1);
    search.next_point(point);
    EXPECT_NEAR(point[0], -1.4, 1e-12);
    search.feed(c.reflected_value);
    EXPECT_EQ(search.phase(), c.phase_after);
    search.next_point(point);
    EXPECT_NEAR(point[0], c.second, 1e-12);
  }
  // A failed contraction shrinks towards the best vertex and evaluates the other one again.
  Optimizer search;
  search.declare(variable(0, 1));
  search.start(1e-12, 1e-12);
  std::vector<double> point;
  search.next_point(point);
  search.feed(2);   // 0.5
  search.next_point(point);
  search.feed(1);   // -0.5
  search.next_point(point);
  search.feed(5);   // reflected -1.4, worse than all: contract
  search.next_point(point);
  EXPECT_NEAR(point[0], 0.1, 1e-12);
  search.feed(9);   // contraction failed
  EXPECT_EQ(search.phase(), 1);
  search.next_point(point);
  EXPECT_NEAR(point[0], 0.5 * -0.5 + 0.5 * 0.5, 1e-12);  // vertex 2 moved halfway to the best
  search.feed(0.5);
  EXPECT_EQ(search.phase(), 2);  // one vertex (n) evaluated again, then the reflections
}

TEST(OptimizerTest, AQuadraticBowlEndsAtItsMinimum) {
  Optimizer search;
  search.declare(variable(0, 1));
  search.declare(variable(0, 1));
  search.start(1e-12, 1e-9);
  const auto f = [](const std::vector<double>& x) {
    return (x[0] - 1) * (x[0] - 1) + 4 * (x[1] + 2) * (x[1] + 2);
  };
  EXPECT_LT(minimise(search, f), 2000);
  const std::vector<double> best = search.best_point();
  EXPECT_NEAR(best[0], 1, 1e-3);
  EXPECT_NEAR(best[1], -2, 1e-3);
  EXPECT_LE(search.best_value(), f(search.current_point) + 1e-15);
}

TEST(OptimizerTest, ABoundHoldsTheSearchAndTheFourthEqualClampedPointEndsIt) {
  // The minimum of (x - 5)^2 lies beyond the upper bound 1: every later candidate is clamped.
  Optimizer search;
  Optimizer::Variable v = variable(0, 1);
  v.bounded = true;
  v.lower = -1;
  v.upper = 1;
  search.declare(v);
  search.start(0, 0);
  std::vector<double> point;
  search.next_point(point);
  int clamped = 0;
  for (int count = 0; count < 100 && !search.converged(); ++count) {
    EXPECT_LE(point[0], 1.0);
    search.feed((point[0] - 5) * (point[0] - 5));
    search.next_point(point);
    if (point[0] == 1.0) ++clamped;
  }
  EXPECT_TRUE(search.converged());
  EXPECT_EQ(search.stall_count(), 3);
  EXPECT_GE(clamped, 4);
  EXPECT_EQ(point[0], 1.0);
}

TEST(OptimizerTest, NoEndIsDeclaredBeforeEveryVertexHasAValue) {
  // A first value of 0 lies within any tolerance of the zeros the other vertices start with;
  // the first vertex is (3.5, 3.5), where f is 0.
  Optimizer search;
  search.declare(variable(3, 1));
  search.declare(variable(3, 1));
  search.start(1e-3, 1e-3);
  const auto f = [](const std::vector<double>& x) { return x[0] * x[0] + x[1] * x[1] - 24.5; };
  std::vector<double> point;
  search.next_point(point);
  search.feed(f(point));
  search.next_point(point);
  EXPECT_FALSE(search.converged());
  EXPECT_LT(minimise(search, f), 2000);
  EXPECT_NEAR(search.best_point()[0], 0, 0.1);
  EXPECT_NEAR(search.best_point()[1], 0, 0.1);
}

TEST(OptimizerTest, TheRankingFindsTheBestWhereverItStands) {
  // Values 3, 1, 0.5: the third vertex is the best, not the second.
  Optimizer search;
  search.declare(variable(0, 1));
  search.declare(variable(0, 1));
  search.start(0, 0);
  std::vector<double> point;
  const double values[] = {0.5, 1, 3};  // fed to vertices 3, 2, 1
  for (double value : values) {
    search.next_point(point);
    search.feed(value);
  }
  search.next_point(point);
  EXPECT_EQ(search.best_point(), (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(search.best_value(), 0.5);
  EXPECT_EQ(search.worst_value(), 3);
}
