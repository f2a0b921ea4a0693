// Edge curve geometry by curve type: projection onto the curve, points at arc lengths, arc
// lengths at points, feature-table lookups, distances, curvature and the bounding box.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "geometry/DPoint.h"
#include "problem/FrontEnd.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;
constexpr double largest_radius = static_cast<double>(1e37f);

// The plane length of (a, b); the distance queries run in the feature build's inner loops,
// where the library's hypot costs several times this.
inline double plane(double a, double b) { return std::sqrt(a * a + b * b); }

// Rotates (a, b) by the angle with cosine c and sine s.
void turn(double& a, double& b, double c, double s) {
  const double u = a * c - b * s;
  b = a * s + b * c;
  a = u;
}

}  // namespace

// The projection, arc length and distance queries run for every table point against every
// edge in the feature build; they carry no trace entry of their own.
void Edge::project_to_curve(DPoint3& p) const {
  switch (type) {
    case line_edge: {
      const double nx = line[0], ny = line[1], c = line[2];
      const double d = p.x * ny - p.y * nx;
      p.x = d * ny - nx * c;
      p.y = -ny * c - d * nx;
      return;
    }
    case arc_edge: {
      const double dx = p.x - arc.centre.x, dy = p.y - arc.centre.y;
      const double r = plane(dx, dy);
      if (r > 0) {
        p.x = arc.centre.x + arc.radii.x * dx / r;
        p.y = arc.centre.y + arc.radii.x * dy / r;
      }
      return;
    }
    case erc_edge: {
      DPoint2 q = arc.frame_of(p);
      const double k = std::sqrt(q.x * q.x / (arc.radii.x * arc.radii.x) +
                                 q.y * q.y / (arc.radii.y * arc.radii.y));
      if (!(k > 0)) return;
      q.x /= k;
      q.y /= k;
      if (arc.tilted) turn(q.x, q.y, arc.tilt_cos, arc.tilt_sin);
      p.x = arc.centre.x + q.x;
      p.y = arc.centre.y + q.y;
      return;
    }
    case cubic_edge: {
      DPoint2 q{p.x, p.y};
      spline.project(q);
      p.x = q.x;
      p.y = q.y;
      return;
    }
    case implicit_edge:
      implicit.trace.push_to_curve(p.x, p.y);
      return;
    default:
      Exec_Error(illegal_curve_type);
  }
}

DPoint3 Edge::point_at_length(double s) const {
  TRACE_ROUTINE("Edge::point_at_length");
  const DPoint3& p = (*joints)[start].position;
  switch (type) {
    case line_edge: {
      // Along the direction of travel, between the joint positions (z too, for 3D use). The
      // length is measured in the plane, as length_at measures it: on a surface the joints'
      // heights are set one edge at a time, so a 3D distance would mix in a height one joint
      // has and the other not yet. Only a segment without plane extent uses its 3D length.
      const DPoint3& q = (*joints)[end].position;
      const double flat = plane(q.x - p.x, q.y - p.y);
      const double L = flat > 0 ? flat : DPoint::distance(q, p);
      const double w = L > 0 ? std::clamp(s, 0.0, L) / L : 0;
      return {p.x + w * (q.x - p.x), p.y + w * (q.y - p.y), p.z + w * (q.z - p.z)};
    }
    case arc_edge: {
      s = std::clamp(s, 0.0, std::max(length, 0.0));
      // The start joint turned about the centre by s / rx in the sweep direction, then put
      // back on the circle.
      const double a = arc.sweep < 0 ? -s / arc.radii.x : s / arc.radii.x;
      double dx = p.x - arc.centre.x, dy = p.y - arc.centre.y;
      turn(dx, dy, std::cos(a), std::sin(a));
      DPoint3 out{arc.centre.x + dx, arc.centre.y + dy, p.z};
      project_to_curve(out);
      return out;
    }
    case erc_edge: {
      s = std::clamp(s, 0.0, std::max(length, 0.0));
      const double t = arc.start_angle + arc.ellipse_angle(arc.sweep < 0 ? -s : s);
      DPoint3 out = arc.point_at_angle(t);
      out.z = p.z;
      project_to_curve(out);
      return out;
    }
    case cubic_edge: {
      const DPoint2 q = spline.point_at(s);
      return {q.x, q.y, p.z};
    }
    case implicit_edge: {
      DPoint2 q;
      implicit.trace.find(q, s);
      return {q.x, q.y, p.z};
    }
    default:
      Exec_Error(bad_curve_type);
  }
}

