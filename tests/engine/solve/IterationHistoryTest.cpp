// The equation-iteration history: the variables of the iterated sets (FINALLY and empty sets
// left out, each variable once), the saved values and the ENORM norm of the changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/Measure.h"

namespace {

// Fields u, v (three coefficients each) and one global g.
struct HistoryBench {
  PDEData p;
  SolutionSet uset{2, 1, false};
  int solves_u_g = 0, finally_v = 0, empty = 0;
  HistoryBench() {
    p.variable_count = 2;
    p.global_count = 1;
    p.variables.add(BString("u"), 1);
    p.variables.add(BString("v"), 1);
    p.variables.add(BString("g"), 2);
    p.current_solution = &uset;
    for (int v = 1; v <= 2; ++v) uset.nodal[v].resize(3, 0);
    solves_u_g = p.groups.add(1);
    p.groups[solves_u_g].add(3, 2, false);
    p.groups[solves_u_g].add(1, 1, false);
    finally_v = p.groups.add(4);
    p.groups[finally_v].add(2, 3, false);
    empty = p.groups.add(2);
    p.ranges.reset(new VariableRanges());
    p.ranges->field_scales.resize(2, 0);
    p.ranges->field_scales[1] = 2;
    p.ranges->field_scales[2] = 5;
    p.ranges->global_scales.resize(1, 0);
    p.ranges->global_scales[1] = 4;
  }
};

}  // namespace

TEST(IterationHistoryTest, ListsTheIteratedVariablesOnce) {
  HistoryBench b;
  b.p.iteration_groups = {b.solves_u_g, b.finally_v, b.empty, b.solves_u_g};
  CGSolve::analyze_iterations(b.p);
  EXPECT_EQ(b.p.iteration_variables, (std::vector<int>{1, 3}));
  ASSERT_TRUE(b.p.usave);
  EXPECT_EQ(b.p.usave->nodal.length, 2);
  EXPECT_EQ(b.p.usave->global_values.length, 1);
  b.p.iteration_groups = {b.finally_v};
  CGSolve::analyze_iterations(b.p);
  EXPECT_TRUE(b.p.iteration_variables.empty());
}

TEST(IterationHistoryTest, NormOfTheChangesSinceTheSave) {
  HistoryBench b;
  b.p.iteration_groups = {b.solves_u_g};
  CGSolve::analyze_iterations(b.p);
  for (int i = 1; i <= 3; ++i) b.uset.nodal[1][i] = i;
  b.uset.global_values[1] = 7;
  CGSolve::save_iterations(b.p);
  EXPECT_EQ(CGSolve::compare_iterations(b.p), 0);
  b.uset.nodal[1][2] += 1;     // (1/2)^p over three coefficients
  b.uset.nodal[2][1] += 100;   // v is not iterated
  b.uset.global_values[1] += 2;  // (2/4)^p
  for (int enorm : {1, 3}) {
    b.p.settings.ENORM = enorm;
    const double p = std::pow(2.0, enorm);
    const double expected = std::pow((std::pow(0.5, p) / 3 + std::pow(0.5, p)) / 3, 1 / p);
    EXPECT_NEAR(CGSolve::compare_iterations(b.p), expected, 1e-14 * expected) << enorm;
  }
}
