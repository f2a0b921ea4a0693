// Linearization of tetrahedral plot meshes against the split tables: counts, sharing across
// faces under every corner correspondence and along edges, conservation of volume and
// orientation, the octahedron's diagonal, boundary data and the timing lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plot/PlotMesh.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"
#include "support/PrintCapture.h"
#include "support/ThreadLog.h"

namespace {

// The sign follows the order of the corners, so a tetrahedron with two corners exchanged gives a
// negative value. The soundness check and the vertex orders below rely on this.
double volume(const PlotMesh& m, int c) {
  return CoreMesh::signed_volume(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)],
                                 m.pos[m.nodix(c, 4)]);
}

// Each parent gets the label 100 + c, so a piece that took no label from its parent shows up as a
// value of 100 or less. The reference positions start equal to the positions, so points added
// later must match in both arrays.
void prepare(PlotMesh& mesh, int order) {
  mesh.set_dim_order(3, order, order);
  mesh.resolve_nabors3(0);
  mesh.build_side_lists(false);
  mesh.build_leg_lists(false);
  for (int n = 1; n <= mesh.nnodes; ++n) mesh.refpos[n] = mesh.pos[n];
  for (int c = 1; c <= mesh.ncells; ++c) mesh.refcell[c] = 100 + c;
}

// The two volume checks need each other. The sum alone would let an inverted piece cancel an
// overlap, and positive volumes alone would let a piece be missing.
void expect_sound(PlotMesh& mesh, double total, const std::string& name) {
  double sum = 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    const double v = volume(mesh, c);
    EXPECT_GT(v, 0) << name << " cell " << c;
    sum += v;
    EXPECT_GT(mesh.refcell[c], 100) << name;
  }
  EXPECT_NEAR(sum, total, 1e-14) << name;
  for (int n = 1; n <= mesh.nnodes; ++n) EXPECT_EQ(mesh.refpos[n].z, mesh.pos[n].z) << name;
  EXPECT_EQ(mesh.order, 1);
  EXPECT_EQ(mesh.check_mesh("LINEARIZE", 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x80, 0), "") << name;
}

// At order p each tetrahedron gives p^3 pieces, and the cube's nodes form a lattice of (p + 1)^3.
// For p = 2 that is 6 * 8 = 48 cells and 27 nodes, for p = 3 it is 6 * 27 = 162 and 64. A point
// made twice on a shared face or edge would raise the node count.
TEST(PlotMeshLinearize3, CountsOfTheTetrahedronTables) {
  struct Case {
    int order, cells, nodes;
  } cases[] = {{2, 48, 27}, {3, 162, 64}};
  for (const Case& c : cases) {
    PlotMesh mesh(nullptr, 3, nullptr);
    fill_kuhn_cube(mesh, 1);  // 6 tetrahedra sharing faces and edges
    prepare(mesh, c.order);
    // Cleared after the preparation, so that only growth during the linearization is counted.
    mesh.growths = 0;
    mesh.linearize(*mesh.basis);
    EXPECT_EQ(mesh.growths, 4);  // the four sizing calls: nothing grew during the pass
    EXPECT_EQ(mesh.ncells, c.cells);
    EXPECT_EQ(mesh.nnodes, c.nodes);  // vertices, edge points and face points, each once
    expect_sound(mesh, 1.0, "kuhn " + std::to_string(c.order));
  }
  PlotMesh one(nullptr, 3, nullptr);
  for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{1, 0, 0}, DPoint3{0, 1, 0}, DPoint3{0, 0, 1}})
    one.new_node(p, 0);
  one.make_tet(1, 2, 3, 4, 1);
  prepare(one, 3);
  one.linearize(*one.basis);
  EXPECT_EQ(one.ncells, 27);
  // 4 vertices, 2 points on each of 6 edges and 1 point in each of 4 faces: 4 + 12 + 4 = 20.
  EXPECT_EQ(one.nnodes, 20);
  expect_sound(one, 1.0 / 6, "tet20");
}

