// Construction of the GLMeshPlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/GLMeshPlot.h"

#include "base/TraceGuard.h"

GLMeshPlot::GLMeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLMeshPlot::GLMeshPlot");
  Plot_init(kind, problem);
}

GLMeshPlot::~GLMeshPlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines.
void GLMeshPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
