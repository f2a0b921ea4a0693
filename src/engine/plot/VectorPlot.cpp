// Vector plots (kind 8): a two-component expression over a 2D plot domain as arrows on the
// plot base's regular grid of points, coloured by magnitude band, with the frame, the domain
// boundary and the legend of the magnitude levels.
#include "plot/VectorPlot.h"

#include <algorithm>
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "mesh/CompMesh.h"
#include "draw/Levels.h"
#include "eval/BasisPoint.h"
#include "plot/ExpressionTrees.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

// Head barbs as a fraction of the arrow's length.
constexpr float head_fraction = 0.333f;

// The nodal vectors interpolated linearly at p in plot cell c.
DPoint2 vector_at(const PlotMesh& M, const DPoint2Vector& vectors, int c, const DPoint3& p) {
  const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
  double l[4] = {0, 0, 0, 0};
  triangle_coords(l, M.pos[a], M.pos[b], M.pos[d], p);
  return {l[1] * vectors[a].x + l[2] * vectors[b].x + l[3] * vectors[d].x,
          l[1] * vectors[a].y + l[2] * vectors[b].y + l[3] * vectors[d].y};
}

}  // namespace

VectorPlot::VectorPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("VectorPlot::VectorPlot");
  Plot_init(kind, problem);
}

VectorPlot::~VectorPlot() = default;

void Plot::vector_plot(const DRect2& data_window, ValueRange& range, const DPoint2Vector& vectors, DVector& chosen,
                       int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::vector_plot");
  drawing.style = &style;
  const PlotBase& B = *plotbase;
  const PlotMesh& M = *B.pmesh;
  const int N = B.vectorpoints.length;
  DPoint2Vector at;
  at.name = "vector_plot";
  at.resize(N, N);
  // The magnitude range over the arrow points.
  double lo = 1e300, hi = 1e-300;
  for (int i = 1; i <= N; ++i) {
    at[i] = vector_at(M, vectors, B.vectorcells[i], B.vectorpoints[i]);
    const double m = std::hypot(at[i].x, at[i].y);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  if (fixed_range) {
    lo = range.lo;
    hi = range.hi;
  }
  // A range narrower than 1 % of its top is widened to [0.99 max, max].
  lo = std::min(lo, hi - std::max(0.01 * hi, hi - lo));
  const int L = nice_levels(count, chosen, true, false, lo, hi);
  const double w = L >= 2 ? chosen[2] - chosen[1] : L == 1 ? chosen[1] * 1e-5 : 0;

  drawing.select_list(list_data);
  drawing.frame_plot(data_window, logscale & 3, !B.zoomed, B.axlabel.c_str(), B.aylabel.c_str());
  drawing.clip({drawing.window_x0, drawing.window_y0, drawing.window_x0 + drawing.window_width,
                drawing.window_y0 + drawing.window_height});
  const double base = std::min(B.vxspace, B.vyspace) * (norm ? 1 : 2);
  const double sx = aspect_factor(list_data) / drawing.window_width, sy = 1 / drawing.window_height;
  const double fx = std::min(1.0, sy / sx), fy = std::min(1.0, sx / sy);
  // Grid points on the window's edge stay in it when the lattice's rounding puts them a
  // hair outside.
  const double ex = 1e-9 * (data_window.xmax - data_window.xmin), ey = 1e-9 * (data_window.ymax - data_window.ymin);
  const DRect2 inside{data_window.xmin - ex, data_window.ymin - ey, data_window.xmax + ex, data_window.ymax + ey};
  for (int i = 1; i <= N; ++i) {
    const DPoint3& p = B.vectorpoints[i];
    if (!inside.contains(p)) continue;
    const double vx = at[i].x, vy = at[i].y, m = std::hypot(vx, vy);
    if (fixed_range && (m < lo || m > hi)) continue;
    if (!(m > 0) || m < lo) continue;  // zero vectors are never drawn
    // A band width of 0 (one level at 0) or an undefined one puts every arrow in band 1.
    int q = w > 0 ? static_cast<int>((m - lo) / w) + 1 : 1;
    q = std::clamp(q, 1, std::max(1, L));
    drawing.pen_color(PlotStyle::level_colour(&style, q, L));
    const double R = B.zoomed ? base * m / std::sqrt((vy * fy) * (vy * fy) + (vx * fx) * (vx * fx)) : base;
    const double D = norm ? m : hi;
    const double dx = vx * R / D, dy = vy * R / D;
    if (notips)
      drawing.line_xy(p.x - dx / 2, p.y - dy / 2, p.x + dx / 2, p.y + dy / 2);
    else
      drawing.arrow_delta({p.x, p.y}, dx, dy, head_fraction);
  }
  plotbase->show_boundary(drawing);
  drawing.unclip();
  drawing.select_list(list_label);
  drawing.contour_legend(chosen, true, false, true, titles, lo, hi, 0);
}

void VectorPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "VectorPlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  const bool valid = P.mesh && exprs.length >= 1 && plotbase->validate_plotmesh(*P.mesh, eval);
  if (valid) {
    const DRect3& zoom = plotbase->zoombox;
    window = fit_window ? plotbase->fitbox : DRect2{zoom.xmin, zoom.ymin, zoom.xmax, zoom.ymax};
    ExpressionTrees first;
    plotbase->build_vector_data(*P.mesh, arrows, second_range, first.of(*this, 1), eval);
    if (!print_only) {
      const int count = contours > 0 ? contours : P.CONTOURS > 0 ? P.CONTOURS : PDEData::default_contours;
      vector_plot(window, second_range, arrows, levels, count);
      plot_labels(1, nullptr, eval);
      FDrawing::swap_redraw(drawing);  // the finished frame becomes the page's shown lists
      if (new_frame) check_bmp();
    }
    if (export_) print_2dvector(window, arrows, eval);
  } else if (!print_only) {
    empty_frame(new_frame);
  }
  P.test_interrupt(thread);
}
