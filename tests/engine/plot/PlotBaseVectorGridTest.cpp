// The arrow grid of vector plots: square spacing unless zoomed, centred lattice, only the
// points the plot mesh holds, each with the plot cell that holds it.
#include <gtest/gtest.h>

#include "eval/BasisPoint.h"
#include "support/PlotSquare.h"

namespace {

// Every grid point lies in its cell, and the marks are that cell and its corners.
void expect_points_in_cells(PlotSquare& sq) {
  PlotBase& b = sq.base;
  const PlotMesh& m = *b.pmesh;
  ASSERT_EQ(b.vectorpoints.length, b.vectorcells.length);
  BitVector cells(m.ncells), nodes(m.nnodes);
  for (int i = 1; i <= b.vectorpoints.length; ++i) {
    const int c = b.vectorcells[i];
    ASSERT_GE(c, 1);
    b.pmesh->load_element(*sq.ev.cell, c);
    double margin = 0;
    EXPECT_TRUE(sq.ev.point->localize_inside(b.vectorpoints[i], 0.001, margin)) << i;
    cells.set(c);
    for (int k = 1; k <= 3; ++k) nodes.set(m.nodix(c, k));
  }
  EXPECT_EQ(b.cellmark.count(), cells.count());
  EXPECT_EQ(b.nodemark.count(), nodes.count());
}

// Plots only the cells whose centroid passes `keep` (region 1; the others become region 2).
template <class Keep>
void keep_cells(PlotSquare& sq, Keep keep) {
  for (int c = 1; c <= sq.mesh.ncells; ++c) {
    double x = 0, y = 0;
    for (int k = 1; k <= 3; ++k) {
      x += sq.mesh.pos[sq.mesh.nodix(c, k)].x / 3;
      y += sq.mesh.pos[sq.mesh.nodix(c, k)].y / 3;
    }
    sq.mesh.cellreg[c] = keep(x, y) ? 1 : 2;
  }
  sq.base.OnRegion.push(1);
}

// Validates the vector plot's base with the given grid counts.
bool build_grid(PlotSquare& sq, int npointx, int npointy) {
  sq.base.vectors = 1;
  sq.base.npointx = npointx;
  sq.base.npointy = npointy;
  return sq.base.validate_plotmesh(sq.mesh, &sq.ev);
}

}  // namespace

TEST(PlotBaseVectorGrid, AnUnzoomedSquareGetsASquareCentredGrid) {
  PlotSquare sq(4);
  ASSERT_TRUE(build_grid(sq, 11, 0));
  const PlotBase& b = sq.base;
  EXPECT_EQ(b.npointy, 11);
  EXPECT_DOUBLE_EQ(b.vxspace, 0.1);
  EXPECT_DOUBLE_EQ(b.vyspace, 0.1);
  ASSERT_EQ(b.vectorpoints.length, 121);
  // Outer loop over x, inner over y, both ends included.
  EXPECT_NEAR(b.vectorpoints[1].x, 0, 1e-15);
  EXPECT_NEAR(b.vectorpoints[2].y, 0.1, 1e-15);
  EXPECT_NEAR(b.vectorpoints[12].x, 0.1, 1e-15);
  EXPECT_NEAR(b.vectorpoints[121].x, 1, 1e-15);
  EXPECT_NEAR(b.vectorpoints[121].y, 1, 1e-15);
  expect_points_in_cells(sq);
}

TEST(PlotBaseVectorGrid, ARectangleUnzoomedTakesTheLargerSpacingAndCentres) {
  PlotSquare sq(4);
  // A 1 x 0.5 plot domain: the top half of the square is cut away.
  keep_cells(sq, [](double, double y) { return y < 0.5; });
  ASSERT_TRUE(build_grid(sq, 5, 11));
  const PlotBase& b = sq.base;
  // gx = 1/4, gy = 0.5/10: both become 1/4; Nx = 4, Ny = max(2, 2) = 2.
  EXPECT_DOUBLE_EQ(b.vxspace, 0.25);
  EXPECT_DOUBLE_EQ(b.vyspace, 0.25);
  ASSERT_EQ(b.vectorpoints.length, 15);
  EXPECT_NEAR(b.vectorpoints[1].y, 0, 1e-15);
  EXPECT_NEAR(b.vectorpoints[3].y, 0.5, 1e-15);
  expect_points_in_cells(sq);
}

TEST(PlotBaseVectorGrid, AZoomedGridKeepsItsOwnSpacings) {
  PlotSquare sq(4);
  sq.base.zoomed = 1;
  sq.base.zoomfit = 1;  // the window stays the zoombox already set
  ASSERT_TRUE(build_grid(sq, 11, 6));
  EXPECT_DOUBLE_EQ(sq.base.vxspace, 0.1);
  EXPECT_DOUBLE_EQ(sq.base.vyspace, 0.2);
  EXPECT_EQ(sq.base.vectorpoints.length, 11 * 6);
  expect_points_in_cells(sq);
}

TEST(PlotBaseVectorGrid, PointsOutsideThePlotMeshAreDropped) {
  PlotSquare sq(4);
  // An L-shaped domain: the upper right quarter is not plotted.
  keep_cells(sq, [](double x, double y) { return !(x > 0.5 && y > 0.5); });
  ASSERT_TRUE(build_grid(sq, 5, 0));
  // 5 x 5 candidates at spacing 1/4, of which the 2 x 2 with x, y > 0.5 lie outside.
  EXPECT_EQ(sq.base.vectorpoints.length, 21);
  for (int i = 1; i <= sq.base.vectorpoints.length; ++i)
    EXPECT_FALSE(sq.base.vectorpoints[i].x > 0.6 && sq.base.vectorpoints[i].y > 0.6) << i;
  expect_points_in_cells(sq);
}

// 0.401 / (0.401 / 50) is 49.99999999999999 in doubles: the box still holds 50 spacings, so
// the grid keeps its last column and row.
TEST(PlotBaseVectorGrid, ARatioJustBelowAWholeCountKeepsItsColumn) {
  PlotSquare sq(4, 0.401);
  ASSERT_TRUE(build_grid(sq, 51, 0));
  ASSERT_LT(0.401 / (0.401 / 50), 50.0);
  EXPECT_EQ(sq.base.vectorpoints.length, 51 * 51);
  expect_points_in_cells(sq);
}
