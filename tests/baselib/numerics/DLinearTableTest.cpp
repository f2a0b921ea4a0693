// DLinearTable: the known answers of the one-dimensional table, exact reproduction of linear
// and multilinear data in two and three dimensions, four-triangle cells, spacing, knot
// editing, the FAILED log lines and marks, and the errors of refused lookups.
#include "numerics/DLinearTable.h"

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/Raised.h"

namespace {

using Point = DLinearTable::Point;

// Empties the vector before filling it, so a table that already holds data can be given a new axis
// or new values.
void set(DVector& v, std::initializer_list<double> values) {
  v.resize(0, 0);
  for (double x : values) v.push(x);
}

// X = 0, 1, 2 with F1 = 0, 10, 40.
void make_1d(DLinearTable& t) {
  t.dimension = 1;
  set(t.X, {0, 1, 2});
  set(t.F1, {0, 10, 40});
}

// A two-dimensional table of f over the axes.
void make_2d(DLinearTable& t, std::initializer_list<double> x, std::initializer_list<double> y,
             const std::function<double(double, double)>& f) {
  t.dimension = 2;
  set(t.X, x);
  set(t.Y, y);
  // Sizes are passed in the order x, y, z, with 0 for the absent third axis. The data are indexed
  // the other way round: F2[j][i] is row j of Y and column i of X, both from 1.
  t.resize_data(t.X.length, t.Y.length, 0);
  for (int j = 1; j <= t.Y.length; ++j)
    for (int i = 1; i <= t.X.length; ++i) t.F2[j][i] = f(t.X[i], t.Y[j]);
}

// The axes have different lengths or uneven widths, so mixing up two indices or assuming a
// constant spacing would show. The outermost index of F3 is z, the innermost x.
void make_3d(DLinearTable& t, const std::function<double(double, double, double)>& f) {
  t.dimension = 3;
  set(t.X, {0, 1, 2.5, 4});
  set(t.Y, {-1, 0, 2});
  set(t.Z, {0, 0.5, 1, 3});
  t.resize_data(t.X.length, t.Y.length, t.Z.length);
  for (int k = 1; k <= t.Z.length; ++k)
    for (int j = 1; j <= t.Y.length; ++j)
      for (int i = 1; i <= t.X.length; ++i) t.F3[k][j][i] = f(t.X[i], t.Y[j], t.Z[k]);
}

TEST(DLinearTable, MarksAccumulateAndNotANumberIsOutOfRange) {
  DLinearTable t;
  make_1d(t);
  LogCapture log;
  t.interpolate({-5, 0, 0});
  t.interpolate({1, 0, 0});
  // The first axis marks bit 1. The lookup at 1 lies in range and leaves the mark of the earlier
  // lookup at -5 standing.
  EXPECT_EQ(t.flags, 1);  // never cleared by the table
  EXPECT_EQ(t.failed[0], -5);
  // NaN is answered with the last value of the table, and it replaces -5 as the recorded
  // coordinate.
  EXPECT_EQ(t.interpolate({std::nan(""), 0, 0}), 40);
  EXPECT_TRUE(std::isnan(t.failed[0]));
}

TEST(DLinearTable, CurvatureFromNodeSecondDifferences) {
  LogCapture log;
  DLinearTable t;
  make_1d(t);
  // The slopes are 10 and 30, one unit apart, so the only interior knot has the second difference
  // 20. Both cells have just this one interior knot to draw on and take its value unchanged.
  EXPECT_EQ(t.curvature({0.3, 0, 0}, 1), 20);
  EXPECT_EQ(t.curvature({1.7, 0, 0}, 1), 20);
  EXPECT_EQ(t.curvature({-1, 0, 0}, 1), 0);
  // Past the last knot the curvature is 0 at once, even though 2.2 is less than half a cell beyond
  // the end.
  EXPECT_EQ(t.curvature({2.2, 0, 0}, 1), 0);
  // x^3 on 0..4: S_2 = 6, S_3 = 12, S_4 = 18; between knots the blend of the two.
  DLinearTable c;
  c.dimension = 1;
  set(c.X, {0, 1, 2, 3, 4});
  set(c.F1, {0, 1, 8, 27, 64});
  EXPECT_DOUBLE_EQ(c.curvature({0.5, 0, 0}, 1), 6);
  // 2.25 lies a quarter of the way from knot 2 to knot 3, so the result is 9 + 4.5 = 13.5. The end
  // cells above and below have one interior neighbour and use it alone.
  EXPECT_DOUBLE_EQ(c.curvature({2.25, 0, 0}, 1), 0.75 * 12 + 0.25 * 18);
  EXPECT_DOUBLE_EQ(c.curvature({3.5, 0, 0}, 1), 18);
  // Two knots: linear data, no curvature (and no read past the axis).
  DLinearTable two;
  two.dimension = 1;
  set(two.X, {0, 1});
  set(two.F1, {3, 5});
  EXPECT_EQ(two.curvature({0.5, 0, 0}, 1), 0);
}

TEST(DLinearTable, TwoDimensionsReproduceLinearDataInBothModes) {
  // A plane is reproduced by the bilinear formula and by the flat triangles alike, so both modes
  // must give the same values and slopes.
  const auto f = [](double x, double y) { return 2 + 3 * x - 5 * y; };
  // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> ux(0, 4), uy(-1, 2);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    DLinearTable t;
    make_2d(t, {0, 0.5, 2, 4}, {-1, 0.25, 2}, f);
    t.triangles = static_cast<uint8_t>(mode);
    for (int n = 0; n < 200; ++n) {
      const double x = ux(rng), y = uy(rng);
      EXPECT_NEAR(t.interpolate({x, y, 0}), f(x, y), 1e-12);
      EXPECT_NEAR(t.derivative({x, y, 0}, 1), 3, 1e-12);
      EXPECT_NEAR(t.derivative({x, y, 0}, 2), -5, 1e-12);
    }
    // The points are drawn from within the axes, so no lookup may leave a mark.
    EXPECT_EQ(t.flags, 0);
  }
}

