// The levels of a 2D moving mesh straightened after a reconnection: the motion variables'
// coefficients above the vertices that a step holds at 0 set back to 0, each other variable's
// coefficient moved by its gradient on the level times that bend. A mesh may move in x, in y
// or in both; a coordinate that does not move keeps its places on every level.
#include <algorithm>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "solve/TimeMotion.h"
#include "vector/DVector2.h"

namespace {

double at(const DVector& v, int j) { return j >= 1 && j <= v.length ? v[j] : 0; }

// A cell's three vertices: their node numbers and their coefficients.
struct Corners {
  int node[3];
  int cof[3];
};

// The gradient of variable v's vertex values over the straight triangle whose corners are, in
// a coordinate that moves, the motion variable's vertex values of the same set, in one that
// does not, the nodes' places (the same on every level); false for a degenerate triangle.
bool vertex_gradient(const CompMesh& m, const DVector2& places, int mx, int my, int v, const Corners& k,
                     double& gx, double& gy) {
  const DVector& u = places[v];
  double X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    const int j = k.cof[i];
    if (j > u.length || (mx && j > places[mx].length) || (my && j > places[my].length)) return false;
    X[i] = mx ? places[mx][j] : m.pos[k.node[i]].x;
    Y[i] = my ? places[my][j] : m.pos[k.node[i]].y;
  }
  const double x1 = X[1] - X[0], y1 = Y[1] - Y[0];
  const double x2 = X[2] - X[0], y2 = Y[2] - Y[0];
  const double det = x1 * y2 - x2 * y1;
  if (det == 0) return false;
  const double d1 = u[k.cof[1]] - u[k.cof[0]], d2 = u[k.cof[2]] - u[k.cof[0]];
  gx = (d1 * y2 - d2 * y1) / det;
  gy = (x1 * d2 - x2 * d1) / det;
  return true;
}

// One coefficient of one set straightened (see straighten_levels): `places` holds the level's
// motion variables (mx or my 0 for a coordinate that does not move), `target` the vectors to
// mend (the level itself or its rates).
void straighten_coefficient(const PDEData& p, const CompMesh& m, DVector2& target, const DVector2& places, int mx,
                            int my, const Corners& k, int j) {
  const double bx = mx ? at(target[mx], j) : 0, by = my ? at(target[my], j) : 0;
  if (bx == 0 && by == 0) return;
  for (int v = 1; v <= p.variable_count && v <= target.length; ++v) {
    if (v == mx || v == my || p.variables[v].moved_coordinate != 0 || j > target[v].length) continue;
    double gx = 0, gy = 0;
    if (!vertex_gradient(m, places, mx, my, v, k, gx, gy)) continue;
    target[v][j] -= gx * bx + gy * by;
  }
  if (mx) target[mx][j] = 0;
  if (my) target[my][j] = 0;
}

}  // namespace

namespace TimeSolve {

void straighten_levels(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::straighten_levels");
  if (!p.mesh || p.mesh->dim != 2 || p.dimension != 2) return;
  if (p.movevar.length < 3) set_motion_variables(p);
  const int mx = p.movevar[1], my = p.movevar[2];
  if (mx < 1 && my < 1) return;
  CompMesh& m = *p.mesh;
  if (m.nodecoflist.length < 1) return;
  const LVector& vertex = m.nodecoflist[1];
  // Each set to mend with the set whose values give its places and gradients.
  struct Pair {
    DVector2* target;
    const DVector2* values;
  };
  std::vector<Pair> sets;
  const int movers = std::max(mx, my);
  for (SolutionSet* s : {p.uset.get(), p.usetn.get(), p.usetm.get(), p.usetl.get()})
    if (s && s->nodal.length >= movers) sets.push_back({&s->nodal, &s->nodal});
  for (SolutionSet* s : {p.uset.get(), p.usetn.get()})
    if (s && s->nodal.length >= movers && s->nodal_rates.length >= s->nodal.length)
      sets.push_back({&s->nodal_rates, &s->nodal});
  auto cell_vertices = [&](int c, Corners& k) {
    for (int i = 1; i <= 3; ++i) {
      const int n = m.nodix(c, i);
      k.node[i - 1] = n;
      k.cof[i - 1] = n >= 1 && n <= vertex.length ? vertex[n] : 0;
      if (k.cof[i - 1] < 1) return false;
    }
    return true;
  };
  Corners cof;
  // The coefficients the step holds at 0 for the motion variables: every cubic one, a
  // quadratic one unless it is the bulge of a curved side.
  auto level = [&](int j) { return j <= m.ucofflags.length ? (m.ucofflags[j] >> 8) & 3 : 0; };
  for (int s = 1; s <= m.nsides && m.validsides; ++s) {
    if (!m.side_live(s)) continue;
    const bool curved = (m.sideflags[s] & SideFlag::WARPED) != 0;
    const int c = m.sidecells(s, 1);
    if (c < 1 || !m.cell_live(c) || !cell_vertices(c, cof)) continue;
    for (int slot = 1; slot <= m.sidecoflist.length; ++slot) {
      const int j = s <= m.sidecoflist[slot].length ? m.sidecoflist[slot][s] : 0;
      if (j < 1 || (curved && level(j) < 3)) continue;
      for (const Pair& q : sets) straighten_coefficient(p, m, *q.target, *q.values, mx, my, cof, j);
    }
  }
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c) || !cell_vertices(c, cof)) continue;
    for (int slot = 1; slot <= m.cellcoflist.length; ++slot) {
      const int j = c <= m.cellcoflist[slot].length ? m.cellcoflist[slot][c] : 0;
      if (j < 1) continue;
      for (const Pair& q : sets) straighten_coefficient(p, m, *q.target, *q.values, mx, my, cof, j);
    }
  }
}

}  // namespace TimeSolve
