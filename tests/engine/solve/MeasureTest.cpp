// Variable ranges: means and extremes over the node coefficients of every layer, the error
// scale's floors (0.1 of the mean, XERRLIM of the mean, THRESHOLD), 1 for a zero solution,
// the shared scale of eigenvalue problems, global ranges and the unknown-range errors.
#include "solve/Measure.h"

#include <gtest/gtest.h>

#include <memory>

#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "support/CompMeshFixtures.h"
#include "support/Raised.h"

namespace {

// Two field variables and one global over 4 nodes in two coefficient layers (coefficients
// 1-4 and 5-8).
struct RangeBench {
  std::unique_ptr<PDEData> p = std::make_unique<PDEData>();
  SolutionSet set{2, 1, false};
  LVector2 layers;
  RangeBench() {
    p->variable_count = 2;
    p->global_count = 1;
    p->variables.add(BString("u"), 1);
    p->variables.add(BString("v"), 1);
    p->variables.add(BString("g"), 2);
    layers.Resize(2, 2);
    for (int k = 1; k <= 2; ++k) {
      layers[k].resize(4, 0);
      for (int j = 1; j <= 4; ++j) layers[k][j] = 4 * (k - 1) + j;
    }
    for (int v = 1; v <= 2; ++v) set.nodal[v].resize(8, 0);
    set.global_values.resize(1, 0);
  }
  void fill(int v, std::initializer_list<double> values) {
    int i = 1;
    for (double x : values) set.nodal[v][i++] = x;
  }
  const VariableRanges& run() {
    Measure::get_range(*p, set, layers);
    return *p->ranges;
  }
};

}  // namespace

TEST(MeasureTest, FieldRangesAndTheirScales) {
  RangeBench b;
  b.fill(1, {1, -3, 2, 0, 4, 0, 0, 0});
  b.fill(2, {5, 5, 5, 5, 5, 5, 5, 5});  // constant
  const VariableRanges& r = b.run();
  ASSERT_EQ(r.field_scales.length, 2);
  EXPECT_DOUBLE_EQ(r.field_means[1], 10.0 / 8);
  EXPECT_DOUBLE_EQ(r.field_scales[1], 7);  // the range 4 - (-3)
  EXPECT_EQ(b.p->variables[1].minimum, -3);
  EXPECT_EQ(b.p->variables[1].maximum, 4);
  // A constant solution: max(XERRLIM mean, 0.1 mean), with the stage's limit.
  EXPECT_DOUBLE_EQ(r.field_scales[2], 0.5);
  b.p->xerrlim = 0.3;
  EXPECT_DOUBLE_EQ(b.run().field_scales[2], 1.5);
  // THRESHOLD is a floor of the range.
  b.p->variables[2].threshold_flag = 1;
  b.p->variables[2].threshold = 2;
  EXPECT_DOUBLE_EQ(b.run().field_scales[2], 2);
  b.p->variables[2].threshold = 0.01;
  EXPECT_DOUBLE_EQ(b.run().field_scales[2], 1.5);
  // A zero solution scales by 1.
  b.p->xerrlim = 0.002;
  b.p->variables[2].threshold_flag = 0;
  b.fill(2, {0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(b.run().field_scales[2], 1);
  // An eigenvalue problem shares the largest scale.
  b.p->settings.MODES = 3;
  const VariableRanges& e = b.run();
  EXPECT_EQ(e.field_scales[1], 7);
  EXPECT_EQ(e.field_scales[2], 7);
}

TEST(MeasureTest, OnlyTheCountedNodesOfEachLayer) {
  RangeBench b;
  b.fill(1, {1, 1, 1, 9, 1, 1, 1, 9});  // node 4 of both layers beyond the node count
  Measure::get_range(*b.p, b.set, b.layers, 3);
  EXPECT_EQ(b.p->ranges->field_means[1], 1);
  EXPECT_EQ(b.p->variables[1].maximum, 1);
}

TEST(MeasureTest, TheProblemMeshGivesTheNodeCoefficients) {
  // A quadratic square: u = x at the node coefficients, 1000 at the side coefficients, which
  // the ranges pass over.
  NumberedSquare sq(2, 2);
  PDEData& p = sq.pde;
  p.mesh = &sq.mesh;
  p.variable_count = 1;
  p.variables.add(BString("u"), 1);
  SolutionSet set(1, 0, false);
  set.nodal[1].resize(sq.mesh.meshdof, 0);
  set.nodal[1].fill(1000.0);
  for (int j = 1; j <= sq.mesh.nnodes; ++j) set.nodal[1][sq.mesh.nodecoflist[1][j]] = sq.mesh.pos[j].x;
  Measure::get_range(p, set);
  EXPECT_DOUBLE_EQ(p.ranges->field_means[1], 0.5);
  EXPECT_EQ(p.ranges->field_scales[1], 1);
  p.mesh = nullptr;
}

TEST(MeasureTest, GlobalRanges) {
  RangeBench b;
  b.set.global_values[1] = -2.5;
  const VariableRanges& r = b.run();
  ASSERT_EQ(r.global_scales.length, 1);
  EXPECT_EQ(r.global_scales[1], 2.5);
  EXPECT_EQ(r.global_means[1], 2.5);
  b.p->variables[3].threshold = 4;
  EXPECT_EQ(b.run().global_scales[1], 4);
  b.p->variables[3].threshold = 0;
  b.set.global_values[1] = 0;
  EXPECT_EQ(b.run().global_scales[1], 1);
}

TEST(MeasureTest, UnknownRangesAreErrors) {
  RangeBench b;
  b.p->variables[1].mover_referenced = 1;
  EXPECT_EQ(raised([&] { b.run(); }),
            "category 100: Variable u has unknown range\nProvide a Threshold clause ()\nto quantify error estimates.");
  b.p->variables[1].threshold_flag = 1;
  b.p->variables[1].threshold = 1;
  EXPECT_EQ(raised([&] { b.run(); }), "");
  b.p->time_dependent = 1;
  EXPECT_EQ(raised([&] { b.run(); }),
            "category 100: Variable has unknown range\nProvide a Threshold clause ()\nto quantify error estimates.");
}
