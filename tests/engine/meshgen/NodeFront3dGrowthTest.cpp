// Tests of the growth of a 3D region from its bounding faces: the six faces of the unit cube,
// each its own small triangle mesh whose edge and corner nodes carry the cube's edge and
// corner numbers, are activated and grown into a conforming mesh of positive tetrahedra
// filling the cube exactly; activation keeps or reverses the vertex order, shares the nodes
// of neighbouring faces and of neighbouring regions, lists the nodes on feature edges and
// hands the removed facing pairs of surfaces to the target; a cylinder's volume converges as
// its shell is refined; a closed shell takes one attempt, a front that cannot close takes
// every attempt and reports its holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/DomainRecords.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/CubeRegion.h"
#include "support/CubeShells.h"
#include "support/LogCapture.h"

namespace {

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

// A face mesh from its points (kind and boundary number each) and triangles, every triangle
// turned so that its normal has a positive part along inward(centroid); spacing s.
struct FacePoint {
  DPoint3 p;
  int kind, id;
};
std::unique_ptr<CompMesh> face_mesh(PDEData& pde, const std::vector<FacePoint>& points,
                                    const std::vector<std::array<int, 3>>& triangles,
                                    const std::function<DPoint3(const DPoint3&)>& inward, double s) {
  auto M = std::make_unique<CompMesh>(&pde);
  M->set_dim_order(2, 1, 1);
  M->keepscale = 1;
  M->default_spacing = s;
  for (const FacePoint& q : points) {
    const int v = M->new_node(q.p, q.id);
    M->nodekind[v] = static_cast<uint8_t>(q.kind);
    M->nodescale.resize(M->nnodes, M->nodelimit);
    M->nodescale[v] = s;
  }
  for (auto [a, b, c] : triangles) {
    const DPoint3 centroid = (1.0 / 3) * (M->pos[a] + M->pos[b] + M->pos[c]);
    if (DPoint::dot(DPoint::cross(M->pos[b] - M->pos[a], M->pos[c] - M->pos[a]), inward(centroid)) < 0) std::swap(b, c);
    M->make_triangle(a, b, c, 1);
  }
  return M;
}

// Joins two closed rings of point numbers (their angles about the z axis increasing) with
// triangles, always advancing along the ring whose next point comes first.
void zip_rings(std::vector<std::array<int, 3>>& triangles, const std::vector<int>& a, const std::vector<int>& b,
               const std::vector<FacePoint>& points) {
  auto angle = [&](int n, int turn) { return std::atan2(points[n - 1].p.y, points[n - 1].p.x) + 2 * M_PI * turn; };
  auto unwrapped = [&](const std::vector<int>& r, size_t i) {
    const size_t k = i % r.size();
    double t = angle(r[k], static_cast<int>(i / r.size()));
    if (t < angle(r[0], static_cast<int>(i / r.size())) - 1e-12) t += 2 * M_PI;
    return t;
  };
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const bool take_a = j >= b.size() || (i < a.size() && unwrapped(a, i + 1) <= unwrapped(b, j + 1));
    if (take_a) {
      triangles.push_back({a[i % a.size()], a[(i + 1) % a.size()], b[j % b.size()]});
      ++i;
    } else {
      triangles.push_back({a[i % a.size()], b[(j + 1) % b.size()], b[j % b.size()]});
      ++j;
    }
  }
}

