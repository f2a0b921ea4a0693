// The smoothing passes that follow the front meshers: centroid stretching, ideal-apex
// relaxation and barrier-energy relaxation of 2D meshes, the subdivision and diagonal-swap
// scan, and centroid stretching of tetrahedron meshes. Boundary nodes never move; a move
// that would give one of the node's cells a non-positive measure is halved or given up.
#include <algorithm>
#include <cmath>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "expr/Tree.h"
#include "geometry/DRect3.h"
#include "math/RANTABLE.h"
#include "mesh/CoreMesh.h"
#include "refine/CoreRefine.h"
#include "mesh/MeshRelax.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

using namespace mesh_tables;

namespace {

// The region surfaces the passes push points onto: none when the lists are empty, when the
// region has no tree or when there is no domain or evaluator to project with.
struct Surfaces {
  const treeVECTOR& F;
  const treeVECTOR& G;
  Evaluator* evaluator;
  const Domain* domain;

  bool any() const { return F.length > 0; }
  const Tree* surface(int r) const { return r >= 1 && r <= F.length ? F[r] : nullptr; }
  const Tree* gradient(int r) const { return r >= 1 && r <= G.length ? G[r] : nullptr; }
  void push(DPoint3& p, int r, double tolerance) const {
    const Tree* f = surface(r);
    const Tree* g = gradient(r);
    if (f && g && evaluator && domain) domain->push_to_surface(p, f, g, evaluator, tolerance);
  }
};

// The surface gradient at p; the plane's normal (0, 0, 1) without a gradient to evaluate.
DPoint3 gradient_at(const Tree* g, Evaluator* evaluator, const DPoint3& p) {
  DPoint3 n{0, 0, 1};
  if (!g || !evaluator || !evaluator->point) return n;
  evaluator->place_point(p);
  if (g->op == treeop::vector) {
    n.x = evaluator->eval_root(g->left);
    evaluator->place_point(p);
    n.y = evaluator->eval_root(g->right);
    evaluator->place_point(p);
    n.z = evaluator->eval_root(g->extra);
  } else {
    evaluator->eval_vec_root(n, g);
  }
  return n;
}

double dist2(const DPoint3& a, const DPoint3& b) {
  const DPoint3 d = a - b;
  return DPoint::dot(d, d);
}

double scale_of(const DVector& scales, int n) { return n >= 1 && n <= scales.length ? scales[n] : 0.0; }

// z of (b - a) x (c - a).
double cross2(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool listed(const LVector& list, int value) { return list.length > 0 && list.find(value) != 0; }

}  // namespace

bool CoreMesh::ring_positive(int node) const {
  const LVector& cells = nodecells[node];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!cell_live(c)) continue;
    const double measure = dim == 3 ? signed_volume(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)],
                                                    pos[nodix(c, 4)])
                                    : cross2(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)]);
    if (!(measure > 0)) return false;
  }
  return true;
}

bool CoreMesh::move_positive(int node, const DPoint3& displacement, int tries) {
  const DPoint3 start = pos[node];
  if (!ring_positive(node)) {
    pos[node] = start + displacement;
    return true;
  }
  DPoint3 D = displacement;
  for (int t = 0; t < tries; ++t) {
    pos[node] = start + D;
    if (ring_positive(node)) return true;
    D = 0.5 * D;
  }
  pos[node] = start;
  return false;
}

void CoreMesh::run_relaxation(int kind, const DVector& scales, const treeVECTOR& surfaces,
                              const treeVECTOR& gradients, Evaluator* evaluator, double tolerance,
                              const LVector& skip) {
  switch (kind) {
    case 1: stretch_mesh(scales, surfaces, gradients, evaluator, skip, tolerance); break;
    case 2: relax_mesh(scales, surfaces, gradients, evaluator, tolerance); break;
    case 3: relax2(0, scales, tolerance); break;
    default: break;
  }
}

