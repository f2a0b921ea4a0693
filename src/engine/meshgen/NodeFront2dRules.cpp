// The moves of the 2D front: the choice of the next vertex, the closure of small loops and
// narrow ends, the corner cut, the link to a nearby front node or fixed point and the advance
// by one or two new nodes, with the searches they rely on. A move whose tests fail changes
// nothing; a move that succeeds refreshes the data of every node next to the change.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "eval/BasisPoint.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"

namespace {

// Both new triangles of a link from A to T must have twice their area above this share of the
// product of their side scales (a tenth of an equilateral triangle's), so none is thin or inverted.
constexpr double min_turn = 0.0866;

// Whether T lies ahead of both front segments at A (from P before it to X after it), with
// the scales of A, P and X as sa, sp and sx.
bool ahead_of_both(const DPoint3& A, const DPoint3& P, const DPoint3& X, const DPoint3& T, const DPoint3& nv,
                   double sa, double sp, double sx) {
  // The first product is twice the area of triangle A, T, P and the second that of A, X, T, the
  // two triangles a link makes, both signed by nv. With all scales 1, an equilateral pair gives
  // 0.866 each and passes, while a point T on the line through A and P gives 0 and is refused.
  return DPoint::dot(DPoint::cross(T - A, P - A), nv) > min_turn * sa * sp &&
         DPoint::dot(DPoint::cross(X - A, T - A), nv) > min_turn * sa * sx;
}

// A zero vector comes back unchanged, so callers get a zero direction instead of a division by
// zero.
DPoint3 unit(const DPoint3& a) {
  const double r = DPoint::length(a);
  return r > 0 ? a / r : a;
}

// A zero-length side gives 0, which fails the 0.9 test of the corner cut.
double cosine(const DPoint3& a, const DPoint3& b) {
  const double la = DPoint::length(a), lb = DPoint::length(b);
  return la > 0 && lb > 0 ? DPoint::dot(a, b) / (la * lb) : 0;
}

// The smallest straight coordinate of the mapped point x in the mapped triangle p, q, r.
double min_coordinate(const DPoint2& x, const DPoint2& p, const DPoint2& q, const DPoint2& r) {
  double lambda[4];
  return triangle_min_coordinate(lambda, {p.x, p.y, 0}, {q.x, q.y, 0}, {r.x, r.y, 0}, {x.x, x.y, 0});
}

}  // namespace

// Front segments run from their node 1 to their node 2, so this is the segment that ends at the
// node, or 0. It reads the node's own cell list, so a move that rewires segments must patch that
// list as well or the walk along the front goes wrong.
int NodeFront2d::incoming(int node) const {
  const LVector& cells = front->nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int s = cells[i];
    if (s >= 1 && s <= front->ncells && front->nodix(s, 2) == node) return s;
  }
  return 0;
}

// The mirror of incoming, except that a segment that starts and ends at the same node is passed
// over.
int NodeFront2d::outgoing(int node) const {
  const LVector& cells = front->nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int s = cells[i];
    if (s >= 1 && s <= front->ncells && front->nodix(s, 1) == node && front->nodix(s, 2) != node) return s;
  }
  return 0;
}

int NodeFront2d::prev_node(int node) const {
  const int s = incoming(node);
  return s ? front->nodix(s, 1) : 0;
}

int NodeFront2d::next_node(int node) const {
  const int s = outgoing(node);
  return s ? front->nodix(s, 2) : 0;
}

int NodeFront2d::new_target_node(const DPoint3& p, double s) {
  const int t = target->new_node(p, region);
  target->nodescale[t] = s;
  return t;
}

// Takes front nodes and translates them to target nodes; add_triangle takes target nodes directly.
// The two numberings must not be mixed, because a front node's parent changes when the front
// moves.
void NodeFront2d::make_triangle(int a, int b, int c) { add_triangle(parent_of(a), parent_of(b), parent_of(c)); }

void NodeFront2d::add_triangle(int a, int b, int c) {
  target->make_triangle(a, b, c, region);
  // The area is summed in the mapped plane and without sign, so corner order does not matter:
  // (0,0), (2,0), (0,1) adds 1.
  const DPoint2 p = mapped_point(target->pos[a]), q = mapped_point(target->pos[b]), r = mapped_point(target->pos[c]);
  area_made_ += std::fabs(0.5 * DPoint::cross(q - p, r - p));
}

