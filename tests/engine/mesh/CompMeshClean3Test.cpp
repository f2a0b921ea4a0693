// Tests of the tetrahedral clean-up: vertex Jacobians of curved cells against the derivative
// of the quadratic cell map, the ratios (1 unless warped, 100 when a vertex Jacobian is not
// positive), the long-leg and flat-cell scans (the mesh stays sound with its volume), and the
// relaxation (cells stay positive, boundary fixed, mode 3 does nothing).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/CompMeshTets.h"
#include "support/MeshFixtures.h"
#include "support/Raised.h"

namespace {

// Uniform numbers in [-0.5, 0.5) from a fixed seed.
struct Jitter {
  std::mt19937 engine;
  explicit Jitter(unsigned seed) : engine(seed) {}
  double operator()() { return std::uniform_real_distribution<double>(-0.5, 0.5)(engine); }
  DPoint3 point() {
    const double x = (*this)(), y = (*this)(), z = (*this)();
    return DPoint3{x, y, z};
  }
};

void give_scales(CompMesh& m, double s) {
  m.keepscale = 1;
  m.nodescale.resize(m.nnodes, m.nnodes);
  for (int i = 1; i <= m.nnodes; ++i) m.nodescale[i] = s;
}

DPoint3 bulge_of(const CompMesh& m, int c, int l) { return m.bulge[m.legix(c, l)]; }

// The quadratic map of a curved tetrahedron at barycentric (l1, l2, l3), l4 = 1 - l1 - l2 - l3.
DPoint3 cell_map(const CompMesh& m, int c, const std::array<double, 3>& t) {
  const double l[5] = {0, t[0], t[1], t[2], 1 - t[0] - t[1] - t[2]};
  DPoint3 x{0, 0, 0};
  for (int i = 1; i <= 4; ++i) x = x + l[i] * m.pos[m.nodix(c, i)];
  for (int g = 1; g <= 6; ++g) {
    const int a = mesh_tables::leg3[g - 1][0], b = mesh_tables::leg3[g - 1][1];
    x = x + 4 * l[a] * l[b] * bulge_of(m, c, g);
  }
  return x;
}

// e2 . (e1 x e3) of the map's derivatives along l1, l2, l3 at a vertex (central differences
// are exact for a quadratic map).
double numeric_jacobian(const CompMesh& m, int c, int place) {
  std::array<double, 3> at{0, 0, 0};
  if (place <= 3) at[place - 1] = 1;
  DPoint3 e[3];
  const double h = 1e-3;
  for (int k = 0; k < 3; ++k) {
    auto plus = at, minus = at;
    plus[k] += h, minus[k] -= h;
    e[k] = (1 / (2 * h)) * (cell_map(m, c, plus) - cell_map(m, c, minus));
  }
  return DPoint::dot(e[1], DPoint::cross(e[0], e[2]));
}

struct CubeMesh : NumberedTets {
  explicit CubeMesh(int n) : NumberedTets([n](CoreMesh& m) { fill_kuhn_cube(m, n); }, 1) {
    mesh.bulge.resize(mesh.nlegs, mesh.nlegs);
  }
};

TEST(CompMeshClean3Test, VertexJacobiansAreTheDerivativeOfTheCurvedMap) {
  CubeMesh s(2);
  CompMesh& m = s.mesh;
  Jitter random(7);
  for (int g = 1; g <= m.nlegs; ++g) m.bulge[g] = 0.04 * random.point();
  for (int c = 1; c <= m.ncells; ++c) {
    // The straight form is six times the signed volume, with the cell's orientation.
    EXPECT_NEAR(m.nodal_jacobian(c, 0), 6 * mesh_volume_of(m, c), 1e-14) << c;
    for (int place = 1; place <= 4; ++place)
      EXPECT_NEAR(m.nodal_jacobian(c, place), numeric_jacobian(m, c, place), 1e-10) << c << " " << place;
  }
  // A mirrored cell gives -6V.
  const int c = 1;
  const int a = m.nodix(c, 1), b = m.nodix(c, 2);
  m.nodix(c, 1) = b, m.nodix(c, 2) = a;
  EXPECT_NEAR(m.nodal_jacobian(c, 0), -6 * std::fabs(mesh_volume_of(m, c)), 1e-14);
  EXPECT_LT(mesh_volume_of(m, c), 0);
}

TEST(CompMeshClean3Test, RatiosAreOneUnlessWarpedAndHundredWhenAVertexInverts) {
  CubeMesh s(1);
  CompMesh& m = s.mesh;
  const int c = 1;
  const double V = mesh_volume_of(m, c);
  // The bulge along leg 4 (vertex 4 to vertex 1) that makes the Jacobian at vertex 1 vanish:
  // e1 - 4 b4 = 0 there when b4 = e1 / 4 and the other bulges are 0.
  const DPoint3 e1 = m.pos[m.nodix(c, 1)] - m.pos[m.nodix(c, 4)];
  struct Case {
    const char* what;
    bool warped;
    double scale;  // of the bulge e1 / 4 on leg 4
    double ratio;  // expected, < 0: compute J0 / Jmin
  } cases[] = {
      {"straight, not warped", false, 0.0, 1.0},
      {"curved, not warped", false, 0.9, 1.0},
      {"warped, zero bulges", true, 0.0, 1.0},
      {"warped, mild bulge", true, 0.3, -1.0},
      {"warped, vertex Jacobian zero", true, 1.0, 100.0},
      {"warped, vertex Jacobian negative", true, 1.5, 100.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int g = 1; g <= m.nlegs; ++g) m.bulge[g] = DPoint3{0, 0, 0};
    m.bulge[m.legix(c, 4)] = (0.25 * k.scale) * e1;
    m.cellflags[c] = k.warped ? (m.cellflags[c] | CellFlag::WARPED) : (m.cellflags[c] & ~CellFlag::WARPED);
    double expected = k.ratio;
    if (expected < 0) {
      double jmin = 1e300;
      for (int p = 1; p <= 4; ++p) jmin = std::min(jmin, numeric_jacobian(m, c, p));
      expected = 6 * V / jmin;
      EXPECT_GT(expected, 1.0);
    }
    EXPECT_NEAR(m.jacobian_ratio(c), expected, 1e-9);
    if (k.scale == 1.0 && k.warped) {
      EXPECT_NEAR(m.nodal_jacobian(c, 1), 0.0, 1e-14);
    }

    LVector list;
    for (int i = 1; i <= m.ncells; ++i) list.push(i);
    double worst = 0;
    EXPECT_EQ(m.max_jacobian_ratio(list, worst), k.warped);
    EXPECT_NEAR(worst, k.warped ? expected : 1.0, 1e-9);

    // Around leg 4 of the cell: the smaller Jacobian at its two ends decides.
    int A = 0, B = 0;
    m.leg_nodes(A, B, c, 4);
    const int pa = m.vertex_index(c, A), pb = m.vertex_index(c, B);
    const double e = std::min(m.nodal_jacobian(c, pa), m.nodal_jacobian(c, pb));
    const double leg_expected = !k.warped ? 1.0 : e > 0 ? std::max(1.0, 6 * V / e) : 100.0;
    EXPECT_NEAR(m.leg_jacobian_ratio(A, B, m.legix(c, 4)), leg_expected, 1e-9);
  }
}

// Three cells: a sliver (r1, r3, r2, r4) whose opposite legs r1-r3 and r2-r4 pass 2 delta
// apart, and two cells joining r1-r3 to the apex T above.
void fill_sliver(CoreMesh& m, double delta) {
  m.set_dim_order(3, 1, 1);
  const int r1 = m.new_node(DPoint3{1, 0, delta}, 0), r2 = m.new_node(DPoint3{0, 1, -delta}, 0);
  const int r3 = m.new_node(DPoint3{-1, 0, delta}, 0), r4 = m.new_node(DPoint3{0, -1, -delta}, 0);
  const int T = m.new_node(DPoint3{0, 0, 3}, 0);
  auto tet = [&](int a, int b, int c, int d) {
    if (CoreMesh::signed_volume(m.pos[a], m.pos[b], m.pos[c], m.pos[d]) < 0) std::swap(c, d);
    m.make_tet(a, b, c, d, 1);
  };
  tet(r1, r3, r2, r4);
  tet(r1, r3, r4, T);
  tet(r1, r3, T, r2);
}

TEST(CompMeshClean3Test, FlatCellsLoseALegAndSoundCellsStay) {
  struct Case {
    double delta;
    int repairs, cells_after;
  } cases[] = {{0.05, 1, 2}, {0.2, 1, 2}, {0.4, 0, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE("delta " + std::to_string(k.delta));
    NumberedTets s([&](CoreMesh& m) { fill_sliver(m, k.delta); }, 1);
    give_scales(s.mesh, 1.0);
    const double volume = mesh_volume(s.mesh);
    EXPECT_EQ(s.mesh.scan_flat_cells(0), k.repairs);
    EXPECT_EQ(live_count(s.mesh, 3), k.cells_after);
    expect_sound_tets(s.mesh, volume);
    // Another region's cells are left alone.
    EXPECT_EQ(s.mesh.scan_flat_cells(2), 0);
  }
}

TEST(CompMeshClean3Test, LongLegsGoWhenTheyExceedTheRatio) {
  // Four cells around the leg (0,0,-1)-(0,0,1), their ring of radius 0.3: the axis is 2 long
  // against node scales of 1.
  struct Case {
    double ratio;
    int removed, cells_after;
  } cases[] = {{1.4, 1, 4}, {1.99, 1, 4}, {2.01, 0, 4}, {2.5, 0, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE("ratio " + std::to_string(k.ratio));
    NumberedTets s(
        [](CoreMesh& m) {
          fill_leg_ring(m, 4);
          for (int i = 3; i <= 6; ++i) m.pos[i] = 0.3 * m.pos[i];
        },
        1);
    give_scales(s.mesh, 1.0);
    const double volume = mesh_volume(s.mesh);
    EXPECT_EQ(s.mesh.scan_legs_3d(0, k.ratio), k.removed);
    EXPECT_EQ(live_count(s.mesh, 3), k.cells_after);
    EXPECT_EQ(s.mesh.common_cell(1, 2) == 0, k.removed == 1);
    expect_sound_tets(s.mesh, volume);
  }
}

TEST(CompMeshClean3Test, RelaxationKeepsCellsPositiveAndTheBoundaryFixed) {
  const int n = 4;
  CubeMesh s(n);
  CompMesh& m = s.mesh;
  give_scales(m, 1.0 / n);
  Jitter random(3);
  for (int i = 1; i <= m.nnodes; ++i) {
    const DPoint3 p = m.pos[i];
    const bool inside = p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1 && p.z > 0 && p.z < 1;
    m.nodekind[i] = inside ? EntityKind::Interior : EntityKind::Face;
    if (inside)
      m.pos[i] = m.pos[i] + (0.3 / n) * random.point();
  }
  for (int c = 1; c <= m.ncells; ++c) ASSERT_GT(mesh_volume_of(m, c), 0);
  std::vector<DPoint3> before(m.nnodes + 1);
  for (int i = 1; i <= m.nnodes; ++i) before[i] = m.pos[i];

  m.do_relax3(3, 0, 0.01, 1.0);  // another mode does nothing
  for (int i = 1; i <= m.nnodes; ++i) EXPECT_EQ(m.pos[i].x, before[i].x);

  m.do_relax3(6, 0, 0.01, 1.0);
  double moved = 0;
  for (int i = 1; i <= m.nnodes; ++i) {
    const DPoint3 d = m.pos[i] - before[i];
    if (m.nodekind[i] != EntityKind::Interior) {
      EXPECT_EQ(DPoint::length(d), 0.0) << i;
    }
    moved = std::max(moved, DPoint::length(d));
  }
  EXPECT_GT(moved, 0.0);
  expect_sound_tets(m, 1.0);

  // Without a scale for every node the relaxation refuses.
  m.nodescale.resize(2, 2);
  const std::string text = raised([&] { m.relax3(0, 0.01, 1.0); });
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string("Error: ") + CompMesh::relax3_needs_scales);
}

TEST(CompMeshClean3Test, LinearGeometryLeavesBulgesUntouched) {
  CubeMesh s(1);
  CompMesh& m = s.mesh;
  for (int g = 1; g <= m.nlegs; ++g) {
    m.bulge[g] = DPoint3{0.01 * g, 0, 0};
    m.legflags[g] |= LegFlag::WARPED;
  }
  m.midsides3(nullptr);
  for (int g = 1; g <= m.nlegs; ++g) EXPECT_EQ(m.bulge[g].x, 0.01 * g);
}

}  // namespace

namespace {

TEST(CompMeshClean3Test, ACellThatIsItsOwnImageTwiceIsSplit) {
  // A ring of three cells around the axis, the first linked to itself across faces 1 and 2
  // (as a one-cell periodic layer would be): the leg joining its vertices 1 and 2, the axis,
  // is split with every cell around it, and no half is its own image twice.
  NumberedTets s([](CoreMesh& m) { fill_leg_ring(m, 3); }, 1);
  CompMesh& m = s.mesh;
  const double volume = mesh_volume(m);
  m.nabor(1, 1) = -1;
  m.nabor(1, 2) = -1;
  const int cells = live_count(m, 3);
  m.split_self_images3();
  EXPECT_EQ(live_count(m, 3), 2 * cells);
  EXPECT_NEAR(mesh_volume(m), volume, 1e-12);
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    int self = 0;
    for (int k = 1; k <= 4; ++k) self += m.nabor(c, k) == -c;
    EXPECT_LT(self, 2) << c;
    EXPECT_GT(mesh_volume_of(m, c), 0) << c;
  }
}

}  // namespace
