// The picture of a line plot: the curves against the position along the path with red marks
// where the path starts, crosses a region border and ends, and in the label list a sketch
// of the path over the domain outline with the same marks, the titles and the legend.
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "draw/Drawing.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "mesh/CoreMesh.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

// A path whose ends lie closer than this share of the mesh's x-y diagonal is closed.
constexpr double closed_share = 0.001;

DPoint2 flat(const DPoint3& p) { return DPoint2{p.x, p.y}; }

// The mark text of mark i of m: its hexadecimal label, the last one '1' on a closed path.
void mark_text(char (&text)[2], int i, int m, bool closed) {
  text[0] = static_cast<char>(i == m && closed ? '1' : label_char_hex(i));
  text[1] = 0;
}

}  // namespace

void Plot::lineout_labeling(PlotBase& base) {
  TraceGuard trace(find_thread_record(-1), "Plot::lineout_labeling");
  drawing.select_list(list_label);
  drawing.title_font(0);
  CoreMesh* mesh = base.refmesh;
  const bool three_d = mesh && mesh->dim == 3;
  if (mesh) {
    Bounds bounds;
    if (mesh->domain)
      bounds = mesh->domain->tolerances.bounds;
    else
      bounds.reset();
    auto name = [&](int k) {
      static const char* fixed[] = {"", "X", "Y", "Z"};
      return problem && k <= problem->coordinate_names.length() ? problem->coordinate_names[k].c_str() : fixed[k];
    };
    mesh->draw_outline(drawing, bounds, viewpoint, name(1), name(2), name(3));
    drawing.title_font(0);
  }
  const LVector& marks = base.axismarks;
  const PlotMesh* pm = base.pmesh;
  // Marks name plot nodes; a list left from another mesh is not drawn.
  int m = marks.length;
  for (int i = 1; pm && i <= marks.length; ++i)
    if (marks[i] < 1 || marks[i] > pm->nnodes) m = 0;
  if (m > 0 && pm && mesh) {
    const double dx = mesh->bbox_hi.x - mesh->bbox_lo.x, dy = mesh->bbox_hi.y - mesh->bbox_lo.y;
    const double diagonal = std::sqrt(dx * dx + dy * dy);
    base.closed = DPoint::distance(pm->refpos[marks[1]], pm->refpos[marks[m]]) < closed_share * diagonal;
  }
  if (m > 0 && pm) {
    drawing.text_color(process_palette().red, 0);
    drawing.text_align(0.5f, 0.5f);
    drawing.pen_color(process_palette().blue);
    char text[2];
    for (int i = 1; i <= m; ++i) {
      const DPoint3& p = pm->refpos[marks[i]];
      mark_text(text, i, m, base.closed);
      if (three_d)
        drawing.text3d(p, text);
      else
        drawing.text_at(flat(p), text);
      if (i == m || base.onloop != 0) continue;
      const DPoint3& q = pm->refpos[marks[i + 1]];
      if (three_d)
        drawing.line3d(p, q);
      else
        drawing.line(flat(p), flat(q));
    }
  }
  const double L = style.title_size;
  drawing.set_window_xy(false, 0, 0, 20, L);
  drawing.text_align(0, 0);
  drawing.text_color(style.text_colour, 0);
  for (int k = 1; k <= titles.length(); ++k) drawing.text_xy(titles[k].c_str(), 1, L - 1 - k);
  const int n = exprs.length;
  double y = L - 3 - titles.length();
  for (int j = 1; j <= n; ++j, y -= 1) {
    char line[512];
    const char* name = j <= expr_names.length() ? expr_names[j].c_str() : "";
    std::snprintf(line, sizeof line, "%c: %s", static_cast<char>(label_char_alnum(j)), name);
    drawing.text_color(PlotStyle::level_colour(&style, j, n), 0);
    drawing.text_xy(line, 1, y);
  }
}

void Plot::elevation(ValueRange& range, DVector2& values) {
  TraceGuard trace(find_thread_record(-1), "Plot::elevation");
  PlotBase& base = *plotbase;
  const uint8_t saved_logscale = logscale;
  lineout_labeling(base);
  ranger(range, 0);
  const DRect2 frame{base.fitbox.xmin, range.lo, base.fitbox.xmax, range.hi};
  drawing.select_list(list_data);
  check_logs(2, frame.xmin, frame.ymin, 0);
  drawing.set_scales_margin(frame, logscale & 3, false);
  // The widened lower bound of the value axis (its logarithm on a log axis).
  const double ybase = drawing.frame_box.ymin;
  drawing.draw_axes(base.axlabel.c_str(), titles.length() >= 1 ? titles[1].c_str() : "");
  tag_points.resize(0, tag_points.limit());
  base.show_lineout(drawing, values, tag_points, notags, range.lo, ybase);
  const LVector& marks = base.axismarks;
  int m = marks.length;
  for (int i = 1; i <= marks.length; ++i)
    if (!base.pmesh || marks[i] < 1 || marks[i] > base.pmesh->nnodes) m = 0;
  if (m > 0) {
    drawing.text_color(process_palette().red, 0);
    drawing.text_align(0.5f, 0);
    char text[2];
    for (int i = 1; i <= m; ++i) {
      mark_text(text, i, m, base.closed);
      drawing.text_xy(text, base.plot_spot(marks[i], drawing.log_x != 0), ybase);
    }
  }
  logscale = saved_logscale;
}