int NodeFront2d::pick_vertex(double& best, int& live) {
  // Below any real cosine, so the first linkable vertex can win; it stays -2 when none is found
  // and 0 is returned.
  best = -2;
  if (!use_scans && index.ready()) {
    live = front->livenodes;
    // A queued entry counts only while its cosine still equals the node's present one; an entry
    // left from before a vertex_data refresh is thereby refused.
    const int v = index.queue_top([this](int n, double c) {
      return front->node_live(n) && n <= linkable.length && linkable[n] && vcosine[n] == c;
    });
    if (v) best = vcosine[v];
    return v;
  }
  live = 0;
  int pick = 0;
  for (int n = 1; n <= front->nnodes; ++n) {
    if (!front->node_live(n)) continue;
    ++live;
    // The strict comparison leaves a tie with the lowest node number.
    if (linkable[n] && vcosine[n] > best) {
      best = vcosine[n];
      pick = n;
    }
  }
  return pick;
}

// Tries, in order, a loop of three, a loop of four and a narrow end on either side of a. It needs
// two segments on each side of a, in the order prev2, prev, a, next, next2; if one is absent
// nothing is changed.
bool NodeFront2d::easy_links(int a, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::easy_links");
  FrontMesh& f = *front;
  const int in = incoming(a), out = outgoing(a);
  if (!in || !out) return false;
  const int prev = f.nodix(in, 1), next = f.nodix(out, 2);
  const int N = incoming(prev), O = outgoing(next);
  if (!N || !O) return false;
  const int prev2 = f.nodix(N, 1), next2 = f.nodix(O, 2);
  const DPoint3 &A = fpos(a), &P = fpos(prev), &X = fpos(next);
  // Either equality means that prev, a and next form the whole loop, so one triangle fills it.
  if (next == prev2 || prev == next2) {
    make_triangle(a, next, prev);
    f.remove(out);
    f.null_check(prev, next);
    return true;
  }
  // Here the loop is the quadrilateral a, next, prev2, prev. It is split along its shorter
  // diagonal: with a to prev2 at 1.0 and prev to next at 1.4, both triangles meet along a to
  // prev2.
  if (prev2 == next2) {
    if (DPoint::distance(A, fpos(prev2)) < DPoint::distance(P, X)) {
      make_triangle(a, next, prev2);
      make_triangle(a, prev2, prev);
    } else {
      make_triangle(a, next, prev);
      make_triangle(prev, next, prev2);
    }
    f.remove(in);
    f.remove(out);
    f.null_check(prev, next);
    return true;
  }
  const bool three_d = job.dimension == 3;
  // A narrow end: on the next side next -> next2 runs back nearly along a's incoming segment
  // (keep = prev, far = next), on the prev side the mirror image (keep = next, far = prev).
  // a and far go; keep joins far2 directly.
  auto corner_cut = [&](bool next_side) {
    const int keep = next_side ? prev : next, far = next_side ? next : prev;
    const int far2 = next_side ? next2 : prev2, other2 = next_side ? prev2 : next2;
    const DPoint3 &K = fpos(keep), &F = fpos(far), &F2 = fpos(far2);
    // A cosine of 0.9 allows about 26 degrees between the two sides. Writing the tests as a
    // negated comparison also refuses a NaN.
    if (!(cosine(F2 - F, K - A) > 0.9)) return false;
    // The joining side may be at most a tenth longer than the mean spacing of its ends: scales 1
    // and 1.2 allow a gap below 1.21.
    if (!(DPoint::distance(K, F2) < 1.1 * 0.5 * (vscale[keep] + vscale[far2]))) return false;
    if (!three_d && !(DPoint::distance(A, fpos(other2)) > DPoint::distance(A, F2))) return false;
    if (!validate(K, F2, in, out, N, O)) return false;
    if (DPoint::distance(A, F2) < DPoint::distance(P, X)) {
      make_triangle(a, next, far2);
      make_triangle(a, far2, prev);
    } else {
      make_triangle(a, next, prev);
      make_triangle(prev, next, far2);
    }
    // The segment beyond far is reused as the joining one: O becomes prev to next2, or in the
    // mirror case N becomes prev2 to next. The kept node's cell list swaps its dead segment for
    // the reused one.
    if (next_side) {
      f.nodix(O, 1) = prev;
      f.patch_nodecell(prev, in, O);
    } else {
      f.nodix(N, 2) = next;
      f.patch_nodecell(next, out, N);
    }
    // Neighbour 1 of a segment is the one after it and neighbour 2 the one before, so both links
    // are set to close the gap left by in and out.
    f.nabor(N, 1) = O;
    f.nabor(O, 2) = N;
    f.kill_node(a);
    f.kill_node(far);
    f.cellflags[in] &= ~CellFlag::LIVE;
    f.cellflags[out] &= ~CellFlag::LIVE;
    f.null_check(keep, far2);
    vertex_data(keep, evaluator);
    vertex_data(far2, evaluator);
    return true;
  };
  return corner_cut(true) || corner_cut(false);
}