TEST(DLinearTable, BilinearModeReproducesBilinearData) {
  // The x * y term is not linear over a cell, so this data suits the bilinear mode but not the
  // flat triangles.
  const auto f = [](double x, double y) { return 1 + x * y - 2 * x; };
  DLinearTable t;
  make_2d(t, {0, 1, 3}, {0, 2, 3, 5}, f);
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> ux(0, 3), uy(0, 5);
  for (int n = 0; n < 200; ++n) {
    const double x = ux(rng), y = uy(rng);
    EXPECT_NEAR(t.interpolate({x, y, 0}), f(x, y), 1e-12);
  }
  // Curvature of bilinear data is zero along both axes.
  EXPECT_NEAR(t.curvature({1.5, 2.5, 0}, 1), 0, 1e-12);
  EXPECT_NEAR(t.curvature({1.5, 2.5, 0}, 2), 0, 1e-12);
}

TEST(DLinearTable, CurvatureAcrossRowsOfATwoDimensionalTable) {
  LogCapture log;
  // y^2 rows: S = 2 at every interior row; x^2 along x: 2 as well.
  DLinearTable t;
  make_2d(t, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, [](double x, double y) { return x * x + y * y; });
  // One y in each of the four cells: the two end cells use the single neighbouring interior row,
  // the inner ones blend two rows with equal values.
  for (double y : {0.5, 1.5, 2.5, 3.5}) {
    EXPECT_DOUBLE_EQ(t.curvature({1.2, y, 0}, 2), 2);
    EXPECT_DOUBLE_EQ(t.curvature({1.2, y, 0}, 1), 2);
  }
  // A point below the first row has no curvature across the rows.
  EXPECT_EQ(t.curvature({1.2, -1, 0}, 2), 0);
}

