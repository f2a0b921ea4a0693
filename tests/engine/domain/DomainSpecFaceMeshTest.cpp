// Sidewall face meshes: the unit square (and the unit circle) extruded over z = 0, 1, the
// sheet edges cut into equal pieces and the vertical edges gridded at a known spacing. The
// structured columns and the front each cover a unit sidewall once, in one orientation, with
// the 3D edge nodes as their boundary; unequal top and bottom edges and an open loop are
// refused at the upper surface; a periodic image face takes its master's mesh moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Loop.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
#include "support/LayeredBuild.h"

namespace {

const char cylinder[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(1,0) ARC(CENTER=0,0) ANGLE=360\nEND";

const char periodic_cube[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) PERIODIC(X+1) LINE TO CLOSE\nEND";

const char cube[] =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: div(grad(u)) = 0\nEXTRUSION z = 0, 1\n"
    "BOUNDARIES\nREGION 1 START(0,0) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";

struct FaceMeasure {
  double area = 0;
  int positive = 0, negative = 0;
};

// The area of the face mesh and how many cells face along +n and -n.
FaceMeasure measure(const CompMesh& M, const DPoint3& n) {
  FaceMeasure out;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    const DPoint3 &a = M.pos[M.nodix(c, 1)], &b = M.pos[M.nodix(c, 2)], &d = M.pos[M.nodix(c, 3)];
    const DPoint3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{d.x - a.x, d.y - a.y, d.z - a.z};
    const DPoint3 w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    out.area += std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) / 2;
    const double s = w.x * n.x + w.y * n.y + w.z * n.z;
    (s > 0 ? out.positive : out.negative) += 1;
  }
  return out;
}

// The sidewall face of layer 1 standing on the side y = 0.
int front_face(DomainSpec& s, Domain& D3) {
  for (int f : s.edgefacemap[1]) {
    if (f < 1) continue;
    const Face& F = (*D3.faces)[f];
    const LVector& loop = (*D3.loops)[F.loops[1]].edges;
    bool on_side = true;
    for (int i = 1; i <= loop.length; ++i) {
      const Edge& E = (*D3.edges)[std::abs(loop[i])];
      on_side = on_side && std::fabs((*D3.joints)[E.start].position.y) < 1e-12 &&
                std::fabs((*D3.joints)[E.end].position.y) < 1e-12;
    }
    if (on_side) return f;
  }
  return 0;
}

// An empty triangle mesh for face F to be gridded into.
void new_face_mesh(Face& F, PDEData& problem) {
  F.mesh = std::make_unique<CompMesh>(&problem);
  F.mesh->set_dim_order(2, 1, 1);
}

}  // namespace

