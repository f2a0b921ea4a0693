// Construction of the ElevationPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/ElevationPlot.h"

#include "base/TraceGuard.h"

ElevationPlot::ElevationPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ElevationPlot::ElevationPlot");
  Plot_init(kind, problem);
}

ElevationPlot::~ElevationPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void ElevationPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
