// Tests of the refinement stand-in's inner-node split: a triangle of a structured mesh split at
// a node inside it into three, with node cell lists and reciprocal neighbours kept.
#include <gtest/gtest.h>

#include "mesh/CoreRefine.h"
#include "support/MeshFixtures.h"

namespace {

TEST(CoreRefine, InsertNode2SplitsATriangleIntoThree) {
  TestMesh mesh(nullptr);
  fill_square(mesh, 2);  // 8 cells
  mesh.resolve_nabors2();
  const int cell = 1, a = mesh.nodix(cell, 1), b = mesh.nodix(cell, 2), c = mesh.nodix(cell, 3);
  const DPoint3 centre = (mesh.pos[a] + mesh.pos[b] + mesh.pos[c]) / 3;
  const int P = mesh.new_node(centre, 0);
  CoreRefine::insert_node2(mesh, cell, P);
  ASSERT_EQ(mesh.ncells, 10);
  EXPECT_EQ(mesh.nodecells[P].length, 3);
  double area = 0;
  for (int k = 1; k <= mesh.ncells; ++k) {
    const DPoint3 &p = mesh.pos[mesh.nodix(k, 1)], &q = mesh.pos[mesh.nodix(k, 2)], &r = mesh.pos[mesh.nodix(k, 3)];
    const double t = 0.5 * DPoint::cross(q - p, r - p).z;
    EXPECT_GT(t, 0) << k;
    area += t;
  }
  EXPECT_DOUBLE_EQ(area, 1.0);
  for (int k = 1; k <= mesh.ncells; ++k)
    for (int s = 1; s <= 3; ++s) {
      const int o = mesh.nabor(k, s);
      if (o > 0) {
        EXPECT_NE(mesh.nabor_index(o, k), 0) << k << " " << o;
      }
    }
  // The three parts meet each other at P.
  for (const int k : {cell, 9, 10}) {
    int inner = 0;
    for (int s = 1; s <= 3; ++s) inner += mesh.nabor(k, s) == cell || mesh.nabor(k, s) == 9 || mesh.nabor(k, s) == 10;
    EXPECT_EQ(inner, 2) << k;
  }
  EXPECT_EQ(mesh.nodecells[c].find(cell), 0) << "c left the first part";
}

}  // namespace