// The cylinder r <= 1, 0 <= z <= 1 as three face meshes at spacing about 1/J: the discs
// (face 1 at z = 0, face 2 at z = 1) in rings of 6j points, the wall (face 3) in J layers of
// the rim's 6J points; the rims are the edges 1 (bottom) and 2 (top).
std::vector<std::unique_ptr<CompMesh>> cylinder_faces(PDEData& pde, int J) {
  const int N = 6 * J;
  auto ring_point = [](int count, int i, double r, double z) {
    const double t = 2 * M_PI * i / count;
    return DPoint3{r * std::cos(t), r * std::sin(t), z};
  };
  std::vector<std::unique_ptr<CompMesh>> faces;
  for (int f = 1; f <= 2; ++f) {
    const double z = f - 1;
    std::vector<FacePoint> points{{DPoint3{0, 0, z}, EntityKind::Face, f}};
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> inner{1};
    for (int j = 1; j <= J; ++j) {
      std::vector<int> ring;
      for (int i = 0; i < 6 * j; ++i) {
        points.push_back({ring_point(6 * j, i, static_cast<double>(j) / J, z), j == J ? EntityKind::Edge : EntityKind::Face, f});
        ring.push_back(static_cast<int>(points.size()));
      }
      if (j == 1) {
        for (int i = 0; i < 6; ++i) triangles.push_back({1, ring[i], ring[(i + 1) % 6]});
      } else {
        zip_rings(triangles, inner, ring, points);
      }
      inner = ring;
    }
    const DPoint3 up{0, 0, f == 1 ? 1.0 : -1.0};
    faces.push_back(face_mesh(pde, points, triangles, [up](const DPoint3&) { return up; }, 1.0 / J));
  }
  std::vector<FacePoint> points;
  for (int k = 0; k <= J; ++k)
    for (int i = 0; i < N; ++i) {
      const bool rim = k == 0 || k == J;
      points.push_back({ring_point(N, i, 1, static_cast<double>(k) / J), rim ? EntityKind::Edge : EntityKind::Face,
                        rim ? (k == 0 ? 1 : 2) : 3});
    }
  std::vector<std::array<int, 3>> triangles;
  auto id = [N](int k, int i) { return 1 + k * N + (i % N); };
  for (int k = 0; k < J; ++k)
    for (int i = 0; i < N; ++i) {
      triangles.push_back({id(k, i), id(k, i + 1), id(k + 1, i + 1)});
      triangles.push_back({id(k, i), id(k + 1, i + 1), id(k + 1, i)});
    }
  faces.push_back(face_mesh(pde, points, triangles, [](const DPoint3& c) { return DPoint3{-c.x, -c.y, 0}; }, 1.0 / J));
  return faces;
}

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

// The unit square z = 0 split into four triangles about its centre (node 5): the two with
// y below x are region 1, the others region 2.
std::unique_ptr<CompMesh> split_sheet(PDEData& pde) {
  auto M = std::make_unique<CompMesh>(&pde);
  M->set_dim_order(2, 1, 1);
  M->default_spacing = 0.5;
  for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{1, 0, 0}, DPoint3{1, 1, 0}, DPoint3{0, 1, 0}, DPoint3{0.5, 0.5, 0}})
    M->new_node(p, 0);
  M->make_triangle(1, 2, 5, 1);
  M->make_triangle(2, 3, 5, 1);
  M->make_triangle(3, 4, 5, 2);
  M->make_triangle(4, 1, 5, 2);
  return M;
}

// The split sheet's nodes standing in a 3D target mesh in their own order (the corners joints,
// the centre a face node), and a mesher over the target that reads them.
struct SplitSheetTarget {
  PDEData pde;
  CompMesh target{&pde};
  std::unique_ptr<CompMesh> M;
  std::vector<int32_t> map = std::vector<int32_t>(6, 0);
  std::unique_ptr<NodeFront3d> mesher;
  SplitSheetTarget() {
    pde.quiet = true;
    target.set_dim_order(3, 1, 1);
    target.keepscale = 1;
    M = split_sheet(pde);
    for (int v = 1; v <= 5; ++v) {
      map[v] = target.new_node(M->pos[v], v < 5 ? v : 0);
      target.nodekind[map[v]] = v < 5 ? EntityKind::Joint : EntityKind::Face;
    }
    mesher = std::make_unique<NodeFront3d>(pde, &target, nullptr, 0.5, 4.0);
    mesher->surface_nodes = &map;
  }
};

