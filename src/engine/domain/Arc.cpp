// Arc record construction (three points, radius, centre and sweep) and its angles.
#include "domain/Arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/TraceGuard.h"
#include "domain/Tolerances.h"
#include "problem/FrontEnd.h"
#include "vector/BVector.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;
}

// The two turn factors default to 1 and 0, and about_center also leaves tilted at 0 when the tilt
// is zero, so skipping the turn then gives the same point.
DPoint2 Arc::frame_of(const DPoint3& p) const {
  double qx = p.x - centre.x, qy = p.y - centre.y;
  if (tilted) {
    const double u = qx * tilt_cos + qy * tilt_sin;
    qy = qy * tilt_cos - qx * tilt_sin;
    qx = u;
  }
  return {qx, qy};
}

// Dividing by the radii before atan2 gives the ellipse's parameter angle rather than the geometric
// direction, which is what point_at_angle expects back. Centre, tilt and radii must therefore be
// set first.
double Arc::angle_of(const DPoint3& p) const {
  const DPoint2 q = frame_of(p);
  double a = std::atan2(q.y / radii.y, q.x / radii.x);
  if (a < 0) a += two_pi;
  return a;
}

// With start_angle 1 and a positive sweep, t = 0.5 gives -0.5 and comes out as about 5.78; with a
// negative sweep it gives 0.5. Only the sign of sweep is used, not its size.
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

// Example: a start at 350 degrees and an end at 10 give -340, which becomes +20. An exact half
// turn keeps the sign of the plain difference. It calls angle_of, so the constructions fill in
// centre and radii before calling it.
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
  // f is zero for collinear points, including coinciding ones, and divides cx below. This return
  // leaves centre, radii and angles as they were, so ambiguous has to be checked before using
  // them.
  if (f == 0) {
    ambiguous = 1;
    return arc_circle;
  }
  const double cx = ((y1 - y3) * (y3 - y2) * (y2 - y1) + (x3 + x2) * (x2 - x3) * (y2 - y1) -
                     (x2 + x1) * (x1 - x2) * (y3 - y2)) /
                    (2 * f);
  // Takes the perpendicular bisector of the chord with the larger y difference. A horizontal chord
  // would divide by zero here, and both cannot be horizontal because f would then be zero.
  const double cy = std::fabs(y2 - y1) > std::fabs(y3 - y2)
                        ? (y1 + y2 - (x1 - x2) * (x2 + x1 - 2 * cx) / (y2 - y1)) / 2
                        : (y3 + y2 - (x2 - x3) * (x3 + x2 - 2 * cx) / (y3 - y2)) / 2;
  centre = {cx, cy, 0};
  const double r = std::hypot(x1 - cx, y1 - cy);
  radii.x = radii.y = r;
  set_angles(s, e);
  return arc_circle;
}

// The centre lies on the chord's perpendicular bisector, g half chords from the midpoint. For s =
// (0,0), e = (6,0) and R = 5, g is sqrt(25/9 - 1) = 4/3 and the centre is (3,4); R = -5 puts it at
// (3,-4).
int Arc::by_radius(const DPoint3& s, const DPoint3& e, double R, const Tolerances& tol,
                   const TextLoc& where) {
  TRACE_ROUTINE("Arc::by_radius");
  const double mx = (s.x + e.x) / 2, my = (s.y + e.y) / 2;
  const double hx = mx - s.x, hy = my - s.y;
  // Coinciding joints give no chord direction, and the division by its squared half length would
  // fail.
  if (hx == 0 && hy == 0) {
    ambiguous = 1;
    return arc_circle;
  }
  double g = R * R / (hx * hx + hy * hy) - 1;
  // A radius shorter than the half chord is the statement's fault: report it there.
  if (g < -2 * tol.fuzz) Parse_Error(where, radius_too_small);
  // A half circle can leave g slightly below zero through rounding; fabs keeps the root from
  // becoming NaN.
  g = std::sqrt(std::fabs(g));
  centre = R > 0 ? DPoint3{mx - g * hy, my + g * hx, 0} : DPoint3{mx + g * hy, my - g * hx, 0};
  radii.x = radii.y = std::fabs(R);
  set_angles(s, e);
  return arc_circle;
}

