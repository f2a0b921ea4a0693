// The 2D plot frame of a drawing: scales from the data range (linear or logarithmic), the
// world window with room for titles and tick labels, and the axes with their ticks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/BString.h"
#include "base/ProgramLog.h"
#include "draw/Drawing.h"
#include "draw/Levels.h"

namespace {

// Sets up a two-dimensional plot frame and draws its border, ticks and labels. set_scales turns a
// data range into frame_box, which is in world units: natural logarithms on a log axis, plain data
// values otherwise; data_box holds the same limits in data units. set_margins then grows
// window_box around the frame to make room for text. draw_axes needs these boxes, and within it
// the title methods run before the tick methods, because they set the text units and the label
// font that the ticks use.
constexpr const char* negative_x = "Negative X reverts to linear scale";
constexpr const char* negative_y = "Negative Y reverts to linear scale";

double ln10() { return std::log(10.0); }

// A tick label: 6 significant digits, trailing zeros trimmed, leading blanks removed.
BString tick_label(double v) {
  BString s;
  format_significant(s, 6, true, false, v);
  const char* t = s.c_str();
  while (*t == ' ') ++t;
  return BString(t);
}

// A number in a printf form of one int.
std::string int_text(const char* form, int v) {
  // An int takes at most 11 characters, so 32 bytes leave ample room for the short forms used
  // here, such as 1e%d.
  char text[32];
  snprintf(text, sizeof text, form, v);
  return text;
}

// Whether a log tick lies on the frame; the frame ends are logarithms of the data range
// rounded a few units in the last place, so the end decades get a relative tolerance.
bool in_frame(double t, double lo, double hi) {
  // For a frame from 0 to 2.302585 the tolerance is about 2.3e-9, so a tick at ln 10 still counts
  // when hi was rounded to just below it.
  const double tol = 1e-9 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
  return lo - tol <= t && t <= hi + tol;
}

// The style values with their defaults when a drawing has no style.
PlotStyle default_style() {
  PlotStyle s;
  return s;
}

}  // namespace

