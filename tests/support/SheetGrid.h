// Test helper: hand-made sheet meshes of a square layered domain (an n x n grid of
// triangles with the sheet's joint, edge and interior kinds and ids, edge node lists in
// order and resolved neighbours), and the look-ups of a sheet's joints and edges by place.
// The small form is the 3 x 3 sheet of (0,4)^2: joints at the corners, edge nodes at the side
// midpoints, one interior node.
#pragma once

#include <cmath>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "support/MeshFixtures.h"

inline DPoint3 at(const Domain& Q, int j) { return (*Q.joints)[j].position; }

// The joint of Q at (x, y), or 0.
inline int joint_at(const Domain& Q, double x, double y) {
  for (int j = 1; j <= Q.joints->count; ++j)
    if (std::fabs(at(Q, j).x - x) < 1e-9 && std::fabs(at(Q, j).y - y) < 1e-9) return j;
  return 0;
}

// The edge of Q whose segment holds (x, y) strictly inside, or 0.
inline int edge_on(const Domain& Q, double x, double y) {
  for (int e = 1; e <= Q.edges->count; ++e) {
    const Edge& E = (*Q.edges)[e];
    const DPoint3 a = at(Q, E.start), b = at(Q, E.end);
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double t = ((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) / ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    if (std::fabs(cross) < 1e-9 && t > 0 && t < 1) return e;
  }
  return 0;
}

// An n x n grid over the square (0,side)^2 at height z with its kinds, ids (interior nodes
// region 1), spacing side / n, edge node lists and neighbours.
inline void sheet_grid(CompMesh& M, Domain& Q, int n, double side, double z) {
  fill_square(M, n);
  M.domain = &Q;
  M.enodelist.Resize(Q.edges->count, Q.edges->count);
  for (int i = 1; i <= M.nnodes; ++i) {
    DPoint3& p = M.pos[i];
    p = {side * p.x, side * p.y, z};
    M.nodescale[i] = side / n;
    if (const int j = joint_at(Q, p.x, p.y)) {
      M.nodekind[i] = static_cast<uint8_t>(EntityKind::Joint);
      M.nbdid[i] = j;
    } else if (const int e = edge_on(Q, p.x, p.y)) {
      M.nodekind[i] = static_cast<uint8_t>(EntityKind::Edge);
      M.nbdid[i] = e;
    } else {
      M.nodekind[i] = static_cast<uint8_t>(EntityKind::Interior);
      M.nbdid[i] = 1;
    }
  }
  for (int e = 1; e <= Q.edges->count; ++e) {
    const Edge& E = (*Q.edges)[e];
    LVector& list = M.enodelist[e];
    for (int i = 1; i <= M.nnodes; ++i) {
      const bool end = M.nodekind[i] == EntityKind::Joint && (M.nbdid[i] == E.start || M.nbdid[i] == E.end);
      if (end || (M.nodekind[i] == EntityKind::Edge && M.nbdid[i] == e)) list.push(i);
    }
    M.order_bnodes(e, list);
  }
  M.resolve_nabors2();
}

// The 3 x 3 sheet of (0,4)^2 at height z with spacing h on every node.
inline void sheet_grid(CompMesh& M, Domain& Q, double z, double h) {
  sheet_grid(M, Q, 2, 4.0, z);
  for (int i = 1; i <= M.nnodes; ++i) M.nodescale[i] = h;
}
