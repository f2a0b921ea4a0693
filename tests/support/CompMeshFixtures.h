// Test helper: a numbered computational mesh of the unit square (2 n^2 triangles, sides built,
// side references kept for cubic bases) with one solution vector "ucof", and the point of the
// entity that carries each coefficient.
#pragma once

#include <functional>

#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"
#include "vector/DVector.h"

struct NumberedSquare {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  explicit NumberedSquare(int n, int order, bool number = true) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    fill_square(mesh, n);
    mesh.set_basis(2, order, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(order == 3);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    if (number) mesh.build_coefficients();
  }
  // The node, the side midpoint or the cell centroid of coefficient c.
  DPoint3 entity_point(int c) const {
    const int kind = mesh.ucofflags[c] & 7, e = mesh.ucofindex[c];
    auto mean = [&](std::initializer_list<int> nodes) {
      DPoint3 p;
      for (int n : nodes) {
        p.x += mesh.pos[n].x / nodes.size();
        p.y += mesh.pos[n].y / nodes.size();
      }
      return p;
    };
    if (kind == basis_node) return mesh.pos[e];
    if (kind == basis_side) {
      int a = 0, b = 0;
      mesh.side_endpoints(a, b, e);
      return mean({a, b});
    }
    if (kind == basis_cell) return mean({mesh.nodix(e, 1), mesh.nodix(e, 2), mesh.nodix(e, 3)});
    return DPoint3{};
  }
  // u[c] = f(entity point of c) for every live coefficient.
  void fill(const std::function<double(const DPoint3&)>& f) {
    for (int c = 1; c <= mesh.meshdof; ++c)
      if (mesh.ucofindex[c] > 0) u[c] = f(entity_point(c));
  }
};
