// Implicit edges: curves F(x, y) = level given by an equation, traced between two joints, the
// pieces a long traced curve is cut into, and re-traces from a moved start joint.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Tolerances.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

constexpr const char* start_off_curve = "Start point is not on the curve.";
constexpr const char* end_off_curve = "End point is not on the curve.";
constexpr const char* singular_start =
    "Cannot follow curve from a singularity.\n(Function and its derivatives are all zero)";
constexpr const char* end_not_reached = "Curve tracing did not reach the end point.";
constexpr const char* no_evaluator = "No evaluator for implicit curves";
constexpr double trace_end = 1000000;

// Traces the record's curve from start to end with its settings; a trace that stops short
// of the end joint is refused there rather than leaving an edge that ends elsewhere.
double trace_between(ImplicitData& record, const Joint& start, const Joint& end) {
  RKtrace& t = record.trace;
  t.integrate_to({start.position.x, start.position.y}, {end.position.x, end.position.y}, 0,
                 trace_end);
  // The check follows integrate_to because reached describes that run, so a length is returned
  // just for a trace that arrived at the end joint.
  if (!t.reached) Parse_Error(end.where, end_not_reached);
  return t.traced_length();
}

}  // namespace

// Returns a signed edge number: an existing edge with the same equation and joints is reused,
// negative when it runs the other way, and otherwise a new edge is traced by make_icurve.
int EdgeList::make_implicit_edge(int start, int end, Tree* F, int mode, Tolerances& tol,
                                 const BString& name) {
  TRACE_ROUTINE("Edge::make_implicit_edge");
  Modifier m(problem);
  // The trees kept by earlier edges also went through copy_params before being stored, so
  // same_tree compares like with like.
  F = m.copy_params(F);
  for (int n = 1; n <= count; ++n) {
    Edge& e = (*this)[n];
    if (e.type != implicit_edge || !e.implicit.trees || !Tree::same_tree(e.implicit.trees->F, F))
      continue;
    // If edge 7 runs from joint 2 to joint 5, a request for 2 to 5 gives 7 and one for 5 to 2
    // gives -7. A closed edge, with equal joints, matches the first test and so comes back
    // positive.
    const int found = e.start == start && e.end == end ? n : e.start == end && e.end == start ? -n : 0;
    if (found == 0) continue;
    // The reused edge keeps its own equation, so this F is not stored anywhere and has to be
    // released here.
    Free_Tree(&F);
    if (name.length() > 0 && e.names.find(name) == 0) e.names.push(name);
    return found;
  }
  const int n = new_edge(start, end, name);
  Edge& e = (*this)[n];
  e.flags |= edge_curve;
  e.type = implicit_edge;
  // Either of the bits 16 and 32 asks for the level through the start joint, and the low four bits
  // are the direction. Mode 35 is 32 + 3, which gives level_flag 1 and direction 3.
  e.implicit.level_flag = (mode & 48) != 0 ? 1 : 0;
  e.implicit.trace.direction = mode & 15;
  e.length = make_icurve(e.implicit, start, end, F, tol.gridlock);
  e.bound_box();
  tol.bounds.include(e.box[0], e.box[1]);
  tol.bounds.include(e.box[3], e.box[4]);
  tol.shortseg = std::min(tol.shortseg, e.length);
  return n;
}

