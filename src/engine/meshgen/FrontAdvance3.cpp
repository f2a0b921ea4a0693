// Advancing a triangle front: a node moves forward to its target point and each of its faces
// becomes the base of a tetrahedron of the parent mesh whose apex is the node's new parent;
// or, where a second sheet of front faces the node across a narrow gap, the prism between a
// face and the facing face is filled with three tetrahedra. A refused advance changes nothing.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "mesh/CompMesh.h"
#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"

namespace {

// A hundredth of the volume of the regular tetrahedron of edge d: the smallest new cell.
double least_volume(double d) { return 0.01 * 0.11785 * d * d * d; }

double gap2(const DPoint3& a, const DPoint3& b) {
  const DPoint3 d = a - b;
  return DPoint::dot(d, d);
}

void grow_scales(DVector& scales, int n, int capacity) {
  if (scales.length < n) scales.resize(n, std::max(n, capacity));
}

// The node's advance data, put back when an advance is refused.
struct AdvanceData {
  FrontMesh& f;
  int n;
  DPoint3 protopos, protodir;
  double protoscale;
  AdvanceData(FrontMesh& front, int node)
      : f(front), n(node), protopos(front.protopos[node]), protodir(front.protodir[node]),
        protoscale(front.protoscale[node]) {}
  int refuse() {
    f.protopos[n] = protopos;
    f.protodir[n] = protodir;
    f.protoscale[n] = protoscale;
    return 0;
  }
};

}  // namespace

double FrontMesh::spacing_at(const DPoint3& p, double fallback) {
  if (!parentmesh) return fallback;
  CompMesh& m = *parentmesh;
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  static const LDVector no_border;
  const LDVector& border = region >= 1 && region <= m.borders.length ? m.borders[region] : no_border;
  if (region >= 1 && region <= static_cast<int>(m.boxgrids.count))
    return m.boxed_bspace_feature(p, border, m.boxgrids[region], featureparams, evaluator);
  return m.bspace_feature(p, border, featureparams, evaluator);
}