TEST(NodeFront3dGrowthTest, SurfaceFacesTakeTheirRegionsCellsOnTheRecordedNodes) {
  PDEData pde;
  pde.quiet = true;
  CompMesh target(&pde);
  target.set_dim_order(3, 1, 1);
  target.keepscale = 1;
  auto M = split_sheet(pde);
  // The surface's nodes already stand in the target mesh, in reverse order; its corners
  // are joints.
  std::vector<int32_t> map(6, 0);
  for (int v = 5; v >= 1; --v) {
    map[v] = target.new_node(M->pos[v], v < 5 ? v : 0);
    target.nodekind[map[v]] = v < 5 ? EntityKind::Joint : EntityKind::Face;
  }
  NodeFront3d mesher(pde, &target, nullptr, 0.5, 4.0);
  mesher.surface_nodes = &map;
  FrontMesh& f = *mesher.front;
  mesher.activate_face(*M, 1, 7, 0);
  ASSERT_EQ(f.ncells, 2);
  EXPECT_EQ(f.sheettag[0], 0);
  EXPECT_EQ(f.sheettag[1], 7);
  EXPECT_EQ(target.nnodes, 5);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(f.facetag[c], 7);
    for (int k = 1; k <= 3; ++k) {
      const int n = f.nodix(c, k);
      EXPECT_EQ(DPoint::distance(f.pos[n], target.pos[f.parent[n]]), 0.0);
    }
  }
  // The corners' front nodes are joints of the target's joint numbers, the centre a face
  // node of the face number.
  const int centre = f.nodix(1, 3);
  EXPECT_EQ(f.parent[centre], map[5]);
  EXPECT_EQ(f.nodekind[centre], EntityKind::Face);
  EXPECT_EQ(f.nbdid[centre], 7);
  EXPECT_EQ(f.nodekind[f.nodix(1, 1)], EntityKind::Joint);
  EXPECT_EQ(f.nbdid[f.nodix(1, 1)], target.nbdid[map[1]]);
  // The second surface face takes the first tag entry, a third overwrites it.
  mesher.activate_face(*M, 2, 8, 0);
  EXPECT_EQ(f.sheettag[0], 8);
  EXPECT_EQ(f.sheettag[1], 7);
  EXPECT_EQ(f.ncells, 4);
  // Region 1 again from the other side: its cells coincide with the first two in opposite
  // order, and both pairs go; the pair of face numbers is kept once.
  mesher.activate_face(*M, 1, 9, 1);
  EXPECT_EQ(f.sheettag[0], 9);
  int live = 0;
  for (int c = 1; c <= f.ncells; ++c) live += f.cell_live(c) ? 1 : 0;
  EXPECT_EQ(live, 2);
  ASSERT_EQ(f.removedpairs.length, 1);
  EXPECT_EQ(std::min(f.removedpairs.keys[1], f.removedpairs.values[1]), 7);
  EXPECT_EQ(std::max(f.removedpairs.keys[1], f.removedpairs.values[1]), 9);
}

// The tag pairs of the facing cells a surface removes reach the target mesh, each pair once
// however many later surfaces hand the front's list on.
TEST(NodeFront3dGrowthTest, RemovedFacingPairsReachTheTargetOnce) {
  SplitSheetTarget sheet;
  CompMesh& target = sheet.target;
  const std::unique_ptr<CompMesh>& M = sheet.M;
  NodeFront3d& mesher = *sheet.mesher;
  FrontMesh& f = *mesher.front;
  mesher.activate_face(*M, 1, 7, 0);
  mesher.activate_face(*M, 2, 8, 0);
  EXPECT_EQ(target.removedpairs.length, 0);
  // Region 1 from the other side takes away the first two cells: one pair, on the target too.
  mesher.activate_face(*M, 1, 9, 1);
  ASSERT_EQ(f.removedpairs.length, 1);
  ASSERT_EQ(target.removedpairs.length, 1);
  EXPECT_EQ(target.removedpairs.keys[1], f.removedpairs.keys[1]);
  EXPECT_EQ(target.removedpairs.values[1], f.removedpairs.values[1]);
  // Region 2 from the other side: a second pair joins, the first stays single.
  mesher.activate_face(*M, 2, 10, 1);
  ASSERT_EQ(f.removedpairs.length, 2);
  ASSERT_EQ(target.removedpairs.length, 2);
  for (int i = 1; i <= 2; ++i) {
    const int a = target.removedpairs.keys[i], b = target.removedpairs.values[i];
    EXPECT_EQ(std::min(a, b), i == 1 ? 7 : 8) << i;
    EXPECT_EQ(std::max(a, b), i == 1 ? 9 : 10) << i;
  }
  int live = 0;
  for (int c = 1; c <= f.ncells; ++c) live += f.cell_live(c) ? 1 : 0;
  EXPECT_EQ(live, 0);
  // A face with its own mesh removes nothing and hands nothing on.
  CompMesh other(&sheet.pde);
  other.set_dim_order(3, 1, 1);
  NodeFront3d wall(sheet.pde, &other, nullptr, 0.5, 4.0);
  wall.activate_face(*M, 0, 3, 0);
  wall.activate_face(*M, 0, 4, 1);
  EXPECT_EQ(other.removedpairs.length, 0);
}

