// Barrier-energy node relaxation: the energy's constants, a node at the centre of a regular
// hexagon, a displaced node, a ring without scales and a degenerate ring; the 3D step on a
// Kuhn cube.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/MeshRelax.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"

namespace {

// Six equilateral triangles of unit side around node 1 at the origin.
struct Hexagon {
  PDEData pde;
  TestMesh mesh{&pde};
  DVector scales;
  Hexagon() {
    mesh.set_dim_order(2, 1, 1);
    mesh.new_node(DPoint3{0, 0, 0}, 1);
    for (int i = 0; i < 6; ++i) {
      const int n = mesh.new_node(DPoint3{std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0}, 1);
      mesh.nodekind[n] = EntityKind::Edge;
    }
    for (int i = 0; i < 6; ++i) mesh.make_triangle(1, 2 + i, 2 + (i + 1) % 6, 1);
    scales.resize(7, 7);
    for (int i = 1; i <= 7; ++i) scales[i] = 1.0;
  }
};

TEST(MeshRelax, ConstantsPutTheEnergyMinimumAtOneSpacing) {
  const MeshRelax r(2, 4.0);
  EXPECT_NEAR(r.b, 3.2530809179474236, 1e-12);
  EXPECT_EQ(r.construction_steps, 6);
  EXPECT_NEAR(r.k, 0.062873810045629, 1e-13);
  EXPECT_NEAR(r.dphi(1.0), 0.0, 1e-15);
  // The energy rises on both sides of its minimum, steeply towards the side.
  EXPECT_GT(r.phi(0.5), r.phi(1.0));
  EXPECT_GT(r.phi(1.5), r.phi(1.0));
  EXPECT_GT(-r.dphi(0.1), 5 * r.dphi(1.9));
}

TEST(MeshRelax, HexagonCentreDoesNotMove) {
  for (bool scaled : {true, false}) {
    Hexagon h;
    MeshRelax r(2, 4.0);
    r.mesh = &h.mesh;
    r.relax_node2(1, scaled ? &h.scales : nullptr, 1.0);
    EXPECT_NEAR(h.mesh.pos[1].x, 0.0, 1e-12) << scaled;
    EXPECT_NEAR(h.mesh.pos[1].y, 0.0, 1e-12) << scaled;
  }
}

TEST(MeshRelax, DisplacedNodeReturnsTowardsTheCentre) {
  const DPoint3 starts[] = {{0.6, 0.1, 0}, {-0.3, -0.55, 0}, {0.05, 0.7, 0}};
  for (const DPoint3& s : starts) {
    Hexagon h;
    h.mesh.pos[1] = s;
    MeshRelax r(2, 4.0);
    r.mesh = &h.mesh;
    r.relax_node2(1, &h.scales, 1.0);
    const double before = std::hypot(s.x, s.y);
    const double after = std::hypot(h.mesh.pos[1].x, h.mesh.pos[1].y);
    EXPECT_LT(after, 0.01 * before) << s.x << "," << s.y;
    EXPECT_GT(r.last_steps, 1);
    EXPECT_LE(r.last_steps, MeshRelax::max_steps);
    EXPECT_TRUE(h.mesh.ring_positive(1));
  }
}

TEST(MeshRelax, DegenerateRingLeavesTheNode) {
  // Every facing side has zero length: no side line, no step.
  PDEData pde;
  TestMesh mesh{&pde};
  mesh.set_dim_order(2, 1, 1);
  mesh.new_node(DPoint3{0.25, 0.5, 0}, 1);
  mesh.new_node(DPoint3{1, 1, 0}, 1);
  mesh.new_node(DPoint3{1, 1, 0}, 1);
  mesh.make_triangle(1, 2, 3, 1);
  MeshRelax r(2, 4.0);
  r.mesh = &mesh;
  r.relax_node2(1, nullptr, 1.0);
  EXPECT_EQ(mesh.pos[1].x, 0.25);
  EXPECT_EQ(mesh.pos[1].y, 0.5);
}

TEST(MeshRelax, ThreeDimensionalStepKeepsTheCentreAndMendsADisplacement) {
  PDEData pde;
  TestMesh mesh{&pde};
  fill_kuhn_cube(mesh, 2);
  const int centre = (1 * 3 + 1) * 3 + 1 + 1;  // (1/2, 1/2, 1/2)
  ASSERT_EQ(mesh.pos[centre].x, 0.5);
  DVector scales(mesh.nnodes);
  for (int n = 1; n <= mesh.nnodes; ++n) scales[n] = 0.5;
  MeshRelax r(3, 4.0);
  r.mesh = &mesh;
  mesh.pos[centre] = DPoint3{0.62, 0.45, 0.4};
  r.relax_node3(centre, scales, 1.0);
  const DPoint3 q = mesh.pos[centre];
  EXPECT_LT(std::hypot(q.x - 0.5, q.y - 0.5, q.z - 0.5), 0.5 * std::hypot(0.12, 0.05, 0.1));
  EXPECT_TRUE(mesh.ring_positive(centre));
}

}  // namespace