TEST(DLinearTable, PointBelowTheRowsUsesTheFirstRow) {
  DLinearTable t;
  make_2d(t, {0, 1, 2}, {0, 1}, [](double x, double y) { return 4 * x + 10 * y + x * y; });
  LogCapture log;
  for (int mode : {0, 1}) {
    t.triangles = static_cast<uint8_t>(mode);
    // The value is taken on the row y = 0: 4 * 0.5 = 2. The slope across the rows is 0 there,
    // while the slope along x is still that of the first row, 4.
    EXPECT_DOUBLE_EQ(t.interpolate({0.5, -3, 0}), 2);
    EXPECT_EQ(t.derivative({0.5, -3, 0}, 2), 0);
    EXPECT_DOUBLE_EQ(t.derivative({0.5, -3, 0}, 1), 4);
  }
  // The second axis marks bit 2 and records its coordinate in failed[1], apart from the first
  // axis.
  EXPECT_EQ(t.flags, 2);
  EXPECT_EQ(t.failed[1], -3);
}

TEST(DLinearTable, FourTrianglesMeetAtTheCellMean) {
  DLinearTable t;
  make_2d(t, {0, 2}, {0, 1}, [](double x, double y) { return x == 0 ? (y == 0 ? 1 : 7) : (y == 0 ? 2 : 30); });
  t.triangles = 1;
  // Corners a = 1, b = 2, c = 7, d = 30; centre (1, 0.5) the mean 10.
  const struct {
    double x, y, value;
  } points[] = {{0, 0, 1}, {2, 0, 2}, {0, 1, 7}, {2, 1, 30}, {1, 0.5, 10},
                // Mid-points of the edges: the mean of the edge's corners.
                {1, 0, 1.5}, {2, 0.5, 16}, {1, 1, 18.5}, {0, 0.5, 4}};
  // On an edge the value depends on the two corners of that edge only, so neighbouring cells agree
  // along their common edge and the surface has no jumps.
  for (const auto& p : points) EXPECT_DOUBLE_EQ(t.interpolate({p.x, p.y, 0}), p.value) << p.x << "," << p.y;
  // Bottom triangle gradient: (b - a)/hx along x, (2G - a - b)/hy along y.
  EXPECT_DOUBLE_EQ(t.derivative({1, 0.1, 0}, 1), 0.5);
  // With the centre value G = 10 and hy = 1 this is 20 - 1 - 2 = 17.
  EXPECT_DOUBLE_EQ(t.derivative({1, 0.1, 0}, 2), 17);
  // Top triangle: (d - c)/hx and (c + d - 2G)/hy.
  EXPECT_DOUBLE_EQ(t.derivative({1, 0.9, 0}, 1), 11.5);
  // Here 7 + 30 - 20 = 17 as well; the two triangles differ in their slope along x.
  EXPECT_DOUBLE_EQ(t.derivative({1, 0.9, 0}, 2), 17);
}

TEST(DLinearTable, ThreeDimensionsReproduceTrilinearData) {
  const auto f = [](double x, double y, double z) { return 1 + x + 2 * y - z + x * y * z; };
  DLinearTable t;
  make_3d(t, f);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, 4), uy(-1, 2), uz(0, 3);
  for (int n = 0; n < 200; ++n) {
    const double x = ux(rng), y = uy(rng), z = uz(rng);
    EXPECT_NEAR(t.interpolate({x, y, z}), f(x, y, z), 1e-12);
    // The slope along one axis depends on the other two coordinates only, so it is constant across
    // a cell in that direction and can be matched to rounding.
    EXPECT_NEAR(t.derivative({x, y, z}, 1), 1 + y * z, 1e-12);
    EXPECT_NEAR(t.derivative({x, y, z}, 2), 2 + x * z, 1e-12);
    EXPECT_NEAR(t.derivative({x, y, z}, 3), -1 + x * y, 1e-12);
  }
  // Outside in z: the end plane's value, no z slope.
  LogCapture log;
  // z = 9 is held at the end plane z = 3, which gives 1 + 1 + 2 - 3 + 3 = 4.
  EXPECT_NEAR(t.interpolate({1, 1, 9}), f(1, 1, 3), 1e-12);
  EXPECT_EQ(t.derivative({1, 1, 9}, 3), 0);
  // The third axis marks bit 4; the random points before it left none.
  EXPECT_EQ(t.flags, 4);
}