namespace {

// A domain of two joints and three edges for the feature marks of activation: edge 1 (at
// joint 1, in layer 3) and edge 3 (at joint 2, in layer 5) carry the feature mark, edge 2
// (at joint 2, in layer 3) does not; face 1 lies in layer 3.
struct FeatureDomain {
  DomainRecords records;
  explicit FeatureDomain(bool marked) {
    Domain& D = records.domain;
    for (int j = 1; j <= 2; ++j) records.joints.add();
    const int layers[3] = {3, 3, 5};
    const int starts[3] = {1, 2, 2};
    for (int e = 1; e <= 3; ++e) {
      Edge& E = records.edges[records.edges.add()];
      E.flags = edge_alive;
      if (marked && e != 2) E.flags |= edge_feature;
      E.layer = layers[e - 1];
      E.start = starts[e - 1];
      records.joints[starts[e - 1]].edges.push(e);
    }
    records.faces[records.faces.add_face(sidewall_face)].layer = 3;
    D.default_spacing = 0.5;
  }
};

// A face of five points: joints 1 and 2, points on edges 1 and 2, and a face point.
std::unique_ptr<CompMesh> feature_face(PDEData& pde) {
  auto M = std::make_unique<CompMesh>(&pde);
  M->set_dim_order(2, 1, 1);
  M->default_spacing = 0.5;
  const struct {
    DPoint3 p;
    int kind, id;
  } points[5] = {{{0, 0, 0}, EntityKind::Joint, 1}, {{1, 0, 0}, EntityKind::Joint, 2},
                 {{1, 1, 0}, EntityKind::Edge, 1},  {{0, 1, 0}, EntityKind::Edge, 2},
                 {{0.5, 0.5, 0}, EntityKind::Face, 1}};
  for (const auto& q : points) {
    const int v = M->new_node(q.p, q.id);
    M->nodekind[v] = static_cast<uint8_t>(q.kind);
  }
  M->make_triangle(1, 2, 5, 1);
  M->make_triangle(2, 3, 5, 1);
  M->make_triangle(3, 4, 5, 1);
  M->make_triangle(4, 1, 5, 1);
  return M;
}

}  // namespace

// Front nodes on feature edges, and on joints with a feature edge in the face's layer, are
// listed once each in the order they are made; without feature edges nothing is listed.
TEST(NodeFront3dGrowthTest, ActivationListsTheNodesOnFeatures) {
  for (const bool marked : {true, false}) {
    PDEData pde;
    pde.quiet = true;
    FeatureDomain domain(marked);
    CompMesh target(&pde);
    target.set_dim_order(3, 1, 1);
    NodeFront3d mesher(pde, &target, &domain.records.domain, 0.5, 4.0);
    auto M = feature_face(pde);
    mesher.activate_face(*M, 0, 1, 0);
    FrontMesh& f = *mesher.front;
    // The front node of each point of the face mesh, by position.
    auto node_of = [&](int v) {
      for (int n = 1; n <= f.nnodes; ++n)
        if (DPoint::distance(f.pos[n], M->pos[v]) == 0) return n;
      return 0;
    };
    if (!marked) {
      EXPECT_EQ(mesher.featurenodes.length, 0);
      continue;
    }
    // Joint 1 (feature edge 1 in layer 3) and the point on edge 1; joint 2's feature edge
    // lies in layer 5, and edge 2 is no feature.
    ASSERT_EQ(mesher.featurenodes.length, 2);
    EXPECT_EQ(mesher.featurenodes[1], node_of(1));
    EXPECT_EQ(mesher.featurenodes[2], node_of(3));
    // The same face again, reversed: its nodes are found, not listed a second time.
    mesher.activate_face(*M, 0, 1, 1);
    EXPECT_EQ(mesher.featurenodes.length, 2);
  }
}

