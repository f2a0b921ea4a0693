// Test helper for the numeric evaluation: a mesh of one cell of a dimension and order loaded
// into a cell element through the mesh's own loader, with bulges written into the element.
#pragma once

#include <vector>

#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "support/MeshFixtures.h"

struct OneCellElement {
  TestMesh mesh{nullptr};
  CellElement e;
  // kind overrides the mesh's basis (tri9 is never the mesh's own choice).
  OneCellElement(int d, int order, const std::vector<DPoint3>& vertices, bool curved = false, int kind = 0) {
    Basis::init_tables();
    Quadrature::build_table();
    mesh.set_dim_order(d, order, curved ? 2 : 1);
    if (kind) mesh.basis = &basis_descriptor(kind);
    std::vector<int> nodes;
    for (const DPoint3& p : vertices) nodes.push_back(mesh.new_node(p, 0));
    if (d == 1) mesh.make_segment(nodes[0], nodes[1], 1);
    if (d == 2) mesh.make_triangle(nodes[0], nodes[1], nodes[2], 1);
    if (d == 3) mesh.make_tet(nodes[0], nodes[1], nodes[2], nodes[3], 1);
    if (curved) mesh.cellflags[1] |= CellFlag::WARPED;
    mesh.load_element(e, 1);
    for (int i = 1; i <= e.ncof; ++i) e.ecofix[i] = i;
  }
  // Bulge i of the element's sides (2D) or legs (3D), as the geometry coefficients.
  void set_bulge(int i, const DPoint3& b) {
    const int nv = e.ndim + 1;
    e.bulge[i] = b;
    e.xslice[nv + i] = b.x;
    e.yslice[nv + i] = b.y;
    e.zslice[nv + i] = b.z;
  }
};
