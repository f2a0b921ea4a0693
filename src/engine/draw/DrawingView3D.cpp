// The 3D box and view of a drawing: box set-up with log axes and equal scaling, the view
// transform of a viewpoint, the projected primitives, the labelled box and the rotation icon.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/BString.h"
#include "base/RTException.h"
#include "draw/Drawing.h"
#include "draw/Palette.h"

namespace {

// Corner k (1..8) of a box: 1 (min, min, min), 2 (max, min, min), 3 (max, max, min),
// 4 (min, max, min), 5..8 the same at the maximum z.
DPoint3 corner_of(int k, double x0, double y0, double z0, double x1, double y1, double z1) {
  const int i = (k - 1) % 4;
  return {i == 1 || i == 2 ? x1 : x0, i >= 2 ? y1 : y0, k > 4 ? z1 : z0};
}

constexpr int box_edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

// The labelled edges by nearest corner: a, b, c, align, and whether the value at a is the
// maximum (the value at b is then the minimum, and the other way round).
struct BoxAxisRow {
  int a, b, c, align, a_is_max;
};
// Row 0 stays empty because corners count from 1; the columns are x, y and z. No edge in a row
// touches that row's corner, so box_edge never leaves out an edge that gets labels.
constexpr BoxAxisRow box_axes[9][3] = {
    {},
    {{4, 3, 8, 1, 0}, {3, 2, 7, 0, 1}, {8, 4, 7, 1, 1}},
    {{4, 3, 8, 0, 0}, {1, 4, 5, 1, 0}, {5, 1, 8, 1, 1}},
    {{2, 1, 6, 1, 1}, {1, 4, 5, 0, 0}, {6, 2, 5, 1, 1}},
    {{2, 1, 6, 0, 1}, {3, 2, 7, 1, 1}, {7, 3, 6, 1, 1}},
    {{1, 2, 4, 0, 0}, {4, 1, 3, 1, 1}, {8, 4, 7, 1, 1}},
    {{1, 2, 4, 1, 0}, {2, 3, 1, 0, 0}, {5, 1, 8, 1, 1}},
    {{3, 4, 2, 0, 1}, {2, 3, 1, 1, 0}, {6, 2, 5, 1, 1}},
    {{3, 4, 2, 1, 1}, {4, 1, 3, 0, 1}, {7, 3, 6, 1, 1}},
};

double log_if(bool on, double v) { return on ? std::log(v) : v; }

}  // namespace

// c widens the box about its centre: a range of 0 to 1 with c = 1.1 puts the scaled corners at
// -0.05 and 1.05, while data_corners stay at 0 and 1.
void Drawing::set_box3d(const Bounds& box, int flags, bool equal_xy, bool equal_z, float, float c) {
  box3d = box;
  // An axis stays linear when its minimum is zero or negative, where no finite logarithm exists.
  log3_x = (flags & 1) && box3d.xmin > 0;
  log3_y = (flags & 2) && box3d.ymin > 0;
  log3_z = (flags & 4) && box3d.zmin > 0;
  box3d.xmin = log_if(log3_x, box3d.xmin);
  box3d.xmax = log_if(log3_x, box3d.xmax);
  box3d.ymin = log_if(log3_y, box3d.ymin);
  box3d.ymax = log_if(log3_y, box3d.ymax);
  box3d.zmin = log_if(log3_z, box3d.zmin);
  box3d.zmax = log_if(log3_z, box3d.zmax);
  box3d.update();
  margin3 = c;
  const double r = c / 2.0;
  const DPoint3 range = box3d.range, ctr = box3d.centre;
  scale3_x = range.x;
  scale3_y = range.y;
  scale3_z = range.z;
  auto refuse = [](const char* axis, double lo, double hi) {
    char text[255];
    snprintf(text, sizeof text, "BAD %s-Coordinate Range(%g,%g) in 3D Plot", axis, lo, hi);
    trap(text);
  };
  // The negated test also catches a NaN range. A flat z range is not refused but widened below.
  if (!(range.x > 0)) refuse("X", box3d.xmin, box3d.xmax);
  if (!(range.y > 0)) refuse("Y", box3d.ymin, box3d.ymax);
  const double sx0 = ctr.x - r * range.x, sx1 = ctr.x + r * range.x;
  const double sy0 = ctr.y - r * range.y, sy1 = ctr.y + r * range.y;
  double sz0, sz1;
  // Without some height, set_view3d would divide by a zero scale3_z. Ranges of 10 and 4 in x and y
  // give u = 0.01 and scale3_z = 0.02.
  if (range.z <= 1e-37) {
    const double u = 0.001 * std::max(range.x, range.y);
    sz0 = ctr.z - u;
    sz1 = ctr.z + u;
    scale3_z = 2 * u;
  } else {
    sz0 = ctr.z - r * range.z;
    sz1 = ctr.z + r * range.z;
  }
  // A larger scale shrinks an axis: ranges 4 and 2 both get scale 4, so y fills half the length of
  // x. A log and a linear axis share no unit and keep their own scales.
  if (equal_xy && log3_x == log3_y) scale3_x = scale3_y = std::max(scale3_x, scale3_y);
  diagonal3 = equal_z;
  if (equal_z && log3_x == log3_z) {
    if (scale3_x > scale3_z)
      scale3_z = scale3_x;
    else
      scale3_x = scale3_y = scale3_z;
  }
  const double limits[6] = {box3d.xmin, box3d.ymin, box3d.zmin, box3d.xmax, box3d.ymax, box3d.zmax};
  std::copy(limits, limits + 6, box3_limits);
  // L is the largest scaled distance of a corner from the centre, which turning the box does not
  // change, so the window need not follow the viewpoint. A unit cube with c = 1.1 gives L of about
  // 0.953 and a window half-width of about 1.048.
  double L = 0;
  for (int k = 1; k <= 8; ++k) {
    data_corners[k] = corner_of(k, box3d.xmin, box3d.ymin, box3d.zmin, box3d.xmax, box3d.ymax, box3d.zmax);
    scaled_corners[k] = corner_of(k, sx0, sy0, sz0, sx1, sy1, sz1);
    const DPoint3& s = scaled_corners[k];
    const double qx = (s.x - ctr.x) / scale3_x, qy = (s.y - ctr.y) / scale3_y, qz = (s.z - ctr.z) / scale3_z;
    L = std::max(L, std::sqrt(qx * qx + qy * qy + qz * qz));
  }
  data_box = frame_box = {-L * c, -L * c, L * c, L * c};
}

