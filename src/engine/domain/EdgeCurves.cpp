// Edge curve makers: straight lines and plane arcs between joints, reusing an edge of the same
// curve between the same joints so a boundary walked from both sides gives one shared edge.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Tolerances.h"
#include "geometry/DPoint.h"
#include "problem/FrontEnd.h"
#include "symbolic/Metric.h"

namespace {

constexpr const char* ambiguous_arc =
    "Arc Specification is ambiguous\n(More than one ellipse satisfies the specification)";
constexpr const char* zero_radius = "Zero-Radius arc";
constexpr const char* no_metric = "NULL Metric pointer in make_vline_edge";

// Keeps the name list free of empty names and of repeats, so a boundary walked twice under one
// name lists that name once.
void add_name(Edge& e, const BString& name) {
  if (name.length() > 0 && e.names.find(name) == 0) e.names.push(name);
}

// +n for an edge from start to end, -n for one from end to start, 0 when none is accepted.
template <class Accept>
int find_between(EdgeList& list, int start, int end, Accept accept) {
  // A linear scan from edge 1 upward, so the lowest-numbered match wins. The forward test comes
  // first, so an edge from a joint back to itself is reported as +n.
  for (int n = 1; n <= list.count; ++n) {
    const Edge& e = list[n];
    if (!accept(e)) continue;
    if (e.start == start && e.end == end) return n;
    if (e.start == end && e.end == start) return -n;
  }
  return 0;
}

}  // namespace

// The sign of the result is the direction: -4 means edge 4 runs from end to start. A caller has to
// take the absolute value before indexing the list, as is done here for the name.
int EdgeList::make_line_edge(int start, int end, Tolerances& tol, const BString& name) {
  TRACE_ROUTINE("Edge::make_line_edge");
  const int found = find_between(*this, start, end, [](const Edge& e) { return e.type == line_edge; });
  if (found != 0) {
    add_name((*this)[std::abs(found)], name);
    return found;
  }
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  e.type = line_edge;
  e.set_line();
  e.bound_box();
  tol.shortseg = std::min(tol.shortseg, e.length);
  return n;
}

void Edge::set_line() {
  const DPoint3& p = (*joints)[start].position;
  const DPoint3& q = (*joints)[end].position;
  // Length in the plane, heights ignored: joints (0, 0, 0) and (3, 4, 12) give 5. point_at_length
  // and length_at measure lines the same way.
  const double L = std::hypot(q.x - p.x, q.y - p.y);
  // A zero-length line has no normal; its data stay 0 rather than dividing by 0.
  line[0] = line[1] = line[2] = 0;
  if (L > 0) {
    // The unit normal points to the right of the direction of travel, and nx x + ny y + c is the
    // signed distance from the line, positive on that side. From (0, 1) to (2, 1) the data are (0,
    // -1, 1): the point (0, 0) gives 1 and (0, 3) gives -2.
    line[0] = (q.y - p.y) / L;
    line[1] = (p.x - q.x) / L;
    line[2] = (p.y * q.x - p.x * q.y) / L;
  }
  length = L;
}

int EdgeList::make_arc_edge(int start, int end, int third, int form, const DPoint3& point,
                            double radius, double angle, Tolerances& tol, const TextLoc& where,
                            const BString& name) {
  TRACE_ROUTINE("Edge::make_arc_edge");
  Arc arc;
  // A copy rather than a reference, because form 3 may add a joint to the list before s is used
  // for the last time.
  const DPoint3 s = (*joint_list)[start].position;
  int result = arc_circle;
  switch (form) {
    case 0:
      result = arc.through_points(s, (*joint_list)[end].position, (*joint_list)[third].position);
      break;
    case 2:
      result = arc.by_radius(s, (*joint_list)[end].position, radius, tol, where);
      break;
    case 3: {
      // Turns the start joint about the centre point by angle: with the centre at (0, 0), the
      // start (1, 0) and angle pi/2 the end falls at (0, 1), at the start's height. The end passed
      // in is overwritten, so both the search for a matching arc and the new edge use the joint
      // found here.
      const double c = std::cos(angle), w = std::sin(angle);
      const double dx = s.x - point.x, dy = s.y - point.y;
      const DPoint3 r{point.x + dx * c - dy * w, point.y + dx * w + dy * c, s.z};
      end = joint_list->find_or_add(r, tol, 0);
      (*joint_list)[end].where = (*joint_list)[start].where;
      result = arc.sweep_about(s, point, angle);
      break;
    }
    case 1:
      result = arc.about_center(s, (*joint_list)[end].position, point, angle, where);
      break;
    default:
      // An unknown form builds no arc; the mark makes finish_arc_edge raise the parse error for
      // it.
      arc.ambiguous = 1;
      break;
  }
  return finish_arc_edge(arc, start, end, tol, result, where, name);
}

