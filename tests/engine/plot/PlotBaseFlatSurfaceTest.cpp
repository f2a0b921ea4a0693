// Surface plot meshes of a layered cube: the faces of the chosen surface laid flat at (x, y),
// the side taken by region and layer, both sides under OnLayer, counter-clockwise triangles
// that keep their 3D points, and surfaces that select nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/LayeredCube.h"

namespace {

double plot_area(const PlotMesh& m, int c) {
  const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &q = m.pos[m.nodix(c, 3)];
  return 0.5 * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x));
}

// Whether the 3D centroid of flat triangle c lies in (or on) its source tetrahedron: the four
// volumes with the centroid in place of one corner add up to the tetrahedron's.
bool in_source_cell(const PlotMesh& m, const CoreMesh& source, int c) {
  const int t = m.refcell[c];
  if (t < 1 || t > source.ncells) return false;
  DPoint3 g{0, 0, 0};
  for (int k = 1; k <= 3; ++k) g = g + m.refpos[m.nodix(c, k)] * (1.0 / 3);
  DPoint3 p[4];
  for (int k = 0; k < 4; ++k) p[k] = source.pos[source.nodix(t, k + 1)];
  double parts = 0;
  for (int k = 0; k < 4; ++k) {
    DPoint3 q[4] = {p[0], p[1], p[2], p[3]};
    q[k] = g;
    parts += std::fabs(tet_volume(q[0], q[1], q[2], q[3]));
  }
  const double whole = std::fabs(tet_volume(p[0], p[1], p[2], p[3]));
  return std::fabs(parts - whole) <= 1e-12 * whole;
}

}  // namespace

TEST(PlotBaseFlatSurface, TheSurfaceFacesOfTheChosenSideLieFlat) {
  struct Case {
    const char* what;
    int surface;
    std::initializer_list<int> layers;
    bool upper_void;
    double z, area;
    int region;  // of every triangle, 0 for both
  } cases[] = {
      {"the top: the upper layer", 3, {}, false, 1, 1, 2},
      {"the bottom: the lower layer", 1, {}, false, 0, 1, 1},
      {"between the layers: the larger region", 2, {}, false, 0.5, 1, 2},
      {"between the layers, the upper void: the lower", 2, {}, true, 0.5, 1, 1},
      {"between the layers, both named: twice", 2, {1, 2}, false, 0.5, 2, 0},
      {"between the layers, the lower named", 2, {1}, false, 0.5, 1, 1},
      {"the top, the lower layer named: nothing", 3, {1}, false, 1, 0, 0},
      {"no such surface: nothing", 4, {}, false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    auto cube = std::make_unique<LayeredCube>(2);
    if (k.upper_void) cube->records.regions[2].void_flag = 1;
    for (int l : k.layers) cube->base.OnLayer.push(static_cast<uint16_t>(l));
    cube->base.onsurface = k.surface;
    cube->base.pmesh_from_surface(cube->mesh, &cube->ev);
    if (k.area == 0) {
      EXPECT_TRUE(!cube->base.pmesh || cube->base.pmesh->ncells == 0) << k.what;
      continue;
    }
    ASSERT_TRUE(cube->base.pmesh) << k.what;
    const PlotMesh& m = *cube->base.pmesh;
    EXPECT_DOUBLE_EQ(LayeredCube::area(m), k.area) << k.what;
    EXPECT_EQ(m.ncells, 8 * static_cast<int>(k.area)) << k.what;
    double plotted = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      EXPECT_GT(plot_area(m, c), 0) << k.what;
      plotted += plot_area(m, c);
      if (k.region) {
        EXPECT_EQ(m.cellreg[c], k.region) << k.what;
      }
      EXPECT_EQ(cube->mesh.cellreg[m.refcell[c]], m.cellreg[c]) << k.what;
    }
    EXPECT_DOUBLE_EQ(plotted, k.area) << k.what;
    for (int n = 1; n <= m.nnodes; ++n) {
      EXPECT_DOUBLE_EQ(m.refpos[n].z, k.z) << k.what;
      EXPECT_EQ(m.pos[n].z, 0) << k.what;
      EXPECT_EQ(m.pos[n].x, m.refpos[n].x) << k.what;
      EXPECT_EQ(m.pos[n].y, m.refpos[n].y) << k.what;
    }
  }
}

TEST(PlotBaseFlatSurface, ARefinedSurfaceKeepsItsAreaAndSpacing) {
  // POINTS = 5 on the top: a = sqrt(3) / 4 per unit of order; every copied tetrahedron larger
  // than that is split, the pieces off the surface trimmed.
  auto cube = std::make_unique<LayeredCube>(2);
  cube->base.onsurface = 3;
  cube->base.npointx = 5;
  cube->base.splittable = 1;
  cube->base.pmesh_from_surface(cube->mesh, &cube->ev);
  ASSERT_TRUE(cube->base.pmesh);
  const PlotMesh& m = *cube->base.pmesh;
  EXPECT_NEAR(LayeredCube::area(m), 1, 1e-14);
  EXPECT_GT(m.ncells, 8);
  for (int n = 1; n <= m.nnodes; ++n) EXPECT_DOUBLE_EQ(m.refpos[n].z, 1);
  for (int c = 1; c <= m.ncells; ++c) {
    EXPECT_GT(plot_area(m, c), 0);
    // The pieces of a split tetrahedron lie in their parent's source cell.
    EXPECT_TRUE(in_source_cell(m, cube->mesh, c)) << c << " refcell " << m.refcell[c];
  }
}

TEST(PlotBaseFlatSurface, AZoomedSurfaceKeepsTheCellsAtItsWindow) {
  auto cube = std::make_unique<LayeredCube>(2);
  cube->base.onsurface = 3;
  cube->base.zoomed = 1;
  // The window holds one face corner, the top's centre (0.5, 0.5): the six top triangles
  // around it (the squares' diagonals run from (i, j) to (i + 1, j + 1)). No wider search.
  cube->base.keepbox = DRect2{0.4, 0.4, 0.6, 0.6};
  cube->base.map_3dsurface_cells(cube->mesh);
  EXPECT_EQ(cube->base.cellmark.count(), 6);
  cube->base.pmesh_from_surface(cube->mesh, &cube->ev);
  ASSERT_TRUE(cube->base.pmesh);
  EXPECT_DOUBLE_EQ(LayeredCube::area(*cube->base.pmesh), 0.75);
  // A window holding no corner selects nothing.
  cube->base.keepbox = DRect2{0.6, 0.6, 0.9, 0.9};
  cube->base.pmesh_from_surface(cube->mesh, &cube->ev);
  EXPECT_TRUE(!cube->base.pmesh);
}
