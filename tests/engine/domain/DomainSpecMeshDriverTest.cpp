// The 3D mesh driver of a layered domain up to the filling of the layers: the unit square in
// two layers (z = 0, 0.5, 1) gets three sheet meshes on their surfaces with matching shared
// edges, every sheet node once in the 3D mesh, the vertical edges' nodes and the sidewall
// face meshes, up to where the layers are filled. Domains without volume are refused, and so
// are surfaces that cross inside a region; revolved domains fill their turned volume. The
// whole driver gives sound meshes of two layers, a disc with a hole, a pinch-out and a top
// that touches the bottom at one joint.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/CompMeshTets.h"
#include "support/LayeredBuild.h"

namespace {

std::string slab(const char* extrusion, const char* region = "REGION 1") {
  return std::string("COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n") + extrusion +
         "\nBOUNDARIES\n" + region + " START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

// The plan area of a sheet mesh's live cells.
double plan_area(const CompMesh& M) {
  double area = 0;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    const DPoint3 &a = M.pos[M.nodix(c, 1)], &b = M.pos[M.nodix(c, 2)], &d = M.pos[M.nodix(c, 3)];
    area += 0.5 * std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
  }
  return area;
}

double mesh_area3(const CompMesh& M) {
  double area = 0;
  for (int c = 1; c <= M.ncells; ++c)
    if (M.cell_live(c)) area += DPoint::area3(M.pos[M.nodix(c, 1)], M.pos[M.nodix(c, 2)], M.pos[M.nodix(c, 3)]);
  return area;
}

}  // namespace

