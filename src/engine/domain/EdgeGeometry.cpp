// Edge curve geometry of lines and circle arcs: the point at an arc length, the arc length at
// a point and the bounding box.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "problem/FrontEnd.h"

namespace {
constexpr double two_pi = 2 * std::numbers::pi;
}

DPoint3 Edge::point_at_length(double s) const {
  TRACE_ROUTINE("Edge::point_at_length");
  if (type != line_edge && type != arc_edge) Exec_Error(no_curve_points);
  const DPoint3& p = (*joints)[start].position;
  if (type == line_edge) {
    // Along the direction of travel, between the joint positions (z too, for 3D use); the
    // length is the joints' distance, so the point never leaves the segment.
    const DPoint3& q = (*joints)[end].position;
    const double L = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                               (q.z - p.z) * (q.z - p.z));
    const double w = L > 0 ? std::clamp(s, 0.0, L) / L : 0;
    return {p.x + w * (q.x - p.x), p.y + w * (q.y - p.y), p.z + w * (q.z - p.z)};
  }
  s = std::clamp(s, 0.0, std::max(length, 0.0));
  // Circle: the start joint turned about the centre by s / rx in the sweep direction, then
  // put back on the circle radially.
  const double a = arc.sweep < 0 ? -s / arc.radii.x : s / arc.radii.x;
  const double dx = p.x - arc.centre.x, dy = p.y - arc.centre.y;
  const double c = std::cos(a), w = std::sin(a);
  const double qx = dx * c - dy * w, qy = dx * w + dy * c;
  const double r = std::hypot(qx, qy);
  const double k = r > 0 ? arc.radii.x / r : 1;
  return {arc.centre.x + k * qx, arc.centre.y + k * qy, p.z};
}

double Edge::length_at(const DPoint3& p) const {
  TRACE_ROUTINE("Edge::length_at");
  if (type == line_edge) {
    const DPoint3& a = (*joints)[start].position;
    return std::hypot(p.x - a.x, p.y - a.y);
  }
  if (type != arc_edge) Exec_Error(bad_edge_shape);
  // The angle from the start in the sweep direction; a point a little before the start
  // (past the far side of the gap) counts as negative rather than nearly a full turn.
  double f = arc.swept_to(arc.angle_of(p));
  if (f > std::fabs(arc.sweep) + (two_pi - std::fabs(arc.sweep)) / 2) f -= two_pi;
  return std::max(arc.radii.z, arc.radii.x) * f;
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
  if (type != arc_edge && type != erc_edge) return;
  // The full ellipse's extreme points in x and in y, where they lie on the arc.
  const double tx = std::atan2(-arc.radii.y * arc.tilt_sin, arc.radii.x * arc.tilt_cos);
  const double ty = std::atan2(arc.radii.y * arc.tilt_cos, arc.radii.x * arc.tilt_sin);
  for (double t : {tx, tx + std::numbers::pi, ty, ty + std::numbers::pi}) {
    if (arc.swept_to(t < 0 ? t + two_pi : t) > std::fabs(arc.sweep)) continue;
    const DPoint3 e = arc.point_at_angle(t);
    box[0] = std::min(box[0], e.x);
    box[1] = std::min(box[1], e.y);
    box[3] = std::max(box[3], e.x);
    box[4] = std::max(box[4], e.y);
  }
}
