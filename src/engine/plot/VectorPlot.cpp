// Construction of the VectorPlot kind and its frame (its drawing is not built yet).
#include "plot/VectorPlot.h"

#include "base/TraceGuard.h"

VectorPlot::VectorPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("VectorPlot::VectorPlot");
  Plot_init(kind, problem);
}

VectorPlot::~VectorPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void VectorPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
