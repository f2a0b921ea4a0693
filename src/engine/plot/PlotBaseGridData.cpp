// The data of the grid plot of a one-dimensional problem: each plot node is placed
// horizontally at the value of the plotted expression there, and its ordinate is its running
// node number, so the picture shows how the mesh nodes spread over the expression's range.
#include <algorithm>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/TreeVector.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"

namespace {

constexpr double range_big = static_cast<double>(1.0e37f);

}  // namespace

void PlotBase::build_meshplot1(CoreMesh& mesh, DVector& ordinates, ValueRange& range, const treeVECTOR& exprs,
                               Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::build_meshplot1");
  range.min = range_big;
  range.max = -range_big;
  const int N = pmesh ? pmesh->nnodes : 0;
  ordinates.resize(N, N);
  if (!pmesh) return;
  PlotMesh& pm = *pmesh;
  BitVector done(N);
  BasisPoint& at = *eval->point;
  for (int i = 1; i <= pm.ncells; ++i) {
    if (!pm.cell_live(i)) continue;
    const int c = pm.refcell[i];
    if (c < 1 || c > mesh.ncells) Exec_Error(plot_texts::invalid_cell_map);
    mesh.load_element(*eval->cell, c);
    for (int k = 1; k <= 2; ++k) {
      const int n = pm.nodix(i, k);
      if (n < 1 || n > N || done.test(n)) continue;
      at.localize(pm.refpos[n]);
      const int r = eval->region();
      const Tree* tree = r >= 1 && r <= exprs.length && exprs[r] ? exprs[r] : exprs.length >= 1 ? exprs[1] : nullptr;
      if (!tree) Exec_Error(plot_texts::invalid_plot_data);
      pm.pos[n].x = eval->eval_root(tree);
      done.set(n);
    }
  }
  // The nodes stand at their values: the abscissa is pos x (tag 8) and the horizontal
  // range is that of the values, whatever expression the grid shows.
  axistag = 8;
  fitbox.xmin = 1e300;
  fitbox.xmax = -1e300;
  for (int j = 1; j <= N; ++j) {
    fitbox.xmin = std::min(fitbox.xmin, pm.pos[j].x);
    fitbox.xmax = std::max(fitbox.xmax, pm.pos[j].x);
  }
  for (int j = 1; j <= N; ++j) ordinates[j] = j;
  range.lo = range.min = std::min(0.0, range.lo);
  range.hi = range.max = std::max(range.hi, static_cast<double>(N));
}