TEST(DomainSpecFaceMesh, ColumnsAndTheZipperCoverTheSidewallOnce) {
  const struct {
    int pieces;     // pieces of every sheet edge
    double joint;   // spacing of the joint nodes (the vertical edges' nodes follow it)
  } cases[] = {{1, 0.25}, {3, 0.25}, {4, 0.5}, {6, 0.1}};
  for (const auto& c : cases) {
    LayeredBuild b(cube);
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    s.maxfeature = 1;
    Domain& D3 = b.d3();
    CompMesh mesh3(&b.problem());
    b.grid_layer_edges(mesh3, c.pieces, c.joint);
    const int f = front_face(s, D3);
    ASSERT_GT(f, 0);
    Face& F = (*D3.faces)[f];
    new_face_mesh(F, b.problem());
    EXPECT_EQ(raised([&] { EXPECT_EQ(s.table_face(F, mesh3, 1), 1); }), "");
    const CompMesh& M = *F.mesh;
    // A triangulated disc of N nodes, B of them on its boundary, has 2N - B - 2 triangles.
    int B = 0;
    for (int n = 1; n <= M.nnodes; ++n) B += M.nodekind[n] != EntityKind::Interior ? 1 : 0;
    EXPECT_EQ(M.ncells, 2 * M.nnodes - B - 2) << c.pieces;
    const FaceMeasure m = measure(M, DPoint3{0, 1, 0});
    EXPECT_NEAR(m.area, 1, 1e-12) << c.pieces;
    EXPECT_TRUE(m.positive == 0 || m.negative == 0) << m.positive << " " << m.negative;
    // Every node lies on the face, and every 3D boundary node of the face is a mesh node.
    for (int n = 1; n <= M.nnodes; ++n) EXPECT_NEAR(M.pos[n].y, 0, 1e-12);
    const LVector& loop = (*D3.loops)[F.loops[1]].edges;
    int boundary = 0;
    for (int i = 1; i <= loop.length; ++i) boundary += mesh3.enodelist[std::abs(loop[i])].length - 1;
    int found = 0;
    for (int n = 1; n <= M.nnodes; ++n) found += M.nodekind[n] != EntityKind::Interior ? 1 : 0;
    EXPECT_EQ(found, boundary) << c.pieces;
    // Two columns of n nodes (the vertical edges alone) give 2 (n - 1) triangles; equal
    // heights: the first triangle advances in the right column.
    if (c.pieces == 1) {
      const LVector& v = mesh3.enodelist[std::abs(loop[2])];
      EXPECT_EQ(M.ncells, 2 * (v.length - 1));
      EXPECT_NEAR(M.pos[M.nodix(1, 3)].x, M.pos[M.nodix(1, 2)].x, 1e-12);
      EXPECT_GT(M.pos[M.nodix(1, 3)].z, 0);
    }
  }
}

TEST(DomainSpecFaceMesh, UnequalEdgesAndAnOpenLoopAreRefusedAtTheUpperSurface) {
  const struct {
    const char* name;
    bool fewer_top, open;
    const char* error;
  } cases[] = {
      {"fewer top nodes", true, false,
       "category 100: Line 4 Col 18: Sidewall face %d of Layer 1: 4 bottom edge nodes but 3 top edge nodes\n"
       "A regular sidewall mesh needs the surfaces meshed alike"},
      {"open loop", false, true, "category 100: Line 4 Col 18: SIDEWALL LOOP IS NOT CLOSED!\nFace %d of Layer 1"},
  };
  for (const auto& c : cases) {
    LayeredBuild b(cube);
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    s.maxfeature = 1;
    Domain& D3 = b.d3();
    CompMesh mesh3(&b.problem());
    b.grid_layer_edges(mesh3, 3, 0.5);
    const int f = front_face(s, D3);
    ASSERT_GT(f, 0);
    Face& F = (*D3.faces)[f];
    const LVector& loop = (*D3.loops)[F.loops[1]].edges;
    for (int i = 1; i <= loop.length; ++i) {
      const int e = std::abs(loop[i]);
      LVector& list = mesh3.enodelist[e];
      const Edge& E = (*D3.edges)[e];
      if (c.fewer_top && E.sheet == 2) {
        list[2] = list[3];
        list[3] = list[4];
        list.length = 3;
      }
      if (c.open && E.type == vline_edge && loop[i] < 0) {
        for (int k = 1; k < list.length; ++k) list[k] = list[k + 1];
        --list.length;
      }
    }
    new_face_mesh(F, b.problem());
    char want[300];
    snprintf(want, sizeof want, c.error, f);
    EXPECT_EQ(raised([&] { s.table_face(F, mesh3, 1); }), want) << c.name;
  }
}

