// The ElevationPlot kind: the values of one or more expressions along a path through the
// domain (a straight FROM..TO line, or the whole path of a one-dimensional problem) drawn as
// curves against the position along the path, integrated and exported on request.
#include "plot/ElevationPlot.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "mesh/CompMesh.h"
#include "plot/PlotBase.h"
#include "problem/PDEData.h"

ElevationPlot::ElevationPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ElevationPlot::ElevationPlot");
  Plot_init(kind, problem);
}

ElevationPlot::~ElevationPlot() = default;

void ElevationPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "ElevationPlot::do_plot");
  if (versus) {
    // The array plot of a VS clause is drawn by its own builder, not here.
    unimplemented_frame();
    return;
  }
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  const bool valid = P.mesh && plotbase->validate_1d_plotmesh(*P.mesh, eval);
  if (!valid) {
    if (!print_only) {
      empty_plot();
      FDrawing::swap_redraw(drawing);
    }
    P.test_interrupt(thread);
    return;
  }
  const int n = exprs.length;
  lineout_values.Resize(n, n);
  integrals.resize(n, n);
  plotbase->build_lineout_data(*P.mesh, lineout_values, second_range, region_exprs, eval, eval2, &exprs);
  if (integrate) integrate_1dplot(integrals, lineout_values);
  if (!print_only) {
    elevation(second_range, lineout_values);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);  // the finished frame becomes the page's shown lists
    if (new_frame) check_bmp();
  }
  if (export_) print_lineout(lineout_values, integrals);
  P.test_interrupt(thread);
}
