// Contour plots (kind 6): one scalar expression, or two, over a 2D plot domain as coloured,
// lettered contour lines or painted colour bands, with the legend of the levels, optional
// field lines, minimum and maximum markers, a trace file of the lines and a text export.
#include "plot/ContourPlot.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "draw/Levels.h"
#include "mesh/CompMesh.h"
#include "plot/ExpressionTrees.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

// Enlargement of the first set's clip window about its centre (a line on the window's edge
// stays whole).
constexpr double clip_enlargement = 1.01;
// Value-axis bit of `logscale`.
constexpr uint8_t log_value = 4;

// About `count` levels over the fitted range (logarithmic on a log value axis whose range
// stays positive); `painted` encloses the range.
void nice_contour_levels(Plot& plot, const DRect2& window, ValueRange& range, DVector& levels, int count,
                         bool painted) {
  levels.resize(0, levels.limit());
  const int m = plot.ranger(range, count);
  plot.check_logs(3, window.xmin, window.ymin, range.lo);
  if (plot.logscale & log_value)
    nice_levels_log(m, levels, painted, range.lo, range.hi);
  else
    nice_levels(m, levels, painted, plot.fixed_range, range.lo, range.hi);
}

}  // namespace

ContourPlot::ContourPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("ContourPlot::ContourPlot");
  Plot_init(kind, problem);
}

ContourPlot::~ContourPlot() = default;

void Plot::contour_plot(const DRect2& window, ValueRange& range, const DVector& values, DVector& levels, int count,
                        int extra_sets, Evaluator*) {
  TraceGuard trace(find_thread_record(-1), "Plot::contour_plot");
  const uint8_t saved_logscale = logscale;
  FILE* file = nullptr;
  if (traces) {
    file = get_print_file(sequence);
    if (file) print_header(file, 0);
  }
  if (count > 0) {
    nice_contour_levels(*this, window, range, levels, count, painted);
  } else if (levels.length > 0) {
    range.lo = levels[1];
    range.hi = levels[levels.length];
    fixed_range = 1;
  }
  drawing.select_list(list_label);
  check_logs(3, window.xmin, window.ymin, range.lo);
  if (!fieldlines_only)
    drawing.contour_legend(levels, minmax, logscale & log_value, painted, titles, range.min, range.max,
                           painted ? 0 : extra_sets);
  drawing.select_list(list_data);
  const bool equal = !(plotbase->zoomed || free_aspect);
  drawing.frame_plot(window, logscale & 3, equal, plotbase->axlabel.c_str(), plotbase->aylabel.c_str());
  drawing.clip(scale_rect(window, clip_enlargement));
  tag_points.resize(0, tag_points.limit());
  if (!fieldlines_only) {
    if (painted)
      plotbase->paint_contours(drawing, values, levels, fixed_range);
    else
      plotbase->show_contours(drawing, values, levels, tag_points, notags ? -1 : extra_sets > 0 ? 1 : 0, file);
    if (minmax) {
      drawing.text_color(style.text_colour, 0);
      drawing.text_align(0.5f, 0.5f);
      drawing.text_at(range.min_at, "o");
      drawing.text_at(range.max_at, "x");
    }
  }
  if (contour_fieldlines || fieldlines_only) plotbase->show_field(drawing, values, at_coords, file);
  drawing.unclip();
  logscale = saved_logscale;
  if (file) close_text_file();
}

void Plot::add_contour_plot(const DRect2& window, ValueRange& range, const DVector& values, DVector& levels,
                            int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::add_contour_plot");
  const uint8_t saved_logscale = logscale;
  if (count > 0) nice_contour_levels(*this, window, range, levels, count, false);
  drawing.select_list(list_label);
  drawing.contour_legend(levels, minmax, logscale & log_value, false, BStringVector(), range.min, range.max, 2);
  drawing.select_list(list_data);
  drawing.set_window(drawing.window_box, true);
  drawing.clip(window);
  plotbase->show_contours(drawing, values, levels, tag_points, notags ? -1 : 2, nullptr);
  drawing.unclip();
  logscale = saved_logscale;
}

void ContourPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "ContourPlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  const int n = exprs.length < 2 ? exprs.length : 2;
  plotbase->plotlink = this;
  const bool valid = P.mesh && plotbase->validate_plotmesh(*P.mesh, eval);
  if (!valid || n < 1) {
    if (!print_only) empty_frame(new_frame);
    P.test_interrupt(thread);
    return;
  }
  values.Resize(n, n);
  integrals.resize(n, n);
  ExpressionTrees first, second;
  bool built = plotbase->build_contour_data(values[1], value_range, first.of(*this, 1), eval, on_surface, false);
  if (built && n > 1)
    built = plotbase->build_contour_data(values[2], second_range, second.of(*this, 2), eval, false, false);
  if (!built) {
    plot_crash();
    return;
  }
  if (contour_fieldlines || fieldlines_only) {
    at_coords.resize(0, at_coords.limit());
    if (at_points.length > 0) get_atpoints(eval);
    if (plotbase->onloop) {
      if (fieldlines == 0) fieldlines = contours;
      get_loop_points(eval);
    }
  }
  const DRect2 window = fit_window ? plotbase->fitbox
                                   : DRect2{plotbase->zoombox.xmin, plotbase->zoombox.ymin, plotbase->zoombox.xmax,
                                            plotbase->zoombox.ymax};
  if (integrate) {
    integrals[1] = integrate_2dplot(values[1], plotbase->surfweight);
    if (n > 1) integrals[2] = integrate_2dplot(values[2], plotbase->surfweight);
  }
  if (!print_only) {
    // The mesh under the contours is not drawn yet: the item says so once and is drawn without it.
    if (mesh) note_not_built(note_mesh, mesh_not_built);
    // A level list fixes the levels; otherwise about `contours` levels are chosen, the
    // problem's count when the plot asks for none.
    const bool listed = level_list.length > 0;
    DVector& chosen = listed ? level_list : levels;
    const int count = listed ? 0 : contours > 0 ? contours : P.CONTOURS > 0 ? P.CONTOURS : PDEData::default_contours;
    contour_plot(window, value_range, values[1], chosen, count, n - 1, eval);
    if (n > 1) add_contour_plot(window, second_range, values[2], chosen, count);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);  // the finished frame becomes the page's shown lists
    if (new_frame) check_bmp();
  }
  if (export_ && !traces) print_2dplot(window, values, n, eval);
  P.test_interrupt(thread);
}
