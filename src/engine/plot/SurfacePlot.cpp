// Surface plots (kind 7): one scalar expression over a 2D plot domain as a height surface in
// a 3D box seen from the plot's viewpoint, painted farthest cell first in colour bands of the
// levels (or as a wire mesh under MESH), with the box's labels, a legend and the viewpoint.
#include "plot/SurfacePlot.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "mesh/CompMesh.h"
#include "draw/Levels.h"
#include "geometry/Bounds.h"
#include "plot/ExpressionTrees.h"
#include "plot/PlotBase.h"
#include "problem/PDEData.h"

namespace {

// Value-axis bit of `logscale`.
constexpr uint8_t log_value = 4;
// Margin factor of the 3D box on the page.
constexpr float box_margin = 1.1f;

}  // namespace

SurfacePlot::SurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SurfacePlot::SurfacePlot");
  Plot_init(kind, problem);
}

SurfacePlot::~SurfacePlot() = default;

void Plot::surface_levels(DVector& chosen, int count, int m) {
  ValueRange& R = value_range;
  // The minimum and maximum entries of the legend are always shown on these frames.
  if (count <= 0) {
    if (&chosen != &levels) levels.copy(chosen);
    if (levels.length > 0) {
      R.lo = levels[1];
      R.hi = levels[levels.length];
      fixed_range = 1;
    }
    if (!mesh) drawing.contour_legend(levels, true, logscale & log_value, true, titles, R.lo, R.hi, 0);
  } else if (mesh) {
    // Title lines only; the two round-number levels bound the height axis.
    levels.resize(0, levels.limit());
    drawing.contour_legend(levels, true, true, false, titles, R.lo, R.hi, 0);
    nice_levels(2, levels, true, fixed_range, R.lo, R.hi);
  } else if (logscale & log_value) {
    levels.resize(0, levels.limit());
    nice_levels_log(m, levels, true, R.lo, R.hi);
    drawing.contour_legend(levels, true, true, true, titles, R.lo, R.hi, 0);
  } else {
    levels.resize(0, levels.limit());
    nice_levels(m, levels, true, fixed_range, R.lo, R.hi);
    drawing.contour_legend(levels, true, false, true, titles, R.lo, R.hi, 0);
  }
}

void Plot::surface_plot(DVector& chosen, int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::surface_plot");
  const uint8_t saved_logscale = logscale;
  drawing.style = &style;
  const int m = ranger(value_range, count);
  // A log axis over a range that reaches 0 or below reverts to linear before anything is
  // projected, so no logarithm of a non-positive number reaches the lists.
  check_logs(3, window.xmin, window.ymin, value_range.lo);
  box3d.set_xy(window);
  box3d.zmin = value_range.lo;
  box3d.zmax = value_range.hi;
  drawing.select_list(list_data);
  Bounds box;
  box.xmin = box3d.xmin, box.ymin = box3d.ymin, box.zmin = box3d.zmin;
  box.xmax = box3d.xmax, box.ymax = box3d.ymax, box.zmax = box3d.zmax;
  box.update();
  viewpoint.angles_from_eye(box);
  const bool equal = !(plotbase->zoomed || free_aspect);
  drawing.set_box3d(box, logscale, equal, false, 0.0f, box_margin);

  BString view;
  view_string(view, viewpoint);
  titles.push(view);
  drawing.select_list(list_label);
  surface_levels(chosen, count, m);
  titles.remove(titles.length());
  drawing.select_list(list_data);
  drawing.set_window(drawing.frame_box, true);
  show_surface(values[1], levels, value_range.lo);
  logscale = saved_logscale;
}

void Plot::surface_frame(uint8_t new_frame, Evaluator* eval, bool gl) {
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  const bool valid = P.mesh && exprs.length >= 1 && plotbase->validate_plotmesh(*P.mesh, eval);
  if (!valid) {
    if (!print_only) empty_frame(new_frame);
    P.test_interrupt(thread);
    return;
  }
  values.Resize(exprs.length, exprs.length);
  integrals.resize(exprs.length, exprs.length);
  ExpressionTrees first;
  if (!plotbase->build_contour_data(values[1], value_range, first.of(*this, 1), eval, on_surface, false)) {
    plot_crash();
    return;
  }
  const DRect3& zoom = plotbase->zoombox;
  window = fit_window ? plotbase->fitbox : DRect2{zoom.xmin, zoom.ymin, zoom.xmax, zoom.ymax};
  if (integrate) integrals[1] = integrate_2dplot(values[1], plotbase->surfweight);
  if (!print_only) {
    // A level list fixes the levels; otherwise about `contours` levels are chosen, the
    // problem's count when the plot asks for none.
    const bool listed = level_list.length > 0;
    const int count = listed ? 0 : contours > 0 ? contours : P.CONTOURS > 0 ? P.CONTOURS : PDEData::default_contours;
    if (gl) {
      glsurface_plot(listed ? level_list : levels, count);
      plot_labels(1, nullptr, eval);
    } else {
      surface_plot(listed ? level_list : levels, count);
      plot_labels(1, nullptr, eval);
      // The desktop program's pane may then be turned by the user (the 3D window mode); the
      // console program has no pane, and both calls leave nothing behind there.
      FDrawing::set_rotatable(drawing, true);
      drawing.set_window_mode(5);
    }
    FDrawing::swap_redraw(drawing);  // the finished frame becomes the page's shown lists
    if (new_frame) check_bmp();
  }
  if (export_) print_2dplot(window, values, 1, eval);
  P.test_interrupt(thread);
}

void SurfacePlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "SurfacePlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  surface_frame(new_frame, eval, false);
}