// Needs the centre and scales from set_box3d. FaceList::draw takes the eye from v after this call,
// once both steps have worked on it.
void Drawing::set_view3d(Viewpoint& v) {
  v.angles_from_eye(box3d);
  v.eye_from_angles(box3d, diagonal3 != 0);
  view3.identity();
  view3.translate(box3d.centre.x, box3d.centre.y, box3d.centre.z);
  view3.scale(1 / scale3_x, 1 / scale3_y, 1 / scale3_z);
  view3.rotate_z(v.phi + M_PI / 2);
  view3.rotate_x(v.theta - M_PI / 2);
  view3.set_perspective(v.distance, 0);
  // Repeats the two turns of view3 without its centring, scaling and perspective, so it turns
  // directions only. The angles in both must stay the same.
  rotation3.identity();
  rotation3.rotate_z(v.phi + M_PI / 2);
  rotation3.rotate_x(v.theta - M_PI / 2);
}

// p is in box units, so already a logarithm on a log axis. A smaller depth is nearer: draw_box3d
// picks its nearest corner that way.
DPoint2 Drawing::project3d(const DPoint3& p, double* depth) const {
  DPoint2 q;
  const double d = view3.project(q, p);
  if (depth) *depth = d;
  return q;
}

SPoint Drawing::project_unit(const DPoint3& p) const { return to_unit(project3d(p)); }

// Bits 1, 2 and 4 select x, y and z as in set_box3d, but without its test: p must be positive on
// each selected axis.
SPoint Drawing::project_unit_log(const DPoint3& p, int flags) const {
  const DPoint3 q{(flags & 1) ? std::log(p.x) : p.x, (flags & 2) ? std::log(p.y) : p.y,
                  (flags & 4) ? std::log(p.z) : p.z};
  return project_unit(q);
}

void Drawing::move3d_log(const DPoint3& p, int flags) {
  const SPoint u = project_unit_log(p, flags);
  current_list->put_move(u.x, u.y);
}

void Drawing::draw3d_log(const DPoint3& p, int flags) {
  const SPoint u = project_unit_log(p, flags);
  current_list->put_draw(u.x, u.y);
}

void Drawing::line3d_log(const DPoint3& a, const DPoint3& b, int flags) {
  const SPoint u = project_unit_log(a, flags), w = project_unit_log(b, flags);
  current_list->put_line(u.x, u.y, w.x, w.y);
}

void Drawing::rect3d_op(int op, const DPoint3& a, const DPoint3& b) {
  const SPoint u = project_unit(a), w = project_unit(b);
  current_list->put_box(op, u.x, u.y, w.x, w.y);
}

void Drawing::polyline3d(const DPoint3Vector& points) {
  // An empty list draws nothing (there is no first point to move to).
  if (points.length < 1) return;
  move3d(points[1]);
  for (int i = 2; i <= points.length; ++i) draw3d(points[i]);
}

