// The plot kind that shows the OpenGL contour view (kind 21): a value painted on the boundary
// surface of a 3D mesh. Its frame is drawn by `do_plot`; the record and its defaults are the
// `Plot` base's.
#pragma once

#include "plot/Plot.h"

class GLContourPlot : public Plot {
public:
  static constexpr const char* distorted_grid = "Must provide X, Y, and Z expressions for distorted grid!";
  GLContourPlot(int kind, PDEData* problem);
  ~GLContourPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
