// GL contour plots (kind 21): the first plotted value painted on the boundary surface of a 3D
// mesh, emitted as indexed GL geometry (vertices per region colour carrying level colours,
// four triangles per face, the legs as segments, the bounding box) with a contour legend.
#include "plot/GLContourPlot.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "draw/FDrawing.h"
#include "draw/FaceList.h"
#include "draw/Levels.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/ExpressionTrees.h"
#include "plot/GLFaceGeometry.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/LBVector.h"

namespace {

// One tree as a one-entry per-region list, borrowed (not freed with the list).
struct OneTree {
  treeVECTOR list;
  explicit OneTree(Tree* tree) { list.push(tree); }
  OneTree(const OneTree&) = delete;
  OneTree& operator=(const OneTree&) = delete;
  ~OneTree() { list.release(false); }
};

}  // namespace

GLContourPlot::GLContourPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLContourPlot::GLContourPlot");
  Plot_init(kind, problem);
}

GLContourPlot::~GLContourPlot() = default;

void Plot::glcontour_plot(const LBVector& faces, Evaluator* eval, DVector& chosen, int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::glcontour_plot");
  drawing.style = &style;
  const CoreMesh& mesh = *problem->mesh;
  FaceList painter;
  PlotBase& B = *plotbase;
  const OneTree gx(B.gonxtree), gy(B.gonytree), gz(B.gonztree);
  const bool distorted = B.gonxtree != nullptr;
  DoPlot::map_plot_surface(mesh, drawing, painter, faces, distorted ? &gx.list : nullptr,
                           distorted ? &gy.list : nullptr, distorted ? &gz.list : nullptr, true,
                           DoPlot::colour_count(mesh, true), eval);

  // The cell of every painter face: the live entries of the list, in order.
  LVector face_cell(0, faces.length);
  for (int i = 1; i <= faces.length; ++i)
    if (mesh.cell_live(faces.keys[i]) && faces.values[i] >= 1 && faces.values[i] <= 4) face_cell.push(faces.keys[i]);
  ExpressionTrees first;
  const treeVECTOR& value_trees = first.of(*this, 1);
  DVector vertex_values;
  vertex_values.resize(0, painter.node_points.length + painter.leg_points.length);
  int loaded = 0;
  GLFaceGeometry geometry;
  geometry.build(painter, nolines, [&](int f, const DPoint3& p) {
    const int c = face_cell[f];
    if (c != loaded) {
      const_cast<CoreMesh&>(mesh).load_element(*eval->cell, c);
      loaded = c;
    }
    eval->point->localize(p);
    const Tree* tree = ExpressionTrees::for_region(value_trees, eval->region());
    vertex_values.push(static_cast<float>(tree ? eval->eval_root(tree) : 0.0));
    return 0.0f;
  });

  // The value range in single precision, widened by 0.005 of its span. A constant value has
  // no span: a tenth of its size (or 1 for zero) stands in, so every vertex takes level 1.
  float lo = 0, hi = 0;
  if (vertex_values.length > 0) {
    lo = hi = static_cast<float>(vertex_values[1]);
    for (int k = 2; k <= vertex_values.length; ++k) {
      lo = std::min(lo, static_cast<float>(vertex_values[k]));
      hi = std::max(hi, static_cast<float>(vertex_values[k]));
    }
  }
  const float widen = 0.005f * (hi - lo);
  lo -= widen;
  hi += widen;
  float span = hi - lo;
  if (span == 0) span = hi != 0 ? 0.1f * std::fabs(hi) : 1.0f;
  if (count > 0) {
    chosen.resize(0, std::max(chosen.limit(), count + 2));
    nice_levels(count, chosen, true, false, lo, hi);
  } else if (chosen.length > 0) {
    lo = static_cast<float>(chosen[1]);
    hi = static_cast<float>(chosen[chosen.length]);
    fixed_range = 1;
    span = hi - lo;
    if (!(span > 0)) span = 1;
  }
  const int n = chosen.length;
  for (int v = 1; v <= geometry.vertices.length; ++v) {
    const float x = (static_cast<float>(vertex_values[v]) - lo) * static_cast<float>(n) / span + 1;
    const int i = std::clamp(static_cast<int>(x), 1, std::max(1, n));
    geometry.vertices[v].w = static_cast<float>(PlotStyle::level_colour(&style, i, n));
  }
  drawing.select_list(list_label);
  drawing.contour_legend(chosen, false, false, false, titles, lo, hi, 0);
  drawing.select_list(list_data);
  geometry.emit(drawing);
}

void GLContourPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "GLContourPlot::do_plot");
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  PlotBase& B = *plotbase;
  if (B.gonxtree && (!B.gonytree || !B.gonztree)) Parse_Error(B.gonxtree, distorted_grid);
  B.refmesh = P.mesh;
  plot_setup(new_frame, eval, eval2);
  if (!P.mesh || !eval) {
    P.test_interrupt(thread);
    return;
  }
  LBVector faces;
  DoPlot::surface_list(*P.mesh, faces, B.OnRegion, B.OnLayer);
  if (!print_only) {
    const bool listed = level_list.length > 0;
    glcontour_plot(faces, eval, listed ? level_list : levels, listed ? 0 : contours);
    plot_labels(1, nullptr, eval);
    FDrawing::set_rotatable(drawing, false);
    FDrawing::swap_redraw(drawing);
    if (new_frame) check_bmp();
  }
  P.test_interrupt(thread);
}