TEST(DomainSpecFaceMesh, TheFrontMeshesAPlaneSidewallInsideItsEdgeNodes) {
  for (int pieces : {2, 4}) {
    LayeredBuild b(cube);
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    s.maxfeature = 1;
    Domain& D3 = b.d3();
    CompMesh mesh3(&b.problem());
    const double h = 1.0 / pieces;
    b.grid_layer_edges(mesh3, pieces, h);
    const int f = front_face(s, D3);
    ASSERT_GT(f, 0);
    Face& F = (*D3.faces)[f];
    new_face_mesh(F, b.problem());
    int result = 0;
    EXPECT_EQ(raised([&] { result = s.mesh_face(F, mesh3, b.ev.evaluator); }), "") << pieces;
    EXPECT_EQ(result, 1);
    const CompMesh& M = *F.mesh;
    // The boundary list is the loop's 3D edge nodes in loop order.
    const LDVector& B = M.borders[1];
    const LVector& loop = (*D3.loops)[F.loops[1]].edges;
    int k = 0;
    for (int i = 1; i <= loop.length; ++i) {
      const LVector& nodes = mesh3.enodelist[std::abs(loop[i])];
      for (int j = 1; j < nodes.length; ++j) {
        const int n = nodes[loop[i] < 0 ? nodes.length + 1 - j : j];
        ASSERT_LT(k, B.length);
        ++k;
        const DPoint3& p = M.pos[B.keys[k]];
        EXPECT_NEAR(p.x, mesh3.pos[n].x, 1e-12);
        EXPECT_NEAR(p.z, mesh3.pos[n].z, 1e-12);
      }
    }
    EXPECT_EQ(k, B.length);
    const FaceMeasure m = measure(M, DPoint3{0, 1, 0});
    EXPECT_NEAR(m.area, 1, 1e-9) << pieces;
    EXPECT_GT(m.positive + m.negative, 0);
    EXPECT_TRUE(m.positive == 0 || m.negative == 0) << m.positive << " " << m.negative;
    for (int n = 1; n <= M.nnodes; ++n)
      if (M.node_live(n)) {
        EXPECT_NEAR(M.pos[n].y, 0, 1e-9);
      }
    for (int c = 1; c <= M.ncells; ++c) EXPECT_EQ(M.cellreg[c], 1);
  }
}

TEST(DomainSpecFaceMesh, TheFrontKeepsACylindricalSidewallOnTheCylinder) {
  LayeredBuild b(cylinder);
  ASSERT_EQ(b.message, "");
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  s.maxfeature = 1;
  Domain& D3 = b.d3();
  CompMesh mesh3(&b.problem());
  b.grid_layer_edges(mesh3, 4, 0.25);
  int faces = 0;
  double area = 0;
  for (int f : s.edgefacemap[1]) {
    if (f < 1) continue;
    Face& F = (*D3.faces)[f];
    new_face_mesh(F, b.problem());
    EXPECT_EQ(raised([&] { s.mesh_face(F, mesh3, b.ev.evaluator); }), "") << f;
    const CompMesh& M = *F.mesh;
    EXPECT_GT(M.ncells, 0);
    for (int n = 1; n <= M.nnodes; ++n)
      if (M.node_live(n)) {
        EXPECT_NEAR(std::hypot(M.pos[n].x, M.pos[n].y), 1, std::max(s.tolerances.fuzz, 1e-9)) << f << " node " << n;
      }
    // One orientation against the radial direction, and the area of the piece of cylinder.
    int out = 0, in = 0;
    for (int c = 1; c <= M.ncells; ++c) {
      if (!M.cell_live(c)) continue;
      const DPoint3 &a = M.pos[M.nodix(c, 1)], &p = M.pos[M.nodix(c, 2)], &q = M.pos[M.nodix(c, 3)];
      const DPoint3 u{p.x - a.x, p.y - a.y, p.z - a.z}, v{q.x - a.x, q.y - a.y, q.z - a.z};
      const double nx = u.y * v.z - u.z * v.y, ny = u.z * v.x - u.x * v.z;
      area += std::sqrt(nx * nx + ny * ny + (u.x * v.y - u.y * v.x) * (u.x * v.y - u.y * v.x)) / 2;
      ((a.x + p.x + q.x) * nx + (a.y + p.y + q.y) * ny > 0 ? out : in) += 1;
    }
    EXPECT_TRUE(out == 0 || in == 0) << f << ": " << out << " " << in;
    ++faces;
  }
  EXPECT_GT(faces, 0);
  // The facets lie inside the cylinder: a little less than its area 2 pi.
  EXPECT_LT(area, 2 * M_PI);
  EXPECT_GT(area, 0.95 * 2 * M_PI);
}