TEST(DLinearTable, RefusedLookups) {
  DLinearTable one, three, four, none;
  make_1d(one);
  make_3d(three, [](double x, double, double) { return x; });
  make_1d(four);
  // The axis and data remain those of a valid one-dimensional table, so the dimension alone causes
  // the refusal.
  four.dimension = 4;
  // Pairs a lookup or edit with the message it must raise. Curvature in three dimensions is
  // refused for axes 1 and 3 as not implemented, but axis 4 is reported as a wrong derivative, so
  // the axis is checked first.
  const struct {
    std::function<void()> body;
    const char* message;
  } cases[] = {
      {[&] { one.derivative({0.5, 0, 0}, 2); }, "WRONG DERIVATIVE"},
      {[&] { one.derivative({0.5, 0, 0}, 0); }, "WRONG DERIVATIVE"},
      {[&] { one.curvature({0.5, 0, 0}, 2); }, "WRONG DERIVATIVE"},
      {[&] { three.curvature({0.5, 0, 0.5}, 1); }, "3D Table Curvature not implemented"},
      {[&] { three.curvature({0.5, 0, 0.5}, 3); }, "3D Table Curvature not implemented"},
      {[&] { three.curvature({0.5, 0, 0.5}, 4); }, "WRONG DERIVATIVE"},
      {[&] { three.derivative({0.5, 0, 0.5}, 4); }, "WRONG DERIVATIVE"},
      {[&] { four.interpolate({0.5, 0, 0}); }, "Illegal Dimensionality"},
      {[&] { four.derivative({0.5, 0, 0}, 1); }, "Illegal Dimensionality"},
      {[&] { four.curvature({0.5, 0, 0}, 1); }, "Illegal Dimensionality"},
      {[&] { one.insert_y(0.5, 0.01); }, "insert_y bad dimension"},
      {[&] { three.merge(one, 0.01); }, "unimplemented Table Merge"},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.body), c.message);
  // Dimension 0 answers 0 everywhere.
  EXPECT_EQ(none.interpolate({1, 2, 3}), 0);
  // Axis 5 is not refused here: an empty table answers before the axis number is looked at.
  EXPECT_EQ(none.derivative({1, 2, 3}, 5), 0);
  EXPECT_EQ(none.curvature({1, 2, 3}, 5), 0);
  EXPECT_EQ(none.spacing(), 0);
}

TEST(DLinearTable, SpacingInterpolatesTheIntervalWidths) {
  DLinearTable t;
  t.dimension = 1;
  set(t.X, {0, 1, 3, 6});  // widths 1, 2, 3 at mid-points 0.5, 2, 4.5
  set(t.F1, {0, 0, 0, 0});
  EXPECT_EQ(t.spacing(), 1);  // no lookup yet: the first width
  // Between two mid-points the width is interpolated: at 3.5, 1.5 of the 2.5 from 2 to 4.5 gives
  // 2.6. Before the first and after the last mid-point the end width holds.
  const struct {
    double x, spacing;
  } cases[] = {{0.2, 1}, {0.8, 1 + 0.3 / 1.5}, {1.5, 1 + 1 / 1.5}, {2.5, 2 + 0.5 / 2.5},
               {3.5, 2 + 1.5 / 2.5}, {5.5, 3}, {-4, 1}, {9, 3}};
  LogCapture log;
  for (const auto& c : cases) {
    // The returned value does not matter; the lookup sets the position that spacing() reads.
    t.interpolate({c.x, 0, 0});
    EXPECT_DOUBLE_EQ(t.spacing(), c.spacing) << c.x;
  }
  // Two dimensions: the mean of both axes' spacings.
  DLinearTable s;
  make_2d(s, {0, 1, 3, 6}, {0, 4}, [](double, double) { return 0.0; });
  s.interpolate({5.5, 1, 0});
  // x = 5.5 lies past the last mid-point and gives 3; the y axis has the one width 4, so the mean
  // is 3.5.
  EXPECT_DOUBLE_EQ(s.spacing(), (3 + 4) / 2.0);
}

