// Curves with a text label placed at a random point away from the labels already placed,
// curves drawn in pieces by a mask, and the legend of contour and colour plots.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/BString.h"
#include "base/RTException.h"
#include "draw/Drawing.h"
#include "draw/Levels.h"
#include "draw/Palette.h"
#include "math/NumericHelpers.h"

namespace {

// Draws labelled curves and the legend column. The curve methods turn data points into world
// points, with logarithms on log axes, and pass them whole or in pieces to labelled_curve. The
// caller's placed list carries label positions from one curve to the next, so curves that share a
// plot should share it. Label distances are measured in the text units set by the axis titles, so
// the axes come first. contour_legend stands apart: it sets a window measured in text rows and
// fills it from the top down.
constexpr const char* lengths_differ = "LENGTH ERROR";
constexpr int label_candidates = 10;

}  // namespace

void Drawing::labelled_curve(const DPoint2Vector& P, DPoint2Vector& placed, const char* label) {
  const int n = P.length;
  if (n < 2) return;
  polyline(P);
  if (!label) return;
  DPoint2 c;
  // The first candidate far enough from the placed labels wins; if none is, the last one is used,
  // so the label is drawn in any case.
  for (int t = 1; t <= label_candidates; ++t) {
    const uint32_t r = next_label_random();
    // The low 15 bits pick the segment from point k - 1 to k: for n = 5 and low bits of 7, 7 % 4 +
    // 2 gives k = 5. The next three bits pick one of eight places along it, from 0.0625 to 0.9375.
    const int k = static_cast<int>((r & 0x7fff) % uint32_t(n - 1)) + 2;
    const double s = (((r >> 15) & 7) + 0.5) * 0.125;
    c = {s * P[k - 1].x + (1 - s) * P[k].x, s * P[k - 1].y + (1 - s) * P[k].y};
    if (placed.length == 0) break;
    double d = 100;
    for (const DPoint2& q : placed) {
      const double dx = (q.x - c.x) / x_text_unit, dy = (q.y - c.y) / y_text_unit;
      d = std::min(d, dx * dx + dy * dy);
    }
    // d is a squared distance, so 2 asks for about 1.41 text units between labels.
    if (d >= 2) break;
  }
  text_align(0.5f, 0.5f);
  move(c);
  text(label);
  placed.push(c);
}

void Drawing::to_log_points(DPoint2Vector& result, const DVector& x, const DVector& y) {
  // The loop below reads y up to the length of x, so the lengths must agree first.
  if (x.length != y.length) {
    char text[64];
    snprintf(text, sizeof text, "LENGTH ERROR (%d,%d)", x.length, y.length);
    trap(text);
  }
  result.resize(x.length, x.length);
  for (int i = 1; i <= x.length; ++i)
    result[i] = {log_x ? std::log(x[i]) : x[i], log_y ? std::log(y[i]) : y[i]};
}

void Drawing::points_to_log(DPoint2Vector& result, const DPoint2Vector& points) {
  result.resize(points.length, points.length);
  for (int i = 1; i <= points.length; ++i) {
    const DPoint2& p = points[i];
    result[i] = {log_x ? std::log(p.x) : p.x, log_y ? std::log(p.y) : p.y};
  }
}

void Drawing::curve(const DVector& x, const DVector& y, DPoint2Vector& placed, const char* label) {
  DPoint2Vector points;
  to_log_points(points, x, y);
  if (label)
    labelled_curve(points, placed, label);
  else
    polyline(points);
}

void Drawing::curve_points(const DPoint2Vector& points, DPoint2Vector& placed, const char* label) {
  // Only log axes need a converted copy of the points.
  if (log_x || log_y) {
    DPoint2Vector logs;
    points_to_log(logs, points);
    if (label)
      labelled_curve(logs, placed, label);
    else
      polyline(logs);
    return;
  }
  if (label)
    labelled_curve(points, placed, label);
  else
    polyline(points);
}

