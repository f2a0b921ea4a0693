// Construction of the history plot kind and its frame (drawn once the kind's drawing is built).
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

// Draws nothing yet: the history frame comes with its drawing routines. A finished frame
// ends with FDrawing::swap_redraw(drawing) (as the contour frame does), or a console run records and
// exports an empty page.
void HistoryPlot::do_plot(uint8_t, Evaluator*, Evaluator*) {}