// Two quadratic tetrahedra on either side of the face (0,0,0), (1,0,0), (0,1,0), the second
// listed in every even order of its vertices: whatever correspondence the shared face needs,
// its points are made once.
TEST(PlotMeshLinearize3, SharedFacesUnderEveryCorrespondence) {
  const DPoint3 points[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0.3, -1}};
  // The fifth point lies below the shared face, so vertices 2 and 3 are exchanged to keep the
  // volume positive.
  std::array<int, 4> second = {1, 3, 2, 5};
  std::vector<std::array<int, 4>> orders;
  std::array<int, 4> perm = {0, 1, 2, 3};
  do {
    // An even number of inversions means an even permutation, which keeps the orientation. Half of
    // the 24 orders pass, hence the 12 asserted below. The permutation must start sorted for the
    // loop to reach them all.
    int inversions = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) inversions += perm[i] > perm[j];
    if (inversions % 2 == 0)
      orders.push_back({second[perm[0]], second[perm[1]], second[perm[2]], second[perm[3]]});
  } while (std::next_permutation(perm.begin(), perm.end()));
  ASSERT_EQ(orders.size(), 12u);
  for (const auto& o : orders) {
    // Making the cells in both orders lets either one be cell 1, so the sharing can't depend on
    // which cell comes first.
    for (bool second_first : {false, true}) {
      PlotMesh mesh(nullptr, 3, nullptr);
      for (const DPoint3& p : points) mesh.new_node(p, 0);
      if (second_first) mesh.make_tet(o[0], o[1], o[2], o[3], 1);
      mesh.make_tet(1, 2, 3, 4, 1);
      if (!second_first) mesh.make_tet(o[0], o[1], o[2], o[3], 1);
      ASSERT_GT(volume(mesh, 1), 0);
      ASSERT_GT(volume(mesh, 2), 0);
      prepare(mesh, 2);
      mesh.linearize(*mesh.basis);
      const std::string name = std::to_string(o[0]) + std::to_string(o[1]) + std::to_string(o[2]) +
                               std::to_string(o[3]);
      EXPECT_EQ(mesh.ncells, 16) << name;
      // 5 vertices and 9 distinct edges, 6 + 6 less the 3 shared, each with one midpoint: 14.
      // Doubling the shared midpoints would give 17.
      EXPECT_EQ(mesh.nnodes, 14) << name;
      expect_sound(mesh, 1.0 / 6 + 1.0 / 6, name);
    }
  }
}

TEST(PlotMeshLinearize3, TheOctahedronIsCutAlongTheSameDiagonal) {
  // A long edge 1-2 and a short edge 3-4: the cut still joins their midpoints.
  PlotMesh mesh(nullptr, 3, nullptr);
  for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{8, 0, 0}, DPoint3{4, 1, 0}, DPoint3{4, 0.5, 0.2}})
    mesh.new_node(p, 0);
  // Exchanging the two positions turns a negative tetrahedron positive and leaves the midpoint of
  // edge 3-4 where it was.
  if (CoreMesh::signed_volume(mesh.pos[1], mesh.pos[2], mesh.pos[3], mesh.pos[4]) < 0)
    std::swap(mesh.pos[3], mesh.pos[4]);
  mesh.make_tet(1, 2, 3, 4, 1);
  prepare(mesh, 2);
  const DPoint3 m12{4, 0, 0};
  const DPoint3 m34{(mesh.pos[3].x + mesh.pos[4].x) / 2, (mesh.pos[3].y + mesh.pos[4].y) / 2,
                    (mesh.pos[3].z + mesh.pos[4].z) / 2};
  // Taken before the split, after which cell 1 is only one of the pieces.
  const double parent = volume(mesh, 1);
  mesh.linearize(*mesh.basis);
  // Returns 0 when no node lies at the point. Nodes count from 1, so the assertions below can tell
  // a missing midpoint from a found one.
  auto node_at = [&](const DPoint3& p) {
    for (int n = 1; n <= mesh.nnodes; ++n)
      if (std::fabs(mesh.pos[n].x - p.x) + std::fabs(mesh.pos[n].y - p.y) + std::fabs(mesh.pos[n].z - p.z) < 1e-12)
        return n;
    return 0;
  };
  const int a = node_at(m12), b = node_at(m34);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int holding_both = 0;
  // The pieces around the diagonal hold both its ends. A corner piece holds at most one: the piece
  // at vertex 1 has the midpoint of 1-2 but not that of 3-4.
  for (int c = 1; c <= mesh.ncells; ++c)
    holding_both += mesh.vertex_index(c, a) != 0 && mesh.vertex_index(c, b) != 0;
  EXPECT_EQ(holding_both, 4);  // the four pieces of the octahedron
  expect_sound(mesh, parent, "octahedron");
}

