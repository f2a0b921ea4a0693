// The 2D front's data and geometric services: the per-node arrays, the local target spacing
// and its march along a direction, the per-vertex angle and advance data, the lens test that
// keeps new edges clear of the front, and the final check of the target mesh's links.
#include "meshgen/NodeFront2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "expr/Tree.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

DPoint3 unit(const DPoint3& a) {
  const double r = DPoint::length(a);
  return r > 0 ? a / r : a;
}

// A spacing that is not a number fails the first comparison, so zero, negative, infinite and
// undefined values are all refused here.
bool usable_spacing(double s) { return s > 0 && std::isfinite(s); }

// Halvings of a step whose end spacing cannot be computed before the border spacing is
// taken instead, and steps of one march (each covers about a twentieth of a spacing).
constexpr int max_halvings = 30;
constexpr int max_march_steps = 4000;

}  // namespace

NodeFront2d::NodeFront2d(PDEData& job_, CompMesh* target_, Domain* domain_, double spacing_a, double spacing_b)
    : NodeFront(job_, target_, domain_, 0, spacing_a, spacing_b) {
  TRACE_ROUTINE("NodeFront2d::construct");
  // Meshing progress shows when a domain is meshed and a side panel is there to show it
  // (never in the console program, whose panel is null).
  progress_display = domain_ != nullptr && progress.sidepanel.panel != nullptr;
  linkable.name = "linkable";
  nearcells.name = "nearcells";
  vcosine.name = "vcosine";
  vscale.name = "vscale";
  protodir.name = "protodir";
  vnorm.name = "vnorm";
  set_mapping({0, 0, 1}, {0, 1, 0});
  front->index = &index;
}

NodeFront2d::~NodeFront2d() {
  // The front belongs to the base class and outlives this class's members, so its pointer to the
  // index is cleared before the index is destroyed.
  if (front) front->index = nullptr;
}

// Run after the front gains nodes, since the other methods index these arrays by front node
// number. An array is resized when its length differs from the node count or its capacity is below
// the front's node limit.
void NodeFront2d::node_resize() {
  TRACE_ROUTINE("NodeFront2d::node_resize");
  FrontMesh& f = *front;
  const int n = f.nnodes, cap = std::max(f.nnodes, f.nodelimit);
  auto fit = [&](auto& v) {
    if (v.length != n || v.limit() < cap) v.resize(n, cap);
  };
  f.parent.name = "parent";
  fit(f.parent);
  fit(protodir);
  fit(vnorm);
  fit(vcosine);
  fit(vscale);
  fit(linkable);
}

const DPoint3& NodeFront2d::fpos(int node) const { return front->pos[node]; }
double NodeFront2d::scale(int node) const { return front->nodescale[node]; }
int NodeFront2d::parent_of(int node) const {
  return node >= 1 && node <= front->parent.length ? front->parent[node] : 0;
}

// Without a domain, a surface with its gradient, or an evaluator, the point stays where it is.
void NodeFront2d::push_to_surface(DPoint3& p, Evaluator* evaluator, double s) const {
  if (domain && sheetreg && gradsheet && evaluator) domain->push_to_surface(p, sheetreg, gradsheet, evaluator, s);
}

// A failed evaluation is reported as false instead of an exception. g may then hold some
// components already computed, so it is to be used only after true.
bool NodeFront2d::gradient(const DPoint3& p, Evaluator* evaluator, DPoint3& g) const {
  if (!gradsheet || !evaluator || !evaluator->point) return false;
  try {
    evaluator->place_point(p);
    if (gradsheet->op == treeop::vector) {
      // Component by component, as the surface projection evaluates it.
      g.x = evaluator->eval_root(gradsheet->left);
      // The point is placed again so that each component starts from p, whatever the previous
      // evaluation left in the evaluator.
      evaluator->place_point(p);
      g.y = evaluator->eval_root(gradsheet->right);
      evaluator->place_point(p);
      g.z = evaluator->eval_root(gradsheet->extra);
    } else {
      evaluator->eval_vec_root(g, gradsheet);
    }
  } catch (const RTException&) {
    return false;
  }
  return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z);
}

