// The plot kind that shows the OpenGL contour view (kind 21): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class GLContourPlot : public Plot {
public:
  GLContourPlot(int kind, PDEData* problem);
  ~GLContourPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
