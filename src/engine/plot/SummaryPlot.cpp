// Construction of the SummaryPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/SummaryPlot.h"

#include "base/TraceGuard.h"

SummaryPlot::SummaryPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SummaryPlot::SummaryPlot");
  Plot_init(kind, problem);
}

SummaryPlot::~SummaryPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void SummaryPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
