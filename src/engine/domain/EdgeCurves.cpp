// Edge curve makers: straight lines and plane arcs between joints, reusing an edge of the same
// curve between the same joints so a boundary walked from both sides gives one shared edge.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Tolerances.h"
#include "problem/FrontEnd.h"

namespace {

constexpr const char* ambiguous_arc =
    "Arc Specification is ambiguous\n(More than one ellipse satisfies the specification)";
constexpr const char* zero_radius = "Zero-Radius arc";

void add_name(Edge& e, const BString& name) {
  if (name.length() > 0 && e.names.find(name) == 0) e.names.push(name);
}

// +n for an edge from start to end, -n for one from end to start, 0 when none is accepted.
template <class Accept>
int find_between(EdgeList& list, int start, int end, Accept accept) {
  for (int n = 1; n <= list.count; ++n) {
    const Edge& e = list[n];
    if (!accept(e)) continue;
    if (e.start == start && e.end == end) return n;
    if (e.start == end && e.end == start) return -n;
  }
  return 0;
}

}  // namespace

int EdgeList::make_line_edge(int start, int end, Tolerances& tol, const BString& name) {
  TRACE_ROUTINE("Edge::make_line_edge");
  const int found = find_between(*this, start, end, [](const Edge& e) { return e.type == line_edge; });
  if (found != 0) {
    add_name((*this)[std::abs(found)], name);
    return found;
  }
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  const DPoint3& p = (*joint_list)[start].position;
  const DPoint3& q = (*joint_list)[end].position;
  const double L = std::hypot(q.x - p.x, q.y - p.y);
  e.type = line_edge;
  // A zero-length line has no normal; its data stay 0 rather than dividing by 0.
  if (L > 0) {
    e.line[0] = (q.y - p.y) / L;
    e.line[1] = (p.x - q.x) / L;
    e.line[2] = (p.y * q.x - p.x * q.y) / L;
  }
  e.length = L;
  e.bound_box();
  tol.shortseg = std::min(tol.shortseg, L);
  return n;
}

int EdgeList::make_arc_edge(int start, int end, int third, int form, const DPoint3& point,
                            double radius, double angle, Tolerances& tol, const TextLoc& where,
                            const BString& name) {
  TRACE_ROUTINE("Edge::make_arc_edge");
  Arc arc;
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
      const double c = std::cos(angle), w = std::sin(angle);
      const double dx = s.x - point.x, dy = s.y - point.y;
      const DPoint3 r{point.x + dx * c - dy * w, point.y + dx * w + dy * c, s.z};
      end = joint_list->find_or_add(r, tol, 0);
      (*joint_list)[end].where = (*joint_list)[start].where;
      result = arc.sweep_about(s, point, angle);
      break;
    }
    default:  // form 1 (centre and tilt) is not built yet: reported, never guessed
      arc.ambiguous = 1;
      break;
  }
  return finish_arc_edge(arc, start, end, tol, result, where, name);
}

int EdgeList::finish_arc_edge(const Arc& arc, int start, int end, Tolerances& tol, int result,
                              const TextLoc& where, const BString& name) {
  TRACE_ROUTINE("Edge::finish_arc_edge");
  if (arc.ambiguous) Parse_Error(where, ambiguous_arc);
  if (std::min(arc.radii.x, arc.radii.y) <= 0) Parse_Error(where, zero_radius);
  const DPoint3& p = (*joint_list)[start].position;
  const DPoint3& q = (*joint_list)[end].position;
  const double chord =
      std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
  const int found = find_between(*this, start, end, [&](const Edge& e) {
    if (e.type != arc_edge && e.type != erc_edge) return false;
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
  if (result != arc_circle) Exec_Error("Ellipse arc edges are not available");
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  e.flags |= edge_curve;
  e.type = arc_edge;
  e.where = where;
  e.arc = arc;
  e.length = std::fabs(arc.radii.x * arc.sweep);
  e.bound_box();
  tol.shortseg = std::min(tol.shortseg, e.length);
  tol.bounds.include(e.box[0], e.box[1]);
  tol.bounds.include(e.box[3], e.box[4]);
  return n;
}
