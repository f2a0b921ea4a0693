// The plot kind that shows a value drawn as a surface over a 2D domain or a cut plane (kind 7): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class SurfacePlot : public Plot {
public:
  SurfacePlot(int kind, PDEData* problem);
  ~SurfacePlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
