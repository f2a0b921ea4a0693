// The plot kind that shows the OpenGL surface view (kind 22): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class GLSurfacePlot : public Plot {
public:
  GLSurfacePlot(int kind, PDEData* problem);
  ~GLSurfacePlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
