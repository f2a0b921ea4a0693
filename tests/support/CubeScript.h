// Test helper: the mesh maker of a parsed 3D problem whose mesh the test makes itself: the unit
// cube cut into 6 n^3 Kuhn tetrahedra, with the domain's six faces (x = 0, x = 1, y = 0, y = 1,
// z = 0, z = 1 are faces 1..6) and twelve cube edges made for it. Each face and edge takes the
// boundary-condition entry of variable 1 the caller names (entries counted in script order);
// boundary sides carry their face's number, legs on a cube edge that edge's.
#pragma once

#include <array>
#include <bit>
#include <map>
#include <utility>

#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/MeshFixtures.h"
#include "support/PoissonScript.h"
#include "symbolic/Formulas.h"
#include "vector/NVector.h"

namespace cube_script {

// Face of coordinate axis a (0..2) at value 0 or 1.
constexpr int face(int axis, int at) { return 2 * axis + 1 + at; }

struct Conditions {
  std::array<int, 7> faces{};              // entry of face f, 0 for none
  std::map<std::pair<int, int>, int> edges;  // entry of the edge where faces f < g meet
};

// The faces (bit f) a point lies on.
inline int faces_of(const DPoint3& p) {
  const double c[3] = {p.x, p.y, p.z};
  int bits = 0;
  for (int a = 0; a < 3; ++a) {
    if (c[a] == 0) bits |= 1 << face(a, 0);
    if (c[a] == 1) bits |= 1 << face(a, 1);
  }
  return bits;
}

// The two faces of a bit set holding exactly two, else {0, 0}.
inline std::pair<int, int> face_pair(int bits) {
  int f[2] = {0, 0}, k = 0;
  for (int b = 1; b <= 6; ++b)
    if (bits & (1 << b)) {
      if (k == 2) return {0, 0};
      f[k++] = b;
    }
  return k == 2 ? std::make_pair(f[0], f[1]) : std::make_pair(0, 0);
}

inline PoissonScript::MeshMaker kuhn_cube(int n, Conditions bc) {
  return [n, bc](PoissonScript& s) {
    PDEData& p = s.problem;
    Domain& d = *p.domain;
    BCTable& table = p.formulas->bcs;
    auto set_of = [&](int entry) {
      if (entry <= 0) return 0;
      NVector row(p.variable_count);
      row[1] = static_cast<uint16_t>(entry);
      return table.find_set(row);
    };
    // The faces and edges of the cube replace whatever the parse put in the domain's lists.
    FaceList& faces = *d.faces;
    while (faces.count < 6) faces.add_face(surface_face);
    for (int f = 1; f <= 6; ++f) {
      faces[f].regions[0] = 1;
      faces[f].regions[1] = 0;
      faces[f].bcset = set_of(bc.faces[f]);
    }
    std::map<std::pair<int, int>, int> edge_number;
    EdgeList& edges = *d.edges;
    int e = 0;
    for (int f = 1; f <= 6; ++f)
      for (int g = f + 1; g <= 6; ++g) {
        if ((f + 1) / 2 == (g + 1) / 2) continue;  // opposite faces do not meet
        ++e;
        while (edges.count < e) edges.add();
        Edge& edge = edges[e];
        edge.start = edge.end = 0;
        edge.left_region = edge.right_region = 0;
        edge.regions.length = 0;
        edge.regions.push(1);
        edge.faces.length = 0;
        edge.faces.push(f);
        edge.faces.push(g);
        auto given = bc.edges.find({f, g});
        edge.bcset = set_of(given == bc.edges.end() ? 0 : given->second);
        edge_number[{f, g}] = e;
      }
    for (int k = e + 1; k <= edges.count; ++k) edges[k].bcset = 0;
    p.dimension = 3;
    s.mesh = std::make_unique<CompMesh>(&p);
    CompMesh& M = *s.mesh;
    fill_kuhn_cube(M, n);
    M.set_basis(3, p.working_order, 1);
    M.resolve_nabors3(0);
    M.build_side_lists(false);
    M.build_leg_lists(p.working_order == 3);
    M.domain = &d;
    for (int v = 1; v <= M.nnodes; ++v) {
      const int bits = faces_of(M.pos[v]);
      const auto pair = face_pair(bits);
      if (pair.first > 0) {
        M.nodekind[v] = EntityKind::Edge;
        M.nbdid[v] = edge_number[pair];
      } else if (bits != 0 && (bits & (bits - 1)) == 0) {
        M.nodekind[v] = EntityKind::Face;
        M.nbdid[v] = std::countr_zero(static_cast<unsigned>(bits));
      } else if (bits != 0) {
        M.nodekind[v] = EntityKind::Joint;  // a corner: no joint of the domain, no point conditions
      }
    }
    for (int side = 1; side <= M.nsides; ++side) {
      if (M.sidecells(side, 2) > 0) continue;
      const int c = M.sidecells(side, 1), k = M.local_side(c, side);
      int a = 0, b = 0, q = 0;
      M.face_nodes3(a, b, q, c, k);
      const int common = faces_of(M.pos[a]) & faces_of(M.pos[b]) & faces_of(M.pos[q]);
      if (common == 0) continue;
      M.sidekind[side] = EntityKind::Face;
      M.sbdid[side] = std::countr_zero(static_cast<unsigned>(common));
    }
    for (int leg = 1; leg <= M.nlegs; ++leg) {
      int a = 0, b = 0;
      M.leg_endpoints(a, b, leg);
      const int common = faces_of(M.pos[a]) & faces_of(M.pos[b]);
      const auto pair = face_pair(common);
      if (pair.first > 0) {
        M.legkind[leg] = EntityKind::Edge;
        M.lbdid[leg] = edge_number[pair];
      } else if (common != 0) {
        M.legkind[leg] = EntityKind::Face;
        M.lbdid[leg] = std::countr_zero(static_cast<unsigned>(common));
      }
    }
  };
}

}  // namespace cube_script
