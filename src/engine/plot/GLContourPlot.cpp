// Construction of the GLContourPlot kind and its frame (its drawing is not built yet).
#include "plot/GLContourPlot.h"

#include "base/TraceGuard.h"

GLContourPlot::GLContourPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLContourPlot::GLContourPlot");
  Plot_init(kind, problem);
}

GLContourPlot::~GLContourPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void GLContourPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
