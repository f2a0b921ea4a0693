// The plot kind that shows the OpenGL view of the mesh (kind 20): the boundary surface of a 3D
// mesh coloured by region or material, moved to three coordinate expressions. Its frame is
// drawn by `do_plot`; the record and its defaults are the `Plot` base's.
#pragma once

#include "plot/Plot.h"

class GLMeshPlot : public Plot {
public:
  GLMeshPlot(int kind, PDEData* problem);
  ~GLMeshPlot() override;
  void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) override;
  // The GL geometry of the listed faces, each vertex in its region's (PAINTREGIONS) or
  // material's colour, at the values of the plot's three expressions.
  void glmesh_plot(const LBVector& faces, Evaluator* eval);
};
