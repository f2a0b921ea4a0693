// The layers of a layered domain filled with tetrahedra through the 3D mesh driver: the unit
// cube as one layer and as two layers split at z = 0.5 gives a sound mesh of positive
// tetrahedra filling each layer's volume exactly, the layers meeting node for node on the
// sheet between them, every boundary side carrying the number of the domain face it lies on
// and every leg along a domain edge that edge's number; a fixed point inside the layer
// becomes a vertex of the mesh, and so does every node of the vertical edge a plan fixed point
// stands on; a shell left open is refused before anything grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <string>

#include "domain/Edge.h"
#include "domain/Face.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/CompMeshTets.h"
#include "support/DebugCapture.h"
#include "support/LayeredBuild.h"

namespace {

std::string cube(const char* extrusion, const char* points = "") {
  return std::string("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n") + extrusion +
         "\nBOUNDARIES\nREGION 1 " + points + " START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

// The live node at p exactly, 0 when there is none.
int node_at(const CompMesh& m, const DPoint3& p) {
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n) && m.pos[n].x == p.x && m.pos[n].y == p.y && m.pos[n].z == p.z) return n;
  return 0;
}

// The planes of the unit cube a point lies on, as bits: x = 0, x = 1, y = 0, y = 1, z = 0,
// z = 1 are bits 0..5 (exact: the mesher puts boundary nodes on their planes).
int planes_of(const DPoint3& p) {
  const double c[3] = {p.x, p.y, p.z};
  int bits = 0;
  for (int a = 0; a < 3; ++a) {
    if (c[a] == 0) bits |= 1 << (2 * a);
    if (c[a] == 1) bits |= 1 << (2 * a + 1);
  }
  return bits;
}

// The live cell's face k as its sorted node triple.
std::array<int, 3> face_key(const CompMesh& m, int c, int k) {
  int a = 0, b = 0, q = 0;
  m.face_nodes3(a, b, q, c, k);
  std::array<int, 3> key{a, b, q};
  std::sort(key.begin(), key.end());
  return key;
}

double region_volume(const CompMesh& m, int region) {
  double v = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c) && m.cellreg[c] == region) v += mesh_volume_of(m, c);
  return v;
}

// The shared checks of a layered cube mesh: the grid check clean, every tetrahedron
// positive, the cube's volume, every boundary side on one cube plane carrying the face of
// that plane beside its cell's region (surface faces below and above, sidewalls around; one
// face per plane and region, `faces` in all, no two alike), every leg on a domain edge tagged
// with that edge.
void expect_sound_cube(CompMesh& m, const Domain& D3, size_t faces) {
  EXPECT_EQ(m.check_mesh("GRID_3D", 319, 0), "");
  EXPECT_NEAR(mesh_volume(m), 1.0, 1e-12);
  std::map<std::pair<int, int>, int> plane_face;
  int edge_legs = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    EXPECT_GT(mesh_volume_of(m, c), 0) << "cell " << c;
    for (int k = 1; k <= 4; ++k) {
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, k);
      const int s = m.sidix(c, k);
      const int on = planes_of(m.pos[a]) & planes_of(m.pos[b]) & planes_of(m.pos[q]);
      if (m.nabor(c, k) > 0) continue;
      // A boundary side lies on exactly one cube plane.
      if (std::popcount(static_cast<unsigned>(on)) != 1) {
        ADD_FAILURE() << "cell " << c << " face " << k << " is open inside the cube";
        continue;
      }
      const int plane = std::countr_zero(static_cast<unsigned>(on));
      const int f = m.sbdid[s];
      if (f < 1 || f > D3.faces->count) {
        ADD_FAILURE() << "boundary side " << s << " carries face " << f;
        continue;
      }
      auto [it, fresh] = plane_face.emplace(std::make_pair(plane, m.cellreg[c]), f);
      EXPECT_EQ(it->second, f) << "plane " << plane << " holds two faces beside region " << m.cellreg[c];
      // The sides and the tops of the extrusion are surface faces, the walls sidewalls.
      EXPECT_EQ((*D3.faces)[f].kind, plane >= 4 ? surface_face : sidewall_face) << "plane " << plane;
    }
    for (int l = 1; l <= 6; ++l) {
      int a = 0, b = 0;
      m.leg_nodes(a, b, c, l);
      const int leg = m.legix(c, l);
      if (const int e = m.common_edge(a, b)) {
        ++edge_legs;
        EXPECT_EQ(m.legkind[leg], EntityKind::Edge) << "leg " << leg;
        EXPECT_EQ(m.lbdid[leg], e) << "leg " << leg;
      }
    }
  }
  // The cube's twelve edges are cut into legs, each seen from every cell around it.
  EXPECT_GE(edge_legs, 12 * 4);
  EXPECT_EQ(plane_face.size(), faces);
  std::set<int> distinct;
  for (const auto& [where, f] : plane_face) distinct.insert(f);
  EXPECT_EQ(distinct.size(), faces) << "two planes share a face";
}

}  // namespace