void Edge::point_at_length3(DPoint3& out, double s) const {
  TRACE_ROUTINE("Edge::point_at_length3");
  if (type == vline_edge) {
    out = vline_start;
    // Only a truly vertical segment moves with s; a slanted one stays at its start.
    if (vline_start.x == vline_end.x && vline_start.y == vline_end.y && length != 0)
      out.z = vline_start.z + s * (vline_end.z - vline_start.z) / length;
    return;
  }
  if (type == arc3_edge) {
    s = std::clamp(s, 0.0, std::max(length, 0.0));
    const double radius = arc.axis == 'z' ? arc.radii.x : arc.radii.z;
    double a = radius != 0 ? s / radius : 0;
    if (arc.sweep < 0) a = -a;
    const double c = std::cos(a), w = std::sin(a);
    const DPoint3& p = (*joints)[start].position;
    out = p;
    if (arc.axis == 'y') {
      double u = p.x - arc.centre.x, v = p.z - arc.centre.z;
      turn(u, v, c, w);
      out.x = arc.centre.x + u;
      out.z = arc.centre.z + v;
    } else if (arc.axis == 'x') {
      double u = p.y - arc.centre.y, v = p.z - arc.centre.z;
      turn(u, v, c, w);
      out.y = arc.centre.y + u;
      out.z = arc.centre.z + v;
    } else {
      double u = p.x - arc.centre.x, v = p.y - arc.centre.y;
      turn(u, v, c, w);
      out.x = arc.centre.x + u;
      out.y = arc.centre.y + v;
    }
    return;
  }
  const DPoint3 q = point_at_length(s);
  out.x = q.x;
  out.y = q.y;
}

double Edge::length_at(const DPoint3& p) const {
  switch (type) {
    case line_edge: {
      const DPoint3& a = (*joints)[start].position;
      return plane(p.x - a.x, p.y - a.y);
    }
    case arc_edge: case erc_edge: {
      // The angle from the start in the sweep direction; a point a little before the start
      // (past the far side of the gap) counts as negative rather than nearly a full turn.
      double f = arc.swept_to(arc.angle_of(p));
      if (f > std::fabs(arc.sweep) + (two_pi - std::fabs(arc.sweep)) / 2) f -= two_pi;
      if (type == arc_edge) return std::max(arc.radii.z, arc.radii.x) * f;
      return std::fabs(arc.ellipse_length(arc.sweep < 0 ? -f : f)) * (f < 0 ? -1 : 1);
    }
    case cubic_edge:
      return spline.nearest_param({p.x, p.y});
    case implicit_edge:
      return traced_length_at(p);
    default:
      Exec_Error(bad_edge_shape);
  }
}

double Edge::traced_length_at(const DPoint3& p) const {
  const RKtrace& t = implicit.trace;
  const int k = t.find(DPoint2{p.x, p.y});
  if (k == 0) return 0;
  // The traced points lie far apart where the curve is smooth: the length is taken at the
  // foot of p on the nearer of the two pieces beside the nearest traced point.
  double best = t.lengths[k], nearest = std::hypot(p.x - t.points[k].x, p.y - t.points[k].y);
  for (int i : {k - 1, k}) {
    if (i < 1 || i >= t.points.length) continue;
    const DPoint2 &a = t.points[i], &b = t.points[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
    if (!(d2 > 0)) continue;
    const double f = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / d2, 0.0, 1.0);
    const double d = std::hypot(p.x - a.x - f * dx, p.y - a.y - f * dy);
    if (d < nearest) {
      nearest = d;
      best = t.lengths[i] + f * (t.lengths[i + 1] - t.lengths[i]);
    }
  }
  return best;
}

namespace {
// The first i in 1..n-1 with D_i <= D <= D_i+1 (the distances ascend), 0 when none holds D.
int feature_interval(const DVector& dist, double D) {
  const int n = dist.length;
  if (n < 2 || !(D >= dist[1]) || !(D <= dist[n])) return 0;
  int lo = 1, hi = n;  // dist[lo] <= D <= dist[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (dist[mid] < D) lo = mid; else hi = mid;
  }
  // The first interval holding D: an earlier one ending exactly at D comes first.
  while (lo > 1 && dist[lo] == D) --lo;
  return lo;
}
}  // namespace

double Edge::feature_spacing(double D) const {
  const int n = feature_S.length;
  // An edge without a table sets no limit.
  if (n == 0) return 1e300;
  const int i = feature_interval(feature_D, D);
  if (i == 0) return feature_S[n];
  const double span = feature_D[i + 1] - feature_D[i];
  const double f = span > 0 ? (D - feature_D[i]) / span : 0;
  return feature_S[i] + f * (feature_S[i + 1] - feature_S[i]);
}