TEST(DomainSpecFaceMesh, APeriodicImageFaceTakesItsMastersMeshMoved) {
  for (int regular : {1, 0}) {
    LayeredBuild b(periodic_cube);
    ASSERT_EQ(b.build(), "");
    DomainSpec& s = b.spec();
    s.maxfeature = 1;
    Domain& D3 = b.d3();
    CompMesh mesh3(&b.problem());
    b.grid_layer_edges(mesh3, 2, 0.5);
    b.problem().settings.REGULAR_MESH = static_cast<uint8_t>(regular);
    EXPECT_EQ(raised([&] { s.grid_layer_faces(mesh3, 1, b.ev.evaluator); }), "");
    int images = 0;
    for (int f : s.edgefacemap[1]) {
      if (f < 1) continue;
      const Face& F = (*D3.faces)[f];
      ASSERT_TRUE(F.mesh) << f;
      if (F.pimage <= 0) continue;
      ++images;
      const Face& P = (*D3.faces)[F.pimage];
      const CompMesh &A = *F.mesh, &M = *P.mesh;
      ASSERT_EQ(A.nnodes, M.nnodes);
      ASSERT_EQ(A.ncells, M.ncells);
      const Periodic& T = D3.maps[P.pmaster];
      for (int n = 1; n <= A.nnodes; ++n) {
        EXPECT_NEAR(A.pos[n].x, M.pos[n].x + 1, 1e-12);
        EXPECT_NEAR(A.pos[n].z, M.pos[n].z, 1e-12);
        if (A.nodekind[n] == EntityKind::Joint) {
          EXPECT_EQ(A.nbdid[n], T.partner_joint(M.nbdid[n]));
        } else if (A.nodekind[n] == EntityKind::Edge) {
          EXPECT_EQ(A.nbdid[n], T.partner_edge(M.nbdid[n]));
        }
      }
      // Reversed exactly when both faces are referenced with one sign.
      const bool reversed = D3.get_face_reference(P.number) * D3.get_face_reference(F.number) > 0;
      for (int c = 1; c <= A.ncells; ++c) {
        EXPECT_EQ(A.nodix(c, 1), M.nodix(c, 1));
        EXPECT_EQ(A.nodix(c, 2), reversed ? M.nodix(c, 3) : M.nodix(c, 2));
      }
    }
    EXPECT_EQ(images, 1) << regular;
  }
}

TEST(DomainSpecFaceMesh, AnImageFaceThatTheMapMissesIsRefusedAtTheMap) {
  LayeredBuild b(periodic_cube);
  ASSERT_EQ(b.build(), "");
  DomainSpec& s = b.spec();
  s.maxfeature = 1;
  Domain& D3 = b.d3();
  CompMesh mesh3(&b.problem());
  b.grid_layer_edges(mesh3, 2, 0.5);
  b.problem().settings.REGULAR_MESH = 1;
  // The map sends the master a little past the image face.
  for (int f : s.edgefacemap[1])
    if (f > 0 && (*D3.faces)[f].pimage > 0) {
      Periodic& T = D3.maps[(*D3.faces)[(*D3.faces)[f].pimage].pmaster];
      T.warp_to.translate(0.01, 0, 0);
    }
  const std::string error = raised([&] { s.grid_layer_faces(mesh3, 1, b.ev.evaluator); });
  EXPECT_NE(error.find("Periodic faces don't match!"), std::string::npos) << error;
  EXPECT_EQ(error.rfind("category 100: Line 6", 0), 0u) << error;
}