void CoreMesh::stretch_mesh(const DVector& scales, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                            Evaluator* evaluator, const LVector& skip, double tolerance) {
  TRACE_ROUTINE("CoreMesh::stretch_mesh");
  if (ncells < 1) return;
  const uint32_t started = GlobalData::clock_ms();
  const Surfaces S{surfaces, gradients, evaluator, domain};
  BVector skipcell(ncells, "skipcell");
  for (int c = 1; c <= ncells; ++c) skipcell[c] = cell_live(c) && listed(skip, cellreg[c]);
  DPoint3Vector xyz(nnodes, "xyz");
  DVector wr(nnodes, "wr");
  const bool scaled = scales.length > 0;
  for (int pass = 1; pass <= 40; ++pass) {
    for (int n = 1; n <= nnodes; ++n)
      if (node_live(n)) xyz[n] = DPoint3{0, 0, 0}, wr[n] = 0;
    double sum = 0;
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c) || skipcell[c]) continue;
      const int v[3] = {nodix(c, 1), nodix(c, 2), nodix(c, 3)};
      DPoint3 g = (1.0 / 3) * (pos[v[0]] + pos[v[1]] + pos[v[2]]);
      if (S.any()) {
        const double t = std::min({scale_of(scales, v[0]), scale_of(scales, v[1]), scale_of(scales, v[2])});
        S.push(g, cellreg[c], t);
      }
      for (int n : v) {
        const double w = dist2(pos[n], g);
        xyz[n] = xyz[n] + w * g;
        wr[n] += w;
        sum += w;
      }
    }
    const double M = sum / ncells;
    double moved_sum = 0;
    int moved = 0;
    for (int n = 1; n <= nnodes; ++n) {
      if (!node_live(n) || nodekind[n] != EntityKind::Interior || (nodeflags[n] & NodeFlag::FROZEN)) continue;
      if (!(wr[n] > 0)) continue;
      const int r = nodecells[n].length > 0 ? cellreg[nodecells[n][1]] : 0;
      DPoint3 target = (1.0 / wr[n]) * xyz[n];
      if (S.any()) S.push(target, r, scale_of(scales, n));
      double d2 = dist2(target, pos[n]);
      const double s = scale_of(scales, n);
      if (scaled && s > 0) d2 /= s * s;
      // The node goes back onto its surface also when its move was refused (a node made by
      // a split starts at the chord's midpoint, off a curved surface).
      move_positive(n, 0.5 * (target - pos[n]), 6);
      if (S.any()) {
        DPoint3 p = pos[n];
        S.push(p, r, s);
        move_positive(n, p - pos[n], 1);
      }
      moved_sum += d2;
      ++moved;
    }
    double rate = moved > 0 ? std::sqrt(moved_sum / moved) : 0.0;
    if (!scaled && M > 0) rate /= std::sqrt(M);
    if (rate <= tolerance) break;
  }
  if (problem && problem->timing)
    log_line("Stretch_Mesh ms=%d\n", static_cast<int>(GlobalData::clock_ms() - started));
}

double CoreMesh::ortho2(DPoint3& accumulator, const DPoint3& A, const DPoint3& B, const Tree* surface,
                        const Tree* gradient, double v, Evaluator* evaluator, RANTABLE* shares) {
  TRACE_ROUTINE("CoreMesh::ortho2");
  DPoint3 m = 0.5 * (A + B);
  if (surface && gradient && evaluator && domain) domain->push_to_surface(m, surface, gradient, evaluator, v);
  const DPoint3 g = gradient_at(gradient, evaluator, m);
  const double u = std::sqrt(dist2(A, B));
  if (u == 0) return 0;
  double f, weight;
  if (v > 0) {
    f = 0.55 * v / u;
    weight = 1 / v;
  } else {
    f = 0.866025 / u;
    weight = 1;
  }
  const DPoint3 D = DPoint::cross(g, B - A);
  DPoint3 P;
  double W = u;
  // A fixed-point iteration on the apex height, damped by a random share so that
  // neighbouring apexes do not settle in step; bounded, since a surface projection that
  // fails (not a number) would never meet the test.
  for (int iteration = 0; iteration < 50; ++iteration) {
    P = m + f * D;
    if (surface && gradient && evaluator && domain) domain->push_to_surface(P, surface, gradient, evaluator, v);
    const double L = 0.2 * (shares ? shares->ranf() : 0.5) + 0.4;
    const double X = (1 - L) * std::sqrt(dist2(P, m)) + L * W;
    if (!(X > 0) || !std::isfinite(X)) break;
    f = f * W / X;
    if (0.01 * X > std::fabs(W - X)) break;
    W = X;
  }
  if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.z)) return 0;
  accumulator = accumulator + weight * P;
  return weight;
}

