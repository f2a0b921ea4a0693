// The nodes of a moving mesh placed where the motion variables say: positions, velocities and
// curved midpoints from one solution set, at the start of a run and after every step.
#include <algorithm>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "plot/PlotBase.h"
#include "problem/PDEData.h"
#include "solve/TimeMotion.h"
#include "vector/DVector2.h"

namespace {

double at(const DVector& v, int j) { return j >= 1 && j <= v.length ? v[j] : 0; }

double& coordinate(DPoint3& p, int c) { return c == 1 ? p.x : c == 2 ? p.y : p.z; }

const DVector* variable_vector(const DVector2& list, int v) {
  return v >= 1 && v <= list.length ? &list[v] : nullptr;
}

// The midpoint bulge of a curved side (leg) in the moved coordinates. The quadratic side
// coefficient is the hierarchical bubble's, the midpoint value less the mean of the ends, which
// is the bulge itself: a warped entity takes the motion variables' coefficient j, any other
// lies straight.
void place_bulge(const PDEData& p, CompMesh& m, const DVector2& nodal, int entity, int j, bool warped) {
  if (entity < 1 || entity > m.bulge.length) return;
  DPoint3& bulge = m.bulge[entity];
  for (int c = 1; c <= 3; ++c) {
    const int v = c <= p.movevar.length ? p.movevar[c] : 0;
    const DVector* x = variable_vector(nodal, v);
    if (!x) continue;
    coordinate(bulge, c) = warped && j > 0 ? at(*x, j) : 0;
  }
}

}  // namespace

namespace TimeSolve {

void set_motion_variables(PDEData& p) {
  p.movevar.resize(3, 3);
  for (int c = 1; c <= 3; ++c) {
    const int v = c <= p.dimension ? p.coordinate_mover[c] : 0;
    p.movevar[c] = static_cast<uint16_t>(v >= 1 && v <= p.variable_count ? v : 0);
  }
}

void move_nodes(PDEData& p, const DVector2& nodal, const DVector2& rates) {
  TRACE_ROUTINE("TimeSolve::move_nodes");
  if (!p.mesh) return;
  if (p.movevar.length < 3) set_motion_variables(p);
  CompMesh& m = *p.mesh;
  m.moving = 1;
  if (m.nodevel.length < m.nnodes) {
    const int old = m.nodevel.length;
    m.nodevel.resize(m.nnodes, std::max(m.nnodes, m.nodelimit));
    for (int n = old + 1; n <= m.nnodes; ++n) m.nodevel[n] = DPoint3{};
  }
  if (m.nodecoflist.length < 1) return;
  const LVector& cof = m.nodecoflist[1];
  for (int c = 1; c <= 3; ++c) {
    const DVector* x = variable_vector(nodal, p.movevar[c]);
    if (!x) continue;
    const DVector* rate = variable_vector(rates, p.movevar[c]);
    for (int n = 1; n <= m.nnodes && n <= cof.length; ++n) {
      const int j = cof[n];
      if (j <= 0 || !m.node_live(n)) continue;
      coordinate(m.pos[n], c) = at(*x, j);
      coordinate(m.nodevel[n], c) = rate ? at(*rate, j) : 0;
    }
  }
  // Curved midpoints follow the motion variables' side (leg) coefficients.
  if (m.dim == 2 && m.bulge.length > 0) {
    const int slots = m.sidecoflist.length;
    for (int s = 1; s <= m.nsides; ++s) {
      if (!m.side_live(s)) continue;
      const int j = slots >= 1 && s <= m.sidecoflist[1].length ? m.sidecoflist[1][s] : 0;
      place_bulge(p, m, nodal, s, j, (m.sideflags[s] & SideFlag::WARPED) != 0);
    }
  } else if (m.dim == 3 && m.bulge.length > 0) {
    const int slots = m.legcoflist.length;
    for (int leg = 1; leg <= m.nlegs && leg <= m.legflags.length; ++leg) {
      if (!(m.legflags[leg] & LegFlag::LIVE)) continue;
      const int j = slots >= 1 && leg <= m.legcoflist[1].length ? m.legcoflist[1][leg] : 0;
      place_bulge(p, m, nodal, leg, j, (m.legflags[leg] & LegFlag::WARPED) != 0);
    }
  }
}

void move_nodes(PDEData& p, const SolutionSet& set) { move_nodes(p, set.nodal, set.nodal_rates); }

void follow_motion(PDEData& p, const SolutionSet& set) {
  move_nodes(p, set);
  if (!p.mesh) return;
  p.mesh->bounding_box();
  if (p.plotbase_list) PlotBase::invalidate_plotmeshes(*p.plotbase_list);
}

void start_motion(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::start_motion");
  set_motion_variables(p);
  if (p.uset) follow_motion(p, *p.uset);
}

}  // namespace TimeSolve
