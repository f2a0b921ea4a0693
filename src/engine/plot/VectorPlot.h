// The plot kind that shows arrows of a two-component vector (kind 8): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"
#include "geometry/DPoint2Vector.h"

class VectorPlot : public Plot {
public:
  VectorPlot(int kind, PDEData* problem);
  ~VectorPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
  DPoint2Vector arrows;  // the vector at each plot node
};
