// History plots (kind 10): values gathered at time steps or stage ends, drawn against time,
// the stage number or an abscissa expression, with a window on the time axis, a sketch of the
// domain marking the AT points, a legend and the text export of the curves.
#include "plot/HistoryPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "draw/FDrawing.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace {
// "No start": single-precision 1e37 widened to double, negated.
const double no_history_start = -static_cast<double>(1e37f);

// Whether t is one of the plot times, to a relative 1e-9 (a gathered time is a sum of steps
// and rarely the exact decimal the script wrote).
bool is_plot_time(const DVector& times, double t) {
  for (int i = 1; i <= times.length; ++i)
    if (std::fabs(times[i] - t) <= 1e-9 * std::max(1.0, std::max(std::fabs(t), std::fabs(times[i])))) return true;
  return false;
}

// The abscissa window of a history: the kept values, the index of the first one in the
// gathered series, the x range and whether the whole series is used.
struct Window {
  DVector x;
  int start = 1;
  double lo = 0, hi = 0;
  bool whole = true;
};

void keep_times(Window& w, const std::vector<double>& times, double from, double to, bool strict_from) {
  w.whole = false;
  int last_before = 0;
  for (size_t k = 0; k < times.size(); ++k) {
    const double t = times[k];
    const bool before = strict_from ? !(t > from) : t < from;
    if (before) {
      last_before = static_cast<int>(k) + 1;
      continue;
    }
    if (t <= to) w.x.push(t);
  }
  w.start = last_before + 1;
}

void min_max(const DVector& v, double& lo, double& hi) {
  lo = 1e300;
  hi = -1e300;
  for (int i = 1; i <= v.length; ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
}
}  // namespace

HistoryPlot::HistoryPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("HistoryPlot::HistoryPlot");
  history_start = no_history_start;
  Plot_init(kind, problem);
  abscissa_kind = 'X';
}

HistoryPlot::~HistoryPlot() = default;

void HistoryPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "HistoryPlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  time_plot(second_range, eval);
  plot_labels(1, nullptr, eval);
  FDrawing::swap_redraw(drawing);
  if (new_frame) check_bmp();
  const ThreadRecord* r = find_thread_record(-1);
  problem->test_interrupt(r ? r->index : 0);
}

