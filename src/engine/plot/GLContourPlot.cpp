// Construction of the GLContourPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/GLContourPlot.h"

#include "base/TraceGuard.h"

GLContourPlot::GLContourPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLContourPlot::GLContourPlot");
  Plot_init(kind, problem);
}

GLContourPlot::~GLContourPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines.
void GLContourPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
