// The plot kind that shows the OpenGL view of the mesh (kind 20): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class GLMeshPlot : public Plot {
public:
  GLMeshPlot(int kind, PDEData* problem);
  ~GLMeshPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
};
