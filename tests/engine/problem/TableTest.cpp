// Table lookups against hand values: the linear table (1D values, slopes, curvature and the
// range flags; 2D values and slopes), the natural cubic spline through three points (value,
// slope and second derivative of its closed form), the bicubic surface of a bilinear function
// (value and every mixed derivative), the entry array by one, two and three indices with its
// bad references, and the refused 3D spline.
#include "problem/Table.h"

#include <gtest/gtest.h>

#include <string>

#include "numerics/DLinearTable.h"
#include "numerics/dnurbspline.h"
#include "numerics/dnurbsurface.h"
#include "problem/TableCursor.h"
#include "support/Raised.h"

namespace {

void set(DVector& a, std::initializer_list<double> v) {
  a.resize(static_cast<int>(v.size()), static_cast<int>(v.size()));
  int k = 1;
  for (double x : v) a[k++] = x;
}

struct Lookup {
  double value;
  int flags;
};

Lookup look(const Table& t, double x, double y, int dc1 = 0, int dc2 = 0) {
  TableCursor cursor;
  TableRange range;
  const double v = t.lookup({x, y, 0}, dc1, dc2, cursor, range);
  return {v, range.flags};
}

}  // namespace

TEST(TableTest, LinearTablesInterpolateAndDifferentiate) {
  Table one;
  DLinearTable& l = *one.linear;
  l.dimension = 1;
  set(l.X, {0, 1, 2, 3});
  set(l.F1, {0, 1, 4, 9});  // x^2 at the knots
  Table two;
  DLinearTable& m = *two.linear;
  m.dimension = 2;
  set(m.X, {0, 1});
  set(m.Y, {0, 2});
  m.resize_data(2, 2, 0);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) m.F2[j][i] = m.X[i] + 10 * m.Y[j];
  struct Case {
    const Table* t;
    double x, y;
    int dc1, dc2;
    double want;
    int flags;
  } cases[] = {
      {&one, 1.5, 0, 0, 0, 2.5, 0},    // between the knots 1 and 4
      {&one, 1.5, 0, 1, 0, 3, 0},      // the slope of that interval
      {&one, 1.5, 0, 1, 1, 2, 0},      // x^2's second differences are 2
      {&one, 1.5, 0, 1, 2, 0, 0},      // a mixed derivative of a 1D table
      {&one, 5, 0, 0, 0, 9, 1},        // held at the end value, flagged
      {&two, 0.25, 1, 0, 0, 10.25, 0},
      {&two, 0.25, 1, 1, 0, 1, 0},
      {&two, 0.25, 1, 2, 0, 10, 0},
      {&two, 0.25, -3, 0, 0, 0.25, 2}, // y below its range
  };
  for (const Case& c : cases) {
    const Lookup r = look(*c.t, c.x, c.y, c.dc1, c.dc2);
    EXPECT_NEAR(r.value, c.want, 1e-12) << c.x << " " << c.y << " " << c.dc1 << c.dc2;
    EXPECT_EQ(r.flags, c.flags) << c.x << " " << c.y;
  }
}

// The natural cubic spline through (0, 0), (1, 1), (2, 0) is -x^3/2 + 3x/2 on [0, 1].
TEST(TableTest, OneDimensionalSplinesGiveTheirClosedForm) {
  Table t;
  t.spline = 1;
  t.spline_dimension = 1;
  DVector X, F;
  set(X, {0, 1, 2});
  set(F, {0, 1, 0});
  t.spline1->interpolate(X, F, 3, false);
  const double x = 0.5;
  EXPECT_NEAR(look(t, x, 0).value, -x * x * x / 2 + 1.5 * x, 1e-12);
  EXPECT_NEAR(look(t, x, 0, 1).value, -1.5 * x * x + 1.5, 1e-12);
  EXPECT_NEAR(look(t, x, 0, 1, 1).value, -3 * x, 1e-12);
  EXPECT_EQ(look(t, x, 0).flags, 0);
  EXPECT_EQ(look(t, 4, 0).flags, 1);
}

// The bicubic surface with natural ends holds f = xy + 2x + 3y exactly.
TEST(TableTest, TwoDimensionalSplinesGiveValuesAndMixedDerivatives) {
  Table t;
  t.spline = 1;
  t.spline_dimension = 2;
  DVector U, V;
  set(U, {0, 1, 2});
  set(V, {0, 0.5, 1.5});
  DVector2 D;
  D.resize_all(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) D[i][j] = U[i] * V[j] + 2 * U[i] + 3 * V[j];
  t.spline2->build(U, V, D, 3, false);
  const double x = 0.5, y = 0.25;
  struct Case {
    int dc1, dc2;
    double want;
  } cases[] = {{0, 0, x * y + 2 * x + 3 * y}, {1, 0, y + 2}, {2, 0, x + 3}, {1, 2, 1}, {2, 1, 1}, {1, 1, 0}, {2, 2, 0}};
  for (const Case& c : cases) EXPECT_NEAR(look(t, x, y, c.dc1, c.dc2).value, c.want, 1e-10) << c.dc1 << c.dc2;
  EXPECT_EQ(look(t, x, 7).flags, 2);
}

TEST(TableTest, EntriesByIndexAndTheirBadReferences) {
  Table t;
  DLinearTable& l = *t.linear;
  l.dimension = 3;
  set(l.X, {0, 1, 2});
  set(l.Y, {0, 1});
  set(l.Z, {0, 1});
  l.resize_data(3, 2, 2);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 3; ++i) l.F3[k][j][i] = 100 * k + 10 * j + i;
  t.entries_from_linear();
  double v = 0;
  EXPECT_EQ(t.entry(3, 2, 1, v), nullptr);
  EXPECT_EQ(v, 123);
  EXPECT_EQ(t.entry(1, 1, 2, v), nullptr);
  EXPECT_EQ(v, 211);
  struct Bad {
    int i, j, k;
  } bad[] = {{0, 1, 1}, {4, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 0}, {1, 1, 3}};
  for (const Bad& b : bad) EXPECT_STREQ(t.entry(b.i, b.j, b.k, v), "Illegal Index") << b.i << b.j << b.k;
  t.spline = 1;
  t.spline_dimension = 1;
  EXPECT_STREQ(t.entry(1, 1, 1, v), "Illegal Table Reference");
  t.spline_dimension = 3;
  EXPECT_EQ(raised([&] { look(t, 0, 0); }), "Error: 3D Spline not implemented\n");
}
