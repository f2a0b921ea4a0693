// The plot kind that shows the mesh itself, in one, two or three coordinate expressions (kinds 2 to 5): its class in the plot family.
// Its frame is drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"
#include "vector/DVector2.h"

class MeshPlot : public Plot {
public:
  MeshPlot(int kind, PDEData* problem);
  ~MeshPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
  // The frame of kind 2, the grid of a one-dimensional problem.
  void grid_1d_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2);
  // Kind 3: the plot mesh at the values of the two coordinate expressions (MeshPlotGrid.cpp).
  void grid_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2);
  // Kind 4: the 3D view of the computational mesh of a 2D problem (MeshPlotGrid.cpp).
  void grid3_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2);
  // Kind 5: the boundary of the mesh of a 3D problem at the values of the three coordinate
  // expressions, with the viewpoint's text under the titles (MeshPlotGrid3D.cpp).
  void grid3d_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2);
  DVector2 coord_values;  // values per coordinate expression at the plot nodes
};
