// Test helper: a numbered computational mesh of the unit square (2 n^2 triangles, sides built,
// side references kept for cubic bases) with one solution vector "ucof", and the point of the
// entity that carries each coefficient.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "eval/Basis.h"
#include "eval/CellElement.h"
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

using Field = std::function<double(const DPoint3&)>;

// Per-coefficient point values of f, each coefficient seen from the first cell that holds it.
inline DVector2 point_values(CompMesh& m, const Field& f) {
  DVector2 in;
  in.resize_all(1, m.meshdof);
  std::vector<bool> done(m.meshdof + 1, false);
  CellElement e;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    m.load_element(e, c);
    for (int j = 1; j <= e.ncof; ++j) {
      const int g = e.ecofix[j];
      if (done[g]) continue;
      done[g] = true;
      in[1][g] = f(e.map_point(Basis::node(m.basis->id, j)));
    }
  }
  return in;
}

// u takes the element coefficients of f.
inline void represent(NumberedSquare& s, const Field& f) {
  DVector2 out;
  CellElement e;
  s.mesh.convert_to_power_basis(e, out, point_values(s.mesh, f), 0);
  s.u.copy(out[1]);
}

// The largest difference of the field of u from f at a few points of every live cell.
inline double field_error(NumberedSquare& s, const Field& f) {
  CellElement e;
  double worst = 0;
  static const double points[][5] = {{0, 0.2, 0.3, 0.5, 0}, {0, 0.7, 0.1, 0.2, 0}, {0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0}};
  for (int c = 1; c <= s.mesh.ncells; ++c) {
    if (!s.mesh.cell_live(c)) continue;
    s.mesh.load_element(e, c);
    DVector slice;
    e.coef_slice(slice, s.u);
    for (const auto& l : points) {
      e.point.set_reference(l);
      worst = std::max(worst, std::fabs(e.point.value(slice) - f(e.point.point)));
    }
  }
  return worst;
}
