// Hit tests of the triangle front: a ray from a node against the faces ahead of it, and the
// test whether a front edge crosses a new triangle. Every search visits only the nodes of the
// gathered boxes.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"

double FrontMesh::hit_cell(int face, const DPoint3& P, const DPoint3& D, double range, double tol) const {
  if (face < 1 || face >= static_cast<int>(faceplane.size())) return range;
  return plane_hit(faceplane[static_cast<size_t>(face)], P, D, range, tol);
}

bool FrontMesh::plane_ahead(const DPoint3& N, double D0, const DPoint3& P, const DPoint3& D, double range) {
  const double t = DPoint::dot(N, P) - D0;
  const double s = DPoint::dot(N, D);
  // Only a start in front of the face and a ray running toward it can hit.
  return std::fabs(t) < std::fabs(s) * range && t > 0 && s < 0;
}

double FrontMesh::plane_hit(const DFacePlane& f, const DPoint3& P, const DPoint3& D, double range, double tol) {
  if (!plane_ahead(f.N, f.D0, P, D, range)) return range;
  const double t = f.distance(P);
  const double s = DPoint::dot(f.N, D);
  const double u = -t / s;
  if (!(u > 1e-6 * range)) return range;
  const DPoint3 X = P + u * D;
  // Barycentric coordinates of X from the signed areas seen along the normal.
  const double area = DPoint::dot(DPoint::cross(f.P2 - f.P1, f.P3 - f.P1), f.N);
  if (!(std::fabs(area) > 0)) return range;
  const double w1 = DPoint::dot(DPoint::cross(f.P3 - f.P2, X - f.P2), f.N) / area;
  const double w2 = DPoint::dot(DPoint::cross(f.P1 - f.P3, X - f.P3), f.N) / area;
  const double w3 = 1 - w1 - w2;
  if (w1 >= -tol && w2 >= -tol && w3 >= -tol) return u;
  return range;
}

void FrontMesh::near_cells(int n, LVector2& lists, const LVector& nearnodes) {
  if (lists.length < 2) lists.Resize(2, 2);
  LVector& own = lists[1];
  LVector& around = lists[2];
  own.length = 0;
  around.length = 0;
  // Every near node's face list is read: the reads start together before the first is used.
  for (int i = 1; i <= nearnodes.length; ++i)
    if (nearnodes[i] >= 1 && nearnodes[i] <= nnodes) __builtin_prefetch(&nodecells[nearnodes[i]]);
  for (int i = 1; i <= nearnodes.length; ++i) {
    const int q = nearnodes[i];
    if (q >= 1 && q <= nnodes && nodecells[q].length > 0) __builtin_prefetch(&nodecells[q][1]);
  }
  const LVector& cells = nodecells[n];
  for (int i = 1; i <= cells.length; ++i) own.push_unique_nonzero(cells[i]);
  for (int i = 1; i <= nearnodes.length; ++i) {
    const int q = nearnodes[i];
    if (q < 1 || q > nnodes) continue;
    const LVector& qc = nodecells[q];
    for (int j = 1; j <= qc.length; ++j)
      if (own.find(qc[j]) == 0) around.push_unique_nonzero(qc[j]);
  }
}

void FrontMesh::find_hits(int n) {
  TRACE_ROUTINE("FrontMesh::find_hits");
  hits.length = 0;
  hitdist.length = 0;
  if (!node_live(n) || n > protoscale.length) return;
  near_cells(n, nearcells, nearset[n]);
  const double a = protoscale[n];
  if (boxgrid.nx == 0) return;
  boxgrid.gather(protopos[n], true);
  gathered_hits(pos[n], protodir[n], 3 * a, a, &nearcells[1]);
}

void FrontMesh::find_hits_k(int k, const DPoint3& D, double L) {
  TRACE_ROUTINE("FrontMesh::find_hits_k");
  hits.length = 0;
  hitdist.length = 0;
  if (!cell_live(k) || !(L > 0) || boxgrid.nx == 0) return;
  // The centre of a straight face is the mean of its corners; it lies in the face's own plane,
  // so the face never hits itself.
  const DPoint3 P = (1.0 / 3.0) * (pos[nodix(k, 1)] + pos[nodix(k, 2)] + pos[nodix(k, 3)]);
  boxgrid.gather(P + L * D, true);
  gathered_hits(P, D, 3 * L, L, nullptr);
}