void CoreMesh::relax_mesh(const DVector& scales, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                          Evaluator* evaluator, double tolerance) {
  TRACE_ROUTINE("CoreMesh::relax_mesh");
  if (ncells < 1) return;
  const uint32_t started = GlobalData::clock_ms();
  const Surfaces S{surfaces, gradients, evaluator, domain};
  DPoint3Vector xyz(nnodes, "xyz");
  DVector wr(nnodes, "wr");
  // The box of the moved nodes measures the mesh for the convergence test; it starts empty
  // so that the test does not depend on where the mesh lies.
  DRect3 box;
  box.clear();
  // The apexes' damping shares come from a stream of the relaxation's own, started at a fixed
  // seed: the job's table is seeded from the clock, and the same script would mesh otherwise
  // on every run.
  RANTABLE shares;
  shares.seed(1);
  for (int pass = 1; pass <= 40; ++pass) {
    for (int n = 1; n <= nnodes; ++n) xyz[n] = DPoint3{0, 0, 0}, wr[n] = 0;
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      const int v[3] = {nodix(c, 1), nodix(c, 2), nodix(c, 3)};
      const double h = (scale_of(scales, v[0]) + scale_of(scales, v[1]) + scale_of(scales, v[2])) / 3;
      const Tree* F = S.surface(cellreg[c]);
      const Tree* G = S.gradient(cellreg[c]);
      for (int j = 0; j < 3; ++j) {
        const int n = v[j];
        if (nodekind[n] != EntityKind::Interior) continue;
        wr[n] += ortho2(xyz[n], pos[v[(j + 1) % 3]], pos[v[(j + 2) % 3]], F, G, h, evaluator, &shares);
      }
    }
    double sum = 0;
    for (int n = 1; n <= nnodes; ++n) {
      if (!node_live(n) || nodekind[n] != EntityKind::Interior || !(wr[n] > 0)) continue;
      box.include(pos[n]);
      const DPoint3 target = (1.0 / wr[n]) * xyz[n];
      sum += dist2(target, pos[n]);
      if (move_positive(n, 0.5 * (target - pos[n]), 6) && S.any()) {
        const int r = nodecells[n].length > 0 ? cellreg[nodecells[n][1]] : 0;
        DPoint3 p = pos[n];
        S.push(p, r, scale_of(scales, n));
        move_positive(n, p - pos[n], 1);
      }
    }
    const double diagonal = box.xmax >= box.xmin ? std::sqrt((box.xmax - box.xmin) * (box.xmax - box.xmin) +
                                                             (box.ymax - box.ymin) * (box.ymax - box.ymin) +
                                                             (box.zmax - box.zmin) * (box.zmax - box.zmin))
                                                 : 0.0;
    if (std::sqrt(sum) <= tolerance * diagonal) break;
  }
  if (problem && problem->timing)
    log_line("Relax_Mesh ms=%d\n", static_cast<int>(GlobalData::clock_ms() - started));
}

void CoreMesh::relax2(int region, const DVector& scales, double tolerance) {
  TRACE_ROUTINE("CoreMesh::relax2");
  const uint32_t started = GlobalData::clock_ms();
  MeshRelax solver(2, 4.0);
  solver.mesh = this;
  const bool scaled = scales.length >= nnodes && scales.length > 0;
  for (int pass = 1; pass <= 20; ++pass) {
    double sum = 0;
    int count = 0;
    for (int n = 1; n <= nnodes; ++n) {
      if (!node_live(n) || nodekind[n] != EntityKind::Interior) continue;
      if (region != 0 && nbdid[n] != region) continue;
      const DPoint3 old = pos[n];
      solver.relax_node2(n, scaled ? &scales : nullptr, 1.0);
      double d2 = dist2(pos[n], old);
      const double s = scaled ? scales[n] : 1.0;
      if (s > 0) d2 /= s * s;
      sum += d2;
      ++count;
    }
    const double rate = sum > 0 ? std::sqrt(sum / count) : 0.0;
    test_interrupt();
    if (rate <= tolerance) break;
  }
  if (problem && problem->timing)
    log_line("RELAX2 = %d MS\n", static_cast<int>(GlobalData::clock_ms() - started));
}

