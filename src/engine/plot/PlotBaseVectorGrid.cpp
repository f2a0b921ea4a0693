// The arrow grid of a vector plot: a regular lattice over the plot mesh's extent, centred in
// it, keeping the points the plot mesh holds and the plot cell of each. Laid out once per
// plot mesh; every frame then only interpolates the nodal vectors at these points.
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

void PlotBase::vector_plot_mesh(Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::vector_plot_mesh");
  PlotMesh& m = *pmesh;
  eval->cell->attach_mesh(m);
  m.finder.build_finder(m, "vector_plot_mesh");
  if (npointy == 0) npointy = npointx;
  const DRect2& box = fitbox;
  const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
  // Fewer than two points a side would divide by zero: such a grid has one interval.
  double gy = h / std::max(1, npointy - 1);
  double gx = w / std::max(1, npointx - 1);
  if (!zoomed) gx = gy = std::max(gx, gy);
  vxspace = gx;
  vyspace = gy;
  plotbase::fit_clear(cellmark, m.ncells);
  plotbase::fit_clear(nodemark, m.nnodes);
  vectorpoints.length = 0;
  vectorcells.length = 0;
  if (!(gx > 0) || !(gy > 0)) return;  // a box without width or height holds no grid
  // Whole spacings in the box; a ratio a rounding step below a whole number (such as
  // 49.99999999999999) is that number, so the box keeps its last column.
  auto intervals = [](double ratio) { return static_cast<int>(std::floor(ratio * (1 + 1e-9))); };
  const int Ny = std::max(2, intervals(h / gy));
  const int Nx = std::max(2, intervals(w / gx));
  vectorpoints.resize(0, (Nx + 1) * (Ny + 1));
  vectorcells.resize(0, (Nx + 1) * (Ny + 1));
  const double x0 = 0.5 * (box.xmin + box.xmax) - 0.5 * gx * Nx;
  const double y0 = 0.5 * (box.ymin + box.ymax) - 0.5 * gy * Ny;
  const int nv = m.dim + 1;
  for (int i = 0; i <= Nx; ++i) {
    if (pdelink) pdelink->tick();
    for (int j = 0; j <= Ny; ++j) {
      const DPoint3 p{x0 + i * gx, y0 + j * gy, 0};
      const int c = m.finder.find_cell(m, *eval->point, p, false, 0, 0.001);
      if (c <= 0) continue;
      vectorpoints.push(p);
      vectorcells.push(c);
      cellmark.set(c);
      for (int k = 1; k <= nv; ++k) nodemark.set(m.nodix(c, k));
    }
  }
}
