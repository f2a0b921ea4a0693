// The history plot (kind 10): values gathered at time steps or stage ends, drawn against time,
// the stage number or an abscissa expression.
#pragma once

#include "plot/Plot.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/DVector3.h"

class HistoryPlot : public Plot {
public:
  HistoryPlot(int kind, PDEData* problem);
  ~HistoryPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
  // Draws and exports the gathered history: the abscissa window, the domain sketch with the
  // AT points' letters, the export, the legend and the curves. Fewer than two points in the
  // window leave only the labels.
  void time_plot(ValueRange& range, Evaluator* eval);

  char abscissa_kind = 'X';  // 'T' time, 'S' stage; 'X' until the HISTORY item says
  DVector abscissa_values;   // one abscissa per gathered point (stage and VS histories)
  DVector3 history_values;   // group g, item i: the values gathered for that curve
  DVector2 history_integrals;  // group g, item i: the curve's time integral
  double history_start = 0;    // only abscissas after this time are shown
  double history_window = 0;   // when positive: only the last window of time is shown
  double history_from = 0, history_to = 0;  // the window clause's range
  uint8_t failure_noted = 0;  // a gathered value failed in this run (logged and warned once)
};