int EdgeList::finish_arc_edge(const Arc& arc, int start, int end, Tolerances& tol, int result,
                              const TextLoc& where, const BString& name) {
  TRACE_ROUTINE("Edge::finish_arc_edge");
  // Both checks come before the search and before new_edge, so a rejected arc adds no edge to the
  // list.
  if (arc.ambiguous) Parse_Error(where, ambiguous_arc);
  if (std::min(arc.radii.x, arc.radii.y) <= 0) Parse_Error(where, zero_radius);
  const DPoint3& p = (*joint_list)[start].position;
  const DPoint3& q = (*joint_list)[end].position;
  const double chord = DPoint::distance(q, p);
  const int found = find_between(*this, start, end, [&](const Edge& e) {
    if (e.type != arc_edge && e.type != erc_edge) return false;
    // The tolerance is one percent of the smaller of the mean radius and the chord. For radii 4
    // and 1 and a chord of 1 that is 0.01 min(2, 1) = 0.01, so short arcs on large circles are
    // compared strictly.
    const double near = 0.01 * std::min(std::sqrt(e.arc.radii.x * e.arc.radii.y), chord);
    return std::fabs(e.arc.centre.x - arc.centre.x) < near &&
           std::fabs(e.arc.centre.y - arc.centre.y) < near &&
           std::fabs(e.arc.radii.x - arc.radii.x) < near &&
           std::fabs(e.arc.radii.y - arc.radii.y) < near;
  });
  if (found != 0) {
    add_name((*this)[std::abs(found)], name);
    return found;
  }
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  e.flags |= edge_curve;
  // The type and the arc have to be set before the length and bound_box below, which both choose
  // their formula by type.
  e.type = result == arc_ellipse ? erc_edge : arc_edge;
  e.where = where;
  e.arc = arc;
  // The sweep is signed by turning direction, the length is not: radius 2 and sweep -pi/2 give pi.
  e.length = e.type == arc_edge ? std::fabs(arc.radii.x * arc.sweep)
                                : std::fabs(arc.ellipse_length(arc.sweep));
  e.bound_box();
  tol.shortseg = std::min(tol.shortseg, e.length);
  // An arc can reach beyond its joints, so the box corners go into the bounds: the half circle
  // from (1, 0) to (-1, 0) rises to y = 1. Entries 2 and 5 of the box are heights and are left
  // out.
  tol.bounds.include(e.box[0], e.box[1]);
  tol.bounds.include(e.box[3], e.box[4]);
  return n;
}