DPoint3 NodeFront2d::surface_normal(const DPoint3& p, Evaluator* evaluator) const {
  // A plane domain's sheets have the constant gradient (0, 0, 1): the mapping normal.
  DPoint3 g;
  if (!gradient(p, evaluator, g)) return n;
  const DPoint3 gn = unit(g);
  // One sum tests all three components, since a component that is infinite or not a number makes
  // the sum non-finite. A zero gradient has no direction and also falls back to the mapping
  // normal.
  return DPoint::length(gn) > 0 && std::isfinite(gn.x + gn.y + gn.z) ? gn : n;
}

int NodeFront2d::new_frontnode(DPoint3& p, Evaluator* evaluator, double s) {
  TRACE_ROUTINE("NodeFront2d::new_frontnode");
  // The caller's p is moved too, and before the node is made, so the node is stored at the
  // projected place.
  push_to_surface(p, evaluator, s);
  const int node = front->new_node(p, region);
  node_resize();
  return node;
}

// No region has the number -1, so the next spacing request for a region with a border rebuilds the
// tree.
void NodeFront2d::border_changed() { border_region_ = -1; }

bool NodeFront2d::fspace_feature2(double& s, const DPoint3& p, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::fspace_feature2");
  double d = 1e37;
  const bool has_border = region >= 1 && region <= target->borders.length;
  // The tree is kept between calls and rebuilt only when the region changes; a border list altered
  // within the same region needs border_changed first.
  if (has_border && border_region_ != region) {
    border_tree_.build(target->borders[region], target->pos);
    border_region_ = region;
  }
  static const LDVector no_border;
  // The distance to the nearest border nodes is wanted only by the curvature limit.
  s = target->bspace_feature(p, has_border ? target->borders[region] : no_border, featureparams, evaluator,
                             curvature_limit ? &d : nullptr, has_border ? &border_tree_ : nullptr);
  if (!usable_spacing(s)) return false;
  const double cap = spacing_cap * largest_border_spacing;
  // Close to the border, within 0.55 of a spacing, the border spacing stands without the curvature
  // test. On failure s keeps the uncapped border spacing, which integrate_scale can still use.
  if (curvature_limit && d > 0.55 * s) {
    if (!local_curvature_limit(s, p, evaluator)) return false;
  }
  s = std::min(s, cap);
  return usable_spacing(s);
}

// Samples the surface at a hundredth of a spacing to either side of p along four directions 45
// degrees apart, and takes the largest curvature found. The opposite directions need no samples of
// their own, because each section is sampled on both sides.
bool NodeFront2d::local_curvature_limit(double& s, const DPoint3& p, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::local_curvature_limit");
  if (!sheetreg || !gradsheet || !evaluator) return false;
  const double h = s;
  bool failed = false;
  auto value = [&](double x, double y) {
    bool bad = false;
    const double f = evaluator->eval_root_p2_flag(sheetreg, {x, y}, bad);
    if (bad || !std::isfinite(f)) failed = true;
    return f;
  };
  const double F = value(p.x, p.y);
  if (failed) return false;
  DPoint3 g;
  // The gradient is taken at height -F, where the surface value plus z is zero.
  if (!gradient({p.x, p.y, -F}, evaluator, g)) return false;
  g = unit(g);
  const double delta = 0.01 * h;
  double kmax = 0;
  for (int k = 0; k < 4; ++k) {
    // The section direction (cos theta, sin theta), named apart from the spacing.
    const double theta = k * std::numbers::pi / 4;
    const double ct = std::cos(theta), st = std::sin(theta);
    const double A = value(p.x - ct * delta, p.y - st * delta);
    const double C = value(p.x + ct * delta, p.y + st * delta);
    if (failed) return false;
    const double k1 = (A - C) * 0.5 / delta;
    // This is the curvature of the section curve, from the second difference and the central slope
    // k1.
    const double kappa = std::fabs(2 * F - A - C) / (delta * delta) / std::pow(1 + k1 * k1, 1.5);
    // The section plane is vertical and may cut the surface obliquely. The length of the unit
    // normal's part in that plane turns the curve's curvature into the surface's curvature in that
    // direction.
    const double q = std::sqrt((st * g.y + ct * g.x) * (st * g.y + ct * g.x) + g.z * g.z);
    kmax = std::max(kmax, kappa * q);
  }
  double arc = domain ? domain->selectors.GRIDARC : 25;
  if (!(arc > 0)) arc = 25;
  const double alpha = arc * std::numbers::pi / 180;
  // An arc of radius 1/kmax turns by kmax * s over a length s. At 25 degrees alpha is about 0.436,
  // so kmax = 2 lowers a spacing of 1 to about 0.218, while kmax = 0.4 leaves it alone.
  if (kmax > alpha / h) s = std::min(s, alpha / kmax);
  return true;
}

