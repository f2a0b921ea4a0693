// Construction of the ContourPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/ContourPlot.h"

#include "base/TraceGuard.h"

ContourPlot::ContourPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ContourPlot::ContourPlot");
  Plot_init(kind, problem);
}

ContourPlot::~ContourPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines.
void ContourPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
