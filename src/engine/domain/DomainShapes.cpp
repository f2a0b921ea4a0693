// Points moved onto surfaces and faces, the surface functions of plain 2D domains, joints
// switched between revolved and cartesian positions, spline boundaries through chains of
// joints, and the rounding (FILLET) and chamfering (BEVEL) of marked corners.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "math/RANTABLE.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Metric.h"
#include "vector/DVector.h"

namespace {

constexpr const char* bad_gradient = "Bad Gradient";
constexpr const char* gradient_not_computable = "Surface gradient is not computable\nnear (%g,%g,%g)";
constexpr const char* spline_length = "Build_Spline Can't Converge on Length";
constexpr const char* fillet_complex = "fillet joint is too complex or incomplete";
constexpr const char* fillet_crash = "fillet crash";
constexpr int gradient_tries = 100;

double value_at(Evaluator* ev, const Tree* t, const DPoint3& p) {
  ev->place_point(p);
  return ev->eval(t);
}

// The gradient at p; false when it cannot be evaluated there (not a finite value).
bool gradient_at(const Domain& d, Evaluator* ev, const Tree* G, const DPoint3& p, DPoint3& g) {
  if (G->op == treeop::cubicg) {
    if (!d.edges || G->index < 1 || G->index > d.edges->count) return false;
    (*d.edges)[G->index].spline.normal({p.x, p.y}, g);
  } else {
    g = {value_at(ev, G->left, p), value_at(ev, G->right, p), value_at(ev, G->extra, p)};
  }
  return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z);
}

DPoint3 along(const DPoint3& p, const DPoint3& n, double t) {
  return {p.x + t * n.x, p.y + t * n.y, p.z + t * n.z};
}

}  // namespace

void Domain::push_to_surface(DPoint3& P, const Tree* F, const Tree* G, Evaluator* ev,
                             double scale) const {
  TRACE_ROUTINE("Domain::push_to_surface");
  if (!G || (G->op != treeop::vector && G->op != treeop::cubicg)) Parse_Error(F, bad_gradient);
  // The plain 2D domain's sheet is the coordinate z itself: a point with z = 0 is on it and the
  // search below would leave it unchanged, after evaluating the gradient and the sheet there.
  if (F && F->op == treeop::coordop && F->index == 3 && P.z == 0) return;
  const DPoint3 P0 = P;
  double d = 0.001 * scale;
  DPoint3 g;
  // Where the gradient cannot be evaluated, nearby points at growing random offsets are
  // tried; a bounded number of them, then the failure is reported. The random table is made
  // only then: seeding it costs more than the whole push, which runs for every mesh node.
  std::optional<RANTABLE> random;
  for (int tries = 0; !gradient_at(*this, ev, G, P, g); ++tries) {
    if (tries == gradient_tries) {
      char text[200];
      snprintf(text, sizeof text, gradient_not_computable, P0.x, P0.y, P0.z);
      Parse_Error(F, text);
    }
    if (!random) {
      random.emplace();
      random->seed(1);
    }
    P = {P0.x + d * random->ranf(), P0.y + d * random->ranf(), P0.z + d * random->ranf()};
    g = {};
    d += 0.001 * scale;
  }
  const double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
  const DPoint3 n = len > 0 ? DPoint3{g.x / len, g.y / len, g.z / len} : g;
  const double f0 = value_at(ev, F, P0);
  if (f0 == 0) return;
  double step = d, f = f0;
  DPoint3 Q = P0;
  bool bracketed = false;
  for (int k = 0; k < 13; ++k, step *= -2) {
    Q = along(P0, n, step);
    f = value_at(ev, F, Q);
    if (f == 0) {
      P = Q;
      return;
    }
    if ((f < 0) != (f0 < 0)) {
      bracketed = true;
      break;
    }
  }
  if (!bracketed) {
    // No sign change along the normal: one vertical step, exact for F = z - h(x, y).
    P = Q;
    P.z -= value_at(ev, F, P);
    return;
  }
  DPoint3 a = P0, b = Q, mid = Q;
  double fa = f0, fb = f;
  for (int k = 0; k < 40; ++k) {
    mid = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    const double fm = value_at(ev, F, mid);
    if (fm == 0) {
      P = mid;
      return;
    }
    if ((fm < 0) == (fa < 0)) {
      a = mid;
      fa = fm;
    } else {
      b = mid;
      fb = fm;
    }
    if (DPoint::distance(b, a) <= 1e-7 * scale) break;
  }
  // The chord through the bracket's ends finishes the search: the bisection alone stops
  // within 1e-7 of the scale, the chord meets a surface flat across the bracket exactly.
  const double t = fa / (fa - fb);
  P = t > 0 && t < 1 ? DPoint3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)} : mid;
}

