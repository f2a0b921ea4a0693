// The hook relaxation of a region grown by the 3D front: the scans repair flat cells and
// over-long legs, the relaxation smooths between them, and the region's interior nodes take
// the spacing the border asks for before every pass.
#include "meshgen/NodeFront3d.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"

NodeFront3d::NodeFront3d(PDEData& job_, CompMesh* target_, Domain* domain_, double spacing_a, double spacing_b)
    : NodeFront(job_, target_, domain_, 1, spacing_a, spacing_b) {
  progress_display = 0;
  // The front is a surface of triangles in 3D space.
  front->set_dim_order(2, 1, 1);
}

namespace {

void log_time(const char* format, uint32_t started) {
  if (ThreadRecord* record = find_thread_record(-1); record && record->log_file)
    fprintf(record->log_file, format, static_cast<int>(GlobalData::clock_ms() - started));
}

}  // namespace

int NodeFront3d::do_advances(uint8_t& tunnels) {
  TRACE_ROUTINE("NodeFront3d::do_advances");
  const uint32_t started = GlobalData::clock_ms();
  FrontMesh& f = *front;
  int advances = 0;
  uint8_t pass = 0;
  // The linkable nodes by key (ties to the lower node), taken from a heap rather than found
  // by a scan of the whole front per advance. An advance changes the keys of the node it
  // moves and of its neighbours only, and those leave the linkable set with it; no node
  // becomes linkable here. A node whose key no longer matches its entry is looked at again.
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> order;
  auto key_of = [&f](int i) { return f.solidang[i] * f.nodescale[i]; };
  auto candidate = [&f](int i) {
    return i <= f.nnodes && i <= f.linkable.length && f.linkable[i] && i <= f.solidang.length &&
           i <= f.nodescale.length;
  };
  for (int i = 1; i <= f.nnodes && i <= f.linkable.length; ++i)
    if (candidate(i) && key_of(i) < 1e300) order.push({key_of(i), i});
  for (;;) {
    int d = 0;
    while (!order.empty() && !d) {
      const auto [key, i] = order.top();
      order.pop();
      if (!candidate(i)) continue;
      if (key_of(i) == key) d = i;
      else if (key_of(i) < 1e300) order.push({key_of(i), i});
    }
    if (!d) break;
    f.linkable[d] = 0;
    const int result = f.advance3d(d, tunnels != 0);
    if (result < 0) {
      tunnels = 0;
      ++advances;
      ++tunnels_closed;
    } else if (result > 0) {
      ++advances;
      const LVector& near = f.nearset[d];
      for (int j = 1; j <= near.length; ++j)
        if (near[j] <= f.linkable.length) f.linkable[near[j]] = 0;
    }
    if (pass == 0) {
      show_progress();
      job.test_interrupt(thread);
    }
    ++pass;  // wraps from 255 to 0
  }
  if (job.timing) log_time("ADVANCE TIME = %d MS\n", started);
  return advances;
}

void NodeFront3d::coerce_mesh() {
  TRACE_ROUTINE("NodeFront3d::coerce_mesh");
  const uint32_t started = GlobalData::clock_ms();
  FrontMesh& f = *front;
  CompMesh& m = *target;
  f.merge_parents();
  m.stretch_mesh3(region, m.nodescale, 0.001);
  for (int n = 1; n <= f.nnodes; ++n)
    if (f.node_live(n) && n <= f.parent.length && f.parent[n] >= 1 && f.parent[n] <= m.nnodes)
      f.pos[n] = m.pos[f.parent[n]];
  for (int n = 1; n <= f.nodescale.length; ++n) f.nodescale[n] *= 0.9;
  if (job.timing) log_time("COERCE/STRETCH TIME = %d MS\n", started);
}

