// Straight plot paths: the axis tag's strict test, the 3D normals, the zero-length error,
// which cells a path meets (tolerance band, regions, 1D rule) and the abscissa table.
#include <gtest/gtest.h>

#include <cmath>

#include "support/PlotSquare.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;
using namespace treeop;

namespace {

Tree* point2(double x, double y) { return bin(pointval, num(x), num(y)); }
Tree* point3(double x, double y, double z) { return tri(pointval, num(x), num(y), num(z)); }

// Evaluates the path from a to b on the base.
void path(PlotSquare& sq, Tree* a, Tree* b) {
  const Owned from(a), to(b);  // freed also when the evaluation raises
  sq.base.fromtopoints(from.t, to.t, sq.base.plotwhere, &sq.ev);
}

}  // namespace

TEST(PlotBasePath, TheAxisTagNeedsADirectionCosineAbove095) {
  struct Case {
    double dx, dy;
    int tag;
  } cases[] = {{0.949, std::sqrt(1 - 0.949 * 0.949), 0}, {0.951, std::sqrt(1 - 0.951 * 0.951), 1},
               {std::sqrt(1 - 0.96 * 0.96), -0.96, 2}, {0.6, 0.8, 0}};
  for (const Case& c : cases) {
    PlotSquare sq(1);
    path(sq, point2(1, 1), point2(1 + 2 * c.dx, 1 + 2 * c.dy));
    EXPECT_EQ(sq.base.axistag, c.tag) << c.dx;
    EXPECT_DOUBLE_EQ(sq.base.eleng, 2);
    // The 2D plane holds the path: zero at both ends.
    for (const DPoint3& p : {sq.base.epoint1, sq.base.epoint2})
      EXPECT_NEAR(sq.base.pcoef[1] * p.x + sq.base.pcoef[2] * p.y + sq.base.pcoef[4], 0, 1e-14);
  }
  // The tag follows the path's present direction: an oblique path after an axis-parallel
  // one goes back to the distance abscissa.
  PlotSquare sq(1);
  path(sq, point2(0, 0), point2(0, 1));
  EXPECT_EQ(sq.base.axistag, 2);
  path(sq, point2(0, 0), point2(0.6, 0.8));
  EXPECT_EQ(sq.base.axistag, 0);
  // A 1D problem keeps its own tag (the grid plot's 8) whatever the path.
  sq.slot->dimension = 1;
  sq.base.axistag = 8;
  path(sq, point2(0, 0), point2(0.6, 0.8));
  EXPECT_EQ(sq.base.axistag, 8);
}

TEST(PlotBasePath, A3DPathIsTheMeetOfTwoPlanes) {
  PlotSquare sq(1);
  sq.slot->dimension = 3;
  path(sq, point3(1, 1, 1), point3(2, 3, 3));  // direction (1, 2, 2) / 3
  const PlotBase& b = sq.base;
  EXPECT_NEAR(b.edir.x, 1.0 / 3, 1e-15);
  const double C = std::sqrt(1 - 1.0 / 9);
  // The smallest component (x) is the zero of the first normal.
  EXPECT_EQ(b.pcoef[1], 0);
  EXPECT_NEAR(b.pcoef[2], (2.0 / 3) / C, 1e-15);
  EXPECT_NEAR(b.pcoef[3], -(2.0 / 3) / C, 1e-15);
  for (const double* c : {b.pcoef, b.qcoef}) {
    EXPECT_NEAR(c[1] * c[1] + c[2] * c[2] + c[3] * c[3], 1, 1e-14);
    EXPECT_NEAR(c[1] * b.edir.x + c[2] * b.edir.y + c[3] * b.edir.z, 0, 1e-15);
    for (const DPoint3& p : {b.epoint1, b.epoint2}) EXPECT_NEAR(c[1] * p.x + c[2] * p.y + c[3] * p.z + c[4], 0, 1e-14);
  }
  EXPECT_NEAR(b.pcoef[1] * b.qcoef[1] + b.pcoef[2] * b.qcoef[2] + b.pcoef[3] * b.qcoef[3], 0, 1e-15);
  EXPECT_EQ(b.axistag, 0);
  path(sq, point3(0, 0, 0), point3(0.1, 0, 1));
  EXPECT_EQ(sq.base.axistag, 3);
}

TEST(PlotBasePath, CoincidentEndsAreAScriptError) {
  PlotSquare sq(1);
  EXPECT_EQ(raised([&] { path(sq, point2(0.5, 0.5), point2(0.5, 0.5)); }),
            "category 100: Line 0 Col 0: ZERO Length Plot Axis");
}