TEST(DomainSpecMeshDriver, TwoLayersReachTheRegionStepWithEverySheetMeshed) {
  LayeredBuild b(slab("EXTRUSION z = 0, 0.5, 1"));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive_sheets(), "");
  DomainSpec& s = b.spec();
  Domain& D3 = b.d3();
  CompMesh& mesh3 = *b.mesh3;
  const double heights[] = {0, 0, 0.5, 1};
  ASSERT_EQ(s.sheetdomains.count, 3);
  ASSERT_EQ(static_cast<int>(s.sheetmeshes.size()), 4);
  int sheet_nodes = 0;
  for (int k = 1; k <= 3; ++k) {
    const CompMesh* M = s.sheetmeshes[static_cast<size_t>(k)];
    ASSERT_NE(M, nullptr) << "surface " << k;
    EXPECT_GT(M->nnodes, 4) << "surface " << k;
    EXPECT_GT(M->ncells, 2) << "surface " << k;
    // Each sheet covers the unit square once, on its own surface.
    EXPECT_NEAR(plan_area(*M), 1.0, 1e-9) << "surface " << k;
    for (int n = 1; n <= M->nnodes; ++n) {
      // The front pushes its nodes onto the surface to within its own tolerance.
      EXPECT_NEAR(M->pos[n].z, heights[k], 1e-8) << "surface " << k << " node " << n;
      EXPECT_GE(M->pos[n].x, -1e-12);
      EXPECT_LE(M->pos[n].x, 1 + 1e-12);
    }
    sheet_nodes += M->nnodes;
  }
  // The layer volumes: 0.5 each.
  EXPECT_NEAR(mesh3.meshtarget, 1.0, 1e-9);

  // Edges of neighbouring sheets over one base edge carry the same nodes in plan.
  for (int k = 1; k < 3; ++k) {
    const Domain &P = s.sheetdomains[k], &Q = s.sheetdomains[k + 1];
    const CompMesh &Mp = *s.sheetmeshes[static_cast<size_t>(k)], &Mq = *s.sheetmeshes[static_cast<size_t>(k + 1)];
    int matched = 0;
    for (int e = 1; e <= P.edges->count; ++e) {
      const Edge& E = (*P.edges)[e];
      if (!E.alive()) continue;
      for (int f = 1; f <= Q.edges->count; ++f) {
        const Edge& F = (*Q.edges)[f];
        if (!F.alive() || F.base.length < 1 || E.base.length < 1 || F.base[1] != E.base[1]) continue;
        ++matched;
        const LVector &a = Mp.enodelist[e], &c = Mq.enodelist[f];
        ASSERT_EQ(a.length, c.length) << "surfaces " << k << "," << k + 1 << " edge " << e;
        EXPECT_GT(a.length, 2) << "edge " << e;
        for (int i = 1; i <= a.length; ++i) {
          EXPECT_NEAR(Mp.pos[a[i]].x, Mq.pos[c[i]].x, 1e-9) << "edge " << e << " node " << i;
          EXPECT_NEAR(Mp.pos[a[i]].y, Mq.pos[c[i]].y, 1e-9) << "edge " << e << " node " << i;
        }
      }
    }
    EXPECT_EQ(matched, 4) << "surfaces " << k << "," << k + 1;
  }

  // The surfaces are apart, so every sheet node is its own 3D node, at its place.
  std::set<int> taken;
  for (int k = 1; k <= 3; ++k) {
    const CompMesh& M = *s.sheetmeshes[static_cast<size_t>(k)];
    const auto& assign = s.nodeassign[static_cast<size_t>(k)];
    ASSERT_GE(static_cast<int>(assign.size()), M.nnodes + 1) << "surface " << k;
    for (int n = 1; n <= M.nnodes; ++n) {
      const int p = assign[static_cast<size_t>(n)];
      ASSERT_GE(p, 1);
      ASSERT_LE(p, mesh3.nnodes);
      EXPECT_TRUE(taken.insert(p).second) << "3D node " << p << " taken twice";
      EXPECT_LT(DPoint::distance(M.pos[n], mesh3.pos[p]), 1e-12);
    }
  }
  EXPECT_EQ(static_cast<int>(taken.size()), sheet_nodes);

  // Both layers grid their vertical edges and walls as the layer step begins.
  for (int k = 1; k <= 2; ++k) {
    s.grid_vedges(mesh3, k, b.ev.evaluator);
    s.grid_layer_faces(mesh3, k, b.ev.evaluator);
  }
  // The other 3D nodes are the vertical edges' inner nodes.
  int inner = 0;

  // Vertical edges: from joint node to joint node, rising, on the edge's line.
  int vertical = 0;
  for (int e = 1; e <= D3.edges->count; ++e) {
    const Edge& E = (*D3.edges)[e];
    if (!E.alive() || E.type != vline_edge) continue;
    ++vertical;
    const LVector& list = mesh3.enodelist[e];
    ASSERT_GE(list.length, 3) << "vertical edge " << e;
    const DPoint3 &a = (*D3.joints)[E.start].position, &c = (*D3.joints)[E.end].position;
    EXPECT_LT(DPoint::distance(mesh3.pos[list[1]], a), 1e-12) << "vertical edge " << e;
    EXPECT_LT(DPoint::distance(mesh3.pos[list[list.length]], c), 1e-12) << "vertical edge " << e;
    inner += list.length - 2;
    for (int i = 2; i <= list.length; ++i) {
      const DPoint3 &p = mesh3.pos[list[i]], &q = mesh3.pos[list[i - 1]];
      EXPECT_GT(std::fabs(p.z - a.z), std::fabs(q.z - a.z)) << "vertical edge " << e << " node " << i;
      EXPECT_NEAR(p.x, a.x, 1e-12);
      EXPECT_NEAR(p.y, a.y, 1e-12);
    }
  }
  EXPECT_EQ(vertical, 8);
  EXPECT_EQ(mesh3.nnodes, sheet_nodes + inner);
  EXPECT_GT(inner, 0);

  // Sidewalls: four per layer, each a 1 x 0.5 rectangle.
  int walls = 0;
  for (int f = 1; f <= D3.faces->count; ++f) {
    const Face& F = (*D3.faces)[f];
    if (!F.alive || F.kind != sidewall_face) continue;
    ++walls;
    ASSERT_NE(F.mesh, nullptr) << "face " << f;
    EXPECT_GT(F.mesh->ncells, 0) << "face " << f;
    EXPECT_NEAR(mesh_area3(*F.mesh), 0.5, 1e-9) << "face " << f;
    // Measured in space, no wall cell is flat (in plan every one would be).
    EXPECT_EQ(F.mesh->check_mesh("MESH_FACE", 9, 0), "") << "face " << f;
  }
  EXPECT_EQ(walls, 8);
}

TEST(DomainSpecMeshDriver, ADomainWithoutVolumeIsEmpty) {
  const struct {
    const char* name;
    const char* extrusion;
    const char* region;
  } cases[] = {
      {"all void", "EXTRUSION z = 0, 1", "REGION 1 LAYER 1 VOID"},
      {"all void, three surfaces", "EXTRUSION z = 0, 1, 2", "REGION 1 LAYER 1 VOID LAYER 2 VOID"},
      {"zero thickness", "EXTRUSION z = 0, 0", "REGION 1"},
  };
  for (const auto& c : cases) {
    LayeredBuild b(slab(c.extrusion, c.region));
    ASSERT_EQ(b.message, "") << c.name;
    EXPECT_EQ(b.drive(), "category 100: Domain is Empty!") << c.name;
  }
  // One surface never reaches the driver: the script is refused where its extrusion ends.
  LayeredBuild one(slab("EXTRUSION z = 0"));
  EXPECT_EQ(one.message, "category 100: Line 5 Col 1: 3D Requires at least two surfaces\nin the EXTRUSION section");
}