// Does not go through set_angles, which would reduce the sweep to the shorter way: three quarters
// of a turn stays three quarters here.
int Arc::sweep_about(const DPoint3& s, const DPoint3& c, double sweep_angle) {
  centre = {c.x, c.y, 0};
  radii.x = radii.y = std::hypot(s.x - c.x, s.y - c.y);
  start_angle = std::atan2(s.y - c.y, s.x - c.x);
  if (start_angle < 0) start_angle += two_pi;
  sweep = sweep_angle;
  return arc_circle;
}

int Arc::about_center(const DPoint3& s, const DPoint3& e, const DPoint3& c, double tilt,
                      const TextLoc& where) {
  TRACE_ROUTINE("Arc::about_center");
  centre = {c.x, c.y, 0};
  tilt_angle = tilt * std::numbers::pi / 180;
  double a1 = s.x - c.x, b1 = s.y - c.y, a2 = e.x - c.x, b2 = e.y - c.y;
  if (tilt_angle != 0) {
    tilted = 1;
    tilt_cos = std::cos(tilt_angle);
    tilt_sin = std::sin(tilt_angle);
    // Both new x values are computed before a1 and a2 are overwritten, because the b lines still
    // need the old ones.
    const double u1 = a1 * tilt_cos + b1 * tilt_sin, u2 = a2 * tilt_cos + b2 * tilt_sin;
    b1 = b1 * tilt_cos - a1 * tilt_sin;
    b2 = b2 * tilt_cos - a2 * tilt_sin;
    a1 = u1;
    a2 = u2;
  }
  const double d1 = a1 * a1 + b1 * b1, d2 = a2 * a2 + b2 * b2;
  // Joints equidistant from the centre: a circle, whatever the tilt.
  if (std::fabs(d1 - d2) <= 1e-8 * (d1 + d2)) {
    radii.x = radii.y = std::sqrt(d2);
    set_angles(s, e);
    return arc_circle;
  }
  const double A1 = a1 * a1, B1 = b1 * b1, A2 = a2 * a2, B2 = b2 * b2;
  // Equal squares on one axis would make a divisor below zero. The radii and angles stay unset and
  // the flag reports it.
  if (B1 == B2 || A1 == A2) {
    ambiguous = 1;
    return arc_ellipse;
  }
  // Solves A/rx2 + B/ry2 = 1 for both joints. Joints (2,0) and (0,1) about the origin give rx2 = 4
  // and ry2 = 1.
  const double ry2 = std::fabs((A2 * B1 - B2 * A1) / (A2 - A1));
  const double rx2 = std::fabs((A2 * B1 - B2 * A1) / (B1 - B2));
  radii.x = std::sqrt(rx2);
  radii.y = std::sqrt(ry2);
  set_angles(s, e);
  // The fabs above hides a negative square, as when the joints fit a hyperbola, so the joints are
  // put back into the equation. Offsets (1,1) and (2,3) give rx2 = 5/8 and ry2 = 5/3, with sums
  // 2.2 and 11.8, and are refused.
  if (std::fabs((A1 / rx2 + B1 / ry2) - (A2 / rx2 + B2 / ry2)) > 1e-8) Parse_Error(where, no_ellipse);
  return arc_ellipse;
}

double Arc::arc_angle(const DPoint3& p) const {
  double a = angle_of(p) - start_angle;
  if (a > std::numbers::pi)
    a -= two_pi;
  else if (a < -std::numbers::pi)
    a += two_pi;
  return a;
}

// Tests the angle only, so a point off the curve but in the right direction also counts. With a
// negative tol neither joint test can succeed, and the result is 0 or 3.
int Arc::locate(const DPoint3& p, double tol) const {
  const double c = arc_angle(p);
  const double g = std::fabs(sweep), x = tol * g;
  // Flipping the sign for a clockwise arc lets f grow from 0 at the start to g at the end either
  // way.
  double f = sweep < 0 ? -c : c;
  // An arc sweeping beyond a half turn holds points whose reduced angle lies behind the
  // start: count those a full turn further on.
  if (g > std::numbers::pi && f < -x && f + two_pi <= g + x) f += two_pi;
  if (f < -x || f > g + x) return 0;
  if (std::fabs(c) <= x) return 1;
  if (std::fabs(f - g) <= x) return 2;
  return 3;
}

