// Crossing tests of edges: the horizontal ray that locates a point in a region, segments
// against edges and edges against edges.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "geometry/DGeom.h"
#include "vector/BVector.h"

namespace {

// The hit at a joint: counts for the first edge that reports it (which marks the joint).
int joint_hit(const DPoint3& p, BVector& marks, int joint, const DPoint3& at) {
  if (at.x > p.x) return -1;
  if (at.x == p.x) return 0;
  if (joint >= 1 && joint <= marks.length) {
    if (marks[joint]) return -1;
    marks[joint] = 1;
  }
  return 1;
}

// A spline's end on the ray, left of the point: the path crosses there when its two edges
// leave the joint to opposite sides. Lines and arcs count such a joint once, for the first
// edge that reports it (mark 1). A spline that comes first counts it as they would and keeps
// its side in the mark (2 below, 3 not), so that a spline after it can put the count right
// (0 or 2 where the two splines only touch the ray); after a line or an arc it adds nothing.
int spline_joint_hit(BVector& marks, int joint, bool below) {
  if (joint < 1 || joint > marks.length) return below ? 1 : 0;
  const int mark = marks[joint];
  if (mark == 0) {
    marks[joint] = static_cast<uint8_t>(below ? 2 : 3);
    return 1;
  }
  marks[joint] = 1;
  if (mark == 1) return 0;
  return (mark == 2) == below ? 1 : 0;
}

// The result of a ray against the two abscissae x1 <= x2 where the line y = p.y meets the
// full ellipse of an arc.
int two_hits(const Edge& e, const DPoint3& p, BVector& marks, double x1, double x2) {
  if (x1 > p.x) return -1;
  const DPoint3& s = (*e.joints)[e.start].position;
  const DPoint3& t = (*e.joints)[e.end].position;
  const int h1 = e.arc.ray_hit(p, marks, x1, e.start, e.end, s, t);
  const int h2 = e.arc.ray_hit(p, marks, x2, e.start, e.end, s, t);
  if (h1 == 0 || h2 == 0) return 0;
  return (h1 > 0) != (h2 > 0) ? 1 : -1;
}

}  // namespace

int Edge::ray_cross(const DPoint3& p, BVector& marks) const {
  switch (type) {
    case line_edge: {
      const DPoint3& s = (*joints)[start].position;
      const DPoint3& e = (*joints)[end].position;
      if ((s.y < p.y && p.y < e.y) || (e.y < p.y && p.y < s.y)) {
        const double xl = s.x + (p.y - s.y) * (e.x - s.x) / (e.y - s.y);
        return p.x > xl ? 1 : p.x == xl ? 0 : -1;
      }
      if (p.y == s.y) return joint_hit(p, marks, start, s);
      if (p.y == e.y) return joint_hit(p, marks, end, e);
      return -1;
    }
    case arc_edge: {
      const double dy = p.y - arc.centre.y, ry = arc.radii.y, rx = arc.radii.x;
      if (std::fabs(dy) > ry) return -1;
      // Touching the top or bottom: only the tangent point itself is on the edge.
      if (std::fabs(std::fabs(dy) - ry) < 1e-6 * ry)
        return p.x == arc.centre.x && arc.locate(p, 0) != 0 ? 0 : -1;
      const double w = std::sqrt(rx * rx - dy * dy);
      return two_hits(*this, p, marks, arc.centre.x - w, arc.centre.x + w);
    }
    case erc_edge: {
      // The tilted ellipse on the line y = p.y: A u^2 + B u + C = 0 in u = x - cx.
      const double c = arc.tilt_cos, s = arc.tilt_sin, dy = p.y - arc.centre.y;
      const double rx2 = arc.radii.x * arc.radii.x, ry2 = arc.radii.y * arc.radii.y;
      const double A = c * c / rx2 + s * s / ry2;
      const double B = 2 * dy * c * s * (1 / rx2 - 1 / ry2);
      const double C = dy * dy * (s * s / rx2 + c * c / ry2) - 1;
      const double D = B * B - 4 * A * C;
      if (D < 0) return -1;
      const double q = std::sqrt(D);
      if (q / A < 1e-6 * std::sqrt(arc.radii.x * arc.radii.y)) {
        const double x = arc.centre.x - B / (2 * A);
        return p.x == x && arc.locate(p, 0) != 0 ? 0 : -1;
      }
      return two_hits(*this, p, marks, arc.centre.x + (-B - q) / (2 * A),
                      arc.centre.x + (q - B) / (2 * A));
    }
    case cubic_edge: {
      const SplineSegment::RayHits hits = spline.ray_hits({p.x, p.y});
      int count = hits.count;
      for (const auto& [joint, below] : {std::pair{start, hits.start_below}, std::pair{end, hits.end_below}}) {
        const DPoint3& at = (*joints)[joint].position;
        if (at.y != p.y) continue;
        if (at.x == p.x) return 0;
        if (at.x < p.x) count += spline_joint_hit(marks, joint, below);
      }
      return count % 2 == 1 ? 1 : -1;
    }
    case implicit_edge:
      return implicit.trace.cross_yline({p.x, p.y}) % 2 == 1 ? 1 : -1;
    default:
      return -1;
  }
}