namespace {

// Walks the mask over points 1..n; point(i) gives point i in world units.
template <class Point, class Draw>
void walk_pieces(int n, const BVector& mask, Point point, Draw draw_piece) {
  DPoint2Vector piece;
  bool open = false;
  for (int i = 1; i <= n; ++i) {
    // A 0, or a point past the end of the mask, makes a gap; 3 ends the piece at that point; other
    // values continue it. The mask 1 1 3 1 1 0 1 gives points 1 to 3, 4 to 5, and 7 alone, which
    // labelled_curve ignores as too short.
    const int m = i <= mask.length ? mask[i] : 0;
    if (m == 0) {
      if (open) draw_piece(piece);
      open = false;
      continue;
    }
    if (!open) {
      // Empties the buffer but keeps the capacity it has reached for the next piece.
      piece.resize(0, std::max(16, piece.limit()));
      open = true;
    }
    // Points are converted only when they are drawn, so a masked value without a logarithm does no
    // harm.
    piece.push(point(i));
    if (m == 3) {
      draw_piece(piece);
      open = false;
    }
  }
  if (open) draw_piece(piece);
}

}  // namespace

void Drawing::curve_pieces(const DPoint2Vector& points, DPoint2Vector& placed, const char* label,
                           const BVector& mask) {
  walk_pieces(
      points.length, mask,
      [&](int i) {
        const DPoint2& p = points[i];
        return DPoint2{log_x ? std::log(p.x) : p.x, log_y ? std::log(p.y) : p.y};
      },
      [&](const DPoint2Vector& piece) { labelled_curve(piece, placed, label); });
}

void Drawing::curve_pieces_xy(const DVector& x, const DVector& y, DPoint2Vector& placed, const char* label,
                              const BVector& mask) {
  if (x.length != y.length) trap(lengths_differ);
  walk_pieces(
      x.length, mask,
      [&](int i) { return DPoint2{log_x ? std::log(x[i]) : x[i], log_y ? std::log(y[i]) : y[i]}; },
      [&](const DPoint2Vector& piece) { labelled_curve(piece, placed, label); });
}

namespace {

// The value rounded to digits - d decimals (where that fits) and its text.
BString legend_text(int digits, int d, double v) {
  // With digits 5 and d 3, q is 100 and 1234.5678 becomes 1234.57.
  const double q = power_of_ten(digits - d);
  if (std::fabs(v * q) < 1e9) v = std::round(v * q) / q;
  BString s;
  if (d != 0)
    format_significant(s, digits + 3, true, false, v);
  else
    format_significant(s, digits, false, false, v);
  return s;
}

}  // namespace

void Drawing::legend_entry(const char* name, int digits, int d, double y, double name_x, double value_x,
                           double value) {
  text_align(0.0f, 0.0f);
  text_xy(name, name_x, y);
  const BString s = legend_text(digits, d, value);
  text_align(1.0f, 0.0f);
  text_xy(s.c_str(), value_x, y);
}

void Drawing::legend_value(int digits, int d, double y, double value_x, double value) {
  const BString s = legend_text(digits, d, value);
  text_align(1.0f, 0.5f);
  text_xy(s.c_str(), value_x, y);
}