TEST(DomainSpecGridLayer, OneLayerCubeIsFilledExactly) {
  LayeredBuild b(cube("EXTRUSION z = 0, 1"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  const Domain& D3 = b.d3();
  expect_sound_cube(m, D3, 6);
  // One region fills the layer; its cells carry it, the faces inside no face number.
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    EXPECT_EQ(m.cellreg[c], 1);
    for (int k = 1; k <= 4; ++k) {
      if (m.nabor(c, k) > 0) {
        EXPECT_EQ(m.sbdid[m.sidix(c, k)], 0) << "cell " << c << " face " << k;
      }
    }
  }
  // The conforming mesh of a ball: V - E + F - T = 1.
  EXPECT_EQ(live_count(m, 0) - live_count(m, 1) + live_count(m, 2) - live_count(m, 3), 1);
}

TEST(DomainSpecGridLayer, TwoLayersMeetNodeForNodeOnTheirSheet) {
  LayeredBuild b(cube("EXTRUSION z = 0, 0.5, 1"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  const Domain& D3 = b.d3();
  expect_sound_cube(m, D3, 10);
  EXPECT_NEAR(region_volume(m, 1), 0.5, 1e-12);
  EXPECT_NEAR(region_volume(m, 2), 0.5, 1e-12);
  // The faces on z = 0.5 seen from below and from above are the same triangles, each between
  // a cell of either layer, all carrying one surface face of surface 2.
  std::set<std::array<int, 3>> below, above;
  int sheet_face = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    ASSERT_TRUE(m.cellreg[c] == 1 || m.cellreg[c] == 2) << c;
    for (int k = 1; k <= 4; ++k) {
      int a = 0, b2 = 0, q = 0;
      m.face_nodes3(a, b2, q, c, k);
      if (m.pos[a].z != 0.5 || m.pos[b2].z != 0.5 || m.pos[q].z != 0.5) {
        if (m.nabor(c, k) > 0 && m.cellreg[m.nabor(c, k)] == m.cellreg[c]) {
          EXPECT_EQ(m.sbdid[m.sidix(c, k)], 0) << "cell " << c << " face " << k;
        }
        continue;
      }
      (m.cellreg[c] == 1 ? below : above).insert(face_key(m, c, k));
      const int e = m.nabor(c, k);
      ASSERT_GT(e, 0) << "the sheet is open at cell " << c;
      EXPECT_NE(m.cellreg[e], m.cellreg[c]);
      const int f = m.sbdid[m.sidix(c, k)];
      if (sheet_face == 0) sheet_face = f;
      EXPECT_EQ(f, sheet_face) << "cell " << c << " face " << k;
    }
  }
  EXPECT_GT(below.size(), 8u);
  EXPECT_EQ(below, above);
  ASSERT_GE(sheet_face, 1);
  EXPECT_EQ((*D3.faces)[sheet_face].kind, surface_face);
  EXPECT_EQ((*D3.faces)[sheet_face].layer, 2);
}

TEST(DomainSpecGridLayer, AFixedPointInsideTheLayerBecomesAMeshNode) {
  LayeredBuild b(cube("EXTRUSION z = 0, 1", "NODE POINT (0.5,0.5,0.5)"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  expect_sound_cube(m, b.d3(), 6);
  const int n = node_at(m, DPoint3{0.5, 0.5, 0.5});
  ASSERT_GT(n, 0);
  EXPECT_EQ(m.nodekind[n], EntityKind::Joint);
  EXPECT_GE(m.nodecells[n].length, 4);
}

// A NODE POINT given in the plan stands on both sheets; the vertical edge between its two
// joints runs through the region, and every node along it becomes a vertex of the mesh.
TEST(DomainSpecGridLayer, AVerticalEdgeFromAPlanNodePointStandsInsideTheRegion) {
  LayeredBuild b(cube("EXTRUSION z = 0, 1", "NODE POINT (0.5,0.5)"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive(), "");
  CompMesh& m = *b.mesh3;
  const Domain& D3 = b.d3();
  expect_sound_cube(m, D3, 6);
  int vertical = 0;
  for (int e = 1; e <= D3.edges->count; ++e) {
    const Edge& E = (*D3.edges)[e];
    if (E.type != vline_edge) continue;
    const DPoint3& a = (*D3.joints)[E.start].position;
    if (a.x == 0.5 && a.y == 0.5) vertical = e;
  }
  ASSERT_GT(vertical, 0);
  ASSERT_LE(vertical, m.enodelist.length);
  const LVector& nodes = m.enodelist[vertical];
  // The edge is cut into legs of about the spacing: nodes inside the layer besides its ends.
  int inside = 0;
  for (int i = 1; i <= nodes.length; ++i) {
    const int q = nodes[i];
    ASSERT_TRUE(m.node_live(q)) << q;
    EXPECT_EQ(m.pos[q].x, 0.5);
    EXPECT_EQ(m.pos[q].y, 0.5);
    EXPECT_GE(m.pos[q].z, 0.0);
    EXPECT_LE(m.pos[q].z, 1.0);
    // A vertex of at least four tetrahedra, each of the region.
    EXPECT_GE(m.nodecells[q].length, 4) << "node " << q << " at z = " << m.pos[q].z;
    for (int k = 1; k <= m.nodecells[q].length; ++k) EXPECT_EQ(m.cellreg[m.nodecells[q][k]], 1);
    if (m.pos[q].z > 0 && m.pos[q].z < 1) {
      ++inside;
      EXPECT_EQ(m.nodekind[q], EntityKind::Edge);
      // A free node of the region, listed in its border with the spacing it was made with.
      ASSERT_GE(m.borders.length, 1);
      EXPECT_GT(m.borders[1].find(q), 0) << "node " << q;
    }
  }
  EXPECT_GE(inside, 1);
  // Only the edge's own nodes and the two joints stand on the line x = y = 0.5.
  int on_line = 0;
  for (int n = 1; n <= m.nnodes; ++n)
    if (m.node_live(n) && m.pos[n].x == 0.5 && m.pos[n].y == 0.5) ++on_line;
  EXPECT_EQ(on_line, std::max(nodes.length, inside + 2));
}

TEST(DomainSpecGridLayer, AShellWithAMissingWallIsIncomplete) {
  LayeredBuild b(cube("EXTRUSION z = 0, 1"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive_sheets(), "");
  DomainSpec& s = b.spec();
  CompMesh& m = *b.mesh3;
  s.grid_vedges(m, 1, b.ev.evaluator);
  s.grid_layer_faces(m, 1, b.ev.evaluator);
  // One sidewall loses its mesh: the region's shell is open along that wall.
  Domain& D3 = b.d3();
  int dropped = 0;
  for (int f = 1; f <= D3.faces->count && !dropped; ++f)
    if ((*D3.faces)[f].kind == sidewall_face && (*D3.faces)[f].mesh) {
      (*D3.faces)[f].mesh.reset();
      dropped = f;
    }
  ASSERT_GT(dropped, 0);
  const int cells = m.ncells;
  DebugCapture debug;
  EXPECT_EQ(raised([&] { s.grid_layer_region(m, 1, 1, b.ev.evaluator); }), "Error: Incomplete Bounding Mesh\n");
  // The first open cell and the shell go to the debug file; nothing was grown.
  const std::string text = debug.text();
  EXPECT_NE(text.find(" has a zero nabor!\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("Incomplete Bounding Mesh"), std::string::npos);
  // Then the cells around the open cell's first node, the open cell among them.
  int open_cell = 0;
  ASSERT_EQ(sscanf(text.c_str() + text.find("Cell "), "Cell %d has a zero nabor!", &open_cell), 1);
  const size_t dump = text.find("CELLS AROUND NODE ");
  ASSERT_NE(dump, std::string::npos);
  char row[32];
  snprintf(row, sizeof row, "\n%6d |", open_cell);
  EXPECT_NE(text.find(row, dump), std::string::npos) << text.substr(dump, 600);
  EXPECT_EQ(m.ncells, cells);
}