// A top surface that dips below the bottom one only inside the region (the bowl's rim and
// the sidewalls keep a positive thickness, and so does the layer's volume) is refused at the
// top surface's statement before any layer is filled, with the proximity passes or without
// them, at a point where the bowl lies below z = 0.
TEST(DomainSpecMeshDriver, SurfacesCrossedInsideARegionAreRefused) {
  for (const char* select : {"", "SELECT PROXIMITY\n"}) {
    SCOPED_TRACE(select);
    LayeredBuild b(std::string("COORDINATES CARTESIAN3\n") + select +
                   "VARIABLES u\nEQUATIONS u: div(grad(u)) = 0\n"
                   "EXTRUSION z = 0, 0.4*((x - 0.5)^2 + (y - 0.5)^2) - 0.02\nBOUNDARIES\n"
                   "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
    ASSERT_EQ(b.message, "");
    const std::string error = b.drive();
    const int line = *select ? 5 : 4;
    const std::string head = "category 100: Line " + std::to_string(line) + " Col ";
    ASSERT_EQ(error.rfind(head, 0), 0u) << error;
    const size_t at = error.find(": Surfaces 1 and 2 are crossed at (");
    ASSERT_NE(at, std::string::npos) << error;
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(error.c_str() + at, ": Surfaces 1 and 2 are crossed at (%lf,%lf)", &x, &y), 2) << error;
    EXPECT_LT(0.4 * ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5)) - 0.02, 0) << error;
    EXPECT_EQ(b.mesh3->ncells, 0);
  }
}

TEST(DomainSpecMeshDriver, LayerVolumesAreThicknessOverThePlan) {
  const struct {
    const char* extrusion;
    double volumes[2];  // layers 1 and 2 (0 where there is none)
  } cases[] = {
      {"EXTRUSION z = 0, 2", {2, 0}},
      // A sloping top counts by its footprint, not by its own area.
      {"EXTRUSION z = 0, 1 + x", {1.5, 0}},
      {"EXTRUSION z = 0, 0.5, 1", {0.5, 0.5}},
      {"EXTRUSION z = -x, 0, 1 + y", {0.5, 1.5}},
  };
  for (const auto& c : cases) {
    LayeredBuild b(slab(c.extrusion));
    ASSERT_EQ(b.message, "") << c.extrusion;
    ASSERT_EQ(b.drive_sheets(), "") << c.extrusion;
    DomainSpec& s = b.spec();
    double total = 0;
    for (int k = 1; k < s.sheetdomains.count; ++k) {
      const double v = s.layer_volume(k, b.ev.evaluator);
      EXPECT_NEAR(v, c.volumes[k - 1], 1e-9) << c.extrusion << " layer " << k;
      total += v;
    }
    EXPECT_NEAR(b.mesh3->meshtarget, total, 1e-12) << c.extrusion;
  }
}

namespace {

const char square4[] = " START(0,0) LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE ";
const char inner[] = " START(1,1) LINE TO (2,1) TO (2,2) TO (1,2) TO CLOSE ";

std::string layered(const char* select, const std::string& boundaries) {
  return std::string("COORDINATES CARTESIAN3\n") + select +
         "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1, 2\nBOUNDARIES\n" + boundaries + "\nEND";
}

// The live node of M at p (x, y and z within tol), or 0.
int node_at(const CompMesh& M, const DPoint3& p, double tol) {
  for (int n = 1; n <= M.nnodes; ++n)
    if (M.node_live(n) && DPoint::distance(M.pos[n], p) < tol) return n;
  return 0;
}

}  // namespace

