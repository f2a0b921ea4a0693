// GL mesh plots (kind 20): the boundary surface of a 3D mesh at the values of three coordinate
// expressions, coloured by region or material, emitted as indexed GL geometry (vertices per
// colour, four triangles per face, the legs as segments, the bounding box) under the plot's
// titles and the text of its viewpoint.
#include "plot/GLMeshPlot.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FaceList.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/ExpressionTrees.h"
#include "plot/GLFaceGeometry.h"
#include "plot/PlotBase.h"
#include "plot/ViewFrameEnd.h"
#include "problem/PDEData.h"
#include "vector/LBVector.h"

GLMeshPlot::GLMeshPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLMeshPlot::GLMeshPlot");
  Plot_init(kind, problem);
}

GLMeshPlot::~GLMeshPlot() = default;

void GLMeshPlot::glmesh_plot(const LBVector& faces, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "GLMeshPlot::glmesh_plot");
  drawing.style = &style;
  const CoreMesh& mesh = *problem->mesh;
  FaceList painter;
  ExpressionTrees x, y, z;
  const bool moved = exprs.length >= 3 && eval;
  DoPlot::map_plot_surface(mesh, drawing, painter, faces, moved ? &x.of(*this, 1) : nullptr,
                           moved ? &y.of(*this, 2) : nullptr, moved ? &z.of(*this, 3) : nullptr, paint_regions,
                           DoPlot::colour_count(mesh, paint_regions), eval);
  GLFaceGeometry geometry;
  geometry.build(painter, nolines, [&](int f, const DPoint3&) { return static_cast<float>(painter.colour[f]); });
  geometry.emit(drawing);
}

void GLMeshPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "GLMeshPlot::do_plot");
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  PlotBase& B = *plotbase;
  B.refmesh = P.mesh;
  plot_setup(new_frame, eval, eval2);
  if (!P.mesh) {
    P.test_interrupt(thread);
    return;
  }
  LBVector faces;
  DoPlot::surface_list(*P.mesh, faces, B.OnRegion, B.OnLayer);
  drawing.select_list(list_data);
  glmesh_plot(faces, eval);
  end_view_frame(*this, new_frame, false, eval);
  P.test_interrupt(thread);
}
