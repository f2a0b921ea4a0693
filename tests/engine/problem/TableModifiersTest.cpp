// Data tables: the lookups of plain tables reproduce linear, bilinear and trilinear data
// inside; SPLINE (natural ends) reproduces linear and bilinear data; SMOOTH, BLOCK and their
// known answers; the located refusals of the modifiers; a borrowed linear table stays with
// its owner.
#include "problem/Table.h"
#include "problem/TableGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "numerics/DLinearTable.h"
#include "problem/Evaluator.h"
#include "problem/TableCursor.h"
#include "support/TreeBuild.h"

namespace {

using tb::num;
using tb::Owned;

// Numbers, and the stage number for a stage-value leaf.
struct StageEvaluator : Evaluator {
  double stage = 1;
  double eval(const Tree* t) override {
    if (!t) return 0;
    if (t->op == treeop::stageval) return stage;
    if (t->op == treeop::mulop) return eval(t->left) * eval(t->right);
    return t->val;
  }
};

DVector vec(const std::vector<double>& v) {
  DVector out;
  out.resize(static_cast<int>(v.size()), static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i) + 1] = v[i];
  return out;
}

std::vector<double> values(const DVector& v) { return std::vector<double>(v.begin(), v.end()); }

// A table over the axes with data f(x, y, z).
void fill(Table& t, const std::vector<std::vector<double>>& axes,
          const std::function<double(double, double, double)>& f) {
  t.dimensions = static_cast<int16_t>(axes.size());
  for (size_t a = 0; a < axes.size(); ++a) t.grid->axes[a].copy(vec(axes[a]));
  t.size_data();
  const DVector &X = t.grid->axes[0], &Y = t.grid->axes[1], &Z = t.grid->axes[2];
  for (int i = 1; i <= X.length; ++i) {
    if (t.dimensions == 1) t.grid->data1[i] = f(X[i], 0, 0);
    for (int j = 1; t.dimensions >= 2 && j <= Y.length; ++j) {
      if (t.dimensions == 2) t.grid->data2[j][i] = f(X[i], Y[j], 0);
      for (int k = 1; t.dimensions == 3 && k <= Z.length; ++k) t.grid->data3[k][j][i] = f(X[i], Y[j], Z[k]);
    }
  }
}

double at(const Table& t, double x, double y = 0, double z = 0) {
  TableCursor c;
  TableRange r;
  return t.lookup({x, y, z}, 0, 0, c, r);
}

std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const RTException& e) {
    return e.message();
  }
  return "";
}

TEST(TableModifiers, PlainAndSplineTablesReproduceTheirDataInside) {
  struct Case {
    std::vector<std::vector<double>> axes;
    std::function<double(double, double, double)> f;
    int kind;
  } cases[] = {
      {{{0, 0.5, 2, 3}}, [](double x, double, double) { return 2 + 3 * x; }, Table::plain},
      {{{0, 0.5, 2, 3}, {-1, 0, 4}}, [](double x, double y, double) { return 1 + 2 * x - 3 * y + x * y; }, Table::plain},
      {{{0, 1, 3}, {0, 2}, {1, 1.5, 4}},
       [](double x, double y, double z) { return 1 + x + 2 * y - z + x * y * z; }, Table::plain},
      {{{0, 0.5, 2, 3, 3.5}}, [](double x, double, double) { return 2 + 3 * x; }, Table::splined},
      {{{0, 0.5, 2, 3}, {-1, 0, 1.5, 4}}, [](double x, double y, double) { return 1 + 2 * x - 3 * y + x * y; },
       Table::splined},
  };
  StageEvaluator ev;
  for (const Case& c : cases) {
    Table t;
    fill(t, c.axes, c.f);
    t.apply_modifier(c.kind, nullptr, nullptr, ev);
    for (double x : {0.1, 0.5, 1.7, 2.9})
      for (double y : {0.0, 0.25, 1.9})
        for (double z : {1.2, 3.3}) {
          const double ys = c.axes.size() >= 2 ? y : 0, zs = c.axes.size() >= 3 ? z : 0;
          EXPECT_NEAR(at(t, x, ys, zs), c.f(x, ys, zs), 1e-12) << c.axes.size() << "D kind " << c.kind;
        }
  }
}

TEST(TableModifiers, SplinesHaveNaturalEnds) {
  StageEvaluator ev;
  Table t;
  fill(t, {{0, 1, 2}}, [](double x, double, double) { return x == 1 ? 1.0 : 0.0; });
  t.apply_modifier(Table::splined, nullptr, nullptr, ev);
  EXPECT_NEAR(at(t, 0.5), 0.6875, 1e-14);  // not-a-knot ends would give 0.75
  EXPECT_NEAR(at(t, 1), 1, 1e-14);
}

