// Test helper: hand-made triangle fronts over a parent tetrahedral mesh. Every front node
// gets a parent node at the same place; faces are listed at their vertices; `prepare_front`
// makes the planes, near sets, boxes (one box over [-20, 20]^3) and unit node spacings.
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

inline void prepare_front(FrontMesh& f) {
  f.resolve_nabors2();
  f.node_resize();
  f.cell_resize();
  f.nodescale.resize(f.nnodes, f.nnodes);
  for (int n = 1; n <= f.nnodes; ++n) f.nodescale[n] = 1;
  for (int c = 1; c <= f.ncells; ++c) f.face_data(c);
  for (int n = 1; n <= f.nnodes; ++n) f.node_nabors(f.nearset[n], n);
  DRect3 box;
  box.xmin = box.ymin = box.zmin = -20;
  box.xmax = box.ymax = box.zmax = 20;
  f.build_boxes(box, 1, 100.0);
}