// Sums each step's length divided by the mean of the spacings at its two ends, and stops when the
// sum reaches 1. With a constant spacing of 1 that takes about twenty steps of 0.05. The result is
// the straight distance from p0 to the end point, not the length of the path, and running out of
// steps returns the distance reached so far.
double NodeFront2d::integrate_scale(const DPoint3& p0, const DPoint3& dir, DPoint3& q, Evaluator* evaluator,
                                    double s0) {
  TRACE_ROUTINE("NodeFront2d::integrate_scale");
  auto spacing_error = [&](double s, const DPoint3& at) {
    char text[200];
    snprintf(text, sizeof text, CoreMesh::bad_control_spacing, s, at.x, at.y, at.z);
    Exec_Error(text);
  };
  if (!usable_spacing(s0)) spacing_error(s0, p0);
  DPoint3 p = p0;
  double sprev = s0, sum = 0;
  q = p0;
  for (int step = 0; step < max_march_steps; ++step) {
    double h = 0.05 * sprev, s = 0;
    q = p + h * dir;
    if (!fspace_feature2(s, q, evaluator)) {
      // A spacing that cannot be computed here: shorter steps, a bounded number of times,
      // then the border spacing (a spacing that is no number at all is an error).
      bool found = false;
      for (int k = 0; k < max_halvings && !found; ++k) {
        h *= 0.5;
        q = p + h * dir;
        found = fspace_feature2(s, q, evaluator);
      }
      // The march ends at the first shortened step whose spacing can be computed, even though the
      // sum is still below 1.
      if (found) return DPoint::distance(q, p0);
      if (!usable_spacing(s)) spacing_error(s, p);
    }
    // The point is put back on the surface before its step is measured, so the sum follows the
    // surface and not the straight line along dir.
    push_to_surface(q, evaluator, s);
    sum += DPoint::distance(q, p) / (0.5 * (sprev + s));
    if (sum >= 1) return DPoint::distance(q, p0);
    p = q;
    sprev = s;
  }
  return DPoint::distance(q, p0);
}

void NodeFront2d::refresh(int node) {
  if (use_scans || !index.ready()) return;
  index.node_moved(node);
  // A dead node is reported to the index but its segments are not visited.
  if (!front->node_live(node)) return;
  const LVector& cells = front->nodecells[node];
  for (int i = 1; i <= cells.length; ++i) index.segment_moved(cells[i]);
}

void NodeFront2d::vertex_data(int a, Evaluator* evaluator) {
  if (!front->node_live(a)) return;
  refresh(a);
  const int in = incoming(a), out = outgoing(a);
  // A node lacking either segment keeps its earlier data.
  if (in == 0 || out == 0) return;
  const int prev = front->nodix(in, 1), next = front->nodix(out, 2);
  if (front->is_image_pair(prev, next)) {
    vcosine[a] = -1;
  } else {
    const DPoint3 ep = unit(fpos(prev) - fpos(a)), en = unit(fpos(next) - fpos(a));
    vcosine[a] = DPoint::dot(ep, en);
    // The front runs counter-clockwise, so a positive product means an interior angle above 180
    // degrees. The value -2 lies below every true cosine and ranks such a vertex last; no advance
    // data is computed for it.
    if (DPoint::dot(DPoint::cross(ep, en), n) > 1e-9) {
      vcosine[a] = -2;
    } else {
      const DPoint3 m = 0.5 * (fpos(prev) + fpos(next));
      double s = 0;
      // The result is not tested because s may still hold a usable border spacing after a failure;
      // an unusable s leaves the smaller of the neighbours' spacings.
      fspace_feature2(s, m, evaluator);
      double k = std::min(scale(prev), scale(next));
      if (usable_spacing(s)) k = std::min(k, s);
      vscale[a] = k;
      const DPoint3 chord = unit(en - ep);
      vnorm[a] = surface_normal(m, evaluator);
      const DPoint3& vn = vnorm[a];
      // The surface normal crossed with the chord points into the unmeshed side. At a square
      // corner at the origin with prev = (0, 1) and next = (1, 0), the chord is (0.707, -0.707)
      // and the direction (0.707, 0.707).
      protodir[a] = unit(DPoint3{vn.y * chord.z - vn.z * chord.y, vn.z * chord.x - vn.x * chord.z,
                                 vn.x * chord.y - vn.y * chord.x});
      linkable[a] = 1;
    }
  }
  if (!use_scans && index.ready() && linkable[a]) index.queue(a, vcosine[a]);
}