TEST(TableModifiers, Smoothing) {
  StageEvaluator ev;
  Owned one(num(1)), zero(num(0));
  struct Case {
    std::vector<double> x, y;
    const Tree* s;
    std::vector<double> want;
    double tolerance;
  } cases[] = {
      {{0, 0.5, 2, 3}, {1, 2, 5, 7}, one.t, {1, 2, 5, 7}, 1e-12},  // linear data, uneven spacing
      {{0, 1}, {3, 5}, one.t, {3, 5}, 0},                            // no interior point
      {{0, 1, 2, 4}, {0, 1, 0, 3}, zero.t, {0, 1, 0, 3}, 0},         // SMOOTH(0)
      {{0, 1, 2}, {0, 1, 0}, one.t, {0, 1.0 / 3, 0}, 1e-6},
  };
  for (const Case& c : cases) {
    Table t;
    t.dimensions = 1;
    t.grid->axes[0].copy(vec(c.x));
    t.grid->data1.copy(vec(c.y));
    t.apply_modifier(Table::smoothed, c.s, nullptr, ev);
    const std::vector<double> got = values(t.linear->F1);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], c.tolerance) << i;
    EXPECT_EQ(values(t.linear->X), c.x);
  }
  // One argument on a 2D table smooths every row along x only: the end columns keep their
  // data and the middle of row j is (d + 2 e) / 3 for ends e and middle d (to the stop rule,
  // which bounds the last sweep's change relative to the whole data).
  Table t;
  fill(t, {{0, 1, 2}, {0, 1, 2, 3}}, [](double x, double y, double) { return x == 1 ? y + 1 : 5 * y; });
  t.apply_modifier(Table::smoothed, one.t, nullptr, ev);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(t.linear->F2[j][1], 5.0 * (j - 1));
    EXPECT_EQ(t.linear->F2[j][3], 5.0 * (j - 1));
    EXPECT_NEAR(t.linear->F2[j][2], (j + 10.0 * (j - 1)) / 3, 1e-4) << j;
  }
  // Two arguments smooth along y too: linear data in both stay.
  Table both;
  fill(both, {{0, 0.5, 2}, {0, 1, 3, 3.5}}, [](double x, double y, double) { return 1 + x - 2 * y; });
  both.apply_modifier(Table::smoothed, one.t, one.t, ev);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(both.linear->F2[j][i], both.grid->data2[j][i], 1e-9);
}

TEST(TableModifiers, BlockingMakesSteps) {
  StageEvaluator ev;
  Owned half(num(0.5));
  struct Case {
    const Tree* f;
    std::vector<double> x, y;
  } cases[] = {
      {half.t, {0, 0.75, 1.25, 2.5, 3.5}, {10, 10, 20, 20, 30}},
      {nullptr, {0, 0.95, 1.05, 2.9, 3.1}, {10, 10, 20, 20, 30}},  // bare BLOCK: 0.1
  };
  for (const Case& c : cases) {
    Table t;
    fill(t, {{0, 1, 3}}, [](double x, double, double) { return x == 0 ? 10 : x == 1 ? 20 : 30; });
    t.apply_modifier(Table::blocked, c.f, nullptr, ev);
    const std::vector<double> x = values(t.linear->X), y = values(t.linear->F1);
    ASSERT_EQ(x.size(), c.x.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-15);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(at(t, 2), 20);
  }
}

TEST(TableModifiers, ModifiersRefuseWhatTheyCannotDo) {
  StageEvaluator ev;
  Owned wide(num(1.5));
  struct Case {
    int dimensions;
    int kind;
    const Tree* e1;
    const char* message;
  } cases[] = {
      {2, Table::blocked, nullptr, "Only 1D Tables can be BLOCKed"},
      {3, Table::splined, nullptr, "3D Spline Tables are not supported"},
      {3, Table::smoothed, nullptr, "3D Table smoothing is not implemented."},
      {1, 3, nullptr, "Illegal table modifier"},
      {1, Table::blocked, wide.t, "The BLOCK width must lie between 0 and 1"},
  };
  for (const Case& c : cases) {
    Table t;
    std::vector<std::vector<double>> axes(static_cast<size_t>(c.dimensions), std::vector<double>{0, 1});
    fill(t, axes, [](double, double, double) { return 1.0; });
    EXPECT_EQ(refusal([&] { t.apply_modifier(c.kind, c.e1, nullptr, ev); }), c.message);
  }
}

TEST(TableModifiers, ABorrowedLinearTableStaysWithItsOwner) {
  DLinearTable sheet;
  sheet.dimension = 1;
  sheet.X.copy(vec({0, 1}));
  sheet.F1.copy(vec({2, 4}));
  {
    Table t;
    t.use_linear(&sheet);
    t.dimensions = 1;
    EXPECT_EQ(at(t, 0.5), 3);
  }
  // Released without touching the sheet's table (AddressSanitizer would see a double free).
  EXPECT_EQ(values(sheet.F1), (std::vector<double>{2, 4}));
  // A modifier applied later builds the record's own table and leaves the sheet's alone.
  StageEvaluator ev;
  Table t;
  t.use_linear(&sheet);
  fill(t, {{0, 1}}, [](double x, double, double) { return 7 * x; });
  t.apply_modifier(Table::plain, nullptr, nullptr, ev);
  EXPECT_NE(t.linear.get(), &sheet);
  EXPECT_EQ(at(t, 0.5), 3.5);
  EXPECT_EQ(values(sheet.F1), (std::vector<double>{2, 4}));
}

}  // namespace
