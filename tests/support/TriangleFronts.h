// Test helper: hand-made triangle fronts over a parent tetrahedral mesh. Every front node
// gets a parent node at the same place (or a parent number given); faces are listed at their
// vertices; `prepare_front` makes the planes, near sets, boxes (one box over [-20, 20]^3) and
// unit node spacings.
#pragma once

#include <cmath>

#include "mesh/CompMesh.h"
#include "meshgen/FrontMesh.h"

inline int front_node(FrontMesh& f, CompMesh& parent, const DPoint3& p) {
  const int n = f.new_node(p, 0);
  f.parent.resize(n, n);
  f.parent[n] = parent.new_node(p, 1);
  return n;
}

// A front node at p whose parent is the given node number; its number.
inline int front_node_of(FrontMesh& f, const DPoint3& p, int parent) {
  const int n = f.new_node(p, 0);
  f.parent[n] = parent;
  return n;
}

inline int front_face(FrontMesh& f, int a, int b, int c) {
  const int e = f.new_frontcell();
  f.set_nodix3(e, a, b, c);
  for (const int v : {a, b, c}) f.new_nodecell(v, e);
  return e;
}

// Six faces around a centre node in the plane z = centre.z, normals +z; the centre's number.
inline int front_fan(FrontMesh& f, CompMesh& parent, const DPoint3& centre) {
  const int c = front_node(f, parent, centre);
  for (int k = 0; k < 6; ++k)
    front_node(f, parent, centre + DPoint3{std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0});
  for (int k = 0; k < 6; ++k) front_face(f, c, c + 1 + k, c + 1 + (k + 1) % 6);
  return c;
}

// Builds the front's box grid over the cube [low, high]^3, boxes of the given size.
inline void cube_boxes(FrontMesh& f, double low, double high, double boxsize) {
  DRect3 box;
  box.xmin = box.ymin = box.zmin = low;
  box.xmax = box.ymax = box.zmax = high;
  f.build_boxes(box, 1, boxsize);
}

// Adds a front edge from p to q (parents pp and pq) that belongs to no face: the node arrays
// sized, the near sets of the nodes before it made, and the edge's two ends near each other.
inline void lone_edge(FrontMesh& f, const DPoint3& p, int pp, const DPoint3& q, int pq) {
  const int a = front_node_of(f, p, pp), b = front_node_of(f, q, pq);
  f.node_resize();
  for (int n = 1; n < a; ++n) f.node_nabors(f.nearset[n], n);
  f.nearset[a].push(b);
  f.nearset[b].push(a);
}

// The corner tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) as a closed front, its nodes'
// parents first_parent on: its four faces with their normals into the volume still to be
// meshed, face 1 (1,2,3) on z = 0, face 2 (1,4,2) on y = 0, face 3 (2,4,3) slanted, face 4
// (3,4,1) on x = 0.
inline void corner_tetra(FrontMesh& f, int first_parent) {
  f.set_dim_order(2, 1, 1);
  const DPoint3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) front_node_of(f, p[i], first_parent + i);
  front_face(f, 1, 2, 3);
  front_face(f, 1, 4, 2);
  front_face(f, 2, 4, 3);
  front_face(f, 3, 4, 1);
}

// The neighbours, node and cell arrays, face planes and tacos of a front made by hand.
inline void prepare_tacos(FrontMesh& f) {
  f.resolve_nabors2();
  f.node_resize();
  f.cell_resize();
  for (int c = 1; c <= f.ncells; ++c) f.face_data(c);
  f.build_tacos();
}

inline void prepare_front(FrontMesh& f) {
  f.resolve_nabors2();
  f.node_resize();
  f.cell_resize();
  f.nodescale.resize(f.nnodes, f.nnodes);
  for (int n = 1; n <= f.nnodes; ++n) f.nodescale[n] = 1;
  for (int c = 1; c <= f.ncells; ++c) f.face_data(c);
  for (int n = 1; n <= f.nnodes; ++n) f.node_nabors(f.nearset[n], n);
  cube_boxes(f, -20, 20, 100.0);
}
