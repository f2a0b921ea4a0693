// Construction of the ElevationPlot kind and its frame (its drawing is not built yet).
#include "plot/ElevationPlot.h"

#include "base/TraceGuard.h"

ElevationPlot::ElevationPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ElevationPlot::ElevationPlot");
  Plot_init(kind, problem);
}

ElevationPlot::~ElevationPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void ElevationPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
