// Construction of the ElevationPlot kind and its frame (a path's drawing is not built yet).
#include "plot/ElevationPlot.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "problem/PDEData.h"

ElevationPlot::ElevationPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ElevationPlot::ElevationPlot");
  Plot_init(kind, problem);
}

ElevationPlot::~ElevationPlot() = default;

// An item with a VS clause is an array plot. The drawing of a path is not built yet: its
// frame says so in words, as a finished frame, so a run shows and exports the page instead
// of an empty one.
void ElevationPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  if (versus) {
    TraceGuard trace(find_thread_record(-1), "ElevationPlot::do_plot");
    plot_setup(new_frame, eval, eval2);
    array_plot(second_range, eval);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);
    if (new_frame) check_bmp();
    const ThreadRecord* r = find_thread_record(-1);
    problem->test_interrupt(r ? r->index : 0);
    return;
  }
  unimplemented_frame();
}
