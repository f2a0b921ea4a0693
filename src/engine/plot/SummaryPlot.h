// The plot kind that shows a text report page (kinds 11 and 12): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class SummaryPlot : public Plot {
public:
  SummaryPlot(int kind, PDEData* problem);
  ~SummaryPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
