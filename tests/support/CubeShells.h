// Test helper of the 3D front: the six sides of the unit cube (or of the cube moved by 1
// along x) as small triangle meshes whose corner and edge nodes carry joint and edge
// numbers common to both cubes, and the tagging of the legs that run along those edges.
#pragma once

#include <cmath>
#include <memory>
#include <utility>

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"

// The kind and boundary number of a point on the surfaces of the boxes [0, 1]^3 and
// [1, 2] x [0, 1]^2: a corner (a joint), a point on an edge or on a face (number 0; the
// face's number is given at activation). Numbers follow from the integer coordinates, so
// that both boxes give their common entities the same one.
inline void cube_entity(const DPoint3& p, int& kind, int& id) {
  const double c[3] = {p.x, p.y, p.z};
  int fixed = 0, free_axis = 0, code = 0;
  for (int a = 0; a < 3; ++a) {
    const double r = std::round(c[a]);
    if (std::fabs(c[a] - r) < 1e-12) {
      ++fixed;
      code = code * 3 + static_cast<int>(r);
    } else {
      free_axis = a;
    }
  }
  if (fixed == 3) kind = EntityKind::Joint, id = 1 + code;
  else if (fixed == 2) kind = EntityKind::Edge, id = 1 + 9 * free_axis + code;
  else kind = EntityKind::Face, id = 0;
}

// Side f (1..6: x = 0, x = 1, y = 0, y = 1, z = 0, z = 1) of the unit cube moved by shift
// along x, as an n x n grid of squares each cut into two triangles, oriented with their
// normals into the cube, spacing 1/n.
inline std::unique_ptr<CompMesh> cube_face(PDEData& pde, int f, int n, double shift = 0) {
  auto M = std::make_unique<CompMesh>(&pde);
  M->set_dim_order(2, 1, 1);
  M->keepscale = 1;
  M->default_spacing = 1.0 / n;
  const int axis = (f - 1) / 2;
  const double level = (f - 1) % 2;
  auto at = [&](int i, int j) {
    double c[3];
    c[axis] = level;
    c[(axis + 1) % 3] = static_cast<double>(i) / n;
    c[(axis + 2) % 3] = static_cast<double>(j) / n;
    return DPoint3{c[0] + shift, c[1], c[2]};
  };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const DPoint3 p = at(i, j);
      int kind = 0, id = 0;
      cube_entity(p, kind, id);
      const int v = M->new_node(p, kind == EntityKind::Face ? f : id);
      M->nodekind[v] = static_cast<uint8_t>(kind);
      M->nodescale.resize(M->nnodes, M->nodelimit);
      M->nodescale[v] = 1.0 / n;
    }
  const DPoint3 inward = DPoint3{0.5 + shift, 0.5, 0.5} - at(0, 0);
  auto id = [n](int i, int j) { return 1 + i + j * (n + 1); };
  auto triangle = [&](int a, int b, int c) {
    const DPoint3 normal = DPoint::cross(M->pos[b] - M->pos[a], M->pos[c] - M->pos[a]);
    if (DPoint::dot(normal, inward) < 0) std::swap(b, c);
    M->make_triangle(a, b, c, 1);
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      triangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      triangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  return M;
}

// The meshing driver tags the legs that run along a domain edge; here the legs whose two
// ends are edge nodes of one cube edge.
inline void tag_edge_legs(CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int l = 1; l <= 6; ++l) {
      int a = 0, b = 0;
      m.leg_nodes(a, b, c, l);
      if (const int e = m.common_edge(a, b)) m.set_leg_bdid(c, l, EntityKind::Edge, e);
    }
  }
}