TEST(PlotBasePath, MarkingTakesTheCellsThePathMeets) {
  PlotSquare sq(4);
  path(sq, point2(0.1, 0.125), point2(0.9, 0.125));
  sq.base.map_lineplot_cells(sq.mesh);
  // Both triangles of every square of the bottom row, nothing else.
  EXPECT_EQ(sq.base.cellmark.count(), 8);
  for (int c = 1; c <= 8; ++c) EXPECT_TRUE(sq.base.cellmark.test(c)) << c;
  EXPECT_EQ(sq.base.nodemark.count(), 10);
  EXPECT_EQ(sq.base.sidemark.count(), 4 + 4 + 4 + 5);  // bottoms, diagonals, tops, verticals
  // A region selection that the cells are not in marks nothing.
  sq.base.OnRegion.push(2);
  sq.base.map_lineplot_cells(sq.mesh);
  EXPECT_EQ(sq.base.cellmark.count(), 0);
  // A cell wholly beyond the path's end is not met: along y = 0.125 up to x = 0.2 the second
  // square (x from 0.25) is not.
  PlotSquare sq2(4);
  path(sq2, point2(0.1, 0.125), point2(0.2, 0.125));
  sq2.base.map_lineplot_cells(sq2.mesh);
  EXPECT_EQ(sq2.base.cellmark.count(), 2);
}

TEST(PlotBasePath, A1DPathMarksTheSameCellsInEitherDirection) {
  PlotSquare sq(1);
  sq.slot->dimension = 1;
  TestMesh line(sq.slot.get());
  line.set_dim_order(1, 1, 1);
  for (int i = 0; i <= 10; ++i) line.new_node(DPoint3{i * 0.1, 0, 0}, 0);
  for (int i = 1; i <= 10; ++i) line.make_segment(i, i + 1, 1);
  for (auto [a, b] : {std::pair{0.25, 0.55}, std::pair{0.55, 0.25}}) {
    sq.base.epoint1 = DPoint3{a, 0, 0};
    sq.base.epoint2 = DPoint3{b, 0, 0};
    sq.base.map_lineplot_cells(line);
    EXPECT_EQ(sq.base.cellmark.count(), 4);  // segments 3..6
    EXPECT_TRUE(sq.base.cellmark.test(3));
    EXPECT_TRUE(sq.base.cellmark.test(6));
    EXPECT_EQ(sq.base.nodemark.count(), 5);
  }
  // Segments whose nodes run right to left are bounded by their own smaller and larger x.
  TestMesh reversed(sq.slot.get());
  reversed.set_dim_order(1, 1, 1);
  for (int i = 0; i <= 10; ++i) reversed.new_node(DPoint3{i * 0.1, 0, 0}, 0);
  for (int i = 1; i <= 10; ++i) reversed.make_segment(i + 1, i, 1);
  sq.base.epoint1 = DPoint3{0.25, 0, 0};
  sq.base.epoint2 = DPoint3{0.55, 0, 0};
  sq.base.map_lineplot_cells(reversed);
  EXPECT_EQ(sq.base.cellmark.count(), 4);
  EXPECT_TRUE(sq.base.cellmark.test(3));
  EXPECT_TRUE(sq.base.cellmark.test(6));
}

TEST(PlotBasePath, AbscissaeFollowTheAxisTag) {
  PlotSquare sq(1);
  PlotMesh* m = new PlotMesh(sq.slot.get(), 1, nullptr);
  sq.base.pmesh = m;
  const int n = m->new_node(DPoint3{2, 0, 0}, 0);
  m->refpos[n] = DPoint3{3, 4, 5};
  struct Case {
    int tag;
    double spot, widens;
  } cases[] = {{0, 2, 7}, {1, 3, 3}, {2, 4, 4}, {3, 5, 5}, {8, 2, 3}};
  for (const Case& c : cases) {
    sq.base.axistag = c.tag;
    sq.base.fitbox.clear();
    EXPECT_EQ(sq.base.plot_spot(n, false), c.spot) << c.tag;
    EXPECT_DOUBLE_EQ(sq.base.plot_spot(n, true), std::log(c.spot));
    sq.base.boxer1(m->refpos[n], 7);
    EXPECT_EQ(sq.base.fitbox.xmin, c.widens);
    EXPECT_EQ(sq.base.fitbox.xmax, c.widens);
  }
  // On a log axis a non-positive abscissa sits at the axis's lower bound, never at -inf.
  m->pos[n].x = 0;
  sq.base.axistag = 0;
  sq.base.fitbox = DRect2{0.5, 0, 4, 0};
  EXPECT_EQ(sq.base.plot_spot(n, true), std::log(0.5));
  m->pos[n].x = -3;
  EXPECT_EQ(sq.base.plot_spot(n, true), std::log(0.5));
  sq.base.fitbox = DRect2{-1, 0, 4, 0};
  EXPECT_TRUE(std::isfinite(sq.base.plot_spot(n, true)));
  for (int tag : {4, 7, 9}) {
    sq.base.axistag = tag;
    EXPECT_EQ(raised([&] { sq.base.plot_spot(n, false); }), "Error: Illegal Axis Tag\n");
    EXPECT_EQ(raised([&] { sq.base.boxer1(m->refpos[n], 0); }), "Error: Illegal Axis Tag\n");
  }
}