double NodeFront3d::spacing_at(const DPoint3& p) {
  CompMesh& m = *target;
  static const LDVector no_border;
  const int r = region;
  const LDVector& border = r >= 1 && r <= m.borders.length ? m.borders[r] : no_border;
  if (r >= 1 && r <= static_cast<int>(m.boxgrids.count))
    return m.boxed_bspace_feature(p, border, m.boxgrids[r], featureparams, job.evaluator);
  return m.bspace_feature(p, border, featureparams, job.evaluator);
}

double NodeFront3d::iterate_scale(DPoint3& p, const DPoint3& b, const DPoint3& d, double x) {
  TRACE_ROUTINE("NodeFront3d::iterate_scale");
  double s = x, next = x;
  for (int evaluations = 1;; ++evaluations) {
    const double c = std::sqrt(s * x);
    p = b + c * d;
    next = (spacing_at(p) + s) / 2;
    if (!(std::fabs(next - s) > 0.1 * c) || evaluations >= 200) break;
    s = next;
  }
  s = std::sqrt(next * x);
  p = b + s * d;
  return s;
}

void NodeFront3d::pull_apart() {
  TRACE_ROUTINE("NodeFront3d::pull_apart");
  FrontMesh& f = *front;
  CompMesh& m = *target;
  LVector linked;
  for (int n = 1; n <= f.nnodes; ++n) {
    if (!f.node_live(n) || n > f.parent.length) continue;
    const int q = f.parent[n];
    if (!m.node_live(q) || m.nodekind[q] != EntityKind::Interior) continue;
    m.node_nabors(linked, q);
    if (linked.length == 0) continue;
    DPoint3 centroid{0, 0, 0};
    for (int i = 1; i <= linked.length; ++i) centroid = centroid + m.pos[linked[i]];
    centroid = (1.0 / linked.length) * centroid;
    const int old_key = f.node_key(n);
    m.pos[q] = 0.5 * m.pos[q] + 0.5 * centroid;
    f.pos[n] = m.pos[q];
    if (f.boxed && f.boxgrid.nx > 0) f.set_node_key(n, f.boxgrid.move(n, old_key, f.pos[n]));
  }
}

int NodeFront3d::relax_hooks3(int r) {
  TRACE_ROUTINE("NodeFront3d::relax_hooks3");
  const uint32_t started = GlobalData::clock_ms();
  CompMesh& m = *target;
  const int mode = job.settings.RELAX3;
  Evaluator* evaluator = job.evaluator;
  static const LDVector no_border;
  const LDVector& border = r >= 1 && r <= m.borders.length ? m.borders[r] : no_border;
  const bool boxed = r >= 1 && r <= static_cast<int>(m.boxgrids.count);
  auto relax = [&] { m.do_relax3(mode, r, 0.01, 1.0); };
  m.hookrelax = 1;
  relax();
  int total = 0;
  hook_passes = 0;
  for (int k = 0; k < 10; ++k) {
    ++hook_passes;
    if (m.nodescale.length < m.nnodes) m.nodescale.resize(m.nnodes, m.nodelimit);
    for (int n = 1; n <= m.nnodes; ++n) {
      if (!m.node_live(n) || m.nodekind[n] != EntityKind::Interior || m.nbdid[n] != r) continue;
      m.nodescale[n] = boxed ? m.boxed_bspace_feature(m.pos[n], border, m.boxgrids[r], featureparams, evaluator)
                             : m.bspace_feature(m.pos[n], border, featureparams, evaluator);
    }
    m.worklist1.length = 0;
    m.worklist2.length = 0;
    const int f = m.scan_flat_cells(r);
    if (f > 0) relax();
    const int g = m.scan_legs_3d(r, leg_ratio(k));
    if (g > 0) relax();
    total += f + g;
    if (job.stop_code.load() > 0) {
      m.hookrelax = 0;
      return 0;
    }
    job.tick();
    if (f + g == 0) break;
  }
  if (total > 0) m.mesh_compress(319, 0);
  m.hookrelax = 0;
  if (job.timing) log_time("RELAX_HOOKS3 TIME = %d MS\n", started);
  return total;
}
