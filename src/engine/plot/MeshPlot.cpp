// Construction of the MeshPlot kind and its frame, chosen by the kind: the grid of a
// one-dimensional problem (kind 2); the other kinds are not drawn yet.
#include "plot/MeshPlot.h"

#include "base/TraceGuard.h"

MeshPlot::MeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("MeshPlot::MeshPlot");
  Plot_init(kind, problem);
}

MeshPlot::~MeshPlot() = default;

void MeshPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  switch (kind) {
    case kind_grid1d: grid_1d_frame(new_frame, eval, eval2); break;
    // The drawing of these kinds is not built yet: its frame says so in words, as a
    // finished frame, so a run shows and exports the page instead of an empty one.
    default: unimplemented_frame(); break;
  }
}
