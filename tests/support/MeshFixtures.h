// Test helper: a concrete mesh (the mesh record's pause forwards to the problem record) and
// structured meshes with binary-exact coordinates: the unit square cut into 2n^2 triangles and
// the unit cube cut into 6n^3 Kuhn tetrahedra.
#pragma once

#include <utility>

#include "mesh/CoreMesh.h"

class TestMesh : public CoreMesh {
public:
  using CoreMesh::CoreMesh;
  void pause_quit(const char* message, int code) override {
    if (problem) problem->pause_quit(message, code);
  }
};

// Nodes (i/n, j/n) numbered j*(n+1)+i+1; each square gives (a,b,c) and (a,c,d), counter-clockwise.
inline void fill_square(CoreMesh& mesh, int n) {
  mesh.set_dim_order(2, 1, 1);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) mesh.new_node(DPoint3{double(i) / n, double(j) / n, 0}, 0);
  auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      mesh.make_triangle(a, b, c, 1);
      mesh.make_triangle(a, c, d, 1);
    }
}

// Each cube splits along its diagonal into the six paths from (0,0,0) to (1,1,1); every
// tetrahedron is given a positive volume.
inline void fill_kuhn_cube(CoreMesh& mesh, int n) {
  mesh.set_dim_order(3, 1, 1);
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        mesh.new_node(DPoint3{double(i) / n, double(j) / n, double(k) / n}, 0);
  auto id = [n](int i, int j, int k) { return (k * (n + 1) + j) * (n + 1) + i + 1; };
  static constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        for (const auto& p : perms) {
          int v[4], x[3] = {i, j, k};
          v[0] = id(x[0], x[1], x[2]);
          for (int s = 0; s < 3; ++s) {
            ++x[p[s]];
            v[s + 1] = id(x[0], x[1], x[2]);
          }
          if (CoreMesh::signed_volume(mesh.pos[v[0]], mesh.pos[v[1]], mesh.pos[v[2]], mesh.pos[v[3]]) < 0)
            std::swap(v[1], v[2]);
          mesh.make_tet(v[0], v[1], v[2], v[3], 1);
        }
}