double Edge::spacing_at(const DPoint3& p) const { return feature_spacing(std::fabs(length_at(p))); }

double Edge::nearest_feature(const DPoint3& p, DPoint3& out) const {
  const int n = feature_S.length;
  if (n == 0) return 1e300;
  const double D = std::fabs(length_at(p));
  const int i = feature_interval(feature_D, D);
  if (i == 0) {
    if (feature_points.length >= n) out = feature_points[n];
    return feature_S[n];
  }
  const double span = feature_D[i + 1] - feature_D[i];
  const double f = span > 0 ? (D - feature_D[i]) / span : 0;
  const DPoint3 &a = feature_points[i], &b = feature_points[i + 1];
  out = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  return feature_S[i] + f * (feature_S[i + 1] - feature_S[i]);
}

double Edge::distance(const DPoint3& p, DPoint3& out, double tol) const {
  const DPoint3& s = (*joints)[start].position;
  const DPoint3& e = (*joints)[end].position;
  // The nearer end joint (the start only when strictly nearer), in x and y.
  auto nearer_end = [&] {
    const double ds = plane(p.x - s.x, p.y - s.y), de = plane(p.x - e.x, p.y - e.y);
    const DPoint3& q = ds < de ? s : e;
    out = {q.x, q.y, 0};
    return std::min(ds, de);
  };
  switch (type) {
    case line_edge: {
      out = p;
      project_to_curve(out);
      const double a = plane(out.x - s.x, out.y - s.y), b = plane(out.x - e.x, out.y - e.y);
      if (a < length + tol && b < length + tol)
        return std::fabs(line[0] * p.x + line[1] * p.y + line[2]);
      return nearer_end();
    }
    case arc_edge: case erc_edge: {
      const double r = std::sqrt((p.x - arc.centre.x) * (p.x - arc.centre.x) +
                                 (p.y - arc.centre.y) * (p.y - arc.centre.y) +
                                 (p.z - arc.centre.z) * (p.z - arc.centre.z));
      if (r > tol && arc.locate(p, 0) != 0) {
        out = p;
        project_to_curve(out);
        return std::sqrt((p.x - out.x) * (p.x - out.x) + (p.y - out.y) * (p.y - out.y));
      }
      return nearer_end();
    }
    case cubic_edge: {
      DPoint2 q;
      const double d = spline.distance({p.x, p.y}, q);
      out = {q.x, q.y, p.z};
      return d;
    }
    case implicit_edge: {
      const int k = implicit.trace.find(DPoint2{p.x, p.y});
      if (k == 0) return nearer_end();
      const DPoint2& q = implicit.trace.points[k];
      out = {q.x, q.y, p.z};
      return plane(p.x - q.x, p.y - q.y);
    }
    case vline_edge:
      return nearer_end();
    case arc3_edge:
      return 0;
    default:
      Exec_Error(illegal_shape);
  }
}

double Edge::radius_at(const DPoint3& p) const {
  switch (type) {
    case arc_edge: case erc_edge: return arc.radius_at(p);
    case cubic_edge: return spline.radius_at({p.x, p.y});
    case implicit_edge: return implicit.trace.radius({p.x, p.y});
    default: return largest_radius;
  }
}

void Edge::bound_box() {
  const DPoint3& p = (*joints)[start].position;
  const DPoint3& q = (*joints)[end].position;
  box[0] = std::min(p.x, q.x);
  box[1] = std::min(p.y, q.y);
  box[2] = std::min(p.z, q.z);
  box[3] = std::max(p.x, q.x);
  box[4] = std::max(p.y, q.y);
  box[5] = std::max(p.z, q.z);
  if (type == arc_edge || type == erc_edge) {
    arc.bound_box(box);
  } else if (type == cubic_edge) {
    spline.bound_box(box);
  } else if (type == implicit_edge && implicit.trace.points.length > 0) {
    const DRect2& b = implicit.trace.box;
    box[0] = b.xmin;
    box[1] = b.ymin;
    box[3] = b.xmax;
    box[4] = b.ymax;
  }
}

void Edge::drawing_points(DPoint3Vector& out) const {
  out.resize(0, 24);
  const DPoint3& s = (*joints)[start].position;
  out.push(s);
  for (int k = 0; k * length / 20.01 < length; ++k) {
    DPoint3 q = s;
    point_at_length3(q, k * length / 20.01);
    out.push(q);
  }
}
