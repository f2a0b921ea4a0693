// Test and benchmark helper for contour plots: a problem in its slot whose computational mesh
// is a square of 2n^2 straight triangles (order 1 unless asked, sides built), an evaluator
// bound to both, a plot base of the problem's list and a contour plot on it; and the
// polylines and texts a drawing's display list holds.
#pragma once

#include <memory>
#include <vector>

#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "plot/ContourPlot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/DrawWords.h"
#include "support/MeshFixtures.h"

struct ContourFrame {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  CompMesh mesh{slot.get()};
  DVector u;
  Evaluator ev;
  PlotBase* base = nullptr;
  std::unique_ptr<ContourPlot> plot;

  // The square [x0, x0 + size] x [y0, y0 + size] in n x n squares, cells of the given order.
  explicit ContourFrame(int n, double x0 = 0, double y0 = 0, double size = 1, int order = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    PDEData& p = *slot;
    p.quiet = true;
    fill_square(mesh, n);
    for (int i = 1; i <= mesh.nnodes; ++i)
      mesh.pos[i] = DPoint3{x0 + size * mesh.pos[i].x, y0 + size * mesh.pos[i].y, 0};
    mesh.bbox_lo = DPoint3{x0, y0, 0};
    mesh.bbox_hi = DPoint3{x0 + size, y0 + size, 0};
    mesh.set_basis(2, order, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    for (int c = 1; c <= mesh.ncells; ++c) mesh.cellmat[c] = 1;
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    p.mesh = &mesh;
    make_plot_lists(&p);
    base = PlotBase::push(*p.plotbase_list, &p);
    base->refmesh = &mesh;
    base->zoombox = DRect3{x0, y0, 0, x0 + size, y0 + size, 0};
    ev.bind(&slot);
    ev.set_mesh(mesh);
    plot = std::make_unique<ContourPlot>(kind_contour, &p);
    plot->plotbase = base;
  }
  ~ContourFrame() {
    plot.reset();
    slot->plotbase_list.reset();
    slot->mesh = nullptr;
  }
  // The plot's first expression (the plot owns it).
  void plot_expression(Tree* t) { plot->exprs.push(t); }
};

struct TracedPoint {
  double x, y;
};
using Polyline = std::vector<TracedPoint>;

// The polylines of a display list in unit coordinates (world coordinates when the window is
// the unit square).
inline std::vector<Polyline> polylines(const DrawList& list) {
  std::vector<Polyline> lines;
  for (const DrawOpWords& o : load_ops(list)) {
    if (o.op != DLpoly) continue;
    Polyline line;
    for (size_t k = 0; k + 1 < o.args.size(); k += 2) line.push_back({o.f(k), o.f(k + 1)});
    lines.push_back(line);
  }
  return lines;
}