// Builds the trees, fixes the level and checks both joints before tracing. The order matters:
// level must be set before push_to_curve and setflip work on the curve. The record takes over F.
double EdgeList::make_icurve(ImplicitData& record, int start, int end, Tree* F,
                             double tolerance) {
  TRACE_ROUTINE("Edge::make_icurve");
  Evaluator* ev = evaluator ? evaluator : problem ? problem->evaluator : nullptr;
  auto trees = std::make_shared<ImplicitTrees>();
  trees->F = F;
  record.trees = trees;
  if (!ev) Exec_Error(no_evaluator);
  RKtrace& t = record.trace;
  t.resize(3);
  Modifier m(problem);
  // Simplifying works on a copy because F itself must stay in its stored form for later same_tree
  // searches. Both derivatives are then taken from the simplified tree, each from a copy of its
  // own.
  trees->simplified = Simplifier::simplify(m, Tree::copy_tree(F));
  trees->Fx = Differentiator::differentiate(m, Tree::copy_tree(trees->simplified), 1);
  trees->Fy = Differentiator::differentiate(m, Tree::copy_tree(trees->simplified), 2);
  t.setfuntrees(trees->simplified, trees->Fx, trees->Fy);
  t.setevaluator(ev);
  const Joint& js = (*joint_list)[start];
  const Joint& je = (*joint_list)[end];
  const DPoint3 &p = js.position, &q = je.position;
  const double D = DPoint::distance(q, p);
  t.setscale(D, D);
  // With the flag set, the value of F at the start joint becomes the level, so the start needs no
  // distance check. For F = x^2 + y^2 and a start at (3, 4) the level is 25.
  if (record.level_flag) {
    ev->place_point(DPoint3{p.x, p.y, 0});
    t.level = ev->eval(trees->simplified);
  } else {
    t.level = 0;
    double x = p.x, y = p.y;
    // Local copies are pushed, so the joint stays where it is; the distance they move tells how
    // far the joint lies from F = 0.
    t.push_to_curve(x, y);
    if (std::hypot(x - p.x, y - p.y) > tolerance) Parse_Error(js.where, start_off_curve);
  }
  if (!t.setflip({p.x, p.y})) Parse_Error(js.where, singular_start);
  double x = q.x, y = q.y;
  t.push_to_curve(x, y);
  // The end is checked in both modes. With level 25 as above, an end at (0, 5) passes, while (0,
  // 6) lies 1 away from the circle and is refused unless the tolerance is that large.
  if (std::hypot(x - q.x, y - q.y) > tolerance) Parse_Error(je.where, end_off_curve);
  return trace_between(record, js, je);
}

// The sign of source is ignored. An edge counts as the same piece when F, trace.flip and both
// joints agree, so edges that differ in flip stay separate even between the same joints.
int EdgeList::segment_implicit_edge(int start, int end, int source) {
  TRACE_ROUTINE("Edge::segment_implicit_edge");
  const Edge& s = (*this)[std::abs(source)];
  const Tree* F = s.implicit.trees ? s.implicit.trees->F : nullptr;
  for (int n = 1; n <= count; ++n) {
    const Edge& e = (*this)[n];
    if (e.type != implicit_edge || !e.implicit.trees || e.implicit.trace.flip != s.implicit.trace.flip ||
        !Tree::same_tree(e.implicit.trees->F, F))
      continue;
    if (e.start == start && e.end == end) return n;
    if (e.start == end && e.end == start) return -n;
  }
  // Copied by value, so new_edge is not handed a reference into the list it is adding to.
  const BStringVector names = s.names;
  const int n = new_edge(start, end, names);
  Edge& e = (*this)[n];
  e.flags |= edge_curve;
  e.type = implicit_edge;
  e.length = segment_icurve(e.implicit, (*this)[std::abs(source)].implicit, start, end);
  e.bound_box();
  return n;
}

// Shares the source's trees through the shared pointer instead of simplifying and differentiating
// again. Neither joint is pushed to the curve here; a bad end shows up as a trace that does not
// reach it.
double EdgeList::segment_icurve(ImplicitData& record, const ImplicitData& source, int start,
                                int end) {
  TRACE_ROUTINE("Edge::segment_icurve");
  record.trace.resize(3);
  record.trees = source.trees;
  record.level_flag = source.level_flag;
  record.second_flag = source.second_flag;
  record.trace.copy(source.trace, false);
  return trace_between(record, (*joint_list)[start], (*joint_list)[end]);
}

// Trees, level and settings stay as the record has them, and just the joint positions are read
// afresh. The record must therefore have been through make_icurve or segment_icurve before.
double EdgeList::remake_icurve(ImplicitData& record, int start, int end) {
  TRACE_ROUTINE("Edge::remake_icurve");
  return trace_between(record, (*joint_list)[start], (*joint_list)[end]);
}
