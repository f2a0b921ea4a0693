// The boundary of tetrahedral meshes as pictures: the face lists of the four selection modes,
// the painter points they make (one per node and leg, midsides at the leg midpoints or at the
// evaluated coordinates), the colours of the plot form and the GL form's per-face regions and
// colours in first-use order.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "mesh/MeshTables.h"
#include "plot/DoPlot.h"
#include "support/CompMeshTets.h"
#include "support/TreeBuild.h"
#include "support/TwoLayerTets.h"

using namespace tb;

namespace {

NVector list_of(std::initializer_list<int> values) {
  NVector v;
  for (int x : values) v.push(x);
  return v;
}

// Whether face f of cell c lies in the plane z = 1/2 inside the cube (the interface).
bool on_interface(const CoreMesh& m, int c, int f) {
  for (int k = 0; k < 3; ++k)
    if (m.pos[m.nodix(c, mesh_tables::face3[f - 1][k])].z != 0.5) return false;
  return true;
}

}  // namespace

TEST(SurfaceList, ASingleTetrahedronHasItsFourFacesInOrder) {
  PDEData pde;
  pde.quiet = true;
  TestMesh m(&pde);
  m.set_dim_order(3, 1, 1);
  const int a = m.new_node(DPoint3{0, 0, 0}, 0), b = m.new_node(DPoint3{1, 0, 0}, 0);
  const int c = m.new_node(DPoint3{0, 1, 0}, 0), d = m.new_node(DPoint3{0, 0, 1}, 0);
  m.make_tet(a, b, c, d, 1);
  m.resolve_nabors3(0);
  LBVector faces;
  DoPlot::surface_list(m, faces, NVector(), NVector());
  ASSERT_EQ(faces.length, 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(faces.keys[k], 1);
    EXPECT_EQ(faces.values[k], k);
  }
}

// Outer faces of the halves: 48 on the cube, 32 on one half (its 24 outer faces and the 8
// interface triangles).
TEST(SurfaceList, SelectionModesShowTheInterfaceOnlyWhenOneSideIsLeftOut) {
  struct Case {
    const char* name;
    int upper_base;
    std::initializer_list<int> regions, layers;
    int faces, interface;
  };
  const Case cases[] = {
      {"outer", 1, {}, {}, 48, 0},
      {"both halves by base region", 1, {1}, {}, 48, 0},
      {"lower layer", 1, {}, {1}, 32, 8},
      {"both layers", 1, {}, {1, 2}, 48, 0},
      {"upper 3D region by base and layer", 1, {1}, {2}, 32, 8},
      {"lower half by its own base region", 2, {1}, {}, 32, 8},
      {"upper half by its own base region", 2, {2}, {}, 32, 8},
      {"a region no cell carries", 1, {5}, {}, 0, 0},
      {"no 3D region qualifies", 1, {1}, {4}, 0, 0},
  };
  for (const Case& k : cases) {
    TwoLayerTets t(2, k.upper_base);
    LBVector faces;
    DoPlot::surface_list(t.mesh, faces, list_of(k.regions), list_of(k.layers));
    EXPECT_EQ(faces.length, k.faces) << k.name;
    int inside = 0;
    for (int i = 1; i <= faces.length; ++i) inside += on_interface(t.mesh, faces.keys[i], faces.values[i]);
    EXPECT_EQ(inside, k.interface) << k.name;
  }
}

// Twenty cells around one leg: its two ends lie on twenty boundary faces each and are one
// painter point each; every boundary leg is one midside point, at the leg's midpoint.
TEST(MapPlotSurface, SharedNodesAndLegsAreOnePointAndMidsidesSitAtLegMidpoints) {
  NumberedTets t([](CoreMesh& m) { fill_leg_ring(m, 20); }, 1);
  ASSERT_GT(t.mesh.nlegs, 0);
  LBVector faces;
  DoPlot::surface_list(t.mesh, faces, NVector(), NVector());
  ASSERT_EQ(faces.length, 40);
  FaceList painter;
  Drawing d;
  PlotStyle style;
  d.style = &style;
  DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, false, false, 0, 1, nullptr);
  EXPECT_EQ(painter.face_count(), 40);
  EXPECT_EQ(painter.node_points.length, 22);
  EXPECT_EQ(painter.leg_points.length, 60);
  for (int f = 1; f <= painter.face_count(); ++f) {
    for (int k = 0; k < 3; ++k) EXPECT_NE(painter.midsides[k][f], 0) << f;
    EXPECT_EQ(painter.colour[f], process_palette().white);
    for (int k = 0; k < 3; ++k) {
      const DPoint3& p = painter.node_points[painter.corners[(k + 1) % 3][f]];
      const DPoint3& q = painter.node_points[painter.corners[(k + 2) % 3][f]];
      const DPoint3& m = painter.leg_points[painter.midsides[k][f]];
      EXPECT_NEAR(m.x, (p.x + q.x) / 2, 1e-12);
      EXPECT_NEAR(m.y, (p.y + q.y) / 2, 1e-12);
      EXPECT_NEAR(m.z, (p.z + q.z) / 2, 1e-12);
    }
  }
}