bool NodeFront2d::link_vertex(int a, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::link_vertex");
  FrontMesh& f = *front;
  const int in = incoming(a), out = outgoing(a);
  if (!in || !out) return false;
  const int prev = f.nodix(in, 1), next = f.nodix(out, 2);
  bool small = false;
  // Walks at most three segments on from out; meeting in on the way means the loop has four
  // segments or fewer, and the gap test is then skipped.
  for (int s = out, k = 0; k < 3 && !small; ++k) {
    s = f.nabor(s, 1);
    small = s == in;
  }
  const DPoint3 &P = fpos(prev), &X = fpos(next);
  const double gap = DPoint::distance(P, X);
  bool cut = small;
  if (!cut) {
    DPoint3 end;
    const double E = integrate_scale(P, unit(X - P), end, evaluator, vscale[a]);
    // A gap shorter than the spacing E is cut at any angle. Up to a right angle, with a little
    // tolerance, 1.42 E is allowed, just over the diagonal of a unit square: for E = 1 and two
    // unit sides at 90 degrees the gap is 1.414 and is cut.
    cut = (vcosine[a] > -1e-4 && gap < 1.42 * E) || E > gap;
  }
  if (!cut) return false;
  // The cut triangle must turn the front's way: a straight vertex gives no triangle.
  if (!(DPoint::dot(DPoint::cross(X - fpos(a), P - fpos(a)), n) > 0)) return false;
  if (!validate(X, P, in, out, 0, 0)) return false;
  make_triangle(a, next, prev);
  f.remove(out);
  f.null_check(prev, next);
  vertex_data(prev, evaluator);
  vertex_data(next, evaluator);
  return true;
}

