// Cut-plane plot meshes through hand-made tetrahedra: the sections' exact areas and points,
// a plane through a face layer, a tetrahedron touching the plane at an edge, the flat sides'
// labels and orientation, the zoom window's growth, and a plane that misses the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plot/FlatNodeGrid.h"
#include "support/LayeredCube.h"
#include "support/LogCapture.h"

namespace {

// Signed area of a flat triangle in plot coordinates.
double plot_area(const PlotMesh& m, int c) {
  const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &q = m.pos[m.nodix(c, 3)];
  return 0.5 * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x));
}

// Every triangle counter-clockwise in plot coordinates, every 3D point on the plane, and each
// plot point the projection of its 3D point.
void expect_sound(const PlotBase& base, const PlotMesh& m, const char* what) {
  for (int c = 1; c <= m.ncells; ++c) EXPECT_GT(plot_area(m, c), 0) << what << " cell " << c;
  for (int n = 1; n <= m.nnodes; ++n) {
    EXPECT_NEAR(base.cutplane.distance(m.refpos[n]), 0, 1e-12) << what << " node " << n;
    const DPoint2 q = base.project(m.refpos[n]);
    EXPECT_NEAR(q.x, m.pos[n].x, 1e-12) << what;
    EXPECT_NEAR(q.y, m.pos[n].y, 1e-12) << what;
  }
}

}  // namespace

TEST(PlotBaseFlatCut, SectionsOfTheCubeHaveTheirExactAreas) {
  struct Case {
    const char* what;
    int n;
    double gx, gy, gz, c, area;
  } cases[] = {
      {"z = 0.5 across the cells", 3, 0, 0, 1, -0.5, 1},
      {"z = 0.5 through a face layer", 2, 0, 0, 1, -0.5, 1},
      {"-z = -0.3", 2, 0, 0, -1, 0.3, 1},
      {"y = 0.25", 2, 0, 1, 0, -0.25, 1},
      {"x = 0.7", 3, 1, 0, 0, -0.7, 1},
      {"x + y + z = 1.5, the hexagon", 2, 1, 1, 1, -1.5, 3 * std::sqrt(3.0) / 4},
      {"x + y + z = 1.5 on a finer cube", 3, 1, 1, 1, -1.5, 3 * std::sqrt(3.0) / 4},
      {"x + y = 1, the diagonal rectangle", 2, 1, 1, 0, -1, std::sqrt(2.0)},
  };
  for (const Case& k : cases) {
    auto cube = std::make_unique<LayeredCube>(k.n);
    cube->plane(k.gx, k.gy, k.gz, k.c);
    cube->base.npointx = 11;
    cube->base.pmesh_from_cut(cube->mesh, &cube->ev);
    ASSERT_TRUE(cube->base.pmesh) << k.what;
    const PlotMesh& m = *cube->base.pmesh;
    EXPECT_NEAR(LayeredCube::area(m), k.area, 1e-13) << k.what;
    EXPECT_EQ(m.dim, 2);
    EXPECT_EQ(m.refdim, 3);
    expect_sound(cube->base, m, k.what);
    // The plot spacing is the box diagonal over ten: no triangle larger than h^2 / 2.
    const double h = std::sqrt(3.0) / 10;
    for (int c = 1; c <= m.ncells; ++c) EXPECT_LE(plot_area(m, c), h * h / 2 + 1e-15) << k.what;
  }
}

