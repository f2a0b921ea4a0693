// The levels of a moving mesh straightened after a reconnection: the motion variables'
// coefficients above the vertices that a step holds at 0 set back to 0, each other variable's
// coefficient moved by its gradient on the level times that bend. A re-meshed cavity takes
// the carried levels' values from fields with kinks across the old cells, so its new sides
// (in 3D its new legs, faces and cells) carry bends a straight cell cannot hold. A mesh may
// move in any of its coordinates; a coordinate that does not move keeps its places on every
// level.
#include <algorithm>
#include <cmath>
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

// A cell's vertices (three or four): their node numbers and their coefficients.
struct Corners {
  int count = 0;
  int node[4];
  int cof[4];
};

// The motion variable of each coordinate (0 for one that does not move) and the space's
// dimension.
struct Movers {
  int var[3];
  int dim;
};

double coordinate(const DPoint3& p, int c) { return c == 0 ? p.x : c == 1 ? p.y : p.z; }

// The gradient of variable v's vertex values over the straight cell whose corners are, in a
// coordinate that moves, the motion variable's vertex values of the same set, in one that
// does not, the nodes' places (the same on every level); false for a degenerate cell.
bool vertex_gradient(const CompMesh& m, const DVector2& places, const Movers& mv, int v, const Corners& k,
                     double g[3]) {
  const DVector& u = places[v];
  double X[4][3] = {};
  for (int i = 0; i < k.count; ++i) {
    const int j = k.cof[i];
    if (j > u.length) return false;
    for (int c = 0; c < mv.dim; ++c) {
      const int w = mv.var[c];
      if (w && j > places[w].length) return false;
      X[i][c] = w ? places[w][j] : coordinate(m.pos[k.node[i]], c);
    }
  }
  double d[3] = {}, e[3][3] = {};
  for (int i = 1; i < k.count; ++i) {
    d[i - 1] = u[k.cof[i]] - u[k.cof[0]];
    for (int c = 0; c < mv.dim; ++c) e[i - 1][c] = X[i][c] - X[0][c];
  }
  if (mv.dim == 2) {
    const double det = e[0][0] * e[1][1] - e[1][0] * e[0][1];
    if (det == 0) return false;
    g[0] = (d[0] * e[1][1] - d[1] * e[0][1]) / det;
    g[1] = (e[0][0] * d[1] - e[1][0] * d[0]) / det;
    g[2] = 0;
    return true;
  }
  // Rows e[i] . g = d[i]: Cramer's rule on the three leg vectors.
  auto det3 = [](const double a[3], const double b[3], const double c[3]) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  };
  const double det = det3(e[0], e[1], e[2]);
  if (det == 0 || !std::isfinite(det)) return false;
  for (int c = 0; c < 3; ++c) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
      for (int q = 0; q < 3; ++q) r[i][q] = q == c ? d[i] : e[i][q];
    g[c] = det3(r[0], r[1], r[2]) / det;
  }
  return true;
}

// One coefficient of one set straightened (see straighten_levels): `places` holds the level's
// motion variables, `target` the vectors to mend (the level itself or its rates).
void straighten_coefficient(const PDEData& p, const CompMesh& m, DVector2& target, const DVector2& places,
                            const Movers& mv, const Corners& k, int j) {
  double b[3] = {0, 0, 0};
  bool bent = false;
  for (int c = 0; c < mv.dim; ++c)
    if (mv.var[c]) bent |= (b[c] = at(target[mv.var[c]], j)) != 0;
  if (!bent) return;
  for (int v = 1; v <= p.variable_count && v <= target.length; ++v) {
    if (v == mv.var[0] || v == mv.var[1] || v == mv.var[2] || p.variables[v].moved_coordinate != 0 ||
        j > target[v].length)
      continue;
    double g[3] = {0, 0, 0};
    if (!vertex_gradient(m, places, mv, v, k, g)) continue;
    target[v][j] -= g[0] * b[0] + g[1] * b[1] + g[2] * b[2];
  }
  for (int c = 0; c < mv.dim; ++c)
    if (mv.var[c] && j <= target[mv.var[c]].length) target[mv.var[c]][j] = 0;
}

}  // namespace

namespace TimeSolve {

void straighten_levels(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::straighten_levels");
  if (!p.mesh) return;
  const int dim = p.mesh->dim;
  if ((dim != 2 && dim != 3) || p.dimension != dim) return;
  if (p.movevar.length < 3) set_motion_variables(p);
  Movers mv{{p.movevar[1], p.movevar[2], dim == 3 ? p.movevar[3] : 0}, dim};
  const int movers = std::max({mv.var[0], mv.var[1], mv.var[2]});
  if (movers < 1) return;
  CompMesh& m = *p.mesh;
  if (m.nodecoflist.length < 1) return;
  const LVector& vertex = m.nodecoflist[1];
  // Each set to mend with the set whose values give its places and gradients.
  struct Pair {
    DVector2* target;
    const DVector2* values;
  };
  std::vector<Pair> sets;
  for (SolutionSet* s : {p.uset.get(), p.usetn.get(), p.usetm.get(), p.usetl.get()})
    if (s && s->nodal.length >= movers) sets.push_back({&s->nodal, &s->nodal});
  for (SolutionSet* s : {p.uset.get(), p.usetn.get()})
    if (s && s->nodal.length >= movers && s->nodal_rates.length >= s->nodal.length)
      sets.push_back({&s->nodal_rates, &s->nodal});
  auto cell_vertices = [&](int c, Corners& k) {
    k.count = dim + 1;
    for (int i = 1; i <= k.count; ++i) {
      const int n = m.nodix(c, i);
      k.node[i - 1] = n;
      k.cof[i - 1] = n >= 1 && n <= vertex.length ? vertex[n] : 0;
      if (k.cof[i - 1] < 1) return false;
    }
    return true;
  };
  Corners cof;
  // The coefficients the step holds at 0 for the motion variables: every cubic one, a
  // quadratic one unless it is the bulge of a curved side (in 3D, leg).
  auto level = [&](int j) { return j <= m.ucofflags.length ? (m.ucofflags[j] >> 8) & 3 : 0; };
  auto mend_entity = [&](const LVector2& lists, int entity, int cell, bool curved) {
    if (cell < 1 || !m.cell_live(cell) || !cell_vertices(cell, cof)) return;
    for (int slot = 1; slot <= lists.length; ++slot) {
      const int j = entity <= lists[slot].length ? lists[slot][entity] : 0;
      if (j < 1 || (curved && level(j) < 3)) continue;
      for (const Pair& q : sets) straighten_coefficient(p, m, *q.target, *q.values, mv, cof, j);
    }
  };
  for (int s = 1; s <= m.nsides && m.validsides; ++s) {
    if (!m.side_live(s)) continue;
    const bool curved = dim == 2 && (m.sideflags[s] & SideFlag::WARPED) != 0;
    mend_entity(m.sidecoflist, s, m.sidecells(s, 1), curved);
  }
  if (dim == 3 && m.validlegs)
    for (int l = 1; l <= m.nlegs; ++l) {
      if (!m.leg_live(l) || m.legcells[l].length < 1) continue;
      mend_entity(m.legcoflist, l, m.legcells[l][1], (m.legflags[l] & LegFlag::WARPED) != 0);
    }
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    mend_entity(m.cellcoflist, c, c, false);
  }
}

}  // namespace TimeSolve