int EdgeList::make_vline_edge(int start, int end, Tolerances& tol, const BString& name,
                              const Metric* metric) {
  TRACE_ROUTINE("Edge::make_vline_edge");
  const Joint& js = (*joint_list)[start];
  const Joint& je = (*joint_list)[end];
  // The start joint alone decides the type. The joints and the type are enough for a match here;
  // no curve data are compared.
  const int wanted = js.axis ? arc3_edge : vline_edge;
  const int found = find_between(*this, start, end, [&](const Edge& e) { return e.type == wanted; });
  if (found != 0) {
    add_name((*this)[std::abs(found)], name);
    return found;
  }
  // Only a new arc about the axis needs the metric, so a null one is accepted for vertical edges
  // and for reused arcs. The test precedes new_edge, so no half-filled edge is left behind.
  if (js.axis && !metric) Exec_Error(no_metric);
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  e.type = wanted;
  if (!js.axis) {
    e.vline_start = js.position;
    e.vline_end = je.position;
    const DPoint3 &p = js.position, &q = je.position;
    e.length = DPoint::distance(q, p);
    e.midpoint = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
  } else {
    // A circle about the revolved geometry's axis through the joint's given radius, from its
    // given angle round to the end joint's, counted the positive way.
    e.flags |= edge_curve;
    Arc& a = e.arc;
    // The radius goes into radii.z because point_at_length3 reads it there for the axes x and y.
    if (metric->kind == 7) {
      a.axis = 'x';
      a.centre = {js.given.x, 0, 0};
      a.radii.z = js.given.y;
    } else {
      a.axis = 'y';
      a.centre = {0, js.given.y, 0};
      a.radii.z = js.given.x;
    }
    a.start_angle = js.given.z;
    a.sweep = je.given.z - js.given.z;
    // From 3 pi/2 to pi/2 the difference is -pi, which becomes pi; with radius 2 the length is
    // then 2 pi. Equal angles stay at sweep 0 and length 0.
    if (a.sweep < 0) a.sweep += 2 * std::numbers::pi;
    e.length = a.sweep * a.radii.z;
    e.midpoint = metric->to_cartesian({(js.given.x + je.given.x) / 2, (js.given.y + je.given.y) / 2,
                                       (js.given.z + je.given.z) / 2});
  }
  e.bound_box();
  tol.shortseg = std::min(tol.shortseg, e.length);
  return n;
}

std::pair<int, double> EdgeList::split(int edge, int joint, Tolerances& tol) {
  TRACE_ROUTINE("Edge::split");
  const int n = copy_edge(edge);
  // Both references are taken after copy_edge, in case adding an edge moves the list's storage.
  Edge& old = (*this)[edge];
  Edge& e = (*this)[n];
  // The old edge keeps its number but becomes the far part. The joints are changed before the loop
  // below, which reads each part's end positions from them.
  old.start = joint;
  e.end = joint;
  e.bloops.copy(old.bloops);
  // Runs after the copy was made, so these entries go to the old edge alone.
  for (int i = 1; i <= old.base.length; ++i) old.split_bases.push(old.base[i]);
  for (Edge* part : {&e, &old}) {
    const DPoint3& p = (*joint_list)[part->start].position;
    const DPoint3& q = (*joint_list)[part->end].position;
    switch (part->type) {
      case line_edge:
        part->set_line();
        break;
      case arc_edge: case erc_edge: {
        // The parts keep the arc's turning direction (set_angles would take the shorter way,
        // wrong for a part of a sweep beyond a half turn).
        const double full = part->arc.sweep;
        // The new start angle has to be in place before swept_to, which counts from it in the
        // direction of the sweep still stored. Cutting a sweep of -3 pi/2 that starts at angle 0
        // at the angle -pi gives parts of -pi and -pi/2; with radius 2 their lengths 2 pi and pi
        // add up to the old 3 pi.
        part->arc.start_angle = part->arc.angle_of(p);
        double f = part->arc.swept_to(part->arc.angle_of(q));
        part->arc.sweep = full < 0 ? -f : f;
        part->length = part->type == arc_edge
                           ? std::fabs(part->arc.radii.x * part->arc.sweep)
                           : std::fabs(part->arc.ellipse_length(part->arc.sweep));
        break;
      }
      case cubic_edge:
        Parse_Error(e.where, "Illegal Intersection with Spline Edge");
      case implicit_edge:
        Parse_Error(e.where, "Illegal Intersection with Implicit Edge");
      default:
        break;
    }
  }
  // The boxes come last because an arc's box depends on the start angle and sweep just set.
  e.bound_box();
  old.bound_box();
  tol.shortseg = std::min(tol.shortseg, e.length);
  return {n, tol.shortseg};
}
