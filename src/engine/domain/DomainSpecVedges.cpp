// The vertical edges of a layer of a layered 3D domain: each gets a spacing table (its
// default spacing, the spacing controls and the growth away from its two joint nodes), the
// tables are balanced against the edges around them, and the edge is cut into nodes by the
// cumulative node count of its table. Periodic vertical edges then take their partners'
// nodes through the map, so that both carry the same nodes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Periodic.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

constexpr double degree = 0.017453292519943295;

double dist3(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The spacing of a joint's own node in the 3D mesh, or fallback when it has none.
double joint_scale(const CompMesh& mesh3, int joint, double fallback) {
  if (joint < 1 || joint > mesh3.jnodelist.length || mesh3.jnodelist[joint].length == 0) return fallback;
  const int n = mesh3.jnodelist[joint][1];
  if (n < 1 || n > mesh3.nodescale.length || !(mesh3.nodescale[n] > 0)) return fallback;
  return mesh3.nodescale[n];
}

// x rounded half away from zero.
double round_half_away(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

void write_log(const char* text) {
  if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
    fputs(text, r->log_file);
    fflush(r->log_file);
  }
}

}  // namespace

void DomainSpec::vedge_scale(CompMesh& mesh3, int e, Evaluator& /*ev*/, double h) {
  TRACE_ROUTINE("DomainSpec::vedge_scale");
  Domain& D3 = *d3();
  if (e < 1 || e > D3.edges->count) return;
  Edge& E = (*D3.edges)[e];
  const double Lg = E.length;
  if (!(Lg > 0)) return;
  const double s1 = joint_scale(mesh3, E.start, h), s2 = joint_scale(mesh3, E.end, h);
  const double g = problem ? problem->GROW2D : 0.25;
  // At least 32 points; more when a joint's spacing is finer than Lg / 31, but never more
  // than vedge_table_limit, so a spacing near 0 cannot size a huge table.
  const double finest = std::min(s1, s2);
  double want = finest > 0 ? Lg / finest + 1 : vedge_table_limit;
  want = std::min(want, static_cast<double>(vedge_table_limit));
  const int n = std::max(static_cast<int>(want), 32);
  const double step = Lg / (n - 1);
  E.feature_S.name = "fscale";
  E.feature_D.name = "fdist";
  E.feature_points.name = "fpoint";
  E.feature_S.resize(0, n);
  E.feature_D.resize(0, n);
  E.feature_points.resize(0, n);
  for (int i = 1; i <= n; ++i) {
    const double d = (i - 1) * step;
    DPoint3 p = (*D3.joints)[E.start].position;
    E.point_at_length3(p, d);
    double s = h;
    for (int c = 1; c <= E.spaces.length; ++c)
      if (E.spaces[c] != 0) s = std::min(s, mesh3.control_spacing(E.spaces[c], p));
    E.feature_D.push(d);
    E.feature_points.push(p);
    E.feature_S.push(std::min({s, s1 + g * d, s2 + g * (Lg - d)}));
  }
}

double DomainSpec::mix_vedge_scale(CompMesh& /*mesh3*/, int e) {
  TRACE_ROUTINE("DomainSpec::mix_vedge_scale");
  Domain& D3 = *d3();
  if (e < 1 || e > D3.edges->count) return 0;
  Edge& E = (*D3.edges)[e];
  const int n = std::min({E.feature_S.length, E.feature_D.length, E.feature_points.length});
  if (n == 0 || !(E.length > 0)) return 0;
  const int a = E.layer;
  const double g = problem ? problem->GROW2D : 0.25;
  const double factor = problem ? problem->settings.SIDEFACTOR : 0;
  // A SIDEFACTOR that is not positive sets no cap (a cap of 0 would zero every spacing).
  const double cap = factor > 0 ? factor * std::max(E.feature_S[1], E.feature_S[n]) : 1e300;
  double change = 0;
  auto lower = [&](int j, double t) {
    if (E.feature_S[j] > t) {
      change = std::max(change, std::fabs(E.feature_S[j] - t) / E.length);
      E.feature_S[j] = t;
    }
  };
  for (int o = 1; o <= D3.edges->count; ++o) {
    if (o == e) continue;
    const Edge& O = (*D3.edges)[o];
    if (!O.alive()) continue;
    const bool vertical = O.type == vline_edge;
    if (vertical ? O.layer != a : (O.sheet != a && O.sheet != a + 1)) continue;
    if (O.pimage == e || E.pimage == o) {
      for (int j = 1; j <= n; ++j) lower(j, O.feature_spacing(E.feature_D[j]));
    } else if (E.alive()) {
      const int m = std::min(O.feature_S.length, O.feature_points.length);
      for (int j = 1; j <= n; ++j)
        for (int q = 1; q <= m; ++q)
          lower(j, std::min(g * dist3(E.feature_points[j], O.feature_points[q]) + O.feature_S[q], cap));
    }
  }
  return change;
}

