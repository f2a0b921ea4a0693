// Construction of the SurfacePlot kind and its frame (its drawing is not built yet).
#include "plot/SurfacePlot.h"

#include "base/TraceGuard.h"

SurfacePlot::SurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SurfacePlot::SurfacePlot");
  Plot_init(kind, problem);
}

SurfacePlot::~SurfacePlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void SurfacePlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