TEST(PlotBaseFlatCut, AFaceLayerGivesEachFaceOnceAndAnEdgeNothing) {
  // Without the plot refinement the flat mesh is the sections themselves: the plane z = 0.5
  // of the two-layer cube holds 4 squares of two triangles; each is made by the tetrahedra on
  // both sides and kept once.
  auto cube = std::make_unique<LayeredCube>(2);
  cube->plane(0, 0, 1, -0.5);
  cube->base.vectors = 1;
  cube->base.pmesh_from_cut(cube->mesh, &cube->ev);
  ASSERT_TRUE(cube->base.pmesh);
  const PlotMesh& m = *cube->base.pmesh;
  EXPECT_EQ(m.ncells, 8);
  EXPECT_EQ(m.nnodes, 9);
  EXPECT_DOUBLE_EQ(LayeredCube::area(m), 1);
  for (int c = 1; c <= m.ncells; ++c) EXPECT_DOUBLE_EQ(plot_area(m, c), 0.125);
  // The bottom plane z = 0 meets the lower tetrahedra at faces (kept) and at edges and
  // vertices only (nothing): the same eight triangles.
  auto bottom = std::make_unique<LayeredCube>(2);
  bottom->plane(0, 0, 1, 0);
  bottom->base.vectors = 1;
  bottom->base.pmesh_from_cut(bottom->mesh, &bottom->ev);
  ASSERT_TRUE(bottom->base.pmesh);
  EXPECT_EQ(bottom->base.pmesh->ncells, 8);
  EXPECT_DOUBLE_EQ(LayeredCube::area(*bottom->base.pmesh), 1);

  // One tetrahedron with its edge (0,0,0)-(1,0,0) in the plane z = 0 and the rest above.
  auto one = std::make_unique<LayeredCube>(2);
  CompMesh& t = one->mesh;
  t.set_dim_order(3, 1, 1);
  t.nnodes = t.ncells = t.nsides = t.nlegs = 0;
  t.new_node(DPoint3{0, 0, 0}, 0), t.new_node(DPoint3{1, 0, 0}, 0);
  t.new_node(DPoint3{0, 1, 1}, 0), t.new_node(DPoint3{0, 0, 1}, 0);
  t.make_tet(1, 2, 3, 4, 1);
  t.validsides = t.validlegs = 0;
  one->plane(0, 0, 1, 0);
  one->base.pmesh_from_cut(t, &one->ev);
  EXPECT_TRUE(!one->base.pmesh || one->base.pmesh->ncells == 0);
  // Its face (0,0,0)-(1,0,0)-(0,0,1) in the plane y = 0 is one triangle.
  one->plane(0, 1, 0, 0);
  one->base.vectors = 1;
  one->base.pmesh_from_cut(t, &one->ev);
  ASSERT_TRUE(one->base.pmesh);
  EXPECT_EQ(one->base.pmesh->ncells, 1);
  EXPECT_DOUBLE_EQ(LayeredCube::area(*one->base.pmesh), 0.5);
}

TEST(PlotBaseFlatCut, AQuadrilateralSplitsAlongItsShorterDiagonal) {
  // One tetrahedron whose section at z = 0.5 is a quadrilateral: two triangles, the shorter
  // diagonal shared, the area that of the section.
  auto one = std::make_unique<LayeredCube>(2);
  CompMesh& t = one->mesh;
  t.set_dim_order(3, 1, 1);
  t.nnodes = t.ncells = t.nsides = t.nlegs = 0;
  t.new_node(DPoint3{0, 0, 0}, 0), t.new_node(DPoint3{2, 0, 0}, 0);
  t.new_node(DPoint3{0, 0, 1}, 0), t.new_node(DPoint3{0, 1, 1}, 0);
  t.make_tet(1, 2, 3, 4, 1);
  t.validsides = t.validlegs = 0;
  one->plane(0, 0, 1, -0.5);
  one->base.vectors = 1;
  one->base.pmesh_from_cut(t, &one->ev);
  ASSERT_TRUE(one->base.pmesh);
  const PlotMesh& m = *one->base.pmesh;
  ASSERT_EQ(m.ncells, 2);
  // Crossings (0, 0), (0, 0.5), (1, 0) and (1, 0.5) at z = 0.5: a 1 x 0.5 rectangle whose
  // equal diagonals split at the one from the crossing on P1N2 (C-B) to that on P2N1 (D-A).
  EXPECT_NEAR(LayeredCube::area(m), 0.5, 1e-15);
  int shared = 0;
  for (int s = 1; s <= m.nsides; ++s) {
    if (m.sidecells(s, 2) <= 0) continue;
    ++shared;
    int a = 0, b = 0;
    m.side_endpoints(a, b, s);
    const DPoint3 &p = m.refpos[a], &q = m.refpos[b];
    EXPECT_NEAR(p.x + q.x, 1, 1e-15);
    EXPECT_NEAR(p.y + q.y, 0.5, 1e-15);
    EXPECT_NEAR(std::fabs(p.x - q.x), 1, 1e-15);
  }
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(m.nsides, 5);
  expect_sound(one->base, m, "quadrilateral");
}

