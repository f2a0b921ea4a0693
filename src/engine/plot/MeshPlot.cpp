// Construction of the MeshPlot kind and its frame (its drawing is not built yet).
#include "plot/MeshPlot.h"

#include "base/TraceGuard.h"

MeshPlot::MeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("MeshPlot::MeshPlot");
  Plot_init(kind, problem);
}

MeshPlot::~MeshPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void MeshPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
