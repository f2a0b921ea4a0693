// Integrals of nodal fields over plot meshes against exact answers: lengths, areas, a linear
// field, and the axisymmetric weight 2*pi*r.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/PlotMesh.h"
#include "support/MeshFixtures.h"

namespace {

// f[n] = g(refpos of node n).
template <class G>
DVector field(const PlotMesh& m, G g) {
  DVector f(m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) f[n] = g(m.refpos[n]);
  return f;
}

void square_plot_mesh(PlotMesh& mesh, int n, double sx) {
  fill_square(mesh, n);
  for (int i = 1; i <= mesh.nnodes; ++i) {
    mesh.pos[i].x *= sx;
    mesh.refpos[i] = mesh.pos[i];
  }
}

TEST(PlotMeshIntegral, AreasAndLinearFieldsAreExact) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square_plot_mesh(mesh, 4, 1.0);
  const DVector none;
  EXPECT_NEAR(mesh.integrate_product(field(mesh, [](const DPoint3&) { return 1.0; }), none), 1.0, 1e-14);
  EXPECT_NEAR(mesh.integrate_product(field(mesh, [](const DPoint3& p) { return p.x; }), none), 0.5, 1e-14);
  // x * y as the product of two linear fields is integrated exactly by the rule: 1/4.
  EXPECT_NEAR(mesh.integrate_product(field(mesh, [](const DPoint3& p) { return p.x; }),
                                     field(mesh, [](const DPoint3& p) { return p.y; })),
              0.25, 1e-14);
  // Weight 2*pi*r over r in [0,1], z in [0,1]: pi.
  EXPECT_NEAR(mesh.integrate_product(field(mesh, [](const DPoint3&) { return 1.0; }),
                                     field(mesh, [](const DPoint3& p) { return 2 * M_PI * p.x; })),
              M_PI, 1e-13);
}

TEST(PlotMeshIntegral, MeasuredOnTheReferencePositions) {
  PlotMesh mesh(nullptr, 2, nullptr);
  square_plot_mesh(mesh, 2, 1.0);
  // A flattened picture of a tilted square: positions in the plane, references in space.
  for (int i = 1; i <= mesh.nnodes; ++i) mesh.refpos[i].z = mesh.refpos[i].x;
  const DVector one = field(mesh, [](const DPoint3&) { return 1.0; });
  EXPECT_NEAR(mesh.integrate_product(one, DVector()), std::sqrt(2.0), 1e-14);
}

TEST(PlotMeshIntegral, OneDimensionalLengths) {
  PlotMesh mesh(nullptr, 1, nullptr);
  const double xs[] = {0, 0.5, 1.25, 3};
  for (double x : xs) mesh.new_node(DPoint3{x, 0, 0}, 0);
  for (int n = 1; n <= 4; ++n) mesh.refpos[n] = mesh.pos[n];
  for (int n = 1; n < 4; ++n) mesh.make_segment(n, n + 1, 1);
  const DVector one = field(mesh, [](const DPoint3&) { return 1.0; });
  EXPECT_NEAR(mesh.integrate_product(one, DVector()), 3.0, 1e-14);
  // The product of two nodal linear fields is quadratic, which the two-point rule integrates
  // exactly: the integral of x * x over [0, 3] is 9.
  const DVector x = field(mesh, [](const DPoint3& p) { return p.x; });
  EXPECT_NEAR(mesh.integrate_product(x, x), 9.0, 1e-13);
  PlotMesh empty(nullptr, 2, nullptr);
  EXPECT_EQ(empty.integrate_product(DVector(), DVector()), 0.0);
}

}  // namespace