TEST(PlotBaseFlatCut, NodesMergeAtTheFirstWithinTolerance) {
  PDEData p;
  PlotMesh m(&p, 2, nullptr);
  m.set_dim_order(2, 1, 1);
  FlatNodeGrid grid(0.01, 0.01);
  const int a = grid.make_node(m, DPoint3{0.5, 0.5, 0.5});
  EXPECT_EQ(grid.make_node(m, DPoint3{0.505, 0.4951, 0.5}), a);  // within in every coordinate
  const int b = grid.make_node(m, DPoint3{0.511, 0.5, 0.5});     // too far in x
  EXPECT_NE(b, a);
  // Within tolerance of both: the first made wins, as a scan in node order finds.
  EXPECT_EQ(grid.make_node(m, DPoint3{0.5055, 0.5, 0.5}), a);
  EXPECT_EQ(grid.make_node(m, DPoint3{0.5105, 0.5, 0.5}), b);
  EXPECT_EQ(m.nnodes, 2);
  // Across bucket borders and at negative coordinates.
  const int c = grid.make_node(m, DPoint3{-0.0001, -0.0001, 0});
  EXPECT_EQ(grid.make_node(m, DPoint3{0.0001, 0.0001, 0.0001}), c);
  EXPECT_EQ(m.nnodes, 3);
}

TEST(PlotBaseFlatCut, AZoomedWindowGrowsToTheLeastCellsAndStops) {
  // A window far off the section: it widens by half its size per side until cells are kept,
  // then all of the section's cells when the limit exceeds them, and the build ends.
  auto cube = std::make_unique<LayeredCube>(2);
  cube->plane(0, 0, 1, -0.25);
  cube->base.zoomed = 1;
  cube->base.vectors = 1;
  cube->base.keepbox = DRect2{3, 3, 3.1, 3.1};
  cube->base.map_3dcut_cells(cube->mesh, &cube->ev);
  // The plane crosses the 24 cells of the lower layer, more than the limit of 20.
  EXPECT_GE(cube->base.cellmark.count(), 20);
  // A limit above every crossing cell: the window grows until it covers the section's cells,
  // then stops.
  cube->pde.zoom_min_cells = 1000;
  cube->base.keepbox = DRect2{0.4, 0.4, 0.45, 0.45};
  cube->base.map_3dcut_cells(cube->mesh, &cube->ev);
  EXPECT_EQ(cube->base.cellmark.count(), 24);
  cube->base.pmesh_from_cut(cube->mesh, &cube->ev);
  ASSERT_TRUE(cube->base.pmesh);
  EXPECT_NEAR(LayeredCube::area(*cube->base.pmesh), 1, 1e-14);
  // A small window with the default limit keeps few cells but at least the limit's.
  cube->pde.zoom_min_cells = 20;
  cube->base.keepbox = DRect2{0.05, 0.05, 0.1, 0.1};
  cube->base.map_3dcut_cells(cube->mesh, &cube->ev);
  EXPECT_GE(cube->base.cellmark.count(), 20);
  // A window without width or height grows too.
  cube->base.keepbox = DRect2{0.3, 0.3, 0.3, 0.3};
  cube->base.map_3dcut_cells(cube->mesh, &cube->ev);
  EXPECT_GE(cube->base.cellmark.count(), 20);
  cube->base.pmesh_from_cut(cube->mesh, &cube->ev);
  ASSERT_TRUE(cube->base.pmesh);
  EXPECT_GE(cube->base.pmesh->ncells, 1);
}

TEST(PlotBaseFlatCut, APlaneMissingTheSelectionLeavesNoPlotMeshAndNoMessage) {
  struct Case {
    const char* what;
    double c;
    int region, layer;
  } cases[] = {{"beyond the cube", -2, 0, 0}, {"another base region", -0.5, 5, 0}, {"the upper layer at 0.25", -0.25, 0, 2}};
  for (const Case& k : cases) {
    auto cube = std::make_unique<LayeredCube>(2);
    cube->plane(0, 0, 1, k.c);
    if (k.region) cube->base.OnRegion.push(static_cast<uint16_t>(k.region));
    if (k.layer) cube->base.OnLayer.push(static_cast<uint16_t>(k.layer));
    cube->base.zoombox = DRect3{0, 0, 0, 1, 1, 1};
    LogCapture log;
    EXPECT_FALSE(cube->base.validate_plotmesh(cube->mesh, &cube->ev)) << k.what;
    EXPECT_EQ(cube->base.pvalid, 0) << k.what;
    EXPECT_EQ(log.text(), "") << k.what;
  }
}
