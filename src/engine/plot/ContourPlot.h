// The plot kind that shows contours of a value over a 2D domain or a cut plane (kind 6): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class ContourPlot : public Plot {
public:
  ContourPlot(int kind, PDEData* problem);
  ~ContourPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