void FrontMesh::gathered_hits(const DPoint3& P, const DPoint3& D, double range, double unit, const LVector* skip) {
  if (hitmarks.length != ncells) hitmarks.resize(ncells, std::max(ncells, celllimit));
  // The search runs in passes over short lists rather than one nested walk, so that the
  // memory reads of one pass do not wait on each other: on a large front nearly every read
  // misses the caches, and independent misses overlap. First the faces of the gathered
  // nodes, each once, in the order of the walk.
  hitnodes.clear();
  for (int b = 1; b <= boxgrid.gathered.length; ++b) {
    const LVector& list = *boxgrid.gathered.data[b];
    for (int t = 1; t <= list.length; ++t) {
      const int p = list[t];
      if (p < 1 || p > nnodes) continue;
      hitnodes.push_back(p);
      __builtin_prefetch(&nodecells[p]);
    }
  }
  // Each node's face list lives in its own block: all their reads are started before the
  // first is used.
  hitlists.clear();
  for (const int p : hitnodes) {
    const LVector& cells = nodecells[p];
    if (cells.length < 1) continue;
    hitlists.push_back(&cells);
    __builtin_prefetch(&cells[1]);
  }
  hitmarked.clear();
  for (const LVector* cells : hitlists)
    for (int i = 1; i <= cells->length; ++i) {
      const int c = (*cells)[i];
      if (c < 1 || c > ncells || hitmarks.test(c)) continue;
      hitmarks.set(c);
      hitmarked.push_back(c);
      __builtin_prefetch(&cellflags[c]);
      if (static_cast<size_t>(c) < facenormal.size()) __builtin_prefetch(&facenormal[static_cast<size_t>(c)]);
    }
  for (const int c : hitmarked) hitmarks.clear(c);
  // Then the live ones not skipped, through the first test of plane_hit from the packed
  // plane; the few left take the whole test.
  const int planes = static_cast<int>(std::min(faceplane.size(), facenormal.size()));
  for (const int c : hitmarked) {
    if (c >= planes || !cell_live(c)) continue;
    const FaceNormal& f = facenormal[static_cast<size_t>(c)];
    if (!plane_ahead(f.N, f.D0, P, D, range)) continue;
    if (skip && skip->find(c) != 0) continue;
    const double d = plane_hit(faceplane[static_cast<size_t>(c)], P, D, range, 0.5);
    if (d < range) {
      hits.push(c);
      hitdist.push(d / unit);
    }
  }
}

bool FrontMesh::cut_test(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, int x1, int x2, int x3,
                         bool strict) const {
  DFacePlane plane;
  plane.set(p1, p2, p3);
  const DPoint3 G = (1.0 / 3.0) * (p1 + p2 + p3);
  const double h = std::max({DPoint::dot(p1 - G, p1 - G), DPoint::dot(p2 - G, p2 - G), DPoint::dot(p3 - G, p3 - G)});
  auto excluded = [&](int node) {
    const int par = node <= parent.length ? parent[node] : 0;
    return par == x1 || par == x2 || (x3 != 0 && par == x3);
  };
  const double tol = strict ? 0.01 : 0.1;
  // The nodes first, then their near lists, each list's read (and each node's position: the
  // near nodes are mostly gathered nodes too) started before any is used: on a large front
  // nearly every one misses the caches.
  cutnodes.clear();
  for (int b = 1; b <= boxgrid.gathered.length; ++b) {
    const LVector& list = *boxgrid.gathered.data[b];
    for (int t = 1; t <= list.length; ++t) {
      const int p = list[t];
      if (!node_live(p) || excluded(p) || p > nearset.length) continue;
      cutnodes.push_back(p);
      __builtin_prefetch(&nearset[p]);
      __builtin_prefetch(&pos[p]);
    }
  }
  for (const int p : cutnodes)
    if (nearset[p].length > 0) __builtin_prefetch(&nearset[p][1]);
  for (const int p : cutnodes) {
    const double dp = plane.distance(pos[p]);
    const LVector& near = nearset[p];
    for (int i = 1; i <= near.length; ++i) {
      const int q = near[i];
      if (q <= p || q > nnodes || excluded(q)) continue;
      const double dq = plane.distance(pos[q]);
      DPoint3 X;
      if (strict) {
        // Only an edge that crosses the plane counts: a touching edge is no cut.
        if (!(dp * dq < 0)) continue;
        const double F = std::fabs(dq) / (std::fabs(dp) + std::fabs(dq));
        X = F * pos[p] + (1 - F) * pos[q];
      } else if (dp != dq) {
        const double s = dq / (dq - dp);
        if (!(s > -0.1 && s < 1.1)) continue;
        X = s * pos[p] + (1 - s) * pos[q];
      } else {
        // An edge parallel to the plane counts only in it, through its midpoint.
        if (dp != 0) continue;
        X = 0.5 * (pos[p] + pos[q]);
      }
      if (DPoint::dot(X - G, X - G) < h && point_in_triangle3(p1, p2, p3, X, plane, tol)) return true;
    }
  }
  return false;
}

bool FrontMesh::cut_cell(int n1, int n2, int n3) const {
  TRACE_ROUTINE("FrontMesh::cut_cell");
  auto par = [this](int n) { return n >= 1 && n <= parent.length ? parent[n] : -n; };
  return cut_test(pos[n1], pos[n2], pos[n3], par(n1), par(n2), par(n3), false);
}

bool FrontMesh::cut_cellp(int n1, int n2, const DPoint3& Q) const {
  TRACE_ROUTINE("FrontMesh::cut_cellp");
  auto par = [this](int n) { return n >= 1 && n <= parent.length ? parent[n] : -n; };
  return cut_test(pos[n1], pos[n2], Q, par(n1), par(n2), 0, true);
}
