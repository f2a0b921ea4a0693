// Tests of the growth of a 3D region from its bounding faces: the six faces of the unit cube,
// each its own small triangle mesh whose edge and corner nodes carry the cube's edge and
// corner numbers, are activated and grown into a conforming mesh of positive tetrahedra
// filling the cube exactly; activation keeps or reverses the vertex order and shares the
// nodes of neighbouring faces; a front that cannot close reports its holes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/LogCapture.h"

namespace {

// The kind and boundary number of a point of the unit cube's surface: a corner (joint
// 1..8), a point on one of the twelve edges (edge 1..12) or on a face (face 1..6).
void cube_entity(const DPoint3& p, int& kind, int& id) {
  const double c[3] = {p.x, p.y, p.z};
  int fixed = 0, free_axis = 0, bits = 0, corner = 0;
  for (int a = 0; a < 3; ++a) {
    const bool low = std::fabs(c[a]) < 1e-12, high = std::fabs(c[a] - 1) < 1e-12;
    if (low || high) {
      ++fixed;
      bits = bits * 2 + (high ? 1 : 0);
      corner += high ? (1 << a) : 0;
    } else {
      free_axis = a;
    }
  }
  if (fixed == 3) kind = EntityKind::Joint, id = 1 + corner;
  else if (fixed == 2) kind = EntityKind::Edge, id = 1 + 4 * free_axis + bits;
  else kind = EntityKind::Face, id = 0;
}

// Face f (1..6: x = 0, x = 1, y = 0, y = 1, z = 0, z = 1) as an n x n grid of squares each
// cut into two triangles, oriented with their normals into the cube, spacing 1/n.
std::unique_ptr<CompMesh> cube_face(PDEData& pde, int f, int n) {
  auto M = std::make_unique<CompMesh>(&pde);
  M->set_dim_order(2, 1, 1);
  M->keepscale = 1;
  M->default_spacing = 1.0 / n;
  const int axis = (f - 1) / 2;
  const double level = (f - 1) % 2;
  auto at = [&](int i, int j) {
    double c[3];
    c[axis] = level;
    c[(axis + 1) % 3] = static_cast<double>(i) / n;
    c[(axis + 2) % 3] = static_cast<double>(j) / n;
    return DPoint3{c[0], c[1], c[2]};
  };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const DPoint3 p = at(i, j);
      int kind = 0, id = 0;
      cube_entity(p, kind, id);
      const int v = M->new_node(p, kind == EntityKind::Face ? f : id);
      M->nodekind[v] = static_cast<uint8_t>(kind);
      M->nodescale.resize(M->nnodes, M->nodelimit);
      M->nodescale[v] = 1.0 / n;
    }
  const DPoint3 inward = DPoint3{0.5, 0.5, 0.5} - at(0, 0);
  auto id = [n](int i, int j) { return 1 + i + j * (n + 1); };
  auto triangle = [&](int a, int b, int c) {
    const DPoint3 normal = DPoint::cross(M->pos[b] - M->pos[a], M->pos[c] - M->pos[a]);
    if (DPoint::dot(normal, inward) < 0) std::swap(b, c);
    M->make_triangle(a, b, c, 1);
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      triangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      triangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  return M;
}

// The cube face (1..6) all three points lie on, 0 when none.
int cube_face_of(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  for (int f = 1; f <= 6; ++f) {
    const int axis = (f - 1) / 2;
    const double level = (f - 1) % 2;
    auto on = [&](const DPoint3& p) { return std::fabs((axis == 0 ? p.x : axis == 1 ? p.y : p.z) - level) < 1e-12; };
    if (on(a) && on(b) && on(c)) return f;
  }
  return 0;
}

// The meshing driver tags the legs that run along a domain edge; here the legs whose two
// ends are edge nodes of one cube edge.
void tag_edge_legs(CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int l = 1; l <= 6; ++l) {
      int a = 0, b = 0;
      m.leg_nodes(a, b, c, l);
      if (const int e = m.common_edge(a, b)) m.set_leg_bdid(c, l, EntityKind::Edge, e);
    }
  }
}

