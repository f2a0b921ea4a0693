// The grid plot of a one-dimensional problem (mesh plot kind 2): every mesh node drawn at the
// value of the plotted expression there against its node number, as an elevation plot.
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "mesh/CompMesh.h"
#include "plot/MeshPlot.h"
#include "plot/PlotBase.h"
#include "problem/PDEData.h"

void MeshPlot::grid_1d_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "MeshPlot::grid_1d_frame");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  // A mesh that cannot be validated leaves the previous picture as it is.
  if (P.mesh && plotbase->validate_1d_plotmesh(*P.mesh, eval)) {
    coord_values.Resize(1, 1);
    treeVECTOR borrowed;
    const bool analysed = region_exprs.length >= 1 && region_exprs[1].length > 0;
    if (!analysed && exprs.length >= 1) borrowed.push(exprs[1]);
    struct Unborrow {
      treeVECTOR& list;
      ~Unborrow() { list.release(false); }
    } unborrow{borrowed};
    plotbase->build_meshplot1(*P.mesh, coord_values[1], second_range, analysed ? region_exprs[1] : borrowed, eval);
    elevation(second_range, coord_values);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);
    if (new_frame) check_bmp();
  }
  P.test_interrupt(thread);
}