// The edge bounds the marked face, so its inner points could take either id. They must carry the
// edge's 9, not the face's 5.
TEST(PlotMeshLinearize3, BoundaryDataLegsBeforeFaces) {
  PlotMesh mesh(nullptr, 3, nullptr);
  for (const DPoint3& p : {DPoint3{0, 0, 0}, DPoint3{1, 0, 0}, DPoint3{0, 1, 0}, DPoint3{0, 0, 1}})
    mesh.new_node(p, 0);
  mesh.make_tet(1, 2, 3, 4, 1);
  prepare(mesh, 3);
  // The face z = 0 (opposite vertex 4) has id 5; its edge along x (vertices 1, 2) has id 9.
  const int face = mesh.sidix(1, 4);
  mesh.sidekind[face] = EntityKind::Face;
  mesh.sbdid[face] = 5;
  const int edge = mesh.legix(1, 3);
  mesh.legkind[edge] = EntityKind::Edge;
  mesh.lbdid[edge] = 9;
  mesh.linearize(*mesh.basis);
  for (int n = 1; n <= mesh.nnodes; ++n) {
    const DPoint3& p = mesh.pos[n];
    // True for a node without boundary data, whether or not it is a corner of the parent. It is
    // used for the point (1/3, 1/3, 1/3), which lies on the slanted face, where no id was set.
    const bool vertex = mesh.nbdid[n] == 0 && mesh.nodekind[n] == EntityKind::Interior;
    if (std::fabs(p.y) < 1e-15 && std::fabs(p.z) < 1e-15 && p.x > 0 && p.x < 1) {
      EXPECT_EQ(mesh.nbdid[n], 9) << n;  // on the edge
      EXPECT_EQ(mesh.nodekind[n], EntityKind::Edge) << n;
    } else if (std::fabs(p.z) < 1e-15 && p.y > 1e-15 && p.x > 1e-15 && p.x + p.y < 1 - 1e-12) {
      // Only (1/3, 1/3, 0) gets here. The bound on x + y keeps out points of the slanted edge such
      // as (2/3, 1/3, 0).
      EXPECT_EQ(mesh.nbdid[n], 5) << n;  // inside the face
    } else if (p.z > 1e-12 && p.x > 1e-12 && p.y > 1e-12) {
      EXPECT_TRUE(vertex) << n;
    }
  }
  int on_face = 0;
  for (int s = 1; s <= mesh.nsides; ++s) on_face += mesh.sbdid[s] == 5;
  // A cubic split cuts the face into 3 * 3 = 9 triangles and the edge into 3 pieces, and each must
  // inherit its parent's id.
  EXPECT_EQ(on_face, 9);
  int on_edge = 0;
  for (int l = 1; l <= mesh.nlegs; ++l) on_edge += mesh.lbdid[l] == 9;
  EXPECT_EQ(on_edge, 3);
}

TEST(PlotMeshLinearize3, TimingLines) {
  PDEData problem;
  problem.timing = true;
  PlotMesh mesh(&problem, 3, nullptr);
  fill_kuhn_cube(mesh, 1);
  prepare(mesh, 2);
  const std::string text = captured([&](FILE* f) {
    ThreadLog log(f);
    mesh.linearize(*mesh.basis);
  });
  // The times vary, so only the fixed beginnings are compared. Position 0 makes the compress line
  // the first output, and the leading newline in the other two makes each start a line of its own.
  EXPECT_EQ(text.find("Timing: Pre-Linearize Compress ms="), 0u) << text;
  EXPECT_NE(text.find("\nTiming: Primary Linearize ms="), std::string::npos) << text;
  EXPECT_NE(text.find("\nTiming: Total Linearize ms="), std::string::npos) << text;
}

}  // namespace
