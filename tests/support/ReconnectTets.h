// Test helper: tetrahedral meshes of the unit cube for 3D reconnection, with one solution
// vector and every operation switched on in every region. The Kuhn cube of n^3 cubes has its
// inner nodes moved at random; its boundary faces carry the ids 1-6 (x = 0, x = 1, y = 0,
// y = 1, z = 0, z = 1) and its boundary nodes and legs the kinds face, edge and joint. In the
// two-material form the cells beyond x = 1/2 are region and material 2; the nodes of that
// plane keep their x. With the measures the reconnection tests check after every call.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/MeshFixtures.h"
#include "support/ReconnectSwitches.h"

namespace reconnect_tets {

// The boundary planes a point lies on, as a bit per face id (bit f - 1 for face f).
inline int planes_of(const DPoint3& p) {
  const double x[3] = {p.x, p.y, p.z};
  int bits = 0;
  for (int a = 0; a < 3; ++a) {
    if (x[a] < 1e-12) bits |= 1 << (2 * a);
    if (x[a] > 1 - 1e-12) bits |= 1 << (2 * a + 1);
  }
  return bits;
}
inline int lowest_face(int bits) {
  for (int f = 1; f <= 6; ++f)
    if (bits & (1 << (f - 1))) return f;
  return 0;
}
inline int bit_count(int bits) { return __builtin_popcount(static_cast<unsigned>(bits)); }

struct CubeTets : NumberedTets {
  // n^3 cubes, inner nodes moved by up to `jitter` of a cube; materials 2 splits at x = 1/2.
  CubeTets(int n, double jitter, unsigned seed, bool two_materials = false, int order = 1)
      : NumberedTets(
            [=](CoreMesh& m) {
              fill_kuhn_cube(m, n);
              std::mt19937 random(seed);
              std::uniform_real_distribution<double> shift(-jitter / n, jitter / n);
              for (int v = 1; v <= m.nnodes; ++v) {
                DPoint3& p = m.pos[v];
                const double dx = shift(random), dy = shift(random), dz = shift(random);
                if (planes_of(p) != 0) continue;
                if (!(two_materials && std::fabs(p.x - 0.5) < 1e-12)) p.x += dx;
                p.y += dy;
                p.z += dz;
              }
              if (two_materials)
                for (int c = 1; c <= m.ncells; ++c) {
                  double x = 0;
                  for (int k = 1; k <= 4; ++k) x += m.pos[m.nodix(c, k)].x / 4;
                  if (x > 0.5) m.cellreg[c] = 2;
                }
            },
            order) {
    for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = mesh.cellreg[c];
    for (int v = 1; v <= mesh.nnodes; ++v) {
      const int bits = planes_of(mesh.pos[v]);
      const int count = bit_count(bits);
      mesh.nodekind[v] = count == 0 ? EntityKind::Interior : count == 1 ? EntityKind::Face
                         : count == 2                         ? EntityKind::Edge
                                                              : EntityKind::Joint;
      mesh.nbdid[v] = count == 1 ? lowest_face(bits) : 0;
    }
    for (int s = 1; s <= mesh.nsides; ++s) {
      if (mesh.sidecells(s, 2) != 0) continue;
      const int c = mesh.sidecells(s, 1), f = mesh.local_side(c, s);
      int a = 0, b = 0, q = 0;
      mesh.face_nodes3(a, b, q, c, f);
      const int bits = planes_of(mesh.pos[a]) & planes_of(mesh.pos[b]) & planes_of(mesh.pos[q]);
      mesh.sidekind[s] = EntityKind::Face;
      mesh.sbdid[s] = lowest_face(bits);
    }
    for (int l = 1; l <= mesh.nlegs; ++l) {
      int a = 0, b = 0;
      mesh.leg_endpoints(a, b, l);
      const int bits = planes_of(mesh.pos[a]) & planes_of(mesh.pos[b]);
      const int count = bit_count(bits);
      mesh.legkind[l] = count == 0 ? EntityKind::Interior : count == 1 ? EntityKind::Face : EntityKind::Edge;
      mesh.lbdid[l] = count == 1 ? lowest_face(bits) : 0;
    }
    mesh.default_spacing = 1.0 / n;
    mesh.nodescale.resize(mesh.nnodes, mesh.nnodes);
    for (int v = 1; v <= mesh.nnodes; ++v) mesh.nodescale[v] = 1.0 / n;
    switch_on(pde, mesh);
  }
  // Every operation on in every region, triggers 1, three passes, the cell data made.
  static void switch_on(PDEData& pde, CompMesh& mesh) {
    switch_on_reconnection(pde, mesh);
    pde.settings.adjust_passes = {1, 2, 3, 4, 5};
    mesh.get_reconnect_data_3d(nullptr);
    mesh.reconnect_angle = mesh.smallest_dihedral_angle();
  }
};

// Per boundary face id, the area of the boundary faces that carry it (id 0: untagged).
inline std::map<int, double> face_areas(const CompMesh& m) {
  std::map<int, double> areas;
  for (int s = 1; s <= m.nsides; ++s) {
    if (!m.side_live(s) || m.sidecells(s, 2) != 0) continue;
    const int c = m.sidecells(s, 1), f = m.local_side(c, s);
    int a = 0, b = 0, q = 0;
    m.face_nodes3(a, b, q, c, f);
    areas[m.sbdid[s]] += 0.5 * DPoint::length(DPoint::cross(m.pos[b] - m.pos[a], m.pos[q] - m.pos[a]));
  }
  return areas;
}

// The volume of the live cells of one material.
inline double material_volume(const CoreMesh& m, int material) {
  double v = 0;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c) && m.cellmat[c] == material) v += mesh_volume_of(m, c);
  return v;
}

}  // namespace reconnect_tets
