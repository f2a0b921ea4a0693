// The start points of field lines along a boundary path: spread evenly by length, or (FLUX
// SPACING) so that every start carries an equal share of the flux of the first plotted
// expression across the path. The path is walked side by side through the 2D plot mesh.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Loop.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"

namespace {

// The walk of one edge: cumulative length and flux after each side (the first pair 0, 0).
struct EdgeWalk {
  const Edge* edge = nullptr;
  double s0 = 0, f0 = 0;  // totals before the edge
  std::vector<double> S, F;
  double length() const { return S.empty() ? 0 : S.back(); }
  double flux() const { return F.empty() ? 0 : F.back(); }
};

// The flux of the nodal field through the side: the field's gradient over the side's cell
// (linear in its three vertex values) across the side vector.
double side_flux(const PlotMesh& m, int side, const DVector& values, double dx, double dy) {
  const int c = m.sidecells(side, 1);
  if (c <= 0 || values.length < m.nnodes) return 0;
  const int a = m.nodix(c, 1), b = m.nodix(c, 2), d = m.nodix(c, 3);
  const DPoint3 &p = m.pos[a], &q = m.pos[b], &r = m.pos[d];
  const double x1 = q.x - p.x, y1 = q.y - p.y, x2 = r.x - p.x, y2 = r.y - p.y;
  const double det = x1 * y2 - x2 * y1;
  if (det == 0) return 0;
  const double v1 = values[b] - values[a], v2 = values[d] - values[a];
  const double gx = (v1 * y2 - v2 * y1) / det, gy = (x1 * v2 - x2 * v1) / det;
  return std::fabs(gx * dy - gy * dx);
}

}  // namespace

void Plot::get_loop_points(Evaluator*) {
  TRACE_ROUTINE("Plot::get_loop_points");
  const int count = fieldlines;
  if (!plotbase || !plotbase->pmesh || count < 1) return;
  const PlotMesh& m = *plotbase->pmesh;
  const Domain* d = m.domain;
  const int loop = plotbase->onloop;
  if (!d || !d->loops || !d->edges || loop < 1 || loop > d->loops->count || !m.validsides) return;
  const LVector& list = (*d->loops)[loop].edges;
  static const DVector none;
  const DVector& field = values.length >= 1 ? values[1] : none;
  std::vector<EdgeWalk> walks;
  double S = 0, F = 0;
  for (int i = 1; i <= list.length; ++i) {
    const int e = std::abs(list[i]);
    if (e < 1 || e > d->edges->count) continue;
    const Edge& edge = (*d->edges)[e];
    EdgeWalk w;
    w.edge = &edge;
    w.s0 = S, w.f0 = F;
    w.S.push_back(0), w.F.push_back(0);
    int first = 0, last = 0;
    for (int n = 1; n <= m.nnodes; ++n) {
      if (m.nodekind[n] != EntityKind::Joint || m.next_boundary_side(n, e, 0) == 0) continue;
      if (m.nbdid[n] == edge.start) first = n;
      if (m.nbdid[n] == edge.end) last = n;
    }
    const double near = 1e-4 * edge.length;
    int current = first, previous_side = 0;
    double s = 0, f = 0;
    // At most every side once: a broken chain of sides cannot loop.
    for (int steps = 0; current != 0 && current != last && steps <= m.nsides; ++steps) {
      const int side = m.next_boundary_side(current, e, previous_side);
      if (side == 0) break;
      int a = 0, b = 0;
      m.side_endpoints(a, b, side);
      const int far = a == current ? b : a;
      const double dx = m.pos[far].x - m.pos[current].x, dy = m.pos[far].y - m.pos[current].y;
      s += std::hypot(dx, dy);
      if (flux_spacing) f += side_flux(m, side, field, dx, dy);
      w.S.push_back(s), w.F.push_back(f);
      previous_side = side;
      current = far;
      if (last && DPoint::distance(m.pos[far], m.pos[last]) < near) break;
    }
    S += s, F += f;
    walks.push_back(std::move(w));
  }
  if (walks.empty() || !(S > 0)) return;
  auto place = [&](const EdgeWalk& w, double length) { at_coords.push(w.edge->point_at_length(length)); };
  // A path without flux (zero or no field) falls back to spacing by length.
  if (flux_spacing && F > 0) {
    const double step = F / count;
    for (const EdgeWalk& w : walks) {
      const double Fe = w.flux();
      const int k = std::max(0, static_cast<int>(count * Fe / F - 0.5));
      if (!(Fe > 0)) {
        place(w, w.length() / 2);  // a flux-free edge: one start, at its middle
        continue;
      }
      for (int i = 0; i <= k; ++i) {
        const double target = (Fe - k * step) / 2 + i * step;  // flux into this edge
        // The length at that flux, linear between the recorded pairs.
        double length = w.length() / 2;
        for (size_t j = 1; j < w.F.size(); ++j)
          if (w.F[j] >= target) {
            const double df = w.F[j] - w.F[j - 1];
            const double t = df > 0 ? (target - w.F[j - 1]) / df : 0.5;
            length = w.S[j - 1] + t * (w.S[j] - w.S[j - 1]);
            break;
          }
        place(w, length);
      }
    }
    return;
  }
  const double spacing = S / count;
  for (const EdgeWalk& w : walks) {
    const double L = w.length();
    if (L < spacing) {
      place(w, L / 2);
      continue;
    }
    const double b = 0.1 * spacing;
    place(w, b);
    const int q = static_cast<int>((L - 2 * b) / spacing);
    if (q > 1)
      for (int j = 1; j <= q; ++j) place(w, b + j * (L - 2 * b) / (q + 1));
    place(w, L - b);
  }
}