// Joins a to the nearest candidate from close_node: a negative answer is a fixed target point, a
// positive one another front node, and 0 means none. The front node a is moved onto the chosen
// place in both cases, so no front node is created.
bool NodeFront2d::close_link(int a, Evaluator* evaluator, double reach) {
  TRACE_ROUTINE("NodeFront2d::close_link");
  FrontMesh& f = *front;
  const int in = incoming(a), out = outgoing(a);
  if (!in || !out) return false;
  const int prev = f.nodix(in, 1), next = f.nodix(out, 2);
  const int c = close_node(fpos(a), fpos(next), fpos(prev), a, prev, next);
  if (c < 0) {
    const int P = -c;
    const DPoint3& tp = target->pos[P];
    // With scales 1 and 1.4 and a reach of 1.5, the point must be nearer than 1.8.
    if (!(DPoint::distance(tp, fpos(a)) < reach * 0.5 * (scale(a) + target->nodescale[P]))) return false;
    // The point must lie ahead of both of a's segments, and the new sides must not cross the
    // front: the search's lens reaches behind the front, over cells already made (a point
    // beside a corner the front has cut lies there).
    const DPoint3 &A = fpos(a), &PP = fpos(prev), &X = fpos(next);
    if (!ahead_of_both(A, PP, X, tp, vnorm[a], scale(a), scale(prev), scale(next))) return false;
    if (!validate(X, tp, in, out, 0, 0) || !validate(tp, PP, in, out, 0, 0)) return false;
    // Both triangles need a's old target node, so they are made before the parent of a is replaced
    // by P.
    const int ta = parent_of(a);
    add_triangle(ta, parent_of(next), P);
    add_triangle(ta, P, parent_of(prev));
    f.parent[a] = P;
    f.pos[a] = tp;
    f.nodescale[a] = target->nodescale[P];
    f.null_check(prev, a, next);
    // Once the point is part of the front it leaves both lists, so that close_node does not offer
    // it again as a fixed point.
    domain->free_joint_nodes.remove_ordered(P);
    region_fixed.remove_ordered(P);
    for (const int x : {a, prev, next}) vertex_data(x, evaluator);
    return true;
  }
  if (c == 0) return false;
  const int L = c;
  const DPoint3 &A = fpos(a), &P = fpos(prev), &X = fpos(next), &LP = fpos(L);
  const double dp = DPoint::distance(LP, P), dn = DPoint::distance(LP, X), dL = DPoint::distance(LP, A);
  DPoint3 end;
  const double k1 = integrate_scale(A, unit(LP - A), end, evaluator, scale(a));
  const double k2 = integrate_scale(LP, unit(A - LP), end, evaluator, scale(L));
  // The spacing is integrated from both ends and the smaller is used, so a fine region at either
  // end limits the link. With reach 1 and k = 1, distances of 1.3 and 0.9 to prev and next and 1.8
  // to a pass both tests.
  const double k = std::min(k1, k2);
  if (!(reach * k > std::fabs(dp - dn) && 2 * reach * k > dL)) return false;
  if (!ahead_of_both(A, P, X, LP, vnorm[a], scale(a), scale(prev), scale(next))) return false;
  const int inL = incoming(L), outL = outgoing(L);
  if (!inL || !outL) return false;
  if (!validate(X, LP, in, out, inL, outL) || !validate(LP, P, in, out, inL, outL)) return false;
  make_triangle(a, next, L);
  make_triangle(a, L, prev);
  // Read before the rewiring below, which changes the end of inL.
  const int beforeL = f.nodix(inL, 1), afterL = f.nodix(outL, 2);
  // From here a and L are two front nodes on one target node. The chains become prev, L, afterL
  // and beforeL, a, next: one loop is split in two, or two separate loops are joined into one. The
  // ends, neighbours and cell lists must all change together.
  f.parent[a] = parent_of(L);
  f.pos[a] = LP;
  if (f.keepimages) f.nodeimage[a] = f.nodeimage[L];
  f.nodescale[a] = target->nodescale[parent_of(L)];
  f.nodix(inL, 2) = a;
  f.nodix(in, 2) = L;
  f.nabor(in, 1) = outL;
  f.nabor(outL, 2) = in;
  f.nabor(inL, 1) = out;
  f.nabor(out, 2) = inL;
  f.patch_nodecell(a, in, inL);
  f.patch_nodecell(L, inL, in);
  f.null_check(prev, a, next, L, beforeL, afterL);
  for (const int x : {a, prev, next, L, beforeL, afterL}) vertex_data(x, evaluator);
  return true;
}