void DomainSpec::grid_vedge(CompMesh& mesh3, int e) {
  TRACE_ROUTINE("DomainSpec::grid_vedge");
  Domain& D3 = *d3();
  if (e < 1 || e > D3.edges->count) return;
  Edge& E = (*D3.edges)[e];
  const int n = std::min(E.feature_S.length, E.feature_D.length);
  if (!(E.length > 0) || n < 2) return;
  const DVector &D = E.feature_D, &S = E.feature_S;
  DVector N;
  N.name = "sumn";
  N.resize(n, n);
  N[1] = 0;
  for (int i = 2; i <= n; ++i) {
    const double mean = (S[i] + S[i - 1]) / 2;
    N[i] = N[i - 1] + (mean > 0 ? (D[i] - D[i - 1]) / mean : 0);
  }
  const double c = N[n];
  if (!std::isfinite(c)) return;
  const double m = round_half_away(c);
  // The count is bounded like the table, so a spacing near 0 cannot ask for a huge edge.
  int intervals = static_cast<int>(std::min(std::max(m, 1.0), static_cast<double>(vedge_table_limit)));
  if (c < 0) intervals = 1;
  const double step = c / intervals;
  DVector dist, scal;
  dist.name = "dist";
  scal.name = "scal";
  dist.resize(intervals + 1, intervals + 1);
  scal.resize(intervals + 1, intervals + 1);
  int i = 1;
  for (int j = 0; j <= intervals; ++j) {
    const double t = j * step;
    while (i + 1 < n && t >= N[i + 1]) ++i;
    const double span = N[i + 1] - N[i];
    const double f = span > 0 ? (t - N[i]) / span : 0;
    dist[j + 1] = D[i] + f * (D[i + 1] - D[i]);
    scal[j + 1] = S[i] + f * (S[i + 1] - S[i]);
  }
  scal[1] = std::min(scal[1], dist[2] - dist[1]);
  for (int j = 2; j <= intervals; ++j) scal[j] = std::min(scal[j], (dist[j + 1] - dist[j - 1]) / 2);
  scal[intervals + 1] = std::min(scal[intervals + 1], dist[intervals + 1] - dist[intervals]);
  if (mesh3.enodelist.length < e) mesh3.enodelist.Resize(D3.edges->count, D3.edges->count);
  LVector& list = mesh3.enodelist[e];
  if (m > 1) {
    for (int j = 2; j <= intervals; ++j) {
      DPoint3 p = (*D3.joints)[E.start].position;
      E.point_at_length3(p, dist[j]);
      const int q = mesh3.new_node(p, e);
      mesh3.nodescale[q] = scal[j];
      mesh3.nodekind[q] = static_cast<uint8_t>(EntityKind::Edge);
      mesh3.nbdid[q] = e;
      if (!list.find(q)) list.push(q);
    }
  }
  mesh3.order_bnodes(e, list);
}

void DomainSpec::grid_vedges(CompMesh& mesh3, int k, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::grid_vedges");
  Domain& D3 = *d3();
  if (k < 1 || k > layerdomains.count || k >= static_cast<int>(vedge.size())) return;
  const Domain& L = layerdomains[k];
  const auto& row = vedge[static_cast<size_t>(k)];
  if (mesh3.jnodelist.length < D3.joints->count) mesh3.jnodelist.Resize(D3.joints->count, D3.joints->count);
  if (mesh3.enodelist.length < D3.edges->count) mesh3.enodelist.Resize(D3.edges->count, D3.edges->count);
  const double aspect = problem ? problem->settings.ASPECT : 0;
  const double gridarc = problem ? problem->settings.GRIDARC : 0;
  // The live vertical edges of the layer's joints, in joint order.
  LVector live, all;
  for (int j = 1; j <= L.joints->count && j < static_cast<int>(row.size()); ++j) {
    const int e = row[static_cast<size_t>(j)];
    if (e < 1 || e > D3.edges->count) continue;
    all.push(e);
    if (!(*D3.edges)[e].alive()) continue;
    live.push(e);
    double h = maxfeature;
    const LVector& around = (*L.joints)[j].edges;
    for (int i = 1; i <= around.length; ++i) {
      const int b = std::abs(around[i]);
      if (b < 1 || b > L.edges->count) continue;
      const Edge& B = (*L.edges)[b];
      // ASPECT and GRIDARC of 0 are the unset selectors: they cap nothing.
      if (aspect > 0 && B.length > 0) h = std::min(h, B.length * aspect);
      if ((B.type == arc_edge || B.type == erc_edge) && gridarc > 0)
        for (double r : {B.arc.radii.x, B.arc.radii.y, B.arc.radii.z})
          if (r > 0) h = std::min(h, r * gridarc * degree);
    }
    vedge_scale(mesh3, e, ev, h);
  }
  // Balancing: the changes shrink geometrically, but a pass limit guards against a table
  // that keeps moving (the run then goes on with the tables as they are, and says so).
  if (L.joints->count > 0) {
    int passes = 0;
    for (;;) {
      ++passes;
      double m = 0;
      for (int i = 1; i <= live.length; ++i) m = std::max(m, mix_vedge_scale(mesh3, live[i]));
      if (m <= 0.01) break;
      if (passes >= vedge_mix_passes) {
        char text[160];
        snprintf(text, sizeof text, vedge_mix_unsettled, k, vedge_mix_passes, m);
        write_log(text);
        break;
      }
    }
    vedge_passes = passes;
  }
  for (int i = 1; i <= live.length; ++i) grid_vedge(mesh3, live[i]);
  if (D3.maps.count == 0) return;
  for (int i = 1; i <= all.length; ++i) {
    const int e = all[i];
    const Edge& E = (*D3.edges)[e];
    const int p = E.pimage;
    if (p < 1 || p > D3.edges->count) continue;
    if (mesh3.enodelist.length < std::max(e, p)) continue;
    LVector& mine = mesh3.enodelist[e];
    const LVector& theirs = mesh3.enodelist[p];
    if (mine.length != theirs.length) {
      char text[160];
      snprintf(text, sizeof text, vedge_lengths, e, p, mine.length, theirs.length);
      write_log(text);
      Exec_Error(vedge_mismatch);
    }
    const Periodic* map = D3.maps.find(E.pimage_map);
    if (!map) continue;
    for (int q = 1; q <= mine.length; ++q) {
      DPoint3 moved;
      map->warp_to.apply(moved, mesh3.pos[theirs[q]]);
      mesh3.pos[mine[q]] = moved;
    }
  }
}