void Domain::push_dir_to_surface(DPoint3& P, const Tree* F, const Tree* G, const DPoint3& D,
                                 Evaluator* ev, double scale) const {
  DPoint3 g;
  double glen = 1;
  if (G && (G->op == treeop::vector || G->op == treeop::cubicg) && gradient_at(*this, ev, G, P, g))
    glen = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
  if (!(glen > 0)) glen = 1;
  const double f0 = value_at(ev, F, P);
  double t = -0.999999999 * f0 / glen;
  DPoint3 Q = P;
  for (int k = 0; k < 50; ++k) {
    Q = along(P, D, t);
    const double f = value_at(ev, F, Q);
    if (std::fabs(f) <= 1e-8 * scale) break;
    if (f != f0) t *= std::clamp(f0 / (f0 - f), 0.4, 1.5);
  }
  P = Q;
}

void Domain::make_spline_edges(const LVector& chain, const LVector& chain_edges) {
  TRACE_ROUTINE("Domain::make_spline_edges");
  const int n = chain.length;
  if (n < 2) return;
  DVector xx, yy, s, d, xss, yss;
  xx.resize(n, -1);
  yy.resize(n, -1);
  s.resize(n, -1);
  d.resize(n, -1);
  for (int i = 1; i <= n; ++i) {
    Joint& j = (*joints)[chain[i]];
    xx[i] = j.position.x;
    yy[i] = j.position.y;
    if (i > 1 && i < n) j.flags |= joint_spline;
  }
  s[1] = 0;
  for (int i = 1; i < n; ++i) s[i + 1] = s[i] + std::hypot(xx[i + 1] - xx[i], yy[i + 1] - yy[i]);
  bool converged = false;
  for (int iteration = 0; iteration < 10 && !converged; ++iteration) {
    xx.spline(xss, s);
    yy.spline(yss, s);
    d[1] = 0;
    int hint = 1;
    for (int i = 1; i < n; ++i) {
      double span = 0, px = xx[i], py = yy[i];
      for (int k = 1; k <= 40; ++k) {
        const double t = s[i] + (s[i + 1] - s[i]) * k / 40;
        const double x = xx.splint(xss, s, &hint, t), y = yy.splint(yss, s, &hint, t);
        span += std::hypot(x - px, y - py);
        px = x;
        py = y;
      }
      d[i + 1] = d[i] + span;
    }
    converged = std::fabs(s[n] - d[n]) <= 1e-6 * s[n];
    if (!converged) s.copy(d);
  }
  if (!converged) warn(spline_length);
  for (int i = 1; i < n && i <= chain_edges.length; ++i) {
    Edge& e = (*edges)[std::abs(chain_edges[i])];
    e.type = cubic_edge;
    e.flags |= edge_curve;
    e.length = s[i + 1] - s[i];
    e.spline.set(xx[i], yy[i], xx[i + 1], yy[i + 1], xss[i], yss[i], xss[i + 1], yss[i + 1], e.length);
    e.bound_box();
    // The curve may bulge beyond its joints; the domain's extent holds it.
    tolerances.bounds.include(e.box[0], e.box[1]);
    tolerances.bounds.include(e.box[3], e.box[4]);
    tolerances.shortseg = std::min(tolerances.shortseg, e.length);
  }
}

void Domain::filletize() {
  TRACE_ROUTINE("Domain::filletize");
  EdgeList& E = *edges;
  JointList& J = *joints;
  E.joinings();
  for (int c = 1; c <= E.count; ++c) {
    Edge& cut = E[c];
    if (!(cut.flags & (edge_fillet | edge_bevel))) continue;
    const double a = cut.arc.radii.x;
    const int A = cut.start, B = cut.end;
    if (J[A].edges.length != 2 || J[B].edges.length != 2) Parse_Error(cut.where, fillet_complex);
    auto other = [&](int joint) {
      const LVector& list = J[joint].edges;
      if (std::abs(list[1]) == c) return std::abs(list[2]);
      if (std::abs(list[2]) == c) return std::abs(list[1]);
      Exec_Error(fillet_crash);
    };
    Edge& e1 = E[other(A)];
    Edge& e2 = E[other(B)];
    const DPoint3 corner = J[A].position;
    // The point at distance t from the corner along e, measured from e's end at the joint.
    auto from_corner = [&](const Edge& e, int joint, double t) {
      return e.point_at_length(e.end == joint ? e.length - t : t);
    };
    if (!(a > 0) || a >= e1.length || a >= e2.length) Parse_Error(cut.where, fillet_complex);
    const DPoint3 q1 = from_corner(e1, A, a), q2 = from_corner(e2, B, a);
    const double g = ((q1.x - corner.x) * (q2.x - corner.x) + (q1.y - corner.y) * (q2.y - corner.y)) / (a * a);
    // A corner that folds back on itself (g near 1) has no setback; nor has one whose
    // setback reaches the end of either edge.
    if (!(g < 1 - 1e-9) || !(g > -1 + 1e-9)) Parse_Error(cut.where, fillet_complex);
    const bool fillet = (cut.flags & edge_fillet) != 0;
    const double f = fillet ? a / std::sqrt((1 - g) / (1 + g)) : a / (2 * std::sqrt((1 - g) / 2));
    if (!(f < e1.length) || !(f < e2.length)) Parse_Error(cut.where, fillet_complex);
    const DPoint3 p1 = from_corner(e1, A, f), p2 = from_corner(e2, B, f);
    e1.length -= f;
    e2.length -= f;
    J[A].position = {p1.x, p1.y, 0};
    J[B].position = {p2.x, p2.y, 0};
    for (Edge* e : {&e1, &e2}) {
      if (e->type == arc_edge || e->type == erc_edge) {
        Arc redone;
        const int shape = redone.about_center(J[e->start].position, J[e->end].position, e->arc.centre,
                                              e->arc.tilt_angle * 180 / std::numbers::pi, cut.where);
        e->arc = redone;
        e->length = shape == arc_circle ? std::fabs(redone.radii.x * redone.sweep)
                                        : std::fabs(redone.ellipse_length(redone.sweep));
      } else if (e->type == line_edge) {
        e->set_line();
      }
      e->bound_box();
    }
    if (fillet) {
      Arc arc;
      arc.by_radius(J[A].position, J[B].position, a, tolerances, cut.where);
      if (std::hypot(arc.centre.x - corner.x, arc.centre.y - corner.y) < a) {
        arc = Arc();
        arc.by_radius(J[A].position, J[B].position, -a, tolerances, cut.where);
      }
      cut.arc = arc;
      cut.flags |= edge_curve;
      cut.type = arc_edge;
      cut.length = std::fabs(arc.radii.x * arc.sweep);
    } else {
      cut.type = line_edge;
      cut.set_line();
    }
    cut.bound_box();
  }
}