int FrontMesh::advance3d(int n, bool tunnel) {
  TRACE_ROUTINE("FrontMesh::advance3d");
  if (!node_live(n) || !parentmesh || n > protoscale.length) return 0;
  CompMesh& P = *parentmesh;
  if (solidang[n] > 0.667) return 0;
  AdvanceData saved(*this, n);

  // A fixed point of the domain near the node and its target is snapped onto, within 1.4
  // spacings (a length in spacings, so models of every size snap alike).
  LVector* fixed = frontdomain ? &frontdomain->fixedpoints3 : nullptr;
  int b = 0;
  if (fixed) {
    double best = 1e300;
    int pick = 0;
    for (int i = 1; i <= fixed->length; ++i) {
      const int x = (*fixed)[i];
      if (x < 1 || x > P.nnodes) continue;
      const DPoint3& X = P.pos[x];
      const double F = DPoint::distance(pos[n], X) + DPoint::distance(protopos[n], X);
      if (F < best) best = F, pick = x;
    }
    if (pick && best < 1.4 * protoscale[n]) {
      b = pick;
      protopos[n] = P.pos[b];
      const DPoint3 d = P.pos[b] - pos[n];
      const double l = DPoint::length(d);
      protodir[n] = l > 0 ? (1.0 / l) * d : d;
    }
  }

  find_hits(n);
  double E = 1e300;
  for (int i = 1; i <= hitdist.length; ++i) E = std::min(E, hitdist[i]);
  if (E < hitlimit) return saved.refuse();

  double m = protoscale[n], d = protoscale[n];
  if (E <= 2) {
    if (!b) {
      if (tunnel && E < 1.5) {
        const int closed = advance_tunnel(n);
        if (closed != 0) return closed;
      }
      // Half way to the nearest hit, with the spacing wanted where the node stands.
      m = protoscale[n] * E * 0.5;
      protopos[n] = pos[n] + m * protodir[n];
      d = protoscale[n] = spacing_at(pos[n], protoscale[n]);
    } else if (E <= 1.75) {
      return saved.refuse();
    }
  }

  // Shape: every new tetrahedron holds at least a hundredth of the regular one.
  const LVector& faces = nodecells[n];
  auto parent_pos = [&](int v) -> const DPoint3& { return P.pos[parent[v]]; };
  for (int i = 1; i <= faces.length; ++i) {
    const int c = faces[i];
    if (!cell_live(c)) continue;
    const double V = ::tet_volume(parent_pos(nodix(c, 1)), parent_pos(nodix(c, 2)), parent_pos(nodix(c, 3)), protopos[n]);
    if (V < least_volume(d)) return saved.refuse();
  }

  // Proximity: no other face of the boxes gathered for the hits may lie closer to the
  // target than the advance times the exclusion range, its foot inside the face.
  if (cellmarks.length != ncells) cellmarks.resize(ncells, std::max(ncells, celllimit));
  cellmarks.clear();
  for (int g = 1; boxgrid.nx > 0 && g <= boxgrid.gathered.length; ++g) {
    const LVector& list = *boxgrid.gathered.data[g];
    for (int t = 1; t <= list.length; ++t) {
      const int p = list[t];
      if (p < 1 || p > nnodes) continue;
      const LVector& cells = nodecells[p];
      for (int k = 1; k <= cells.length; ++k) {
        const int c = cells[k];
        if (c < 1 || c > ncells || cellmarks.test(c) || !cell_live(c)) continue;
        cellmarks.set(c);
        if (faces.find(c)) continue;
        if (static_cast<size_t>(c) >= faceplane.size()) continue;
        DPoint3 foot;
        DFacePlane& plane = faceplane[static_cast<size_t>(c)];
        if (plane.nearest_point(foot, protopos[n], true, false) < m * excluderange) return saved.refuse();
      }
    }
  }

  // Crossing: no front edge passes through a new lateral face.
  const LVector& near = nearset[n];
  for (int j = 1; j <= near.length; ++j) {
    const int q1 = near[j], q2 = near[j % near.length + 1];
    if (boxgrid.nx > 0) {
      boxgrid.gather(pos[q1], true);
      boxgrid.gather(pos[q2], false);
    }
    if (cut_cellp(q1, q2, protopos[n])) return saved.refuse();
  }

  // The advance.
  if (b) {
    fixed->remove_ordered(b);
  } else {
    b = P.new_node(protopos[n], region);
  }
  for (int i = 1; i <= faces.length; ++i) {
    const int c = faces[i];
    if (!cell_live(c)) continue;
    const int T = P.make_tet(parent[nodix(c, 1)], parent[nodix(c, 2)], parent[nodix(c, 3)], b, region);
    if (P.keeptags && c <= facetag.length) {
      P.sbdid_tags(T, 4) = static_cast<uint16_t>(facetag[c]);
      facetag[c] = 0;
    }
  }
  const int old_key = boxed ? node_key(n) : 0;
  pos[n] = protopos[n];
  grow_scales(nodescale, n, nodelimit);
  nodescale[n] = spacing_at(pos[n], protoscale[n]);
  grow_scales(P.nodescale, b, P.nodelimit);
  P.nodescale[b] = nodescale[n];
  parent[n] = b;
  if (boxed && boxgrid.nx > 0) set_node_key(n, boxgrid.move(n, old_key, pos[n]));
  nodal_face_data(n);
  vertex_data(n);
  LVector around;
  around.copy(nearset[n]);
  for (int j = 1; j <= around.length; ++j) vertex_data(around[j]);
  return 1;
}