TEST(MapPlotSurface, PaintsByRegionMaterialOrFixedColourAndMovesToTheExpressions) {
  TwoLayerTets t(2);
  t.mesh.cellmat.fill(2);
  LBVector faces;
  DoPlot::surface_list(t.mesh, faces, NVector(), NVector());
  FaceList painter;
  Drawing d;
  PlotStyle style;
  d.style = &style;
  auto colours = [&] {
    std::set<int> s;
    for (int f = 1; f <= painter.face_count(); ++f) s.insert(painter.colour[f]);
    return s;
  };
  const int c1 = PlotStyle::level_colour(&style, 1, 2), c2 = PlotStyle::level_colour(&style, 2, 2);
  DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, true, true, 0, 2, &t.ev);
  EXPECT_EQ(colours(), (std::set<int>{c1, c2}));
  painter.clear();
  DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, true, false, 0, 2, &t.ev);
  EXPECT_EQ(colours(), (std::set<int>{c2}));
  painter.clear();
  DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, true, true, 1, 2, &t.ev);
  EXPECT_EQ(colours(), (std::set<int>{c1}));
  painter.clear();
  DoPlot::map_plot_surface(t.mesh, d, painter, nullptr, faces, false, false, true, 1, 2, &t.ev);
  EXPECT_EQ(colours(), (std::set<int>{process_palette().white}));

  // The surface moved to (x, y, z + 0.2 x): corners on the half grid, midsides between.
  treeVECTOR x, y, z;
  x.push(coord(1));
  y.push(coord(2));
  z.push(add(coord(3), mul(num(0.2), coord(1))));
  const treeVECTOR* coords[3] = {&x, &y, &z};
  painter.clear();
  DoPlot::map_plot_surface(t.mesh, d, painter, coords, faces, true, false, true, 0, 2, &t.ev);
  EXPECT_EQ(painter.node_points.length, 26);
  for (int i = 1; i <= painter.node_points.length; ++i) {
    const DPoint3& p = painter.node_points[i];
    const double h = (p.z - 0.2 * p.x) * 2;
    EXPECT_NEAR(h, std::round(h), 1e-9) << i;
  }
  for (int i = 1; i <= painter.leg_points.length; ++i) {
    const DPoint3& p = painter.leg_points[i];
    const double h = (p.z - 0.2 * p.x) * 4;
    EXPECT_NEAR(h, std::round(h), 1e-9) << i;
  }
}

TEST(MapPlotSurface, TheGLFormRecordsFaceRegionsAndColoursInFirstUseOrder) {
  TwoLayerTets t(2);
  // Listed from the top down, so that the upper region's colour is used first.
  LBVector all, faces;
  DoPlot::surface_list(t.mesh, all, NVector(), NVector());
  for (int i = all.length; i >= 1; --i) faces.push(all.keys[i], all.values[i]);
  FaceList painter;
  Drawing d;
  PlotStyle style;
  d.style = &style;
  DoPlot::map_plot_surface(t.mesh, d, painter, faces, nullptr, nullptr, nullptr, true, 2, &t.ev);
  ASSERT_EQ(painter.face_regions.length, painter.face_count());
  for (int f = 1; f <= painter.face_count(); ++f)
    EXPECT_EQ(painter.face_regions[f], t.mesh.cellreg[faces.keys[f]]);
  const int first = t.mesh.cellreg[faces.keys[1]];
  ASSERT_EQ(painter.colours_used.length, 2);
  EXPECT_EQ(painter.colours_used[1], PlotStyle::level_colour(&style, first, 2));
  EXPECT_EQ(painter.colours_used[2], PlotStyle::level_colour(&style, 3 - first, 2));
  // Cleared with the faces.
  painter.clear();
  EXPECT_EQ(painter.face_regions.length, 0);
  EXPECT_EQ(painter.colours_used.length, 0);
}