namespace {
// Three-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double gl_node[3] = {-0.7745966692, 0, 0.7745966692};
// The weights add up to 2, the length of [-1, 1], hence the factor w / 2 in ellipse_length.
constexpr double gl_weight[3] = {0.5555555556, 0.8888888888, 0.5555555556};
// Longest panel of the composite rule: one three-point panel over a half ellipse of axis
// ratio 2 errs by about a percent; panels of pi/64 keep axis ratios up to 5 within 1e-10.
constexpr double max_panel = std::numbers::pi / 64;
}  // namespace

// Integrates the speed of the parameter point; the tilt is left out since turning keeps lengths. A
// quarter turn takes 32 panels. The sign of theta travels in w and so reaches the result.
double Arc::ellipse_length(double theta) const {
  if (theta == 0) return 0;
  const int panels = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / max_panel)));
  const double w = theta / panels;
  double sum = 0;
  for (int k = 0; k < panels; ++k) {
    const double mid = start_angle + (k + 0.5) * w;
    double panel = 0;
    for (int i = 0; i < 3; ++i) {
      const double t = mid + gl_node[i] * w / 2;
      const double a = radii.x * std::sin(t), b = radii.y * std::cos(t);
      panel += gl_weight[i] * std::sqrt(a * a + b * b);
    }
    sum += panel;
  }
  return w / 2 * sum;
}

double Arc::ellipse_angle(double L) const {
  TRACE_ROUTINE("Arc::ellipse_angle");
  // The speed never exceeds the larger radius, so this first guess does not overshoot the wanted
  // angle. On a circle it is already the answer.
  double theta = L / std::max(radii.x, radii.y);
  // Newton on the quadrature; its derivative is the speed at the end angle.
  for (int k = 0; k < 100; ++k) {
    const double t = start_angle + theta;
    const double a = radii.x * std::sin(t), b = radii.y * std::cos(t);
    const double speed = std::sqrt(a * a + b * b);
    // Written as a negated test so that NaN stops the loop as well as zero.
    if (!(speed > 0)) break;
    const double change = -(ellipse_length(theta) - L) / speed;
    theta += change;
    if (std::fabs(change) < 1e-6) break;
  }
  return theta;
}

// With radii 2 and 1 it gives 0.5 at the end of the long axis and 4 at the end of the short one.
double Arc::radius_at(const DPoint3& p) const {
  const DPoint2 f = frame_of(p);
  const double a = f.x, b = f.y;
  const double k = (radii.y / radii.x) * (radii.y / radii.x);
  const double q = k * k * a * a + b * b;
  return std::pow(q, 1.5) / (k * b * b + k * k * a * a);
}

// tx and ty are the angles where the derivative of x or y vanishes; the opposite extreme is half a
// turn on. The arc's joints are not added here, so box must already hold them to bound the whole
// arc.
void Arc::bound_box(double* box) const {
  const double tx = std::atan2(-radii.y * tilt_sin, radii.x * tilt_cos);
  const double ty = std::atan2(radii.y * tilt_cos, radii.x * tilt_sin);
  for (double t : {tx, tx + std::numbers::pi, ty, ty + std::numbers::pi}) {
    const DPoint3 e = point_at_angle(t);
    if (locate(e, 0) == 0) continue;
    box[0] = std::min(box[0], e.x);
    box[1] = std::min(box[1], e.y);
    box[3] = std::max(box[3], e.x);
    box[4] = std::max(box[4], e.y);
  }
}

int Arc::ray_hit(const DPoint3& p, BVector& marks, double x, int start_joint, int end_joint,
                 const DPoint3& start_pos, const DPoint3& end_pos) const {
  const DPoint3 q{x, p.y, 0};
  const int where = locate(q, 1e-6);
  if (where == 0) return -1;
  if (x == p.x) return 0;
  // Compares p with the joint's own position, not with the computed x, so that two edges sharing
  // the joint decide alike. The first one to count it sets the mark and the second gets -1. Marks
  // are only set here, so each new point needs them cleared.
  auto at_joint = [&](int joint, const DPoint3& pos) {
    if (p.x < pos.x) return -1;
    if (p.x == pos.x) return 0;
    if (joint >= 1 && joint <= marks.length) {
      if (marks[joint]) return -1;
      marks[joint] = 1;
    }
    return 1;
  };
  if (where == 1) return at_joint(start_joint, start_pos);
  if (where == 2) return at_joint(end_joint, end_pos);
  return x < p.x ? 1 : -1;
}
