// Arc record construction (three points, radius, centre and sweep) and its angles.
#include "domain/Arc.h"

#include <cmath>
#include <numbers>

#include "base/TraceGuard.h"
#include "domain/Tolerances.h"
#include "problem/FrontEnd.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;
}

double Arc::angle_of(const DPoint3& p) const {
  double qx = p.x - centre.x, qy = p.y - centre.y;
  if (tilted) {
    const double rx = qx * tilt_cos + qy * tilt_sin;
    qy = qy * tilt_cos - qx * tilt_sin;
    qx = rx;
  }
  double a = std::atan2(qy / radii.y, qx / radii.x);
  if (a < 0) a += two_pi;
  return a;
}

double Arc::swept_to(double t) const {
  double f = sweep < 0 ? start_angle - t : t - start_angle;
  f = std::fmod(f, two_pi);
  if (f < 0) f += two_pi;
  return f;
}

DPoint3 Arc::point_at_angle(double t) const {
  const double a = radii.x * std::cos(t), b = radii.y * std::sin(t);
  return {centre.x + a * tilt_cos - b * tilt_sin, centre.y + a * tilt_sin + b * tilt_cos,
          centre.z};
}

void Arc::set_angles(const DPoint3& s, const DPoint3& e) {
  start_angle = angle_of(s);
  sweep = angle_of(e) - start_angle;
  if (sweep > std::numbers::pi)
    sweep -= two_pi;
  else if (sweep < -std::numbers::pi)
    sweep += two_pi;
}

int Arc::through_points(const DPoint3& s, const DPoint3& e, const DPoint3& t) {
  TRACE_ROUTINE("Arc::through_points");
  const double x1 = s.x, y1 = s.y, x2 = e.x, y2 = e.y, x3 = t.x, y3 = t.y;
  const double f = (y2 - y1) * (x2 - x3) - (y3 - y2) * (x1 - x2);
  if (f == 0) {
    ambiguous = 1;
    return arc_circle;
  }
  const double cx = ((y1 - y3) * (y3 - y2) * (y2 - y1) + (x3 + x2) * (x2 - x3) * (y2 - y1) -
                     (x2 + x1) * (x1 - x2) * (y3 - y2)) /
                    (2 * f);
  const double cy = std::fabs(y2 - y1) > std::fabs(y3 - y2)
                        ? (y1 + y2 - (x1 - x2) * (x2 + x1 - 2 * cx) / (y2 - y1)) / 2
                        : (y3 + y2 - (x2 - x3) * (x3 + x2 - 2 * cx) / (y3 - y2)) / 2;
  centre = {cx, cy, 0};
  const double r = std::hypot(x1 - cx, y1 - cy);
  radii.x = radii.y = r;
  set_angles(s, e);
  return arc_circle;
}

int Arc::by_radius(const DPoint3& s, const DPoint3& e, double R, const Tolerances& tol,
                   const TextLoc& where) {
  TRACE_ROUTINE("Arc::by_radius");
  const double mx = (s.x + e.x) / 2, my = (s.y + e.y) / 2;
  const double hx = mx - s.x, hy = my - s.y;
  if (hx == 0 && hy == 0) {
    ambiguous = 1;
    return arc_circle;
  }
  double g = R * R / (hx * hx + hy * hy) - 1;
  // A radius shorter than the half chord is the statement's fault: report it there.
  if (g < -2 * tol.fuzz) Parse_Error(where, radius_too_small);
  g = std::sqrt(std::fabs(g));
  centre = R > 0 ? DPoint3{mx - g * hy, my + g * hx, 0} : DPoint3{mx + g * hy, my - g * hx, 0};
  radii.x = radii.y = std::fabs(R);
  set_angles(s, e);
  return arc_circle;
}

int Arc::sweep_about(const DPoint3& s, const DPoint3& c, double sweep_angle) {
  centre = {c.x, c.y, 0};
  radii.x = radii.y = std::hypot(s.x - c.x, s.y - c.y);
  start_angle = std::atan2(s.y - c.y, s.x - c.x);
  if (start_angle < 0) start_angle += two_pi;
  sweep = sweep_angle;
  return arc_circle;
}
