// Construction of the history plot kind and its frame (its drawing is not built yet).
#include "plot/HistoryPlot.h"

#include "base/TraceGuard.h"

namespace {
// "No start": single-precision 1e37 widened to double, negated.
const double no_history_start = -static_cast<double>(1e37f);
}  // namespace

HistoryPlot::HistoryPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("HistoryPlot::HistoryPlot");
  history_start = no_history_start;
  Plot_init(kind, problem);
  abscissa_kind = 'X';
}

HistoryPlot::~HistoryPlot() = default;

// The drawing of this kind is not built yet: its frame says so in words, as a finished
// frame, so a run shows and exports the page instead of an empty one.
void HistoryPlot::do_plot(uint8_t, Evaluator*, Evaluator*) { unimplemented_frame(); }
