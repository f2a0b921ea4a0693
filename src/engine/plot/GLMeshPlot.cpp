// Construction of the GLMeshPlot kind and its frame (its drawing is not built yet).
#include "plot/GLMeshPlot.h"

#include "base/TraceGuard.h"

GLMeshPlot::GLMeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLMeshPlot::GLMeshPlot");
  Plot_init(kind, problem);
}

GLMeshPlot::~GLMeshPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void GLMeshPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