// Compacting the front after removed pairs renumbers the listed feature nodes with it: each
// survivor keeps its place in the list and its position, a node that died leaves the list.
TEST(NodeFront3dGrowthTest, CompactionRenumbersTheFeatureNodes) {
  SplitSheetTarget sheet;
  const std::unique_ptr<CompMesh>& M = sheet.M;
  NodeFront3d& mesher = *sheet.mesher;
  FrontMesh& f = *mesher.front;
  mesher.activate_face(*M, 1, 7, 0);
  mesher.activate_face(*M, 2, 8, 0);
  mesher.activate_face(*M, 1, 9, 1);
  // Region 1's cells went both ways: the node at (1, 0) held only those and died.
  auto node_at = [&f](const DPoint3& p) {
    for (int n = 1; n <= f.nnodes; ++n)
      if (f.node_live(n) && DPoint::distance(f.pos[n], p) == 0) return n;
    return 0;
  };
  const DPoint3 corner{1, 1, 0}, lost{1, 0, 0}, other{0, 1, 0};
  int dead = 0;
  for (int n = 1; n <= f.nnodes; ++n)
    if (!f.node_live(n) && DPoint::distance(f.pos[n], lost) == 0) dead = n;
  ASSERT_GT(dead, 0);
  ASSERT_GT(node_at(corner), dead) << "a survivor numbered above the dead node moves down";
  mesher.featurenodes.length = 0;
  for (const int n : {node_at(other), dead, node_at(corner)}) mesher.featurenodes.push(n);
  mesher.compress_front();
  for (int n = 1; n <= f.nnodes; ++n) EXPECT_TRUE(f.node_live(n)) << n;
  ASSERT_EQ(mesher.featurenodes.length, 2);
  EXPECT_EQ(DPoint::distance(f.pos[mesher.featurenodes[1]], other), 0.0);
  EXPECT_EQ(DPoint::distance(f.pos[mesher.featurenodes[2]], corner), 0.0);
  EXPECT_EQ(mesher.featurenodes[2], node_at(corner));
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

TEST(NodeFront3dGrowthTest, TwoBoxesSharingAFaceShareItsNodes) {
  // Region 1 is the unit cube, region 2 the cube moved by 1 along x; their common side
  // x = 1 is face 2 of both, activated for region 2 with its vertex order reversed.
  const int n = 2;
  PDEData pde;
  pde.quiet = true;
  CompMesh m(&pde);
  m.set_dim_order(3, 1, 1);
  m.keepscale = 1;
  m.keeptags = 1;
  int nodes_before_second = 0;
  for (const int r : {1, 2}) {
    SCOPED_TRACE(r);
    NodeFront3d mesher(pde, &m, nullptr, 1.0 / n, 4.0);
    const double shift = r - 1;
    for (int side = 1; side <= 6; ++side) {
      const bool shared = side == (r == 1 ? 2 : 1);
      const int number = shared ? 2 : side + 6 * (r - 1);
      mesher.activate_face(*cube_face(pde, shared ? 2 : side, n, shared && r == 2 ? 0 : shift), 0, number,
                           shared && r == 2 ? 1 : 0);
    }
    if (r == 2) {
      // Only the far sides' nodes are new: 3 x 3 on the shared side are found again.
      EXPECT_EQ(m.nnodes - nodes_before_second, 26 - 9);
    }
    mesher.front->resolve_nabors2();
    ASSERT_TRUE(mesher.growfront3("BOX", r, 1));
    nodes_before_second = m.nnodes;
  }
  m.mesh_compress(319, 0);
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  tag_edge_legs(m);
  expect_sound_tets(m, 2.0);
  double volume[3] = {0, 0, 0};
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) volume[m.cellreg[c] == 2 ? 2 : 1] += mesh_volume_of(m, c);
  EXPECT_NEAR(volume[1], 1.0, 1e-12);
  EXPECT_NEAR(volume[2], 1.0, 1e-12);
}

