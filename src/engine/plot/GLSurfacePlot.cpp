// Construction of the GLSurfacePlot kind and its frame (its drawing is not built yet).
#include "plot/GLSurfacePlot.h"

#include "base/TraceGuard.h"

GLSurfacePlot::GLSurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLSurfacePlot::GLSurfacePlot");
  Plot_init(kind, problem);
}

GLSurfacePlot::~GLSurfacePlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void GLSurfacePlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