void HistoryPlot::time_plot(ValueRange& range, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "HistoryPlot::time_plot");
  PDEData& P = *problem;
  // 1. The abscissa and its label.
  Window w;
  BString x_label = P.time_name;
  const std::vector<double>& times = P.history_times;
  if (has_versus_expr || abscissa_kind == 'S') {
    w.x.resize(0, abscissa_values.length);
    for (int i = 1; i <= abscissa_values.length; ++i) w.x.push(abscissa_values[i]);
    x_label = abscissa_label;
    min_max(w.x, w.lo, w.hi);
  } else if (history_start > no_history_start) {
    keep_times(w, times, history_start, 1e300, true);
    min_max(w.x, w.lo, w.hi);
  } else if (history_window > 0) {
    keep_times(w, times, P.current_time - history_window, 1e300, false);
    min_max(w.x, w.lo, w.hi);
  } else if (history_to > history_from) {
    keep_times(w, times, history_from, history_to, false);
    w.lo = history_from;
    w.hi = history_to;
  } else {
    for (double t : times) w.x.push(t);
    min_max(w.x, w.lo, w.hi);
  }
  const int N = w.x.length;
  // 2. Groups and items.
  const int modes = std::max(1, P.settings.MODES);
  const int points = std::max(1, at_points.length);
  const int G = mode_history == 1 ? modes : exprs.length;
  const int I = mode_history == 2 ? modes : points;
  const int C = G * I;
  // 3. The AT points' positions.
  at_coords.resize(0, at_coords.limit());
  get_atpoints(eval);
  // 4. Under two points only the labels are drawn.
  if (N < 2 || G < 1) return;
  // 5. The domain sketch with a letter at each AT point.
  if (!print_only && P.mesh) {
    drawing.select_list(list_label);
    drawing.title_font(0);
    const Domain* domain = P.mesh->domain ? P.mesh->domain : P.domain;
    Bounds bounds;
    bounds.reset();
    if (domain) bounds = domain->tolerances.bounds;
    if (!P.status_viewpoint) P.status_viewpoint.reset(new Viewpoint);
    auto name = [&](int c) { return c <= P.coordinate_names.length() ? P.coordinate_names[c].c_str() : ""; };
    P.mesh->draw_outline(drawing, bounds, *P.status_viewpoint, name(1), name(2), name(3));
    drawing.text_color(style.axis_colour, 0);
    drawing.text_align(0.5f, 0.5f);
    drawing.title_font(0);
    for (int j = 1; j <= at_coords.length; ++j) {
      drawing.text_color(PlotStyle::level_colour(&style, j, C), 0);
      const char letter[2] = {static_cast<char>(label_char_alpha(j)), 0};
      if (P.dimension == 3)
        drawing.text3d(at_coords[j], letter);
      else
        drawing.text_at({at_coords[j].x, at_coords[j].y}, letter);
    }
  }
  // 6. The export's abscissas; a plot-time list keeps only the abscissas it names.
  FILE* file = export_ ? get_print_file(1) : nullptr;
  std::vector<bool> keep;
  int kept = N;
  if (plot_times.length > 0) {
    kept = 0;
    for (int k = 1; k <= N; ++k) {
      keep.push_back(is_plot_time(plot_times, w.x[k]));
      kept += keep.back() ? 1 : 0;
    }
  }
  if (file) {
    print_header(file, 0);
    if (!has_format) {
      std::fprintf(file, "\n %s  %d\n", x_label.c_str(), kept);
      print_fields(file, w.x, keep);
    }
  }
  // 7. The curves, their y range, integrals and DATA sections.
  DVector3 curves;
  curves.Resize(G, G);
  history_integrals.Resize(G, G);
  double ylo = 1e300, yhi = -1e300;
  for (int g = 1; g <= G; ++g) {
    curves[g].Resize(I, I);
    history_integrals[g].resize(I, I);
    for (int i = 1; i <= I; ++i) {
      if (mode_history == 1) P.current_mode = g;
      if (mode_history == 2) P.current_mode = i;
      DVector& curve = curves[g][i];
      curve.resize(N, N);
      const DVector* gathered =
          g <= history_values.length && i <= history_values[g].length ? &history_values[g][i] : nullptr;
      for (int k = 1; k <= N; ++k) {
        const int at = w.start + k - 1;
        curve[k] = gathered && at <= gathered->length ? (*gathered)[at] : 0;
        ylo = std::min(ylo, curve[k]);
        yhi = std::max(yhi, curve[k]);
      }
      if (integrate) history_integrals[g][i] = simpsint(w.x, curve);
      if (file && !has_format) {
        const int e = mode_history == 1 ? 1 : g;
        const char* text = e <= expr_names.length() ? expr_names[e].c_str() : "";
        const char* title = titles.length() >= 1 ? titles[1].c_str() : "";
        const int point = mode_history == 2 ? 1 : i;
        if (point <= at_coords.length) {
          const DPoint3& q = at_coords[point];
          std::fprintf(file, "\n DATA { %s : %s AT (%g", title, text, q.x);
          if (P.dimension >= 2) std::fprintf(file, ",%g", q.y);
          if (P.dimension >= 3) std::fprintf(file, ",%g", q.z);
          std::fputs(") }\n", file);
        } else {
          std::fprintf(file, "\n DATA { %s : %s }\n", title, text);
        }
        if (integrate) std::fprintf(file, "{ Integral=%14.10e }\n", history_integrals[g][i]);
        print_fields(file, curve, keep);
      }
    }
  }
  // 8. The FORMAT form: one line per kept abscissa with every curve's value.
  if (file && has_format) {
    DVector line;
    for (int k = 1; k <= N; ++k) {
      if (!keep.empty() && !keep[k - 1]) continue;
      line.resize(0, C);
      for (int g = 1; g <= G; ++g)
        for (int i = 1; i <= I; ++i) line.push(curves[g][i][k]);
      print_point(file, {0, 0}, {0, 0, 0}, line, format, w.x[k], w.x[k], format_position, 0);
    }
  }
  // 9. An export alone ends here.
  if (print_only) {
    if (file) close_text_file();
    return;
  }
  // 10. The legend, with the modes line of a problem of several eigenmodes.
  drawing.select_list(list_label);
  line_legend("HISTORY", false);
  if (P.eigenvalue_problem && modes > 1 && (mode_history == 1 || mode_history == 2)) {
    char line[64];
    if (mode_history == 1)
      std::snprintf(line, sizeof line, "Modes 1-%d", modes);
    else
      std::snprintf(line, sizeof line, "Modes a-%c", 'a' + modes - 1);
    drawing.text_color(style.text_colour, 0);
    drawing.text_xy(line, 1, style.title_size - 4 - expr_names.length());
  }
  // 11. The frame: the window's x range; the y range widened by the curves unless fixed.
  double lo = range.lo, hi = range.hi;
  if (!fixed_range) {
    lo = std::min(lo, ylo);
    hi = std::max(hi, yhi);
  }
  const DRect2 box{w.lo, lo, w.hi, hi};
  // 12. The curves with their tags: group first, then item ("1a", "1b", "2a", ...).
  drawing.select_list(list_data);
  int p = 0, a = 0;
  if (C >= 2) {
    p = G > 1 ? 1 : 0;
    a = I < 2 ? 0 : G < 2 ? 1 : 2;
  }
  line_plot(box, w.x, curves[1], x_label.c_str(), p, a, C);
  for (int g = 2; g <= G; ++g) add_line_plot(w.x, curves[g], label_char_alnum(g), p, a, (g - 1) * I, C);
  // 13.
  drawing.unclip();
  if (file) close_text_file();
}