TEST(DomainSpecMeshDriver, ALayerMergedEverywhereLeavesItsTopSurfaceUnmeshed) {
  LayeredBuild b(layered("", std::string("REGION 1 LAYER 2 MERGE") + square4));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive_sheets(), "");
  DomainSpec& s = b.spec();
  // Surface 3 borders no brick: it is neither gridded nor copied.
  ASSERT_EQ(static_cast<int>(s.regioncount.size()), 4);
  EXPECT_GT(s.regioncount[1], 0);
  EXPECT_GT(s.regioncount[2], 0);
  EXPECT_EQ(s.regioncount[3], 0);
  EXPECT_EQ(s.sheetmeshes[3]->nnodes, 0);
  EXPECT_GT(s.sheetmeshes[2]->ncells, 0);
  EXPECT_NEAR(s.layer_volume(1, b.ev.evaluator), 16, 1e-9);
  EXPECT_NEAR(s.layer_volume(2, b.ev.evaluator), 0, 1e-9);
  EXPECT_NEAR(b.mesh3->meshtarget, 16, 1e-9);
}

TEST(DomainSpecMeshDriver, UnderAlignMeshEverySheetHasTheSamePlan) {
  LayeredBuild b(layered("SELECT ALIGN_MESH", std::string("REGION 1") + square4 + "REGION 2" + inner));
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.drive_sheets(), "");
  DomainSpec& s = b.spec();
  const CompMesh& bottom = *s.sheetmeshes[1];
  for (int k = 2; k <= 3; ++k) {
    const CompMesh& M = *s.sheetmeshes[static_cast<size_t>(k)];
    EXPECT_EQ(M.nnodes, bottom.nnodes) << "surface " << k;
    EXPECT_EQ(M.ncells, bottom.ncells) << "surface " << k;
    for (int n = 1; n <= bottom.nnodes; ++n) {
      const DPoint3 p{bottom.pos[n].x, bottom.pos[n].y, k - 1.0};
      EXPECT_GT(node_at(M, p, 1e-7), 0) << "surface " << k << " lacks (" << p.x << "," << p.y << ")";
    }
  }
}

TEST(DomainSpecMeshDriver, EveryMeshSelectorFillsTheLayers) {
  for (const char* select : {"", "SELECT PROXIMITY", "SELECT REGULAR_MESH", "SELECT ALIGN_MESH"}) {
    LayeredBuild b(std::string("COORDINATES CARTESIAN3\n") + select +
                   "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 0.5, 1 + 0.5*x\nBOUNDARIES\n"
                   "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
    ASSERT_EQ(b.message, "") << select;
    ASSERT_EQ(b.drive_sheets(), "") << select;
    DomainSpec& s = b.spec();
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(plan_area(*s.sheetmeshes[static_cast<size_t>(k)]), 1, 1e-9) << select;
    // 0.5 below, 0.75 above.
    EXPECT_NEAR(b.mesh3->meshtarget, 1.25, 1e-9) << select;
    // Layer 1's sidewalls: each 1 x 0.5.
    s.grid_vedges(*b.mesh3, 1, b.ev.evaluator);
    s.grid_layer_faces(*b.mesh3, 1, b.ev.evaluator);
    const Domain& D3 = b.d3();
    int walls = 0;
    for (int f = 1; f <= D3.faces->count; ++f) {
      const Face& F = (*D3.faces)[f];
      if (!F.alive || F.kind != sidewall_face || !F.mesh) continue;
      ++walls;
      EXPECT_NEAR(mesh_area3(*F.mesh), 0.5, 1e-9) << select << " face " << f;
    }
    EXPECT_EQ(walls, 4) << select;
    // The whole driver fills both layers with sound tetrahedra of their volume (at a grid
    // density of its own: the regular sheet tables need one).
    const std::string more = *select ? std::string(select).substr(6) : std::string();
    LayeredBuild full(std::string("COORDINATES CARTESIAN3\nSELECT NGRID=6") + more +
                      "\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 0.5, 1 + 0.5*x\nBOUNDARIES\n"
                      "REGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND");
    ASSERT_EQ(full.drive(), "") << select;
    CompMesh& m = *full.mesh3;
    EXPECT_EQ(m.check_mesh("GRID_3D", 319, 0), "") << select;
    double volume = 0;
    int inverted = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      if (!m.cell_live(c)) continue;
      const double v = CoreMesh::signed_volume(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)],
                                               m.pos[m.nodix(c, 4)]);
      volume += v;
      inverted += v > 0 ? 0 : 1;
    }
    EXPECT_EQ(inverted, 0) << select;
    EXPECT_NEAR(volume, 1.25, 1e-12) << select;
  }
}

