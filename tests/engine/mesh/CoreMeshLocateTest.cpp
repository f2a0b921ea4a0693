// Tests of point location and cell geometry: the neighbour walk against a brute-force search on
// structured and jittered meshes, its treatment of shared sides, periodic and jump links and
// cycles, the coordinates of every cell kind, region tests, volumes and the node-ring helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/RTException.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "geometry/DGeom.h"
#include "mesh/CoreMesh.h"
#include "support/MeshFixtures.h"

namespace {

// The smallest barycentric coordinate of p in cell c, computed independently.
double brute_min(const CoreMesh& m, int c, const DPoint3& p) {
  double l[5];
  return m.dim == 2 ? m.triangle_coords(c, l, p) : m.tet_coords(c, p, l);
}

double best_min(const CoreMesh& m, const DPoint3& p) {
  double best = -1e300;
  for (int c = 1; c <= m.ncells; ++c) best = std::max(best, brute_min(m, c, p));
  return best;
}

TEST(CoreMeshLocate, WalkFindsTheCellOfRandomPoints) {
  const double t = 1e-9;
  for (bool jitter : {false, true}) {
    SCOPED_TRACE(jitter ? "jittered" : "structured");
    TestMesh m(nullptr);
    fill_square(m, 12);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1), small(-0.3 / 12, 0.3 / 12);
    if (jitter)
      for (int n = 1; n <= m.nnodes; ++n) {
        DPoint3& p = m.pos[n];
        if (p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1) {
          p.x += small(rng);
          p.y += small(rng);
        }
      }
    m.resolve_nabors2();
    BasisPoint bp;
    int cell = 1;
    for (int i = 0; i < 400; ++i) {
      const DPoint3 p{u(rng), u(rng), 0};
      const int from = i % 2 ? cell : 1;
      cell = m.search_point_cell(p, from, bp, t);
      ASSERT_GT(cell, 0) << p.x << "," << p.y;
      EXPECT_GE(brute_min(m, cell, p), -t);
      EXPECT_EQ(bp.min_coordinate(2), brute_min(m, cell, p));
    }
    // A point outside the square gives minus the last cell reached, never a crash.
    EXPECT_LT(m.search_point_cell({2, 0.5, 0}, 1, bp, t), 0);
    EXPECT_LT(best_min(m, {2, 0.5, 0}), 0);
  }
}

TEST(CoreMeshLocate, ThreeDimensionalWalk) {
  TestMesh m(nullptr);
  fill_kuhn_cube(m, 4);
  m.resolve_nabors3(0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1);
  BasisPoint bp;
  for (int i = 0; i < 200; ++i) {
    const DPoint3 p{u(rng), u(rng), u(rng)};
    const int c = m.search_point_cell(p, 1, bp, 1e-9);
    ASSERT_GT(c, 0);
    EXPECT_GE(brute_min(m, c, p), -1e-9);
  }
}

TEST(CoreMeshLocate, SharedSidesPeriodicAndJumpLinks) {
  // Two triangles (0,0)-(1,0)-(1,1) and (0,0)-(1,1)-(0,1) share the diagonal.
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.resolve_nabors2();
  BasisPoint bp;
  EXPECT_EQ(m.search_point_cell({0.5, 0.5, 0}, 1, bp, 1e-9), 1) << "exactly on the side: stays";
  EXPECT_EQ(m.search_point_cell({0.5, 0.5, 0}, 2, bp, 1e-9), 2);
  EXPECT_EQ(m.search_point_cell({0.5 - 1e-12, 0.5 + 1e-12, 0}, 1, bp, 1e-9), 2) << "just across: crosses";
  // Make the diagonal an image link: a jump side is crossed, a periodic side is not.
  m.build_side_lists(false);
  const int k = m.nabor_index(1, 2), back = m.nabor_index(2, 1);
  m.nabor(1, k) = -2;
  m.nabor(2, back) = -1;
  const DPoint3 beyond{0.25, 0.75, 0};
  EXPECT_EQ(m.search_point_cell(beyond, 1, bp, 1e-9), 2) << "jump side";
  m.sideflags[m.sidix(1, k)] |= SideFlag::PBC;
  EXPECT_EQ(m.search_point_cell(beyond, 1, bp, 1e-9), -1) << "periodic side";
  EXPECT_EQ(m.search_point_cell(beyond, 0, bp, 1e-9), 0) << "no start cell";
  EXPECT_EQ(m.search_point_cell(beyond, 9, bp, 1e-9), 0);
  m.cellflags[1] &= ~CellFlag::LIVE;
  EXPECT_EQ(m.search_point_cell(beyond, 1, bp, 1e-9), 0) << "a dead start cell";
}

