// Node relaxation and leg bulges of a tetrahedral mesh: the barrier-energy step moves every
// interior node without inverting a cell, and the warped legs of a curved-geometry mesh take
// the offset of their midpoints onto the domain edge or face they run along.
#include <algorithm>
#include <cmath>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshRelax.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

void CompMesh::relax3(int region, double tolerance, double factor) {
  TRACE_ROUTINE("CompMesh::relax3");
  const uint32_t started = GlobalData::clock_ms();
  if (nodescale.length < nnodes) Exec_Error(relax3_needs_scales);
  MeshRelax solver(3, 4.0);
  solver.mesh = this;
  for (int pass = 1; pass <= 20; ++pass) {
    double sum = 0;
    int count = 0;
    for (int n = 1; n <= nnodes; ++n) {
      if (!node_live(n) || nodekind[n] != EntityKind::Interior) continue;
      if (region != 0 && nbdid[n] != region) continue;
      const DPoint3 old = pos[n];
      const bool positive = ring_positive(n);
      solver.relax_node3(n, nodescale, factor);
      // A positive ring stays positive: a move that inverts a cell goes back and is tried
      // again at half length.
      if (positive && !ring_positive(n)) {
        const DPoint3 step = pos[n] - old;
        pos[n] = old;
        move_positive(n, 0.5 * step, 5);
      }
      const DPoint3 d = pos[n] - old;
      const double s = factor * nodescale[n];
      sum += s > 0 ? DPoint::dot(d, d) / (s * s) : 0.0;
      ++count;
    }
    const double rate = sum > 0 ? std::sqrt(sum / count) : 0.0;
    if (problem) problem->tick();
    if (rate <= tolerance) break;
  }
  if (problem && problem->timing)
    log_line("RELAX3 = %d MS\n", static_cast<int>(GlobalData::clock_ms() - started));
}

void CompMesh::do_relax3(int mode, int region, double tolerance, double factor) {
  TRACE_ROUTINE("CompMesh::do_relax3");
  if (mode == 6) relax3(region, tolerance, factor);
}

void CompMesh::midsides3(Evaluator* evaluator) {
  TRACE_ROUTINE("CompMesh::midsides3");
  // Straight geometry (order 1, or the linear tetrahedron) has no bulges to compute.
  if (gorder <= 1 || (gbasis && gbasis->id == 8)) return;
  if (bulge.length != nlegs) bulge.resize(nlegs, std::max(nlegs, leglimit));
  bulge.name = "bulge";
  DVector dist;
  DPoint3Vector px;
  dist.name = "dist";
  px.name = "px";
  for (int leg = 1; leg <= nlegs; ++leg) {
    if (!leg_live(leg) || !(legflags[leg] & LegFlag::WARPED)) continue;
    if (leg > legcells.length || legcells[leg].length < 1) continue;
    const int c = legcells[leg][1];
    const int l = cell_live(c) ? leg_index(c, leg) : 0;
    if (!l) continue;
    if (evaluator && evaluator->cell) load_element(*evaluator->cell, c);
    int a = 0, b = 0;
    leg_nodes(a, b, c, l);
    const DPoint3 straight = 0.5 * (pos[a] + pos[b]);
    DPoint3 m = straight;
    if (const int e = common_edge(a, b)) {
      m = push_to_edge_3d(a, b, e, dist, px, evaluator);
    } else if (const int f = common_face(a, b); f > 0 && domain && domain->faces && f <= domain->faces->count) {
      const Face& face = (*domain->faces)[f];
      const double sa = a <= nodescale.length ? nodescale[a] : 0.0, sb = b <= nodescale.length ? nodescale[b] : 0.0;
      if (face.function && face.gradient) domain->push_to_surface(m, face.function, face.gradient, evaluator, 0.5 * (sa + sb));
    }
    bulge[leg] = m - straight;
  }
}
