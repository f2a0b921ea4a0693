// Line plots: a set of curves over one abscissa with its frame, axes, colours and curve tags,
// the legend beside them, and the number rows of their text export. Histories and array
// plots both end here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"

namespace {

// The tag of the curves of one group: max(p, a) characters, the group character at p (when
// p > 0); the letter at a is filled per curve. NOTAGS leaves every tag empty.
std::string group_tag(bool notags, int p, int& a, char group) {
  if (notags) {
    a = 0;
    return std::string();
  }
  std::string tag(static_cast<size_t>(std::max(p, a)), ' ');
  if (p > 0) tag[p - 1] = group;
  return tag;
}

}  // namespace

void Plot::print_fields(FILE* file, const DVector& values, const std::vector<bool>& keep) {
  if (!file) return;
  int written = 0;
  for (int i = 1; i <= values.length; ++i) {
    if (!keep.empty() && (i > static_cast<int>(keep.size()) || !keep[i - 1])) continue;
    BString number;
    format_significant(number, 12, false, false, values[i]);
    std::fprintf(file, "%15s", number.c_str());
    if (++written % 5 == 0) std::fputc('\n', file);
  }
  std::fputc('\n', file);
}

void Plot::line_plot(const DRect2& box, const DVector& x, const DVector2& curves, const char* x_label, int p, int a,
                     int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::line_plot");
  const double x0 = box.xmin, x1 = box.xmax, y0 = box.ymin, y1 = box.ymax;
  // Margins: 5 % of the span, at least 1e-4 of the mid value (a constant series keeps a frame).
  const double mx = std::max(std::fabs(x0 + x1) / 2 * 1e-4, (x1 - x0) * 0.05);
  const double my = range_min ? (y1 - y0) * 0.05 : std::max(std::fabs(y0 + y1) / 2 * 1e-4, (y1 - y0) * 0.05);
  const bool log_x = logscale & 1, log_y = logscale & 2;
  const double dx0 = log_x ? x0 * 0.05 : mx, dx1 = log_x ? x1 * 0.05 : mx;
  const double dy0 = log_y ? y0 * 0.05 : my, dy1 = log_y ? y1 * 0.05 : my;
  const DRect2 frame{x0 - dx0, y0 - dy0, x1 + dx1, y1 + dy1};
  drawing.set_scales(logscale & 3, false, 1, frame.xmin, frame.ymin, frame.xmax, frame.ymax);
  drawing.draw_axes(x_label, titles.length() >= 1 ? titles[1].c_str() : "");
  drawing.clip(drawing.frame_box);
  tag_points.resize(0, tag_points.limit());
  std::string tag = group_tag(notags, p, a, '1');
  for (int c = 1; c <= curves.length; ++c) {
    if (a > 0) tag[a - 1] = static_cast<char>(label_char_alpha(c));
    const int colour = PlotStyle::level_colour(&style, c, count);
    drawing.pen_color(colour);
    drawing.text_color(colour, 0);
    drawing.curve(x, curves[c], tag_points, tag.empty() ? nullptr : tag.c_str());
  }
}

void Plot::add_line_plot(const DVector& x, const DVector2& curves, int ch, int p, int a, int offset, int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::add_line_plot");
  std::string tag = group_tag(notags, p, a, static_cast<char>(ch));
  for (int c = 1; c <= curves.length; ++c) {
    if (a > 0) tag[a - 1] = static_cast<char>(label_char_alpha(c));
    const int colour = PlotStyle::level_colour(&style, offset + c, count);
    drawing.pen_color(colour);
    drawing.text_color(colour, 0);
    drawing.curve(x, curves[c], tag_points, tag.empty() ? nullptr : tag.c_str());
  }
}

void Plot::line_legend(const char* heading, bool letters_always) {
  const double L = style.title_size;
  drawing.set_window_xy(false, 0, 0, 20, L);
  drawing.text_align(0, 0);
  drawing.title_font(0);
  drawing.text_color(style.text_colour, 0);
  drawing.text_xy(heading, 1, L - 2);
  const int n = expr_names.length();
  for (int j = 1; j <= n; ++j) {
    char line[512];
    if (n == 1 && !letters_always)
      std::snprintf(line, sizeof line, "%s", expr_names[j].c_str());
    else
      std::snprintf(line, sizeof line, "%c: %s", label_char_alnum(j), expr_names[j].c_str());
    drawing.text_color(PlotStyle::level_colour(&style, j, n), 0);
    drawing.text_xy(line, 1, L - 4 - (j - 1));
  }
}
