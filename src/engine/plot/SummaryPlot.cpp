// Construction of the SummaryPlot kind and its frame (its drawing is not built yet).
#include "plot/SummaryPlot.h"

#include "base/TraceGuard.h"

SummaryPlot::SummaryPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SummaryPlot::SummaryPlot");
  Plot_init(kind, problem);
}

SummaryPlot::~SummaryPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void SummaryPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
