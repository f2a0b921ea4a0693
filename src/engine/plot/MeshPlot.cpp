// Construction of the MeshPlot kind and the choice of its frame by kind.
#include "plot/MeshPlot.h"

#include "base/TraceGuard.h"

MeshPlot::MeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("MeshPlot::MeshPlot");
  Plot_init(kind, problem);
}

MeshPlot::~MeshPlot() = default;

void MeshPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  switch (kind) {
    case kind_grid1d: grid_1d_frame(new_frame, eval, eval2); return;
    case kind_grid2: grid_frame(new_frame, eval, eval2); return;
    case kind_grid3_2d: grid3_frame(new_frame, eval, eval2); return;
    case kind_grid3_3d: grid3d_frame(new_frame, eval, eval2); return;
    default: return;
  }
}
