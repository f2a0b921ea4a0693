// Construction of the SurfacePlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/SurfacePlot.h"

#include "base/TraceGuard.h"

SurfacePlot::SurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SurfacePlot::SurfacePlot");
  Plot_init(kind, problem);
}

SurfacePlot::~SurfacePlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void SurfacePlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
