// The advance data of a triangle front node: the direction it would move in, the point one
// local spacing unit along it, and the solid angle of its ring of faces.
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "geometry/TetraMeasure.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
// Bounds the walk when spacings keep shrinking; integrate_scale then returns the distance covered
// so far.
constexpr int max_scale_steps = 100000;

[[noreturn]] void bad_spacing(double s, const DPoint3& at) {
  char text[200];
  snprintf(text, sizeof text, CoreMesh::bad_control_spacing, s, at.x, at.y, at.z);
  Exec_Error(text);
}

bool usable(double s) { return std::isfinite(s) && s > 0; }
}  // namespace

// Walks from P in steps of a twentieth of the local spacing until the steps, each divided by the
// mean spacing at its ends, add up to 1. With unit D and constant spacing 2, each step is 0.1 long
// and adds 0.05, so the walk covers about 2. Q must not alias P, which the returned distance is
// measured from.
double FrontMesh::integrate_scale(DPoint3& Q, const DPoint3& P, const DPoint3& D, double s0) {
  TRACE_ROUTINE("FrontMesh::integrate_scale");
  Q = P;
  // No direction: no distance to walk.
  if (DPoint::length(D) == 0) return 0;
  if (!usable(s0)) bad_spacing(s0, P);
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  auto spacing = [&](const DPoint3& at, double previous) {
    // Without a parent mesh there is no border to measure from: the spacing stays.
    if (!parentmesh) return previous;
    CompMesh& m = *parentmesh;
    static const LDVector no_border;
    const LDVector& border = region >= 1 && region <= m.borders.length ? m.borders[region] : no_border;
    if (region >= 1 && region <= static_cast<int>(m.boxgrids.count))
      return m.boxed_bspace_feature(at, border, m.boxgrids[region], featureparams, evaluator);
    return m.bspace_feature(at, border, featureparams, evaluator);
  };
  double S = 0, s = s0;
  for (int step = 0; S < 1 && step < max_scale_steps; ++step) {
    const DPoint3 next = Q + (0.05 * s) * D;
    const double s1 = spacing(next, s);
    if (!usable(s1)) bad_spacing(s1, next);
    S += DPoint::distance(next, Q) / ((s + s1) / 2);
    Q = next;
    s = s1;
  }
  return DPoint::distance(Q, P);
}

void FrontMesh::vertex_data(int n) {
  TRACE_ROUTINE("FrontMesh::vertex_data");
  if (!node_live(n)) return;
  order_nodecells(n);
  if (nearset.length < nnodes || protodir.length < nnodes) node_resize();
  node_nabors(nearset[n], n);
  const LVector& near = nearset[n];
  const int k = near.length;
  // Fewer than three neighbours enclose no solid angle, so the node's earlier advance data stays.
  if (k <= 2) return;
  const DPoint3 P = pos[n];
  DPoint3 M{0, 0, 0}, N{0, 0, 0};
  for (int i = 1; i <= k; ++i) {
    const DPoint3 d = pos[near[i]] - P;
    const double len = DPoint::length(d);
    if (len > 0) M = M + (1.0 / len) * d;
  }
  const LVector& cells = nodecells[n];
  for (int i = 1; i <= k && i <= cells.length; ++i) {
    const int c = cells[i];
    if (c >= 1 && c < static_cast<int>(faceplane.size())) N = N + faceplane[static_cast<size_t>(c)].N;
  }
  M = (1.0 / k) * M;
  N = (1.0 / k) * N;
  DPoint3 D;
  // Normals that nearly agree give a long mean and are used directly. At a cube corner the three
  // normals average to length 0.58, so the mean edge direction M is taken instead, turned to the
  // normals' side if it points against them. A tiny M gives no direction, so N serves again.
  if (DPoint::length(N) > 0.8 || DPoint::length(M) <= 0.01) {
    D = N;
  } else {
    D = DPoint::dot(N, M) < -0.01 ? (-1.0) * M : M;
  }
  const double dl = DPoint::length(D);
  if (dl > 0) D = (1.0 / dl) * D;
  DPoint3 Q;
  protoscale[n] = integrate_scale(Q, P, D, n <= nodescale.length ? nodescale[n] : 0.0);
  protopos[n] = Q;
  protodir[n] = D;
  double S = 0;
  // Splits the solid angle into one wedge per neighbouring pair, wrapping from the last to the
  // first, which is why the ring had to be ordered. Wedges of negative volume subtract.
  for (int i = 1; i <= k; ++i) {
    const DPoint3& a = pos[near[i % k + 1]];
    const DPoint3& b = pos[near[i]];
    const double w = TetraMeasure::solid_angle(P, protopos[n], a, b);
    S += ::tet_volume(protopos[n], a, b, P) > 0 ? w : -w;
  }
  // A negative sum is wrapped by one whole unit: -0.25 becomes 0.75.
  solidang[n] = S < 0 ? S + 1 : S;
}
