// The completion of a layered domain's filled 3D mesh: a Kuhn cube put in by hand over the
// unit square slab in two layers (z = 0, 0.5, 1), its cells in the layers' regions, comes out
// compressed and sound with the regions' materials, in the problem's basis, with the sheet
// and face meshes freed; two coincident neighbours stop a quiet run with "EMPTY CELL"; the
// quadratic cells of a driven cylinder curve onto its wall.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "domain/Face.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/CompMeshTets.h"
#include "support/DebugCapture.h"
#include "support/LayeredBuild.h"
#include "support/MeshFixtures.h"

namespace {

constexpr const char* two_layers =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n"
    "EXTRUSION z = 0, 0.5, 1\nBOUNDARIES\n"
    "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "END";

// The slab's D3 with a Kuhn cube of n^3 cubes as its 3D mesh, each cell in the 3D region of
// the layer holding its centroid, as the layer mesher leaves it; the sheet meshes and one
// face mesh exist, as they do when the layers are done.
struct FilledSlab {
  LayeredBuild b{two_layers};
  std::unique_ptr<CompMesh> mesh3;
  int bricks[3] = {0, 0, 0};  // the 3D region of layer k's region 1

  explicit FilledSlab(int n) {
    EXPECT_EQ(b.message, "");
    EXPECT_EQ(b.build(), "");
    b.problem().quiet = true;
    DomainSpec& s = b.spec();
    for (int k = 1; k <= 2; ++k) bricks[k] = s.layer_brick(k, 1);
    mesh3 = std::make_unique<CompMesh>(&b.problem());
    fill_kuhn_cube(*mesh3, n);
    mesh3->domain = &b.d3();
    for (int c = 1; c <= mesh3->ncells; ++c) {
      double z = 0;
      for (int v = 1; v <= 4; ++v) z += 0.25 * mesh3->pos[mesh3->nodix(c, v)].z;
      mesh3->cellreg[c] = bricks[z < 0.5 ? 1 : 2];
    }
    mesh3->resolve_nabors3(0);
    s.make_sheet_meshes(*mesh3);
    Domain& D3 = b.d3();
    if (D3.faces && D3.faces->count > 0) (*D3.faces)[1].mesh = std::make_unique<CompMesh>(&b.problem());
  }
  std::string complete() {
    b.problem().mesh = mesh3.get();
    const std::string text = raised([&] { b.spec().complete_mesh3(*mesh3, b.ev.evaluator); });
    b.problem().mesh = nullptr;
    return text;
  }
};

TEST(DomainSpecCompleteMesh3, CelllessNodesAreDroppedAndTheMeshIsSoundWithMaterials) {
  FilledSlab f(2);
  CompMesh& m = *f.mesh3;
  ASSERT_GT(f.bricks[1], 0);
  ASSERT_GT(f.bricks[2], 0);
  ASSERT_NE(f.bricks[1], f.bricks[2]);
  // Two strays no cell uses, one among the numbers and one at the end.
  const int cube_nodes = m.nnodes;
  m.new_node(DPoint3{3, 3, 3}, 0);
  m.new_node(DPoint3{0.5, 0.5, 2}, 0);
  ASSERT_EQ(f.complete(), "");
  EXPECT_EQ(m.nnodes, cube_nodes);
  for (int n = 1; n <= m.nnodes; ++n) {
    EXPECT_TRUE(m.node_live(n)) << n;
    EXPECT_GT(m.nodecells[n].length, 0) << n;
    EXPECT_LE(m.pos[n].z, 1.0) << n;
  }
  expect_sound_tets(m, 1.0);
  EXPECT_EQ(m.check_mesh("GRID_3D", 0x13F, 0), "");
  const Domain& D3 = f.b.d3();
  int per_layer[3] = {0, 0, 0};
  for (int c = 1; c <= m.ncells; ++c) {
    const int r = m.cellreg[c];
    ASSERT_TRUE(r == f.bricks[1] || r == f.bricks[2]) << c;
    EXPECT_EQ(m.cellmat[c], D3.matmap[r]) << c;
    ++per_layer[r == f.bricks[1] ? 1 : 2];
  }
  // 48 cells of the 2 x 2 x 2 cube, half below z = 0.5.
  EXPECT_EQ(per_layer[1], 24);
  EXPECT_EQ(per_layer[2], 24);
  EXPECT_EQ(m.basis->Ord, 1);
}

TEST(DomainSpecCompleteMesh3, SheetAndFaceMeshesAreFreed) {
  FilledSlab f(1);
  DomainSpec& s = f.b.spec();
  ASSERT_EQ(static_cast<int>(s.sheetmeshes.size()), 4);
  ASSERT_NE(s.sheetmeshes[1], nullptr);
  ASSERT_EQ(f.complete(), "");
  for (const CompMesh* M : s.sheetmeshes) EXPECT_EQ(M, nullptr);
  EXPECT_TRUE(s.sheetmesh_store.empty());
  const Domain& D3 = f.b.d3();
  for (int k = 1; D3.faces && k <= D3.faces->count; ++k) EXPECT_EQ((*D3.faces)[k].mesh, nullptr) << k;
}

// The problem's order gives the basis; the side and leg lists cover every cell.
TEST(DomainSpecCompleteMesh3, TheBasisFollowsTheProblemsOrder) {
  for (int order : {1, 2, 3}) {
    FilledSlab f(2);
    f.b.problem().working_order = order;
    f.b.problem().geometric_order = 1;
    ASSERT_EQ(f.complete(), "") << "order " << order;
    CompMesh& m = *f.mesh3;
    EXPECT_EQ(m.basis->Ord, order);
    EXPECT_EQ(m.basis->Dim, 3);
    expect_sound_tets(m, 1.0);
    // The cube of 3^3 nodes: 98 legs and 120 faces.
    EXPECT_EQ(live_count(m, 1), 98) << "order " << order;
    EXPECT_EQ(live_count(m, 2), 120) << "order " << order;
  }
}

TEST(DomainSpecCompleteMesh3, CoincidentNeighboursAreAnEmptyCell) {
  FilledSlab f(2);
  CompMesh& m = *f.mesh3;
  // Node 2 (1/2, 0, 0) moved onto node 1 (0, 0, 0), its neighbour along the x edge.
  m.pos[2] = m.pos[1] + DPoint3{1e-9, 0, 0};
  const std::string text = f.complete();
  EXPECT_NE(text.find("EMPTY CELL"), std::string::npos) << text;
}

TEST(DomainSpecCompleteMesh3, ThePrintRequestWritesTheMesherPrint) {
  for (bool print : {false, true}) {
    FilledSlab f(1);
    f.b.problem().settings.print_grid = print;
    DebugCapture debug;
    ASSERT_EQ(f.complete(), "");
    EXPECT_EQ(debug.text().find("MESHER3") != std::string::npos, print) << debug.text();
  }
}

// Quadratic cells of a cylinder (the unit disk extruded to z = 1) curve onto its wall: every
// leg with both ends on the wall, but for those along its upright edges, is WARPED and its
// bulge puts the leg's midpoint on the circle at the leg's height (on an arc edge, on the
// edge's traced path); every other leg is straight (no bulge); a cell is WARPED exactly when
// one of its legs is; and the cells remain sound.
TEST(DomainSpecCompleteMesh3, QuadraticCellsCurveOntoACylinderWall) {
  LayeredBuild b(
      "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
      "BOUNDARIES\nREGION 1 START(1,0) ARC(CENTER=0,0) ANGLE=360\nEND");
  ASSERT_EQ(b.message, "");
  b.problem().working_order = 2;
  b.problem().geometric_order = 2;
  ASSERT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  ASSERT_TRUE(m.validlegs);
  ASSERT_EQ(m.bulge.length, m.nlegs);
  // Straight, the cells lie inside the cylinder and fill nearly all of it.
  EXPECT_EQ(m.check_mesh("GRID_3D", 0x13F, 0), "");
  const double pi = std::acos(-1.0);
  EXPECT_LT(mesh_volume(m), pi);
  EXPECT_GT(mesh_volume(m), 0.97 * pi);
  auto on_wall = [&](int n) { return std::fabs(std::hypot(m.pos[n].x, m.pos[n].y) - 1) < 1e-7; };
  int wall = 0, bent = 0;
  for (int leg = 1; leg <= m.nlegs; ++leg) {
    if (!m.leg_live(leg)) continue;
    ASSERT_GT(m.legcells[leg].length, 0) << leg;
    const int c = m.legcells[leg][1];
    int a = 0, e = 0;
    m.leg_nodes(a, e, c, m.leg_index(c, leg));
    const bool warped = (m.legflags[leg] & LegFlag::WARPED) != 0;
    const DPoint3 mid = 0.5 * (m.pos[a] + m.pos[e]) + m.bulge[leg];
    const bool upright = std::hypot(m.pos[a].x - m.pos[e].x, m.pos[a].y - m.pos[e].y) < 1e-12;
    if (on_wall(a) && on_wall(e) && !upright) {
      ++wall;
      EXPECT_TRUE(warped) << leg;
      // A leg along a circle's arc edge is bent to the edge's traced path (seven chords
      // along the leg), a leg across the wall to the wall itself.
      const bool on_edge = m.legkind[leg] == EntityKind::Edge;
      EXPECT_NEAR(std::hypot(mid.x, mid.y), 1, on_edge ? 1e-4 : 1e-6) << leg;
      EXPECT_NEAR(mid.z, 0.5 * (m.pos[a].z + m.pos[e].z), 1e-9) << leg;
      bent += DPoint::dot(m.bulge[leg], m.bulge[leg]) > 1e-12;
    } else {
      EXPECT_FALSE(warped) << leg;
      EXPECT_EQ(DPoint::dot(m.bulge[leg], m.bulge[leg]), 0.0) << leg;
    }
  }
  EXPECT_GT(wall, 0);
  EXPECT_GT(bent, 0);
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    bool any = false;
    for (int l = 1; l <= 6; ++l) any = any || (m.legflags[m.legix(c, l)] & LegFlag::WARPED);
    EXPECT_EQ((m.cellflags[c] & CellFlag::WARPED) != 0, any) << c;
  }
}

}  // namespace