// Expects the levels in ascending order. The fixed format divides all values by one power of ten,
// named in the last line; the free format leaves them unscaled and gives each its own exponent.
void Drawing::contour_legend(const DVector& L, bool range, bool free_format, bool bars,
                             const BStringVector& headers, double vmin, double vmax, int c) {
  const int n = L.length, h = headers.length();
  int digits = 5;
  double A = 0;
  if (n > 0) {
    A = std::max(std::fabs(L[1]), std::fabs(L[n]));
    if (n > 1) {
      // The closest spacing found decides how many digits tell neighbours apart. Levels from 1000
      // to 1010 in steps of 1 give log10(1010) + 2.999999, about 6.004, so 6 digits.
      const double step = std::min({(L[n] - L[1]) / (n - 1), L[2] - L[1], L[n] - L[n - 1]});
      const double digits_real = std::log10(A / step) + 2.999999;
      // Equal or unordered levels give no step; the default digits stay then.
      if (step > 0 && std::isfinite(digits_real)) digits = static_cast<int>(std::clamp(digits_real, -20.0, 20.0));
    }
  }
  int e = 0, rows = n + h + (range ? 4 : 2);
  double t = 1;
  if (!free_format) {
    e = decade_exponent(A);
    t = 1 / power_of_ten(e);
    digits = std::max(digits, 5);
    if (e != 0) rows += 2;
  } else {
    digits = 5;
  }
  const PlotStyle s = style ? *style : PlotStyle{};
  const Palette& palette = process_palette();
  // One unit of y is one row, so the window must be at least rows high; label_size sets the height
  // of shorter legends.
  const double S = std::max(static_cast<double>(s.label_size), static_cast<double>(rows));
  const double W = 0.5 * S;
  set_window({0, 0, W, S}, false);
  text_font(static_cast<int>(S), s.font_style, 0);
  text_color(s.text_colour, 0);
  text_align(0.0f, 0.0f);
  double y = S - 2, xn, xv;
  if (c <= 1) {
    for (int j = 1; j <= h; ++j) {
      text_xy(headers[j].c_str(), 1, y);
      y -= 1;
    }
    pen_color(palette.black);
    line_xy(1, y + 0.5, W, y + 0.5);
    xn = 1;
    xv = 0.4 * W;
  } else {
    // A further column omits the headers but skips their rows, so its entries line up with the
    // first column.
    y -= h;
    xn = 0.6 * W;
    xv = W;
  }
  y -= 1;
  xv = std::min(xv, digits + 4 + xn);
  auto exponent_of = [&](double v) { return free_format ? decade_exponent(v) : 0; };
  if (range) {
    legend_entry("max", digits, exponent_of(vmax), y, xn, xv, vmax * t);
    y -= 1;
  }
  if (bars && n > 0) {
    pen_color(palette.black);
    // Bar labels belong to the borders between colours, so y moves up half a row here and back
    // after the loop. n levels bound n - 1 bars.
    y += 0.5;
    line_xy(xn + 2, y, xn + 3, y);
    legend_value(digits, exponent_of(L[n]), y, xv, L[n] * t);
    y -= 1;
    for (int i = n - 1; i >= 1; --i) {
      const int k = PlotStyle::level_colour(style, i, n - 1);
      set_colors(k, k);
      // The bar reaches from level i at its bottom to level i + 1 at its top.
      rect_fill({xn, y, xn + 2, y + 1});
      pen_color(palette.black);
      line_xy(xn + 2, y, xn + 3, y);
      legend_value(digits, exponent_of(L[i]), y, xv, L[i] * t);
      y -= 1;
    }
    y -= 0.5;
  } else if (!bars) {
    for (int i = n; i >= 1; --i) {
      const int k = PlotStyle::level_colour(style, i, n);
      text_color(k, 0);
      char name[32];
      if (c > 0)
        snprintf(name, sizeof name, "%d%c :", c, label_char_alpha(i));
      else
        snprintf(name, sizeof name, "%c :", label_char_alpha(i));
      legend_entry(name, digits, exponent_of(L[i]), y, xn, xv, L[i] * t);
      y -= 1;
    }
  }
  // The level names above may have changed the text colour.
  text_color(s.text_colour, 0);
  if (range) {
    legend_entry("min", digits, exponent_of(vmin), y, xn, xv, vmin * t);
    y -= 1;
  }
  text_align(0.0f, 0.0f);
  if (e != 0) {
    char line_text[32];
    snprintf(line_text, sizeof line_text, "Scale = E%d", e);
    text_xy(line_text, xn, y - 1);
  }
}