bool NodeFront2d::advance2d(int a, Evaluator* evaluator, double climit) {
  TRACE_ROUTINE("NodeFront2d::advance2d");
  FrontMesh& f = *front;
  // No real cosine is below -1, so a smaller stored value keeps the vertex from being advanced.
  if (vcosine[a] < -1) return false;
  const int in = incoming(a), out = outgoing(a);
  if (!in || !out) return false;
  const int prev = f.nodix(in, 1), next = f.nodix(out, 2);
  // Held as copies, since nodes are added and a is moved further down.
  const DPoint3 A = fpos(a), P = fpos(prev), X = fpos(next);
  double K = vscale[a];
  const DPoint3 dir = protodir[a];
  double s0 = K;
  // One new node is tried for an angle under 120 degrees or a short chord. A straight vertex with
  // unit sides and K = 1 has a chord of 2, below 2.4, and qualifies; with sides of 1.5 the chord
  // is 3 and two nodes are tried instead.
  if (vcosine[a] > -0.5 || 2.4 * K > DPoint::distance(P, X)) {
    DPoint3 C;
    K = integrate_scale(A, dir, C, evaluator, K);
    s0 = K;
    if (validate(X, C, in, out, 0, 0) && validate(C, A, in, out, 0, 0) && validate(C, P, in, out, 0, 0) &&
        hit_wall(a, dir, 0, 3 * K) > 1.2 * K) {
      // Target nodes are created after the tests have passed, so a refused advance leaves none
      // behind.
      const int t = new_target_node(C, K);
      const int ta = parent_of(a);
      add_triangle(ta, parent_of(next), t);
      add_triangle(ta, t, parent_of(prev));
      f.parent[a] = t;
      f.pos[a] = C;
      f.nodescale[a] = K;
      if (f.keepimages) f.nodeimage[a] = 0;
      f.null_check(prev, a, next);
      for (const int x : {a, prev, next}) vertex_data(x, evaluator);
      return true;
    }
  }
  // Reached when one node was not tried or did not fit; climit then decides whether two may be.
  if (!(vcosine[a] > climit)) return false;
  const DPoint3 dp = unit(P - A), dn = unit(X - A);
  const double Lp = DPoint::distance(A, P), Ln = DPoint::distance(X, A);
  DPoint3 end;
  // Leans from dir towards prev with weights 2 to 1. For a straight vertex, dir (0,1) and dp
  // (-1,0) give (-1,2), about 27 degrees off dir. w2 leans the same way towards next.
  const DPoint3 w1 = unit(2 * dir + dp);
  // The cap keeps the step in proportion to the present sides: Lp = 1 and Ln = 2 allow at most 2.
  const double Q = std::min(integrate_scale(A, w1, end, evaluator, s0), Lp + 0.5 * Ln);
  DPoint3 S = A + Q * w1;
  push_to_surface(S, evaluator, Q);
  const DPoint3 w2 = unit(2 * dir + dn);
  const double Y = std::min(integrate_scale(A, w2, end, evaluator, s0), Ln + 0.5 * Lp);
  DPoint3 C = A + Y * w2;
  push_to_surface(C, evaluator, Y);
  if (!validate(X, C, in, out, 0, 0) || !validate(C, S, in, out, 0, 0) || !validate(S, P, in, out, 0, 0))
    return false;
  const int tS = new_target_node(S, Q);
  const int b = new_frontnode(C, evaluator, Y);
  // The front becomes prev, a, b, next: sigma runs from a to b, and out now starts at b. Node a
  // keeps in and swaps out for sigma, while b starts from an emptied cell list.
  const int sigma = f.new_frontcell();
  f.nodix(sigma, 1) = a;
  f.nodix(sigma, 2) = b;
  f.nodix(out, 1) = b;
  f.nabor(in, 1) = sigma;
  f.nabor(sigma, 2) = in;
  f.nabor(sigma, 1) = out;
  f.nabor(out, 2) = sigma;
  f.patch_nodecell(a, out, sigma);
  f.nodecells[b].length = 0;
  f.new_nodecell(b, sigma);
  f.new_nodecell(b, out);
  f.nodescale[b] = Y;
  const int tC = new_target_node(fpos(b), Y);
  f.parent[b] = tC;
  // The three triangles fan out from a's old target node, so its parent is read before a moves to
  // S.
  const int ta = parent_of(a), tn = parent_of(next), tp = parent_of(prev);
  add_triangle(ta, tn, tC);
  add_triangle(ta, tC, tS);
  add_triangle(ta, tS, tp);
  f.parent[a] = tS;
  f.pos[a] = S;
  f.nodescale[a] = Q;
  if (f.keepimages) f.nodeimage[a] = 0;
  f.null_check(prev, a, next, b);
  for (const int x : {a, prev, next, b}) vertex_data(x, evaluator);
  return true;
}

// Looks for the nearest front node or fixed point that lies close to the side q r or inside the
// mapped triangle p, q, r. Returns the front node, a fixed point as its negative number, or 0.
int NodeFront2d::close_node(const DPoint3& p, const DPoint3& q, const DPoint3& r, int e1, int e2, int e3) {
  const double L = DPoint::distance(q, r);
  // w is about 0.00316, so the two foci sit almost at the midpoint of q r. With a rim of 0.999 L
  // the lens is nearly a ball on q r as diameter: for L = 2 its radius is about 0.999.
  const double w = std::sqrt(0.25001 - 0.25), t = 0.5 - w;
  const DPoint3 f1 = (1 - t) * q + t * r, f2 = t * q + (1 - t) * r;
  const double rim = 0.999 * L;
  // R shrinks to the distance of each accepted point, so a later one must be strictly nearer to p.
  double R = 3 * L;
  const int pe1 = e1 >= 1 ? parent_of(e1) : 0, pe2 = e2 >= 1 ? parent_of(e2) : 0, pe3 = e3 >= 1 ? parent_of(e3) : 0;
  const DPoint2 mp = mapped_point(p), mq = mapped_point(q), mr = mapped_point(r);
  auto accepts = [&](const DPoint3& x) {
    const double d = DPoint::distance(x, p);
    if (!(d < R)) return false;
    if (DPoint::distance(x, f1) + DPoint::distance(x, f2) < rim || min_coordinate(mapped_point(x), mp, mq, mr) > 0) {
      R = d;
      return true;
    }
    return false;
  };
  int found = 0;
  auto consider = [&](int x) {
    const int px = parent_of(x);
    // Compared by target node, because a pinched front can hold several front nodes at one place.
    if (px == pe1 || px == pe2 || px == pe3) return;
    if (accepts(fpos(x))) found = x;
  };
  if (!use_scans && index.ready()) {
    index.nodes_in({mp.x - R, mp.y - R, mp.x + R, mp.y + R}, work_);
    for (const int x : work_) consider(x);
  } else {
    for (int x = 1; x <= front->nnodes; ++x)
      if (front->node_live(x)) consider(x);
  }
  int fixed = 0;
  const LVector* fixed_points = region_fixed_set ? &region_fixed : domain ? &domain->free_joint_nodes : nullptr;
  if (fixed_points)
    for (int i = 1; i <= fixed_points->length; ++i) {
      const int fp = (*fixed_points)[i];
      if (fp >= 1 && fp <= target->nnodes && accepts(target->pos[fp])) fixed = fp;
    }
  // Fixed points were tested with the R left by the front nodes, so one that was accepted is
  // nearer than the front node found and takes precedence.
  return fixed ? -fixed : found;
}