TEST(NodeFront3dGrowthTest, CylinderVolumeErrorFallsWithTheSpacing) {
  // The mesh fills the polyhedral shell exactly; the shell's volume approaches pi, its
  // error falling about fourfold per halving of the spacing.
  std::vector<double> errors;
  for (const int J : {2, 4}) {
    SCOPED_TRACE(J);
    PDEData pde;
    pde.quiet = true;
    CompMesh m(&pde);
    m.set_dim_order(3, 1, 1);
    m.keepscale = 1;
    m.keeptags = 1;
    NodeFront3d mesher(pde, &m, nullptr, 1.0 / J, 4.0);
    int f = 0;
    for (const auto& face : cylinder_faces(pde, J)) mesher.activate_face(*face, 0, ++f, 0);
    mesher.front->resolve_nabors2();
    ASSERT_TRUE(mesher.growfront3("CYLINDER", 1, 1));
    m.mesh_compress(319, 0);
    m.resolve_nabors3(0);
    m.build_side_lists(false);
    m.build_leg_lists(false);
    tag_edge_legs(m);
    const int N = 6 * J;
    expect_sound_tets(m, N / 2.0 * std::sin(2 * M_PI / N));
    errors.push_back(M_PI - mesh_volume(m));
  }
  EXPECT_NEAR(errors[0] / errors[1], 4.0, 0.5);
}

TEST(NodeFront3dGrowthTest, AnOpenFrontReportsItsHolesAfterTheLastAttempt) {
  // The cube's faces turned outwards ask for the space outside to be filled: that front
  // never closes. EXCLUDERANGE 0.5 gives the attempts 0.5, 0.4, 0.3 and 0.2, 0.25 the
  // attempts 0.25 and 0.15, 0.2 only one; then the holes are reported and the result is
  // false.
  struct Case {
    double excluderange;
    int attempts;
  } cases[] = {{0.5, 4}, {0.25, 2}, {0.2, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.excluderange);
    PDEData pde;
    pde.quiet = true;
    pde.EXCLUDERANGE = k.excluderange;
    CompMesh m(&pde);
    m.set_dim_order(3, 1, 1);
    m.keepscale = 1;
    m.keeptags = 1;
    NodeFront3d mesher(pde, &m, nullptr, 0.5, 4.0);
    for (int f = 1; f <= 6; ++f) mesher.activate_face(*cube_face(pde, f, 2), 0, f, 1);
    mesher.front->resolve_nabors2();
    LogCapture log(true);
    EXPECT_FALSE(mesher.growfront3("CUBE", 1, 3));
    EXPECT_EQ(mesher.attempts, k.attempts);
    EXPECT_GT(mesher.nactive, 0);
    EXPECT_NE(log.text().find("Mesh Construction Has Failed\nin Layer 3 Region 1!\n(this will leave holes in the mesh)"),
              std::string::npos);
  }
}

TEST(NodeFront3dGrowthTest, AClosedShellTakesOneAttempt) {
  CubeRegion s(2);
  ASSERT_TRUE(s.mesher->growfront3("CUBE", 1, 1));
  EXPECT_EQ(s.mesher->attempts, 1);
  // No coercion ran: the front nodes kept their spacing.
  FrontMesh& f = *s.mesher->front;
  for (int n = 1; n <= f.nodescale.length; ++n) EXPECT_DOUBLE_EQ(f.nodescale[n], 0.5) << n;
}

}  // namespace
