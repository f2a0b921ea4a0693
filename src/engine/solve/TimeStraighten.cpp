// The levels of a 2D moving mesh straightened after a reconnection: the motion variables'
// coefficients above the vertices that a step holds at 0 set back to 0, each other variable's
// coefficient moved by its gradient on the level times that bend.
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

// The gradient of variable v's vertex values (coefficients cof) over the straight triangle
// whose corners are the motion variables' vertex values of the same set; false for a
// degenerate triangle.
bool vertex_gradient(const DVector2& places, int mx, int my, int v, const int* cof, double& gx, double& gy) {
  const DVector &X = places[mx], &Y = places[my], &u = places[v];
  for (int k = 0; k < 3; ++k)
    if (cof[k] > X.length || cof[k] > Y.length || cof[k] > u.length) return false;
  const double x1 = X[cof[1]] - X[cof[0]], y1 = Y[cof[1]] - Y[cof[0]];
  const double x2 = X[cof[2]] - X[cof[0]], y2 = Y[cof[2]] - Y[cof[0]];
  const double det = x1 * y2 - x2 * y1;
  if (det == 0) return false;
  const double d1 = u[cof[1]] - u[cof[0]], d2 = u[cof[2]] - u[cof[0]];
  gx = (d1 * y2 - d2 * y1) / det;
  gy = (x1 * d2 - x2 * d1) / det;
  return true;
}

// One coefficient of one set straightened (see straighten_levels): `places` holds the level's
// motion variables, `target` the vectors to mend (the level itself or its rates).
void straighten_coefficient(const PDEData& p, DVector2& target, const DVector2& places, int mx, int my,
                            const int* cof, int j) {
  const double bx = at(target[mx], j), by = at(target[my], j);
  if (bx == 0 && by == 0) return;
  for (int v = 1; v <= p.variable_count && v <= target.length; ++v) {
    if (v == mx || v == my || p.variables[v].moved_coordinate != 0 || j > target[v].length) continue;
    double gx = 0, gy = 0;
    if (!vertex_gradient(places, mx, my, v, cof, gx, gy)) continue;
    target[v][j] -= gx * bx + gy * by;
  }
  target[mx][j] = target[my][j] = 0;
}

}  // namespace

namespace TimeSolve {

void straighten_levels(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::straighten_levels");
  if (!p.mesh || p.mesh->dim != 2 || p.dimension != 2) return;
  if (p.movevar.length < 3) set_motion_variables(p);
  const int mx = p.movevar[1], my = p.movevar[2];
  if (mx < 1 || my < 1) return;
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
  auto cell_vertices = [&](int c, int* cof) {
    for (int k = 1; k <= 3; ++k) {
      const int n = m.nodix(c, k);
      cof[k - 1] = n >= 1 && n <= vertex.length ? vertex[n] : 0;
      if (cof[k - 1] < 1) return false;
    }
    return true;
  };
  int cof[3];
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
      for (const Pair& q : sets) straighten_coefficient(p, *q.target, *q.values, mx, my, cof, j);
    }
  }
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c) || !cell_vertices(c, cof)) continue;
    for (int slot = 1; slot <= m.cellcoflist.length; ++slot) {
      const int j = c <= m.cellcoflist[slot].length ? m.cellcoflist[slot][c] : 0;
      if (j < 1) continue;
      for (const Pair& q : sets) straighten_coefficient(p, *q.target, *q.values, mx, my, cof, j);
    }
  }
}

}  // namespace TimeSolve