int FrontMesh::advance_tunnel(int a) {
  TRACE_ROUTINE("FrontMesh::advance_tunnel");
  if (!face_hits || !parentmesh || !node_live(a)) return 0;
  CompMesh& P = *parentmesh;
  const double s = protoscale[a];
  const DPoint3 D = protodir[a];

  // The pair of faces (f of a, h facing it) whose corners match best under a turn of h.
  double best = 1e300;
  int X = 0, H = 0, turn = 0;
  static constexpr int turns[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
  LVector faces;
  faces.copy(nodecells[a]);
  for (int i = 1; i <= faces.length; ++i) {
    const int f = faces[i];
    if (!cell_live(f) || static_cast<size_t>(f) >= faceplane.size()) continue;
    face_hits(*this, f, D, s);
    int h = 0;
    double nearest = 1e300;
    for (int k = 1; k <= hits.length && k <= hitdist.length; ++k)
      if (hitdist[k] < nearest) nearest = hitdist[k], h = hits[k];
    if (!h || nearest > 1 || !cell_live(h) || static_cast<size_t>(h) >= faceplane.size()) continue;
    const int f1 = nodix(f, 1), f2 = nodix(f, 2), f3 = nodix(f, 3);
    if (vertex_index(h, f1) || vertex_index(h, f2) || vertex_index(h, f3)) continue;
    if (DPoint::dot(faceplane[static_cast<size_t>(h)].N, faceplane[static_cast<size_t>(f)].N) > -0.7) continue;
    for (int r = 0; r < 3; ++r) {
      const int h1 = nodix(h, turns[r][0]), h2 = nodix(h, turns[r][1]), h3 = nodix(h, turns[r][2]);
      const double G = std::sqrt(gap2(pos[f1], pos[h1]) + gap2(pos[f2], pos[h3]) +
                                 gap2(pos[f3], pos[h2]));
      if (G / s <= 1.5 && G < best) best = G, X = f, H = h, turn = r;
    }
  }
  if (!X) return 0;

  const int f1 = nodix(X, 1), f2 = nodix(X, 2), f3 = nodix(X, 3);
  const int m = nodix(H, turns[turn][0]), o = nodix(H, turns[turn][1]), t = nodix(H, turns[turn][2]);
  // The two sheets must be apart: no face joins them and no node is near both.
  for (int x : {m, t, o})
    for (int y : {f1, f2, f3})
      if (common_cell(x, y)) return 0;
  LVector upper, lower;
  for (int x : {m, t, o}) upper.push_unique_nonzero(nearset[x]);
  for (int y : {f1, f2, f3}) lower.push_unique_nonzero(nearset[y]);
  for (int i = 1; i <= upper.length; ++i)
    if (lower.find(upper[i])) return 0;
  auto at = [&](int v) -> const DPoint3& { return P.pos[parent[v]]; };
  const double least = least_volume(s);
  if (::tet_volume(at(m), at(o), at(t), at(f1)) < least || ::tet_volume(at(f2), at(t), at(o), at(f1)) < least ||
      ::tet_volume(at(f1), at(f2), at(f3), at(o)) < least)
    return 0;

  const int T1 = P.make_tet(parent[m], parent[o], parent[t], parent[f1], region);
  P.make_tet(parent[f2], parent[t], parent[o], parent[f1], region);
  const int T3 = P.make_tet(parent[f1], parent[f2], parent[f3], parent[o], region);
  if (P.keeptags) {
    if (H <= facetag.length) P.sbdid_tags(T1, 4) = static_cast<uint16_t>(facetag[H]), facetag[H] = 0;
    if (X <= facetag.length) P.sbdid_tags(T3, 4) = static_cast<uint16_t>(facetag[X]), facetag[X] = 0;
  }

  for (int x : {m, t, o}) remove_nodecell(x, H);
  for (int y : {f1, f2, f3}) remove_nodecell(y, X);
  delete_cell(H);
  delete_cell(X);
  const int made[6][3] = {{o, t, f2}, {o, f2, f3}, {o, f1, m}, {o, f3, f1}, {t, m, f1}, {t, f1, f2}};
  for (const auto& v : made) make_triangle(v[0], v[1], v[2], region);
  cell_resize();
  const int six[6] = {m, t, o, f1, f2, f3};
  for (int v : six) naborize2(v);
  for (int v : six) nodal_face_data(v);
  for (int v : six) vertex_data(v);
  LVector touched;
  for (int v : six) touched.push_unique_nonzero(nearset[v]);
  for (int i = 1; i <= touched.length; ++i) vertex_data(touched[i]);
  for (int v : six) touched.push_unique_nonzero(v);
  for (int i = 1; i <= touched.length; ++i)
    if (touched[i] <= linkable.length) linkable[touched[i]] = 0;
  return -1;
}