// x sets the number of points. Extra values in y or z are ignored, but a shorter y or z drops the
// whole line.
void Drawing::polyline3d_xyz(const DVector& x, const DVector& y, const DVector& z) {
  if (x.length < 2 || y.length < x.length || z.length < x.length) return;
  move3d_xyz(x[1], y[1], z[1]);
  for (int i = 2; i <= x.length; ++i) draw3d_xyz(x[i], y[i], z[i]);
}

void Drawing::polyline3d_xy_z(const DVector& x, const DVector& y, double z) {
  if (x.length < 2 || y.length < x.length) return;
  move3d_xyz(x[1], y[1], z);
  for (int i = 2; i <= x.length; ++i) draw3d_xyz(x[i], y[i], z);
}

void Drawing::polyline3d_points_z(const DPoint2Vector& points, double z) {
  if (points.length < 1) return;
  move3d_xyz(points[1].x, points[1].y, z);
  for (int i = 2; i <= points.length; ++i) draw3d_xyz(points[i].x, points[i].y, z);
}

void Drawing::text3d(const DPoint3& p, const char* s) {
  if (!s || !*s) return;
  move3d(p);
  text(s);
}

// Starts at p, a point on the arc and not its centre, and adds steps along the tangent at each
// step's middle angle. sweep must be finite and not zero, which both callers check, as it is
// divided by its own step. A negative sweep turns the other way through the sign of d.
template <class Next>
void Drawing::arc3d_points(const DPoint2& p, double rx, double ry, double a0, double sweep, Next next) {
  // Steps are about 10 degrees at most, with about five for a short arc: sweep 0.5 gives h = 0.1
  // and 5 steps, a quarter turn of 1.5708 gives 9.
  const double h = std::fabs(sweep) / 5 > 0.17453 ? 0.17453 : sweep / 5;
  const int n = static_cast<int>(std::min(std::fabs(sweep / h), 1e7));
  const double d = sweep / n;
  const double sd = std::sin(d), cd = std::cos(d);
  double sm = std::sin(a0 + d / 2), cm = std::cos(a0 + d / 2);
  DPoint2 q = p;
  for (int i = 0; i < n; ++i) {
    const DPoint2 from = q;
    q = {q.x - rx * sm * d, q.y + ry * cm * d};
    next(from, q);
    // The angle sum rule advances sine and cosine without new sin and cos calls. s is held aside
    // because the next line still needs the old sine.
    const double s = sm * cd + cm * sd;
    cm = cm * cd - sm * sd;
    sm = s;
  }
}

void Drawing::arc3d(const DPoint2& p, double z, double rx, double ry, double a0, double sweep) {
  if (rx == 0 || ry == 0 || sweep == 0 || !std::isfinite(sweep)) return;
  move3d_xyz(p.x, p.y, z);
  arc3d_points(p, rx, ry, a0, sweep, [&](const DPoint2&, const DPoint2& q) { draw3d_xyz(q.x, q.y, z); });
}

void Drawing::arc3d_clipped(const DPoint2& p, const DRect2& box, double z, double rx, double ry, double a0,
                            double sweep) {
  if (rx == 0 || ry == 0 || sweep == 0 || !std::isfinite(sweep)) return;
  // Each step is clipped and drawn as a line of its own, since the arc may leave the box and come
  // back. Bit 4 marks a step with nothing to draw.
  arc3d_points(p, rx, ry, a0, sweep, [&](const DPoint2& a, const DPoint2& b) {
    DPoint2 ca, cb;
    if (box.clip(ca, cb, a, b) & 4) return;
    line3d_z(ca, cb, z);
  });
}

// Leaves out the three edges that meet at the nearest corner n, which would otherwise run across
// the front of the picture.
void Drawing::box_edge(int i, int j, int n) {
  if (i == n || j == n) return;
  line(projected_corners[i], projected_corners[j]);
}