// The corners may come in either order. Spans that are too small are widened around a fixed
// centre, and data_box is then derived back from the final frame. For x from 2 to 5 on a log axis,
// the logarithms 0.693 and 1.609 span only 0.916; the span becomes 2.303 around 1.151, so the
// frame runs from 0 to 2.303 and data_box from 1 to 10.
void Drawing::set_scales(int flags, bool equal, int, double xa, double ya, double xb, double yb) {
  data_box = {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
  frame_box = data_box;
  log_x = log_y = 0;
  log_flags = 0;
  if (flags & 1) {
    // The negated test sends a NaN bound to the linear scale along with zero and negative ones, so
    // no logarithm is taken of them further down.
    if (!(data_box.xmin > 0)) {
      notify(negative_x);
      log_line("%s\n", negative_x);
    } else {
      log_x = 1;
      log_flags |= 1;
    }
  }
  if (flags & 2) {
    if (!(data_box.ymin > 0)) {
      notify(negative_y);
      log_line("%s\n", negative_y);
    } else {
      log_y = 1;
      log_flags |= 2;
    }
  }
  if (log_x) {
    frame_box.xmin = std::log(data_box.xmin);
    frame_box.xmax = std::log(data_box.xmax);
  }
  if (log_y) {
    frame_box.ymin = std::log(data_box.ymin);
    frame_box.ymax = std::log(data_box.ymax);
  }
  x_centre = (frame_box.xmin + frame_box.xmax) / 2;
  y_centre = (frame_box.ymin + frame_box.ymax) / 2;
  auto span = [](bool log, double a, double b) {
    // A log axis covers at least one decade. A linear one covers at least 1e-9 of its larger end,
    // so a constant value of 500 gets a span of 5e-7, while a range from 0 to 0 still gives zero
    // and is handled below.
    double s = log ? std::max(ln10(), b - a) : std::max(1e-9 * std::max(std::fabs(a), std::fabs(b)), b - a);
    // A range that is not finite gets the unit span, so that no window is infinite.
    if (s == 0 || !std::isfinite(s)) s = 1;
    return s;
  };
  x_span = span(log_x, frame_box.xmin, frame_box.xmax);
  y_span = span(log_y, frame_box.ymin, frame_box.ymax);
  // Equal spans mean something only when both axes use the same kind of unit, so one log and one
  // linear axis keep their separate spans.
  if (equal && log_x == log_y) x_span = y_span = std::max(x_span, y_span);
  frame_box = {x_centre - x_span / 2, y_centre - y_span / 2, x_centre + x_span / 2, y_centre + y_span / 2};
  data_box = frame_box;
  if (log_x) {
    data_box.xmin = std::exp(frame_box.xmin);
    data_box.xmax = std::exp(frame_box.xmax);
  }
  if (log_y) {
    data_box.ymin = std::exp(frame_box.ymin);
    data_box.ymax = std::exp(frame_box.ymax);
  }
  // set_margins adds to window_box, so it has to start as a fresh copy of the frame; otherwise the
  // margins would pile up from call to call.
  window_box = frame_box;
  set_margins();
  current_list->put_setplotmap(flags, clamp_float(window_x0), clamp_float(window_y0), clamp_float(window_width),
                               clamp_float(window_height));
}

// Adds 5 percent of the range at both ends before setting the scales. The log case works on the
// logarithms, so 1 to 100 becomes about 0.794 to 125.9 and stays positive, while a linear 0 to 10
// becomes -0.5 to 10.5.
void Drawing::set_scales_margin(const DRect2& box, int flags, bool equal) {
  DRect2 b = box;
  auto widen = [](bool log, double& lo, double& hi) {
    if (log) {
      const double a = std::log(lo), c = std::log(hi), w = 0.05 * (c - a);
      lo = std::exp(a - w);
      hi = std::exp(c + w);
    } else {
      const double w = 0.05 * (hi - lo);
      lo -= w;
      hi += w;
    }
  };
  // A log axis whose lower bound is not positive is widened linearly; set_scales then
  // reverts it to linear with its message.
  widen((flags & 1) && b.xmin > 0 && b.xmax > 0, b.xmin, b.xmax);
  widen((flags & 2) && b.ymin > 0 && b.ymax > 0, b.ymin, b.ymax);
  set_scales(flags, equal, 1, b.xmin, b.ymin, b.xmax, b.ymax);
}

// The margins are fractions of the spans, which must be set by now. With title_size 20 and
// label_size 25, a is 0.05 and b is 0.04: the left margin is 0.18 of x_span, or 0.26 when the
// labels run away from the axis and need four label units instead of two.
void Drawing::set_margins() {
  const PlotStyle s = style ? *style : default_style();
  const double a = 1.0 / s.title_size, b = 1.0 / s.label_size;
  const double xm = (s.y_labels_horizontal || log_y) ? 2 * a + 4 * b : 2 * a + 2 * b;
  const double ym = (s.x_labels_vertical || log_x) ? 2 * a + 4 * b : 2 * a + 2 * b;
  window_box.xmax += a * x_span;
  window_box.ymax += a * y_span;
  window_box.xmin -= xm * x_span;
  window_box.ymin -= ym * y_span;
  set_window(window_box, true);
}

void Drawing::draw_axes(const char* x_title, const char* y_title) {
  pen_color(style ? style->axis_colour : 0);
  rect(frame_box);
  if (log_x)
    x_axis_log(x_title);
  else
    x_axis(x_title);
  if (log_y)
    y_axis_log(y_title);
  else
    y_axis(y_title);
}

void Drawing::frame_plot(const DRect2& box, int flags, bool equal, const char* x_title, const char* y_title) {
  set_scales_margin(box, flags, equal);
  draw_axes(x_title, y_title);
}

// Places the title by the centre and frame of the latest set_scales call, so the scales must be
// set first.
void Drawing::frame_title(const char* title) {
  if (!title) return;
  const PlotStyle s = style ? *style : default_style();
  text_font(static_cast<int>(s.title_size), s.font_style, 0);
  text_color(s.text_colour, 0);
  text_align(0.5f, -1.0f);
  move_xy(x_centre, frame_box.ymax);
  text(title);
}

// The x range is taken from the first and last elements only, so x should be in order; the y range
// comes from the whole vector. No margin is added, so the curve can touch the frame.
void Drawing::plot_xy(const DVector& x, const DVector& y, int flags, int third, const char* x_title,
                      const char* y_title) {
  if (x.length < 1 || y.length < 1) return;
  double yr[2];
  y.range(yr);
  set_scales(flags, false, third, x[1], yr[0], x[x.length], yr[1]);
  draw_axes(x_title, y_title);
  pen_color(style ? style->curve_colour : 0);
  polyline_xy(x, y);
}

// The box is given in data units but clipping works in world units; on a log axis its bounds must
// therefore be positive.
void Drawing::clip_data(const DRect2& box) {
  if (!log_x && !log_y) {
    clip(box);
    return;
  }
  DRect2 b = box;
  if (log_x) {
    b.xmin = std::log(b.xmin);
    b.xmax = std::log(b.xmax);
  }
  if (log_y) {
    b.ymin = std::log(b.ymin);
    b.ymax = std::log(b.ymax);
  }
  clip(b);
}

// Leaves state behind for the tick drawing that follows: the text units, and the font, angle and
// alignment of the tick labels. For this reason a null title skips only the title text, and the
// label font is set after the title font.
void Drawing::x_axis_title(const char* title) {
  const PlotStyle s = style ? *style : default_style();
  text_color(s.text_colour, 0);
  y_text_unit = y_span / s.title_size;
  x_text_unit = x_span / s.title_size;
  if (title) {
    text_font(static_cast<int>(s.title_size), s.font_style, 0);
    text_align(0.5f, 0.0f);
    text_xy(title, x_centre, window_box.ymin + 0.2 * y_text_unit);
  }
  if (s.x_labels_vertical || log_x) {
    text_font(static_cast<int>(s.label_size), s.font_style, 90);
    text_align(1.0f, 0.5f);
  } else {
    text_font(static_cast<int>(s.label_size), s.font_style, 0);
    text_align(0.5f, 1.0f);
  }
}

// Works like x_axis_title with the directions exchanged. The title is centred on the frame, not on
// the window, whose margins are uneven. A log axis gets horizontal labels, which matches the wider
// margin that set_margins reserves.
void Drawing::y_axis_title(const char* title) {
  const PlotStyle s = style ? *style : default_style();
  text_color(s.text_colour, 0);
  y_text_unit = y_span / s.title_size;
  x_text_unit = x_span / s.title_size;
  if (title) {
    text_font(static_cast<int>(s.title_size), s.font_style, 90);
    text_align(0.5f, 0.0f);
    move_xy(window_box.xmin + 1.2 * x_text_unit, y_centre);
    text(title);
  }
  if (s.y_labels_horizontal || log_y) {
    text_font(static_cast<int>(s.label_size), s.font_style, 0);
    text_align(1.0f, 0.5f);
  } else {
    text_font(static_cast<int>(s.label_size), s.font_style, 90);
    text_align(0.5f, 0.0f);
  }
}

// One axis: along runs the ticks, across is the frame's other direction. The y axis is the
// x axis with the coordinates exchanged.
struct Drawing::AxisGeometry {
  bool horizontal;
  double lo, hi;            // data range along the axis
  double f0, f1;            // frame limits along the axis
  double near, far;         // frame limits across the axis
  // World size of one text unit in each direction, copied from the values that the title methods
  // set.
  double along_unit, across_unit;
  DPoint2 at(double along, double across) const {
    return horizontal ? DPoint2{along, across} : DPoint2{across, along};
  }
};

Drawing::AxisGeometry Drawing::axis_geometry(bool horizontal) const {
  if (horizontal)
    return {true, data_box.xmin, data_box.xmax, frame_box.xmin, frame_box.xmax, frame_box.ymin, frame_box.ymax,
            x_text_unit, y_text_unit};
  return {false, data_box.ymin, data_box.ymax, frame_box.ymin, frame_box.ymax, frame_box.xmin, frame_box.xmax,
          y_text_unit, x_text_unit};
}

// tick_scale supplies the step, r.m times r.p, and the range of its multiples that become major
// ticks. On a linear axis data_box equals frame_box, so tick values serve directly as world
// coordinates.
void Drawing::linear_axis(bool horizontal) {
  const PlotStyle s = style ? *style : default_style();
  const AxisGeometry g = axis_geometry(horizontal);
  TickScale r;
  tick_scale(horizontal ? s.x_tick_target : s.y_tick_target, r, g.lo, g.hi, 0.01);
  const double gap = 0.01 * g.along_unit, tl = 0.2 * g.across_unit;
  pen_color(s.axis_colour);
  text_color(s.text_colour, 0);
  double factor = r.p;
  // Large and small exponents move out of the labels into one note at the end of the axis. With
  // r.m 2, r.p 1000 and r.k 3, the ticks at 2000 and 4000 read 2 and 4, and the note reads e3.
  if (r.k < -1 || r.k > 2) {
    const DPoint2 p = horizontal ? DPoint2{frame_box.xmax, frame_box.ymin - 2 * y_text_unit}
                                 : DPoint2{frame_box.xmin - 3 * x_text_unit, frame_box.ymax};
    text_at(p, int_text("e%d", r.k).c_str());
    factor = 1;
  }
  const double step = r.m * r.p;
  for (int i = r.first; i <= r.last; ++i)
    text_at(g.at(step * i, g.near - 0.5 * g.across_unit), tick_label(i * (r.m * factor)).c_str());
  const DPoint2 d = g.at(0, 1);
  const bool minor_on = (horizontal ? s.x_minor_ticks : s.y_minor_ticks) > 0 && r.minor > 1;
  // Starts one step early so that the minor ticks between the start of the frame and the first
  // major tick are drawn; the test on v drops the extra major tick. gap absorbs rounding at the
  // frame ends.
  for (int i = r.first - 1; i <= r.last; ++i) {
    const double v = step * i;
    if (v - g.f0 > -gap) major_tick(s.tick_style, g.at(v, g.near), g.at(v, g.far), 2 * tl * d.x, 2 * tl * d.y);
    if (!minor_on) continue;
    // r.minor counts the parts of a step, so 5 parts of a step of 10 put minor ticks 2, 4, 6 and 8
    // after v.
    const double sub = step / r.minor;
    for (int j = 1; j < r.minor; ++j) {
      const double vm = v + sub * j;
      if (-gap < vm - g.f0 && vm - g.f1 < gap)
        minor_tick(s.tick_style, g.at(vm, g.near), g.at(vm, g.far), tl * d.x, tl * d.y);
    }
  }
}

// World coordinates are logarithms here, so decade e lies at e times ln 10 and a multiple of it at
// an added offset. Unlike linear_axis, this labels the minor ticks too, with the bare multiplier,
// and passes the same tick length for both kinds.
void Drawing::log_axis(bool horizontal) {
  const PlotStyle s = style ? *style : default_style();
  const AxisGeometry g = axis_geometry(horizontal);
  TickScale r;
  log_decades(10, r, g.f0, g.f1);
  const double tl = 0.2 * g.across_unit, label = g.near - 0.5 * g.across_unit;
  const DPoint2 d = g.at(0, tl);
  text_color(s.text_colour, 0);
  pen_color(s.axis_colour);
  const int count = density_count(r.density);
  for (int e = r.first; e <= r.last; ++e) {
    const double t = e * ln10();
    if (in_frame(t, g.f0, g.f1)) {
      text_at(g.at(t, label), int_text("1e%d", e).c_str());
      major_tick(s.tick_style, g.at(t, g.near), g.at(t, g.far), d.x, d.y);
    }
    // Runs even when the decade itself is off the frame: if the frame starts at 30, the tick for
    // 10 is dropped but one for 50 can still appear.
    for (int j = 2; j <= count; ++j) {
      const int mult = density_multiplier(r.density, j);
      const double tm = t + log_multiplier(mult);
      if (in_frame(tm, g.f0, g.f1)) {
        text_at(g.at(tm, label), int_text("%d", mult).c_str());
        minor_tick(s.tick_style, g.at(tm, g.near), g.at(tm, g.far), d.x, d.y);
      }
    }
  }
}

void Drawing::x_axis(const char* title) {
  x_axis_title(title);
  linear_axis(true);
}

void Drawing::y_axis(const char* title) {
  y_axis_title(title);
  linear_axis(false);
}

void Drawing::x_axis_log(const char* title) {
  x_axis_title(title);
  log_axis(true);
}

void Drawing::y_axis_log(const char* title) {
  y_axis_title(title);
  log_axis(false);
}

// p lies on the near side of the frame, q on the far side, and d points inward from p. Codes 0 and
// 1 draw ticks inside the frame, 2 and 3 outside, with 1 and 3 repeating them on the far side.
// Code 4 draws a line across that stops one tick length short of both sides, and 5 one that
// overshoots both. Other codes draw nothing.
void Drawing::major_tick(int code, const DPoint2& p, const DPoint2& q, double dx, double dy) {
  const DPoint2 d{dx, dy};
  switch (code) {
    case 0: line(p, p + d); break;
    case 1:
      line(p, p + d);
      line(q, q - d);
      break;
    case 2: line(p, p - d); break;
    case 3:
      line(p, p - d);
      line(q, q + d);
      break;
    case 4: line(p + d, q - d); break;
    case 5: line(p - d, q + d); break;
    default: break;
  }
}

// Takes the codes of major_tick, except that 4 and 5 fall back to the short ticks of 1 and 3, so
// lines across the frame mark major ticks only.
void Drawing::minor_tick(int code, const DPoint2& p, const DPoint2& q, double dx, double dy) {
  const DPoint2 d{dx, dy};
  switch (code) {
    case 0: line(p, p + d); break;
    case 1:
    case 4:
      line(p, p + d);
      line(q, q - d);
      break;
    case 2: line(p, p - d); break;
    case 3:
    case 5:
      line(p, p - d);
      line(q, q + d);
      break;
    default: break;
  }
}