TEST(CoreMeshLocate, ACyclingWalkEndsInTheRingSearch) {
  // Corrupt links send the walk 1 -> 2 -> 1; the ring search still finds the cell.
  TestMesh m(nullptr);
  fill_square(m, 4);
  m.resolve_nabors2();
  BasisPoint bp;
  const DPoint3 p{0.9, 0.1, 0};
  int target = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (brute_min(m, c, p) >= 0) target = c;
  // Every neighbour link of cell 1 now points at cell 2 and back.
  for (int k = 1; k <= 3; ++k) m.nabor(1, k) = 2;
  for (int k = 1; k <= 3; ++k) m.nabor(2, k) = 1;
  const int found = m.search_point_cell(p, 1, bp, 1e-9);
  EXPECT_TRUE(found == target || found == -1 || found == -2) << found;
  // A point within reach of the rings is found by the ring search itself.
  TestMesh n(nullptr);
  fill_square(n, 4);
  n.resolve_nabors2();
  const int c = n.walk_to_point({0.3, 0.1, 0}, 1, bp, 1e-9);
  ASSERT_GT(c, 0);
  EXPECT_GE(brute_min(n, c, {0.3, 0.1, 0}), -1e-9);
  EXPECT_LT(n.walk_to_point({5, 5, 0}, 1, bp, 1e-9), 0);
}

TEST(CoreMeshLocate, CoordinatesOfEveryKindAndTheirErrors) {
  TestMesh line(nullptr);
  line.set_dim_order(1, 1, 1);
  line.new_node({1, 0, 0}, 0);
  line.new_node({3, 0, 0}, 0);
  line.make_segment(1, 2, 1);
  double l[5];
  EXPECT_EQ(line.in_line2(1, {2.5, 0, 0}, l), 0.25);
  EXPECT_EQ(l[2], 0.75);
  TestMesh tet(nullptr);
  fill_kuhn_cube(tet, 1);
  BasisPoint bp;
  tet.resolve_nabors3(0);
  const int c = tet.search_point_cell({0.1, 0.2, 0.3}, 1, bp, 1e-12);
  ASSERT_GT(c, 0);
  EXPECT_GE(tet.cell_coords(c, bp), 0.0);
  EXPECT_NEAR(bp.lambda[1] + bp.lambda[2] + bp.lambda[3] + bp.lambda[4], 1.0, 1e-15);
  // A curved triangle without bulges localizes like the straight one.
  TestMesh tri(nullptr);
  fill_square(tri, 1);
  tri.set_dim_order(2, 2, 2);
  tri.cellflags[1] |= CellFlag::WARPED;
  bp.point = {0.75, 0.25, 0};
  const double curved = tri.cell_coords(1, bp);
  double straight[5];
  EXPECT_NEAR(curved, tri.triangle_coords(1, straight, bp.point), 1e-9);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(bp.lambda[k], straight[k], 1e-9);
  // With a bulged side the coordinates map back to the point through the curved cell map.
  tri.resolve_nabors2();
  tri.build_side_lists(false);
  tri.bulge.resize(tri.nsides, tri.nsides);
  for (int s = 1; s <= tri.nsides; ++s) tri.bulge[s] = DPoint3{};
  tri.bulge[tri.sidix(1, 1)] = DPoint3{0.08, 0, 0};  // the side x = 1 bows outward
  bp.point = {0.9, 0.5, 0};
  tri.cell_coords(1, bp);
  CellElement& e = *tri.element;
  for (int k = 1; k <= 4; ++k) e.point.lambda[k] = bp.lambda[k];
  const DPoint3 back = tri.cell_point(1, e);
  EXPECT_NEAR(back.x, 0.9, 1e-10);
  EXPECT_NEAR(back.y, 0.5, 1e-10);
  EXPECT_GT(std::abs(bp.lambda[1] - [&] { double l[5]; tri.triangle_coords(1, l, bp.point); return l[1]; }()), 1e-3);
  // A mesh without a basis has no cell type.
  TestMesh none(nullptr);
  none.new_node({0, 0, 0}, 0);
  none.dim = 2;
  none.nvert = 3;
  try {
    none.straight_cell_coords(0, {0, 0, 0});
    FAIL();
  } catch (const RTException& x) {
    EXPECT_NE(std::string(x.message()).find("Bad Cell Geometry (no_basis)"), std::string::npos) << x.message();
  }
}