void CoreMesh::mark_split_boundary(int n) {
  if (!node_live(n) || nodekind[n] != EntityKind::Interior) return;
  // The two nodes joined to n by sides with no neighbour across them, or with a cell of
  // another region there: the ends of the boundary side that was halved.
  int ends[2] = {0, 0}, found = 0;
  const LVector& cells = nodecells[n];
  for (int i = 1; i <= cells.length && found < 2; ++i) {
    const int c = cells[i];
    const int j = cell_live(c) ? vertex_index(c, n) : 0;
    if (!j) continue;
    // The sides through n are those opposite its two other vertices.
    for (int r = 1; r <= 2 && found < 2; ++r) {
      const int k = tri_rotation[r][j - 1];
      const int across = nabor(c, k);
      if (across > 0 && cell_live(across) && cellreg[across] == cellreg[c]) continue;
      const int x = nodix(c, tri_rotation[3 - r][j - 1]);
      if (x != ends[0]) ends[found++] = x;
    }
  }
  if (found < 2) return;
  const int e = common_edge(ends[0], ends[1]);
  if (e <= 0) return;
  nodekind[n] = EntityKind::Edge;
  nbdid[n] = e;
  if (domain && domain->edges && e <= domain->edges->count) {
    (*domain->edges)[e].project_to_curve(pos[n]);
    // On a curved sheet the boundary lies on the surface: the node takes its height there.
    const int r = cell_live(cells[1]) ? cellreg[cells[1]] : 0;
    if (domain->sheet && r > 0) pos[n].z = -domain->sheet_value(r, pos[n].x, pos[n].y);
  }
}

int CoreMesh::scan_legs2(const LVector& skip) {
  TRACE_ROUTINE("CoreMesh::scan_legs2");
  int changed = 0;
  const int count = ncells;
  // Without node scales nothing says a cell is too large.
  const bool scaled = nodescale.length >= nnodes;
  for (int c = 1; c <= count; ++c) {
    if (!cell_live(c) || listed(skip, cellreg[c])) continue;
    const int U = nodix(c, 1), P = nodix(c, 2), O = nodix(c, 3);
    const double mean = (scale_of(nodescale, U) + scale_of(nodescale, P) + scale_of(nodescale, O)) / 3;
    const double longest = std::max({side_length(c, 1), side_length(c, 2), side_length(c, 3)});
    if (scaled && longest > 2 * mean) {
      log_line("SUBDIVIDE %d\n", c);
      const int before = ncells, first_new = nnodes + 1;
      CoreRefine::bisect_cell2(*this, c, 1);
      for (int n = first_new; n <= nnodes; ++n) mark_split_boundary(n);
      if (ncells > before) {
        ++changed;
        continue;
      }
    }
    for (int j = 1; j <= 3; ++j) {
      const int u = nodix(c, j), p = nodix(c, tri_rotation[1][j - 1]), o = nodix(c, tri_rotation[2][j - 1]);
      const int b = nabor(c, j);
      if (b <= 0 || !cell_live(b) || cellreg[b] != cellreg[c] || listed(skip, cellreg[b])) continue;
      if (common_edge(p, o) != 0) continue;
      if ((nodeflags[p] & NodeFlag::FROZEN) && (nodeflags[o] & NodeFlag::FROZEN)) continue;
      const int k = nabor_index(b, c);
      if (k == 0) continue;
      const int R = nodix(b, k);
      const DPoint3 &xu = pos[u], &xp = pos[p], &xo = pos[o], &xR = pos[R];
      if (!(0.8 * std::sqrt(dist2(xp, xo)) > std::sqrt(dist2(xu, xR)))) continue;
      // Convex: u and R lie on opposite sides of p-o, p and o on opposite sides of u-R.
      const double cp = (xp.x - xu.x) * (xp.y - xR.y) - (xp.y - xu.y) * (xp.x - xR.x);
      const double co = (xo.x - xu.x) * (xo.y - xR.y) - (xo.y - xu.y) * (xo.x - xR.x);
      if (!(cp * co < 0)) continue;
      const double A1 = std::fabs(cross2(xu, xp, xo)), A2 = std::fabs(cross2(xR, xo, xp));
      const double N1 = std::fabs(cross2(xo, xu, xR)), N2 = std::fabs(cross2(xp, xu, xR));
      if (!(std::max(A1, A2) > 0) || !(std::max(N1, N2) > 0)) continue;
      const double before = std::fabs(std::min(A1, A2) / std::max(A1, A2) - 1);
      const double after = std::fabs(std::min(N1, N2) / std::max(N1, N2) - 1);
      if (before > after) {
        swap_diagonal2(c, j, b, k);
        ++changed;
        break;
      }
    }
  }
  return changed;
}