// Measures how far a can travel along dir before meeting a front segment, with limit as the answer
// when nothing nearer is hit. The ray is cast in the mapped plane and the result converted back to
// a length along dir.
double NodeFront2d::hit_wall(int a, const DPoint3& dir, int exclude, double limit) {
  const DPoint2 e = mapped_point(fpos(a));
  DPoint2 d = {DPoint::dot(dir, u), DPoint::dot(dir, v)};
  const double dl = DPoint::length(d);
  if (!(dl > 0)) return limit;
  d = {d.x / dl, d.y / dl};
  const DPoint3 d3 = unit(u * d.x + v * d.y);
  // c is the share of a step along dir that shows in the plane: with c = 0.8, a hit at 2 in the
  // plane is 2.5 along dir.
  const double c = DPoint::dot(d3, dir);
  if (!(c > 0)) return limit;
  const int pa = parent_of(a), px = exclude >= 1 ? parent_of(exclude) : -1;
  double result = limit;
  auto consider = [&](int s) {
    const int n1 = front->nodix(s, 1), n2 = front->nodix(s, 2);
    const int p1 = parent_of(n1), p2 = parent_of(n2);
    // Segments touching the target node of a or of the excluded node are skipped; those at a would
    // otherwise count as walls at its own position.
    if (p1 == pa || p2 == pa || p1 == px || p2 == px) return;
    const DPoint2 s1 = mapped_point(fpos(n1)), s2 = mapped_point(fpos(n2));
    const DPoint2 w = s2 - s1;
    const double den = DPoint::cross(d, w);
    if (den == 0) return;
    // Solves e + along * d = s1 + tau * w. A hit needs tau strictly between 0 and 1, so a ray
    // through an end node is no hit, and parallel segments were dropped above by the zero
    // denominator.
    const double tau = DPoint::cross(s1 - e, d) / den;
    const double along = DPoint::cross(s1 - e, w) / den;
    if (tau > 0 && tau < 1 && along > 0) result = std::min(result, along / c);
  };
  if (!use_scans && index.ready()) {
    // The bound keeps an infinite limit finite; infinity times a zero direction component would
    // put NaN in the search box.
    const double reach = std::min(limit * c, 1e300);
    const DPoint2 far = {e.x + reach * d.x, e.y + reach * d.y};
    index.segments_in({std::min(e.x, far.x), std::min(e.y, far.y), std::max(e.x, far.x), std::max(e.y, far.y)}, work_);
    for (const int s : work_) consider(s);
  } else {
    for (int s = 1; s <= front->ncells; ++s)
      if (front->cell_live(s)) consider(s);
  }
  return result;
}

bool NodeFront2d::movable(int node) const {
  if (node < 1 || node > target->nnodes || target->nodekind[node] != EntityKind::Interior) return false;
  const LVector& cells = target->nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > target->ncells) continue;
    int frozen = 0;
    for (int k = 1; k <= target->nvert; ++k)
      if (target->nodeflags[target->nodix(c, k)] & NodeFlag::FROZEN) ++frozen;
    // One frozen corner in a cell is tolerated; two or more in a single adjoining cell hold the
    // node in place.
    if (frozen >= 2) return false;
  }
  return true;
}