bool NodeFront2d::validate(const DPoint3& a, const DPoint3& b, int s1, int s2, int s3, int s4) {
  const double L = DPoint::distance(a, b);
  const double r = 0.5 * lens_factor;
  // The lens is an ellipse with foci f1 and f2 on a-b, at w * L either side of the midpoint, and a
  // half-width of about r * L. A lens_factor of 1 gives nearly a circle on a-b, and 0.6 puts the
  // foci at 0.4 L with a half-width near 0.3 L. The factor must not go noticeably above 1, where
  // the root would have a negative argument.
  const double w = std::sqrt(0.25001 - r * r);
  const double t = 0.5 - w;
  const DPoint3 f1 = (1 - t) * a + t * b, f2 = t * a + (1 - t) * b;
  // At a or b the distances to the foci add up to exactly L, so a rim just below L keeps front
  // segments that merely touch an end from blocking.
  const double rim = 0.999 * L;
  auto blocks = [&](int s) {
    if (s == s1 || s == s2 || s == s3 || s == s4) return false;
    DPoint3 c, other;
    const double d = DGeom::segment_segment_distance(c, fpos(front->nodix(s, 1)), fpos(front->nodix(s, 2)), other, a, b);
    return d < L && DPoint::distance(c, f1) + DPoint::distance(c, f2) < rim;
  };
  if (!use_scans && index.ready()) {
    const DPoint2 ma = mapped_point(a), mb = mapped_point(b);
    // The lens reaches less than L / 2 from the midpoint in every direction, so a segment with a
    // blocking point must pass through this square.
    const double cx = 0.5 * (ma.x + mb.x), cy = 0.5 * (ma.y + mb.y), R = 0.5 * L;
    index.segments_in({cx - R, cy - R, cx + R, cy + R}, work_);
    for (const int s : work_)
      if (blocks(s)) return false;
    return true;
  }
  for (int s = 1; s <= front->ncells; ++s)
    if (front->cell_live(s) && blocks(s)) return false;
  return true;
}

void NodeFront2d::check_nabors() {
  TRACE_ROUTINE("NodeFront2d::check_nabors");
  CompMesh& m = *target;
  // Side k lies opposite vertex k: side 1 joins vertices 2 and 3.
  static constexpr int ends[3][2] = {{2, 3}, {3, 1}, {1, 2}};
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      if (m.nabor(c, k) != 0) continue;
      const int p = m.nodix(c, ends[k - 1][0]), q = m.nodix(c, ends[k - 1][1]);
      // A side with no interior end may lie on the true boundary, where having no neighbour is
      // normal.
      if (m.nodekind[p] != EntityKind::Interior && m.nodekind[q] != EntityKind::Interior) continue;
      const DPoint3 mid = 0.5 * (m.pos[p] + m.pos[q]);
      show_mesh(&mid, c);
      char text[160];
      snprintf(text, sizeof text, bad_link, mid.x, mid.y, mid.z);
      job.pause_quit(text, 0);
    }
  }
}

void NodeFront2d::index_front() {
  if (use_scans) {
    index.clear();
    return;
  }
  // The bins use the mapping axes of this moment, and validate looks them up through mapped_point,
  // so after a change of set_mapping the front has to be binned again.
  index.build(*front, u, v);
}

void NodeFront2d::show_mesh(const DPoint3*, int) {}
void NodeFront2d::show_shell(const DPoint3*, bool) {}
