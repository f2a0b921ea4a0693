// Test helper for the plot-mesh builders: a problem in its slot, the unit square (or a
// scaled one) in 2n^2 triangles with neighbours and side lists as its computational mesh,
// an evaluator bound to both, and a plot base of the problem.
#pragma once

#include <memory>

#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"

struct PlotSquare {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  TestMesh mesh{slot.get()};
  Evaluator ev;
  PlotBase base{slot.get(), 1};

  explicit PlotSquare(int n, double size = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    fill_square(mesh, n);
    for (int i = 1; i <= mesh.nnodes; ++i) mesh.pos[i] = DPoint3{mesh.pos[i].x * size, mesh.pos[i].y * size, 0};
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = 1;
    ev.bind(&slot);
    ev.set_mesh(mesh);
    base.pdelink = slot.get();
    base.refmesh = &mesh;
    base.zoombox = DRect3{0, 0, 0, size, size, 0};
  }
  // Every plot node's value evaluated in the first plot cell holding it, at the node moved
  // towards that cell's centroid by 0.001 of the vertex sum (what the gatherer does).
  static DPoint3 nudged(const PlotMesh& m, int cell, int node) {
    DPoint3 s{0, 0, 0};
    for (int k = 1; k <= 3; ++k) {
      const DPoint3& q = m.refpos[m.nodix(cell, k)];
      s = DPoint3{s.x + q.x, s.y + q.y, s.z + q.z};
    }
    const DPoint3& q = m.refpos[node];
    return DPoint3{(q.x + 0.001 * s.x) / 1.003, (q.y + 0.001 * s.y) / 1.003, (q.z + 0.001 * s.z) / 1.003};
  }
};
