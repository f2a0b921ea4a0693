// Construction of the VectorPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/VectorPlot.h"

#include "base/TraceGuard.h"

VectorPlot::VectorPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("VectorPlot::VectorPlot");
  Plot_init(kind, problem);
}

VectorPlot::~VectorPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void VectorPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
