// Construction of the MeshPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/MeshPlot.h"

#include "base/TraceGuard.h"

MeshPlot::MeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("MeshPlot::MeshPlot");
  Plot_init(kind, problem);
}

MeshPlot::~MeshPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void MeshPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