TEST(DLinearTable, InsertingKnotsKeepsTheValues) {
  LogCapture log;
  DLinearTable t;
  make_1d(t);
  t.insert_x(1.01, 0.01);  // within 0.02 of the knot 1
  EXPECT_EQ(t.X.length, 3);
  t.insert_x(0.5, 0.01);
  t.insert_x(3, 0.01);   // beyond the range: the end value
  t.insert_x(-1, 0.01);  // before it
  const std::vector<double> x(t.X.begin(), t.X.end()), f(t.F1.begin(), t.F1.end());
  EXPECT_EQ(x, (std::vector<double>{-1, 0, 0.5, 1, 2, 3}));
  // The knot at 0.5 receives the interpolated value 5 and the outer knots repeat the end values 0
  // and 40, so lookups inside the old range are unchanged.
  EXPECT_EQ(f, (std::vector<double>{0, 0, 5, 10, 40, 40}));

  // The data are bilinear, so interpolated values at new knots equal g itself and the whole grid
  // can be compared with it.
  const auto g = [](double x, double y) { return 1 + 2 * x + 3 * y + x * y; };
  DLinearTable s;
  make_2d(s, {0, 1, 2}, {0, 2}, g);
  s.insert_y(1, 0.01);
  s.insert_y(1.01, 0.01);  // near the new knot
  s.insert_x(0.5, 0.01);
  ASSERT_EQ(s.Y.length, 3);
  ASSERT_EQ(s.X.length, 4);
  ASSERT_EQ(s.F2.length, 3);
  for (int j = 1; j <= 3; ++j) {
    // A new x knot must widen every row, including the row that insert_y added before it.
    ASSERT_EQ(s.F2[j].length, 4);
    for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(s.F2[j][i], g(s.X[i], s.Y[j]));
  }
  s.check();
}

TEST(DLinearTable, MergeAddsTheOtherTablesKnots) {
  const auto g = [](double x, double y) { return x - y; };
  DLinearTable a, b;
  make_2d(a, {0, 2}, {0, 2}, g);
  make_2d(b, {0, 1, 2}, {0.5, 2}, g);
  a.merge(b, 0.01);
  // Knots that both tables have, such as 0 and 2, appear once.
  EXPECT_EQ(std::vector<double>(a.X.begin(), a.X.end()), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(std::vector<double>(a.Y.begin(), a.Y.end()), (std::vector<double>{0, 0.5, 2}));
  a.check();
  // Both tables sample the same function, so the value at the new knot (1, 0.5) is 0.5 whichever
  // table it is taken from.
  EXPECT_DOUBLE_EQ(a.F2[2][2], g(1, 0.5));
  // A three-dimensional table refuses before anything changes.
  DLinearTable c;
  make_3d(c, [](double x, double, double) { return x; });
  raised([&] { c.merge(b, 0.01); });
  // The other table has a knot at x = 2 that this one lacks, so a merge begun before the refusal
  // would have lengthened the axis.
  EXPECT_EQ(c.X.length, 4);
}

TEST(DLinearTable, InsertXIntoAThreeDimensionalTableKeepsItsShape) {
  const auto f = [](double x, double y, double z) { return x + 10 * y + 100 * z; };
  DLinearTable t;
  make_3d(t, f);
  t.insert_x(1.75, 0.01);
  t.check();
  EXPECT_NEAR(t.interpolate({1.75, 0, 1}), f(1.75, 0, 1), 1e-12);
}

TEST(DLinearTable, CopyTakesShapeAndDataButNotCursorOrMarks) {
  DLinearTable a, b;
  make_2d(a, {0, 1}, {0, 1}, [](double x, double y) { return x + y; });
  a.triangles = 1;
  {
    LogCapture log;
    // A lookup outside the axis leaves a mark in the source, so the checks below can tell that
    // marks are not copied.
    a.interpolate({-9, 0.5, 0});
  }
  b.copy(a);
  EXPECT_EQ(b.dimension, 2);
  EXPECT_EQ(b.triangles, 0);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.cursor.start[0], 0);
  EXPECT_EQ(b.F2[2][2], 2);
  b.check();
}