int Edge::cross_segment(DPoint2Vector& work, const DPoint2& a, const DPoint2& b,
                        double tol) const {
  work.resize(0, 2);
  if (a.x == b.x && a.y == b.y) return 0;
  if (type == line_edge) {
    const DPoint3& s = (*joints)[start].position;
    const DPoint3& e = (*joints)[end].position;
    DPoint2 point;
    if (DGeom::segment_cross(a, b, {s.x, s.y}, {e.x, e.y}, point, tol) == 0) return 0;
    work.push(point);
    return 1;
  }
  if (type != arc_edge && type != erc_edge) return 0;
  // In the arc's frame (centre at the origin, axes along the radii) the ellipse is
  // u^2/rx^2 + v^2/ry^2 = 1; the segment is turned into that frame first.
  const DPoint2 fa = arc.frame_of({a.x, a.y, 0}), fb = arc.frame_of({b.x, b.y, 0});
  const double dx = fb.x - fa.x, dy = fb.y - fa.y;
  const double rx2 = arc.radii.x * arc.radii.x, ry2 = arc.radii.y * arc.radii.y;
  const double A = dx * dx / rx2 + dy * dy / ry2;
  const double B = 2 * (fa.x * dx / rx2 + fa.y * dy / ry2);
  const double C = fa.x * fa.x / rx2 + fa.y * fa.y / ry2 - 1;
  const double D = B * B - 4 * A * C;
  if (!(D > 0)) return 0;
  const double q = std::sqrt(D);
  DPoint2 found[2];
  int n = 0;
  for (double u : {(-B - q) / (2 * A), (q - B) / (2 * A)}) {
    if (u < tol || u > 1 - tol) continue;
    const DPoint2 point{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
    if (arc.locate({point.x, point.y, 0}, -tol) != 3) continue;
    found[n++] = point;
  }
  const DPoint3& s = (*joints)[start].position;
  if (n == 2 && std::hypot(found[1].x - s.x, found[1].y - s.y) <
                    std::hypot(found[0].x - s.x, found[0].y - s.y))
    std::swap(found[0], found[1]);
  for (int k = 0; k < n; ++k) work.push(found[k]);
  return n;
}

int Edge::intersect(DPoint2Vector& work, const Edge& other, double tol) const {
  TRACE_ROUTINE("Edge::intersect");
  const bool here_tilted = (type == arc_edge || type == erc_edge) && arc.tilted;
  const bool there_tilted = (other.type == arc_edge || other.type == erc_edge) && other.arc.tilted;
  if (here_tilted && there_tilted) return 0;
  // The tilted arc, if any, is the one walked.
  if (here_tilted) return other.intersect(work, *this, tol);
  const double L = other.length, span = (1 - 2 * tol) * L;
  if (!(span > 0)) return 0;
  const double finest = 0.001 * span;
  double chord = 0.1 * span, s = tol * L;
  const double last = tol * L + span;
  while (s < last) {
    const double next = std::min(s + chord, last);
    const DPoint3 a = other.point_at_length(s), b = other.point_at_length(next);
    if (cross_segment(work, {a.x, a.y}, {b.x, b.y}, tol) > 0) {
      if (chord > finest) {
        chord /= 10;
        continue;
      }
      DPoint3 p{work[1].x, work[1].y, 0};
      project_to_curve(p);
      other.project_to_curve(p);
      project_to_curve(p);
      other.project_to_curve(p);
      work.resize(1, -1);
      work[1] = {p.x, p.y};
      return 1;
    }
    s = next;
  }
  work.resize(0, -1);
  return 0;
}
