// Test helper: numbered tetrahedral computational meshes (the Kuhn cube, a ring of cells
// around one leg) with one solution vector, and the invariants every local change of such a
// mesh must keep: the consistency check, the volume, the Euler characteristic of a ball,
// matching neighbour faces and an exactly carried polynomial field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/CompMeshFixtures.h"
#include "support/MeshFixtures.h"

// n cells around the leg (0,0,-1)-(0,0,1), their far nodes on the unit circle.
inline void fill_leg_ring(CoreMesh& m, int n) {
  m.set_dim_order(3, 1, 1);
  const int A = m.new_node(DPoint3{0, 0, -1}, 0), B = m.new_node(DPoint3{0, 0, 1}, 0);
  for (int k = 0; k < n; ++k) {
    const double t = 2 * M_PI * k / n;
    m.new_node(DPoint3{std::cos(t), std::sin(t), 0}, 0);
  }
  for (int k = 0; k < n; ++k) {
    int v[4] = {A, B, 3 + k, 3 + (k + 1) % n};
    if (CoreMesh::signed_volume(m.pos[v[0]], m.pos[v[1]], m.pos[v[2]], m.pos[v[3]]) < 0) std::swap(v[2], v[3]);
    m.make_tet(v[0], v[1], v[2], v[3], 1);
  }
}

struct NumberedTets {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  NumberedTets(const std::function<void(CoreMesh&)>& fill, int order) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    fill(mesh);
    mesh.set_basis(3, order, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(order == 3);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    mesh.splithistory = 1;
    mesh.measure.resize(mesh.ncells, mesh.ncells);
  }
  void represent(const Field& f) {
    DVector2 out;
    CellElement e;
    mesh.convert_to_power_basis(e, out, point_values(mesh, f), 0);
    u.copy(out[1]);
  }
  double field_error(const Field& f) {
    CellElement e;
    double worst = 0;
    static const double points[][5] = {{0, 0.1, 0.2, 0.3, 0.4}, {0, 0.7, 0.1, 0.1, 0.1}, {0, 0.25, 0.25, 0.25, 0.25}};
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      mesh.load_element(e, c);
      DVector slice;
      e.coef_slice(slice, u);
      for (const auto& l : points) {
        e.point.set_reference(l);
        worst = std::max(worst, std::fabs(e.point.value(slice) - f(e.point.point)));
      }
    }
    return worst;
  }
};

inline double mesh_volume(const CoreMesh& m) {
  double v = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c))
      v += CoreMesh::signed_volume(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)],
                                   m.pos[m.nodix(c, 4)]);
  return v;
}

inline int live_count(const CoreMesh& m, int kind) {
  int n = 0;
  switch (kind) {
    case 0: for (int i = 1; i <= m.nnodes; ++i) n += m.node_live(i); break;
    case 1: for (int i = 1; i <= m.nlegs; ++i) n += m.leg_live(i); break;
    case 2: for (int i = 1; i <= m.nsides; ++i) n += m.side_live(i); break;
    default: for (int i = 1; i <= m.ncells; ++i) n += m.cell_live(i); break;
  }
  return n;
}

// The live cells as sets of node numbers, for comparing a mesh with an earlier one.
inline std::set<std::array<int, 4>> cell_set(const CoreMesh& m) {
  std::set<std::array<int, 4>> s;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    std::array<int, 4> v{m.nodix(c, 1), m.nodix(c, 2), m.nodix(c, 3), m.nodix(c, 4)};
    std::sort(v.begin(), v.end());
    s.insert(v);
  }
  return s;
}

// The invariants of a conforming tetrahedral mesh of a ball of the given volume: every cell
// positive, neighbours sharing a whole face and linking back, each face entry naming a live
// face that lists the cell, each boundary face met once, no node inside another cell's face.
inline void expect_sound_tets(const CoreMesh& m, double volume) {
  EXPECT_EQ(const_cast<CoreMesh&>(m).check_mesh("refine", 0x13F, 0), "");
  EXPECT_NEAR(mesh_volume(m), volume, 1e-12);
  EXPECT_EQ(live_count(m, 0) - live_count(m, 1) + live_count(m, 2) - live_count(m, 3), 1);
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    EXPECT_GT(CoreMesh::signed_volume(m.pos[m.nodix(c, 1)], m.pos[m.nodix(c, 2)], m.pos[m.nodix(c, 3)],
                                      m.pos[m.nodix(c, 4)]), 0) << c;
    for (int k = 1; k <= 4; ++k) {
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, k);
      const int e = m.nabor(c, k);
      const int s = m.sidix(c, k);
      ASSERT_TRUE(m.side_live(s)) << "cell " << c << " face " << k;
      EXPECT_TRUE(m.sidecells(s, 1) == c || m.sidecells(s, 2) == c) << "face " << s << " lacks cell " << c;
      if (e > 0) {
        ASSERT_TRUE(m.cell_live(e));
        EXPECT_GT(m.nabor_index(e, c), 0) << c << " " << e;
        EXPECT_TRUE(m.vertex_index(e, a) && m.vertex_index(e, b) && m.vertex_index(e, q)) << c << " " << e;
      } else {
        // A boundary face: no other cell shares its three nodes (a hanging or duplicate face).
        LVector common;
        EXPECT_EQ(m.common_cells3(common, a, b, q), 1) << "boundary face of " << c;
      }
    }
    for (int l = 1; l <= 6; ++l) {
      const int leg = m.legix(c, l);
      ASSERT_TRUE(m.leg_live(leg)) << "cell " << c << " leg " << l;
      EXPECT_TRUE(m.legcells[leg].find(c)) << "leg " << leg << " lacks cell " << c;
    }
  }
}