void Domain::phoney_sheets(Modifier& m) {
  TRACE_ROUTINE("Domain::phoney_sheets");
  const int n = regions ? regions->count : 0;
  sheetreg.resize(n);
  gradsheet.resize(n);
  curvsheet.resize(n);
  for (int r = 1; r <= n; ++r) {
    sheetreg.set(r, Tree::CoordTag(3));
    Tree* g = Differentiator::gradient3(m, sheetreg[r]);
    Classifier::classify_value(m, g, Tree::Vector);
    gradsheet.set(r, g);
    curvsheet.set(r, Differentiator::gradient3_vector(m, g));
  }
}

void Domain::push_to_face(int face, DPoint3& P, const DPoint3& E, Evaluator* ev, double scale) {
  TRACE_ROUTINE("Domain::push_to_face");
  const Face& f = (*faces)[face];
  DPoint3 n;
  if (!f.gradient || f.gradient->op != treeop::vector || !gradient_at(*this, ev, f.gradient, P, n)) return;
  // E x (n x E): the normal's part across the edge direction.
  const DPoint3 c{n.y * E.z - n.z * E.y, n.z * E.x - n.x * E.z, n.x * E.y - n.y * E.x};
  DPoint3 d{E.y * c.z - E.z * c.y, E.z * c.x - E.x * c.z, E.x * c.y - E.y * c.x};
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len > 0) d = {d.x / len, d.y / len, d.z / len};
  push_dir_to_surface(P, f.function, f.gradient, d, ev, scale);
  tolerances.bounds.include_point(P);
}

bool Domain::lift_to_edge(int edge, DPoint3& P, Evaluator* ev) {
  TRACE_ROUTINE("Domain::lift_to_edge");
  const Edge& e = (*edges)[std::abs(edge)];
  if (e.type == vline_edge || axial || e.base.length == 0) return false;
  const EdgeList& base_edges = built_from && built_from->edges ? *built_from->edges : *edges;
  const int b = std::abs(e.base[1]);
  if (b < 1 || b > base_edges.count) return false;
  base_edges[b].project_to_curve(P);
  const Face* face = nullptr;
  for (int i = 1; faces && i <= e.faces.length; ++i) {
    const int f = std::abs(e.faces[i]);
    if (f >= 1 && f <= faces->count && (*faces)[f].alive && (*faces)[f].kind == surface_face)
      face = &(*faces)[f];
  }
  if (!face || !face->function || !face->gradient || face->gradient->op != treeop::vector) return false;
  const double dz = value_at(ev, face->gradient->extra, P);
  if (dz != 0 && std::isfinite(dz)) P.z -= value_at(ev, face->function, P) / dz;
  tolerances.bounds.include_point(P);
  return true;
}

void Domain::joints_to_cartesian(DPoint3Vector& saved) {
  saved.resize(joints->count, -1);
  for (int j = 1; j <= joints->count; ++j) {
    Joint& joint = (*joints)[j];
    saved[j] = joint.position;
    if (problem && problem->metric) joint.position = problem->metric->to_cartesian(joint.given);
  }
}

void Domain::restore_joints(const DPoint3Vector& saved) {
  for (int j = 1; j <= joints->count && j <= saved.length; ++j) (*joints)[j].position = saved[j];
}