// Every boundary face of a tetrahedron lies on one cube face and carries its number; every
// interior face carries none.
void expect_sides_on_their_faces(const CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 4; ++k) {
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, k);
      const int want = m.nabor(c, k) > 0 ? 0 : cube_face_of(m.pos[a], m.pos[b], m.pos[q]);
      if (m.nabor(c, k) == 0) {
        EXPECT_GT(want, 0) << "cell " << c << " face " << k << " is open inside the cube";
      }
      EXPECT_EQ(m.sbdid_tags(c, k), want) << "cell " << c << " face " << k;
    }
  }
}

struct CubeRegion {
  PDEData pde;
  CompMesh target{&pde};
  std::unique_ptr<NodeFront3d> mesher;
  explicit CubeRegion(int n) {
    pde.quiet = true;
    target.set_dim_order(3, 1, 1);
    target.keepscale = 1;
    target.keeptags = 1;
    mesher = std::make_unique<NodeFront3d>(pde, &target, nullptr, 1.0 / n, 4.0);
    for (int f = 1; f <= 6; ++f) mesher->activate_face(*cube_face(pde, f, n), 0, f, 0);
    mesher->front->resolve_nabors2();
  }
};

TEST(NodeFront3dGrowthTest, ActivationSharesTheNodesOfNeighbouringFaces) {
  CubeRegion s(2);
  FrontMesh& f = *s.mesher->front;
  // 6 faces of 8 triangles; nodes: 8 corners, 12 edges with one middle node, 6 face centres.
  EXPECT_EQ(f.ncells, 48);
  EXPECT_EQ(f.nnodes, 26);
  EXPECT_EQ(s.target.nnodes, 26);
  for (int c = 1; c <= f.ncells; ++c) {
    EXPECT_EQ(f.facetag[c], f.cellreg[c]) << c;
    for (int k = 1; k <= 3; ++k) EXPECT_GT(f.nabor(c, k), 0) << "face " << c << " is open at edge " << k;
  }
  for (int n = 1; n <= f.nnodes; ++n) {
    EXPECT_EQ(DPoint::distance(f.pos[n], s.target.pos[f.parent[n]]), 0.0);
    EXPECT_TRUE(s.mesher->bordernodes.test(f.parent[n]));
    EXPECT_DOUBLE_EQ(f.nodescale[n], 0.5);
  }
}

TEST(NodeFront3dGrowthTest, ReversedActivationTurnsTheVertexOrder) {
  PDEData pde;
  pde.quiet = true;
  CompMesh target(&pde);
  target.set_dim_order(3, 1, 1);
  auto M = cube_face(pde, 5, 1);
  for (const int o : {0, 1}) {
    SCOPED_TRACE(o);
    NodeFront3d mesher(pde, &target, nullptr, 1, 4);
    mesher.activate_face(*M, 0, 5, o);
    FrontMesh& f = *mesher.front;
    ASSERT_EQ(f.ncells, 2);
    for (int c = 1; c <= 2; ++c) {
      const DPoint3 &a = f.pos[f.nodix(c, 1)], &b = f.pos[f.nodix(c, 2)], &q = f.pos[f.nodix(c, 3)];
      EXPECT_EQ(DPoint::cross(b - a, q - a).z > 0, o == 0) << c;
    }
  }
}

TEST(NodeFront3dGrowthTest, UnitCubeShellIsFilledWithPositiveTetrahedra) {
  for (const int n : {2, 4}) {
    SCOPED_TRACE(n);
    CubeRegion s(n);
    ASSERT_TRUE(s.mesher->growfront3("CUBE", 1, 1));
    EXPECT_EQ(s.mesher->nactive, 0);
    CompMesh& m = s.target;
    m.mesh_compress(319, 0);
    m.resolve_nabors3(0);
    m.build_side_lists(false);
    m.build_leg_lists(false);
    tag_edge_legs(m);
    expect_sound_tets(m, 1.0);
    expect_sides_on_their_faces(m);
    EXPECT_NEAR(mesh_volume(m), 1.0, 1e-9);
  }
}

}  // namespace