void CoreMesh::swap_diagonal2(int a, int i, int b, int k) {
  const int i1 = i % 3 + 1, i2 = i1 % 3 + 1;  // places of A1 and A2 in a
  const int k1 = k % 3 + 1, k2 = k1 % 3 + 1;  // places of B1 (= A2) and B2 (= A1) in b
  const int u = nodix(a, i), A1 = nodix(a, i1), A2 = nodix(a, i2), R = nodix(b, k);
  const int na1 = nabor(a, i1);  // across u-A2
  const int nb1 = nabor(b, k1);  // across R-A1
  // a = (u, A1, R), b = (R, A2, u), in their own places.
  nodix(a, i2) = R;
  nodix(b, k2) = u;
  nabor(a, i) = nb1;
  nabor(a, i1) = b;
  nabor(b, k) = na1;
  nabor(b, k1) = a;
  if (na1 != 0) patch_nabor(na1, a, b);
  if (nb1 != 0) patch_nabor(nb1, b, a);
  remove_nodecell(A2, a);
  remove_nodecell(A1, b);
  new_nodecell(u, b);
  new_nodecell(R, a);
}

void CoreMesh::stretch_mesh3(int region, const DVector& scales, double tolerance) {
  TRACE_ROUTINE("CoreMesh::stretch_mesh3");
  const uint32_t started = GlobalData::clock_ms();
  LVector donodes("donodes"), docells("docells");
  DPoint3Vector pnew(nnodes, "pnew");
  DVector wr(nnodes, "wr"), dlimit(nnodes, "dlimit");
  for (int c = 1; c <= ncells; ++c)
    if (cell_live(c) && (region < 1 || cellreg[c] == region)) docells.push(c);
  LVector& links = take_work();
  for (int n = 1; n <= nnodes; ++n) {
    if (!node_live(n) || nodekind[n] != EntityKind::Interior) continue;
    if (region >= 1 && nbdid[n] != region) continue;
    donodes.push(n);
    if (region >= 1) {
      double d = 1e37;
      node_nabors(links, n);
      for (int j = 1; j <= links.length; ++j) d = std::min(d, std::sqrt(dist2(pos[links[j]], pos[n])));
      dlimit[n] = d;
    }
  }
  give_work(links);
  for (int pass = 1; pass <= 101; ++pass) {
    for (int i = 1; i <= donodes.length; ++i) pnew[donodes[i]] = DPoint3{0, 0, 0}, wr[donodes[i]] = 0;
    for (int i = 1; i <= docells.length; ++i) {
      const int c = docells[i];
      const int v[4] = {nodix(c, 1), nodix(c, 2), nodix(c, 3), nodix(c, 4)};
      const DPoint3 g = 0.25 * (pos[v[0]] + pos[v[1]] + pos[v[2]] + pos[v[3]]);
      double s = 0.25 * (scale_of(scales, v[0]) + scale_of(scales, v[1]) + scale_of(scales, v[2]) +
                         scale_of(scales, v[3]));
      s = s > 0 ? s * s : 1.0;
      for (int n : v) {
        const double w = dist2(g, pos[n]) / s;
        pnew[n] = pnew[n] + w * g;
        wr[n] += w;
      }
    }
    double sum = 0;
    for (int i = 1; i <= donodes.length; ++i) {
      const int n = donodes[i];
      if (wr[n] == 0) continue;
      DPoint3 D = (1.0 / wr[n]) * pnew[n] - pos[n];
      const double K = DPoint::length(D), N = dlimit[n];
      // A move longer than the distance to the nearest linked node is cut to half that
      // distance (no limit when the whole mesh is stretched).
      if (N > 0 && K > N) {
        D = (0.5 * N / K) * D;
        sum += DPoint::dot(D, D);
      } else {
        sum += K * K;
      }
      move_positive(n, 0.5 * D, 5);
    }
    if (std::sqrt(sum) < tolerance) break;
  }
  if (problem && problem->timing)
    log_line("Timing: Stretch_Mesh ms=%d\n", static_cast<int>(GlobalData::clock_ms() - started));
}