void Drawing::box_axis(int a, int b, int c, bool align, const char* name, double va, double vb, bool no_values) {
  const PlotStyle s = style ? *style : PlotStyle{};
  const DPoint3 A = scaled_corners[a], B = scaled_corners[b], C = scaled_corners[c];
  const DPoint2 pa = projected_corners[a], pb = projected_corners[b];
  const int angle = static_cast<int>(std::atan2(pb.y - pa.y, pb.x - pa.x) * 180 / M_PI);
  // C is a neighbour of A across the labelled edge, so A - C points out of the box. A twentieth of
  // it serves as tick and as text distance.
  const DPoint3 off = 0.05 * (A - C);
  if (name) {
    text_font(static_cast<int>(s.title_size), s.font_style, angle);
    text_align(0.5f, 1.0f);
    text_at(project3d(0.5 * (A + B) + off), name);
  }
  if (no_values) return;
  text_font(static_cast<int>(s.label_size) + 5, s.font_style, 0);
  const float h = align ? 1.0f : 0.0f;
  // The corners stand outside the data by the margin, so the values go a little way in: margin 1.1
  // gives K = 0.05, with ticks at 5% and 95% of the edge.
  const double K = 0.5 * (margin3 - 1);
  auto value_at = [&](const DPoint3& P, double v) {
    BString text;
    format_significant(text, 6, true, false, v);
    text_align(h, 0.5f);
    text_at(project3d(P + off), text.c_str());
    line(project3d(P), project3d(P + off));
  };
  value_at(A + K * (B - A), va);
  value_at(A + (1 - K) * (B - A), vb);
}

// The printed limits come from box, the geometry from set_box3d and set_view3d, which must have
// run. A log axis can thus be labelled with plain values.
void Drawing::draw_box3d(const Bounds& box, const char* x_name, const char* y_name, const char* z_name,
                         bool no_values) {
  const PlotStyle s = style ? *style : PlotStyle{};
  pen_color(s.axis_colour);
  int n = 1;
  double nearest = 1e300;
  for (int k = 1; k <= 8; ++k) {
    double depth;
    projected_corners[k] = project3d(scaled_corners[k], &depth);
    // The strict comparison keeps the lower corner number when two are equally near.
    if (depth < nearest) {
      nearest = depth;
      n = k;
    }
  }
  for (const auto& e : box_edges) box_edge(e[0], e[1], n);
  text_color(s.text_colour, 0);
  const double lows[3] = {box.xmin, box.ymin, box.zmin}, highs[3] = {box.xmax, box.ymax, box.zmax};
  const char* names[3] = {x_name, y_name, z_name};
  for (int axis = 0; axis < 3; ++axis) {
    const BoxAxisRow& r = box_axes[n][axis];
    const double va = r.a_is_max ? highs[axis] : lows[axis], vb = r.a_is_max ? lows[axis] : highs[axis];
    box_axis(r.a, r.b, r.c, r.align != 0, names[axis], va, vb, no_values);
  }
}

// Replaces the drawing's box, window and view by those of a unit cube, so a later 3D picture on it
// needs its own set-up again.
void Drawing::draw_orientation_icon(double distance, double azimuth, double elevation) {
  Bounds cube;
  cube.xmin = cube.ymin = cube.zmin = 0;
  cube.xmax = cube.ymax = cube.zmax = 1;
  cube.update();
  diagonal3 = 0;
  set_box3d(cube, 0, true, false, 0, 1.1f);
  set_window(frame_box, false);
  Viewpoint v;
  v.init();
  v.distance = distance;
  v.phi = azimuth;
  v.theta = elevation;
  set_view3d(v);
  const Palette& pal = process_palette();
  auto path = [&](std::initializer_list<DPoint3> points) {
    DPoint3Vector p;
    for (const DPoint3& q : points) p.push(q);
    polyline3d(p);
  };
  pen_color(pal.gray75);
  // One stroke covers nine cube edges, one of them twice; the three edges at the origin are left
  // to the arrows.
  path({{0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
        {1, 1, 0}});
  pen_color(pal.black);
  path({{0, 0, 0}, {1, 0, 0}, {1, -0.05, 0}, {1.15, 0.025, 0}, {1, 0.1, 0}, {1, 0.05, 0}, {0.05, 0.05, 0}});
  path({{0, 0, 0}, {0, 1, 0}, {-0.05, 1, 0}, {0.025, 1.15, 0}, {0.1, 1, 0}, {0.05, 1, 0}, {0.05, 0.05, 0}});
  pen_color(pal.blue);
  path({{0, 0, 0}, {0, 0, 1}, {-0.035, -0.035, 1}, {0.018, 0.018, 1.15}, {0.07, 0.07, 1}, {0.035, 0.035, 1},
        {0, 0.035, 0.035}});
  pen_color(pal.red);
  for (const DPoint3& q : {DPoint3{0, 0, 0}, DPoint3{1, 0, 0}, DPoint3{1, 1, 0}, DPoint3{0, 1, 0}})
    line3d({0.5, 0.5, 1}, q);
}

// The icon takes azimuth before elevation, so the angles change places in the call. List 1 must be
// selected before the icon draws.
void Drawing::view_preview(double distance, double polar, double azimuth, bool radians) {
  const double k = radians ? 1.0 : M_PI / 180;
  select_list(1);
  draw_orientation_icon(distance, azimuth * k, polar * k);
}