// A cell without a known kind has no coordinates: no basis, a cell beyond the list, or a
// basis of a kind the locator does not know.
TEST(CoreMeshLocate, CoordinatesOfACellOfNoKnownTypeAreAnError) {
  BasisDescriptor unknown = basis_descriptor(4);
  unknown.id = 11;
  std::snprintf(unknown.name, sizeof unknown.name, "%s", "prism6");
  struct Case {
    const char* name;
    int cell;
    const BasisDescriptor* basis;  // nullptr: the mesh has none
    const char* text;
  } cases[] = {
      {"no basis", 1, nullptr, "Error: Bad Cell Type (no_basis)\n"},
      {"cell 0", 0, &basis_descriptor(4), "Error: Bad Cell Type (no_basis)\n"},
      {"beyond the cells", 3, &basis_descriptor(4), "Error: Bad Cell Type (no_basis)\n"},
      {"unknown kind", 1, &unknown, "Error: Bad Cell Type (prism6)\n"},
  };
  for (const Case& c : cases) {
    TestMesh mesh(nullptr);
    fill_square(mesh, 1);
    mesh.lbasis = c.basis;
    mesh.gbasis = c.basis;
    BasisPoint bp;
    bp.point = {0.5, 0.25, 0};
    std::string message;
    try {
      mesh.cell_coords(c.cell, bp);
    } catch (const RTException& x) {
      message = x.message();
    }
    EXPECT_EQ(message, c.text) << c.name;
  }
}

TEST(CoreMeshLocate, RegionsVolumesAndPlanes) {
  TestMesh m(nullptr);
  fill_square(m, 1);
  m.cellmat.resize(2, 2);
  m.cellmat[1] = 3;
  m.cellmat[2] = 4;
  m.cellreg[2] = 2;
  EXPECT_TRUE(m.cell_in_region(1, -3));
  EXPECT_FALSE(m.cell_in_region(2, -3));
  EXPECT_TRUE(m.cell_in_region(2, 2));
  EXPECT_TRUE(m.cell_in_region(2, 0));
  m.cellflags[1] &= ~CellFlag::LIVE;
  EXPECT_FALSE(m.cell_in_region(1, -3)) << "a dead cell is never in a region";
  EXPECT_DOUBLE_EQ(tet_volume({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0 / 6);
  EXPECT_DOUBLE_EQ(tet_volume({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1.0 / 6);
  DPlane plane;
  plane.set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(point_in_triangle3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 5}, plane, 0));
  EXPECT_FALSE(point_in_triangle3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.8, 0.8, 0}, plane, 0));
  DPlane faces[4];
  faces[0].set({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  faces[1].set({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  faces[2].set({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  faces[3].set({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_LT(tet_face_min(faces, {0.1, 0.1, 0.1}), 0) << "all four planes face outward";
  EXPECT_GT(tet_face_min(faces, {-1, -1, -1}), -1e300);
}

TEST(CoreMeshLocate, NodeRingsAndChains) {
  TestMesh m(nullptr);
  fill_square(m, 2);  // node 5 is the centre, with six cells around it
  m.resolve_nabors2();
  LVector values;
  values.resize(m.ncells, m.ncells);
  for (int c = 1; c <= m.ncells; ++c) values[c] = 1;
  EXPECT_EQ(m.node_ring_split(5, values), 0);
  m.order_nodecells(5);
  const LVector& ring = m.nodecells[5];
  ASSERT_EQ(ring.length, 6);
  // Two runs around the node: contiguous.
  values[ring[1]] = values[ring[2]] = values[ring[6]] = 2;
  EXPECT_EQ(m.node_ring_split(5, values), 0);
  EXPECT_NE(values[m.nodecells[5][1]], values[m.nodecells[5][6]]) << "rotated to a change";
  // Alternating values: split.
  for (int i = 1; i <= 6; ++i) values[m.nodecells[5][i]] = i % 2;
  EXPECT_EQ(m.node_ring_split(5, values), 1);
  // The boundary nodes 1, 2, 3 chain through 2.
  LVector list;
  for (int n : {1, 3, 2}) list.push(n);
  EXPECT_TRUE(m.chain_nodes(list, 2));
  EXPECT_EQ(list[2], 2);
  EXPECT_EQ(list[3], 3);
  LVector apart;
  for (int n : {1, 9}) apart.push(n);
  EXPECT_FALSE(m.chain_nodes(apart, 9));
}

}  // namespace
