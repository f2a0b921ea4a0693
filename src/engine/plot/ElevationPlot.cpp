// The ElevationPlot kind: the values of one or more expressions along a path through the
// domain (a straight FROM..TO line, or the whole path of a one-dimensional problem) drawn as
// curves against the position along the path, integrated and exported on request. An item
// with a VS clause is an array plot instead.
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
  const ThreadRecord* r = find_thread_record(-1);
  const int thread = r ? r->index : 0;
  if (versus) {
    plot_setup(new_frame, eval, eval2);
    array_plot(second_range, eval);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);
    if (new_frame) check_bmp();
    problem->test_interrupt(thread);
    return;
  }
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  plotbase->plotlink = this;
  const bool valid = P.mesh && plotbase->validate_1d_plotmesh(*P.mesh, eval);
  if (!valid) {
    // No path through the mesh: the empty-domain page (its picture files too, so that the
    // page asked for says why it is empty), and no text export.
    if (!print_only) empty_frame(new_frame);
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