TEST(DLinearTable, PrintWritesTitleAxesAndData) {
  DLinearTable t;
  make_1d(t);
  FILE* f = tmpfile();
  t.print(f, "Table T\n");
  DLinearTable bad;
  bad.dimension = 5;
  // An illegal dimension is written to the file as text and raises nothing.
  bad.print(f, "B ");
  fflush(f);
  // After the writes the file position equals the number of bytes written, so it must be read
  // before the rewind.
  std::string text(static_cast<size_t>(ftell(f)), '\0');
  rewind(f);
  ASSERT_EQ(fread(text.data(), 1, text.size(), f), text.size());
  fclose(f);
  EXPECT_EQ(text,
            "Table T\n"
            "\n        X\n    1 |   0.00000000  1.00000000  2.00000000\n"
            "\n        F1\n    1 |   0.00000000  10.0000000  40.0000000\n"
            "B ILLEGAL TABLE DIMENSION 5\n");
}

TEST(DLinearTable, CheckRefusesMalformedTables) {
  const struct {
    std::function<void(DLinearTable&)> spoil;
    const char* message;
  } cases[] = {
      {[](DLinearTable& t) { set(t.X, {1}); set(t.F1, {1}); }, DLinearTableTraits::short_axis},
      {[](DLinearTable& t) { set(t.X, {0, 2, 1}); }, DLinearTableTraits::unordered_axis},
      {[](DLinearTable& t) { set(t.X, {0, 1, 1}); }, DLinearTableTraits::unordered_axis},
      {[](DLinearTable& t) { set(t.F1, {0, 1}); }, DLinearTableTraits::bad_shape},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh table, so one defect cannot hide the next.
    DLinearTable t;
    make_1d(t);
    c.spoil(t);
    EXPECT_EQ(raised([&] { t.check(); }), c.message);
  }
  // A one-knot axis is refused by the lookups too, instead of reading past it.
  DLinearTable t;
  t.dimension = 1;
  set(t.X, {1});
  set(t.F1, {1});
  EXPECT_EQ(raised([&] { t.interpolate({0, 0, 0}); }), DLinearTableTraits::short_axis);
}

TEST(DLinearTable, ThreadsWithTheirOwnCursorsAgree) {
  const auto f = [](double x, double y, double z) { return x * y + z; };
  DLinearTable t;
  make_3d(t, f);
  std::vector<double> expected;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> ux(0, 4), uy(-1, 2), uz(0, 3);
  std::vector<Point> points;
  for (int n = 0; n < 2000; ++n) points.push_back({ux(rng), uy(rng), uz(rng)});
  // The reference values come from the table's own cursor. The threads must match them exactly, so
  // a result may not depend on where a cursor starts its search.
  for (const Point& p : points) expected.push_back(t.interpolate(p));
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  // The index w is captured by copy because the loop goes on changing it. Each thread writes only
  // its own element of mismatches, so the counters need no lock.
  for (int w = 0; w < 4; ++w)
    threads.emplace_back([&, w] {
      // Lookups without a cursor argument use the one stored in the table, which threads must not
      // share.
      DLinearTable::Cursor c;
      for (int round = 0; round < 20; ++round)
        for (size_t n = 0; n < points.size(); ++n)
          if (t.interpolate(points[n], c) != expected[n]) ++mismatches[w];
    });
  // The joins must come before the counters are read.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
