// A free node put into a tetrahedral mesh: the cell holding it is found by its barycentric
// coordinates and split into four positive cells that keep the cell's region and the side
// tags of its faces; the mesh stays conforming and keeps its volume.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/CompMesh.h"
#include "support/CompMeshTets.h"
#include "support/MeshFixtures.h"

namespace {

struct TaggedCube {
  PDEData pde;
  CompMesh mesh{&pde};
  TaggedCube() {
    pde.quiet = true;
    mesh.keeptags = 1;
    fill_kuhn_cube(mesh, 2);
    for (int c = 1; c <= mesh.ncells; ++c) {
      mesh.cellreg[c] = 7;
      for (int k = 1; k <= 4; ++k) mesh.sbdid_tags(c, k) = 10 * c + k;
    }
  }
};

}  // namespace

TEST(CompMeshInsertNode, TheSmallestCoordinateTellsInsideFromOutside) {
  TaggedCube t;
  CompMesh& m = t.mesh;
  const int c = 1;
  DPoint3 centre{0, 0, 0};
  for (int k = 1; k <= 4; ++k) centre = centre + 0.25 * m.pos[m.nodix(c, k)];
  EXPECT_NEAR(m.tet_coordinate(c, centre), 0.25, 1e-12);
  EXPECT_NEAR(m.tet_coordinate(c, m.pos[m.nodix(c, 2)]), 0.0, 1e-12);
  // Past the face opposite vertex 1 by a quarter of the vertex's height over it.
  const DPoint3 out = m.pos[m.nodix(c, 1)] + 1.25 * (centre - m.pos[m.nodix(c, 1)]) * (4.0 / 3.0);
  EXPECT_NEAR(m.tet_coordinate(c, out), -0.25, 1e-12);
}

TEST(CompMeshInsertNode, ACellSplitsIntoFourAtTheNode) {
  TaggedCube t;
  CompMesh& m = t.mesh;
  const int c = 5, cells = m.ncells;
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = m.nodix(c, k + 1);
  const double whole = mesh_volume_of(m, c);
  // A point off the centre: the four parts have the volumes of its coordinates.
  const double lambda[4] = {0.1, 0.2, 0.3, 0.4};
  DPoint3 p{0, 0, 0};
  for (int k = 0; k < 4; ++k) p = p + lambda[k] * m.pos[v[k]];
  const int q = m.new_node(p, 7);
  const int first = m.insert_node_in_cell(q, c);
  EXPECT_EQ(first, cells + 1);
  ASSERT_EQ(m.ncells, cells + 3);
  const int parts[4] = {c, cells + 1, cells + 2, cells + 3};
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    const int part = parts[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(m.cellreg[part], 7);
    EXPECT_EQ(m.nodix(part, k + 1), q);
    EXPECT_NEAR(mesh_volume_of(m, part), lambda[k] * whole, 1e-14);
    sum += mesh_volume_of(m, part);
    // Part k holds face k of the cell with its tag; its faces through the node have none.
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(m.sbdid_tags(part, j), j == k + 1 ? 10 * c + j : 0) << j;
  }
  EXPECT_NEAR(sum, whole, 1e-15);
  EXPECT_EQ(m.nodecells[q].length, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m.nodecells[v[k]].find(c) > 0, k != 0) << k;
  // Still a conforming mesh of the cube.
  m.resolve_nabors3(0);
  m.build_side_lists(false);
  m.build_leg_lists(false);
  expect_sound_tets(m, 1.0);
}
