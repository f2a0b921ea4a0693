// Spline edge face functions. Each query works on a copy of the edge's segment: the segment
// caches its last answer, and evaluators on several threads may ask at once.
#include "eval/SplineFace.h"

#include <cmath>
#include <cstdio>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "eval/BasisPoint.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

SplineSegment segment_of(Evaluator& eval, const Tree* node) {
  PDEData* p = eval.pde();
  const EdgeList* edges = p && p->domain ? p->domain->edges : nullptr;
  const int k = node->index;
  if (!edges || k < 1 || k > edges->count || (*edges)[k].type != cubic_edge) {
    char text[80];
    snprintf(text, sizeof text, "Spline edge %d is not defined", k);
    Parse_Error(node, text);
  }
  return (*edges)[k].spline;
}

// The nearest point's parameter of the segment's own search, polished by Newton steps on
// (P(u) - p) . P'(u) = 0 (the search stops at 1e-5 of the parameter length), and the tangent
// and signed distance there.
struct Nearest {
  DPoint2 tangent;
  double distance = 0;
};

Nearest nearest(const SplineSegment& s, const DPoint2& p) {
  s.signed_distance(p);
  double u = s.u;
  for (int step = 0; step < 4 && s.h > 0; ++step) {
    const DPoint2 q = s.point_at(u), t = s.tangent_at(u);
    const double w = u * s.hinv;
    const DPoint2 curvature{(1 - w) * s.M0.x + w * s.M1.x, (1 - w) * s.M0.y + w * s.M1.y};
    const double g = (q.x - p.x) * t.x + (q.y - p.y) * t.y;
    const double dg = t.x * t.x + t.y * t.y + (q.x - p.x) * curvature.x + (q.y - p.y) * curvature.y;
    if (!(dg > 0)) break;
    double next = u - g / dg;
    next = next < 0 ? 0 : next > s.h ? s.h : next;
    if (next == u) break;
    u = next;
  }
  Nearest n;
  const DPoint2 q = s.point_at(u);
  n.tangent = s.tangent_at(u);
  n.distance = std::hypot(q.x - p.x, q.y - p.y);
  if ((q.x - p.x) * n.tangent.y - (q.y - p.y) * n.tangent.x < 0) n.distance = -n.distance;
  return n;
}

}  // namespace

namespace spline_face {

double value(Evaluator& eval, const Tree* node) {
  const SplineSegment s = segment_of(eval, node);
  const DPoint3& at = eval.point->point;
  return nearest(s, DPoint2{at.x, at.y}).distance;
}

DPoint3 normal(Evaluator& eval, const Tree* node) {
  const SplineSegment s = segment_of(eval, node);
  const DPoint3& at = eval.point->point;
  const DPoint2 t = nearest(s, DPoint2{at.x, at.y}).tangent;
  const double length = std::hypot(t.x, t.y);
  return length > 0 ? DPoint3{t.y / length, -t.x / length, 0} : DPoint3{0, 0, 0};
}

}  // namespace spline_face
