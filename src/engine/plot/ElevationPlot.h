// The plot kind that shows values along a path (kind 1): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"
#include "vector/DVector2.h"

class ElevationPlot : public Plot {
public:
  ElevationPlot(int kind, PDEData* problem);
  ~ElevationPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
  DVector2 lineout_values;  // values per curve along the path
};
