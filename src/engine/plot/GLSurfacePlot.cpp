// Construction of the GLSurfacePlot kind and its frame (drawn once the kind's drawing is built).
#include "plot/GLSurfacePlot.h"

#include "base/TraceGuard.h"

GLSurfacePlot::GLSurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLSurfacePlot::GLSurfacePlot");
  Plot_init(kind, problem);
}

GLSurfacePlot::~GLSurfacePlot() = default;

// Draws nothing yet: the frame of this kind comes with its drawing routines.
void GLSurfacePlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