namespace {

const char pinch_script[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nDEFINITIONS zt = 0\nEQUATIONS u: div(grad(u)) = 0\n"
    "EXTRUSION z = 0, zt, 1.5\nBOUNDARIES\n"
    "REGION 'A' zt = 2*(x - 0.5) START(0.5,0) LINE TO (1,0) TO (1,1) TO (0.5,1) TO CLOSE\n"
    "REGION 'B' START(0,0) LINE TO (0.5,0) TO (0.5,1) TO (0,1) TO CLOSE\nEND";

}  // namespace

TEST(DomainSpecMeshDriver, LayeredDomainsBecomeSoundMeshes) {
  // The whole driver on each domain: every tetrahedron positive, the grid check clean, the
  // volume of the body and of each layer, the bottom sheet's area (the boundary sides on
  // z = 0), every boundary side carrying a live domain face, and the sheet between two
  // layers made of the same triangles seen from either side (its nodes shared), of the area
  // given. The curved rows hold their figures to 1 %, the plane ones to 1e-12.
  const struct {
    const char* name;
    std::string script;
    double volume, layer1, bottom, interface;
    double tol;
    double layer1_from;  // layer 1's cells lie at x above this
  } cases[] = {
      {"two layers", slab("EXTRUSION z = 0, 1, 2"), 2, 1, 1, 1, 1e-12, 0},
      {"disc with a hole",
       "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\nBOUNDARIES\n"
       "REGION 1 START(1,0) ARC(CENTER=0,0) ANGLE=360 START(0.5,0) ARC(CENTER=0,0) ANGLE=360\nEND",
       0.75 * M_PI, 0.75 * M_PI, 0.75 * M_PI, 0, 0.01 * 0.75 * M_PI, -1},
      // Layer 1 is the wedge over A alone; layer 2 lies on it over A and on z = 0 over B.
      {"pinch-out", pinch_script, 1.5, 0.25, 1, 0.5 * std::sqrt(5.0), 1e-12, 0.5},
      // The top meets the bottom at the joint (0,0) only.
      {"top touching at a joint", slab("EXTRUSION z = 0, x + y"), 1, 1, 1, 0, 1e-12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredBuild b(c.script);
    ASSERT_EQ(b.message, "");
    ASSERT_EQ(b.drive(), "");
    CompMesh& m = *b.mesh3;
    const Domain& D3 = b.d3();
    EXPECT_EQ(m.check_mesh("GRID_3D", 0x13F, 0), "");
    auto layer_of = [&](int cell) { return (*D3.regions)[m.cellreg[cell]].layer; };
    double volume = 0, layer1 = 0, bottom = 0, interface = 0;
    int inverted = 0, open = 0, stray = 0, misplaced = 0;
    std::set<std::array<int, 3>> below, above;
    for (int k = 1; k <= m.ncells; ++k) {
      if (!m.cell_live(k)) continue;
      const double v = mesh_volume_of(m, k);
      inverted += v > 0 ? 0 : 1;
      volume += v;
      if (layer_of(k) == 1) {
        layer1 += v;
        double x = 0;
        for (int i = 1; i <= 4; ++i) x += 0.25 * m.pos[m.nodix(k, i)].x;
        if (x < c.layer1_from) ++misplaced;
      }
      for (int f = 1; f <= 4; ++f) {
        int p = 0, q = 0, r = 0;
        m.face_nodes3(p, q, r, k, f);
        const double area = DPoint::area3(m.pos[p], m.pos[q], m.pos[r]);
        const int n = m.nabor(k, f);
        const int face = m.sbdid[m.sidix(k, f)];
        if (n <= 0) {
          // A boundary side: on a live face of the domain.
          if (face < 1 || face > D3.faces->count || !(*D3.faces)[face].alive) ++open;
          if (m.pos[p].z == 0 && m.pos[q].z == 0 && m.pos[r].z == 0) bottom += area;
          continue;
        }
        if (layer_of(n) == layer_of(k)) continue;
        // Between the layers: a surface face, the same triangle from below and from above.
        if (face < 1 || face > D3.faces->count || (*D3.faces)[face].kind != surface_face) ++stray;
        std::array<int, 3> key{p, q, r};
        std::sort(key.begin(), key.end());
        (layer_of(k) == 1 ? below : above).insert(key);
        if (layer_of(k) == 1) interface += area;
      }
    }
    EXPECT_EQ(inverted, 0);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(below, above);
    EXPECT_NEAR(volume, c.volume, c.tol);
    EXPECT_NEAR(layer1, c.layer1, c.tol);
    EXPECT_NEAR(bottom, c.bottom, c.tol);
    EXPECT_NEAR(interface, c.interface, c.tol);
  }
}
