// The walks of the tabulated boundary sides and legs that the residual and the Jacobian
// share, so that both twins visit the same cells, local sides, coefficients and conditions:
// the natural and contact sides with their cross-links, the value coefficients of sides and
// legs, and the tests that decide whether a condition's variable takes part.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "domain/BCTable.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"
#include "symbolic/Formulas.h"

namespace boundary_walk {

// Whether variable v takes part in the current equation set's boundary terms in region R:
// it is solved in the set, active in R, and its equation is not a point equation.
inline bool takes_part(const PDEData& p, int v, int R) {
  const int eq = p.group_equation(v);
  if (eq == 0 || p.activity(v, R) != 1) return false;
  return !(eq <= p.equations.count && p.equations[eq]->point_equation);
}

// The last local position of a side in a cell (1..dim+1), 0 when absent: the rule of the
// natural-side walk. (The value-side walk takes the first match, CompMesh::local_side; a side
// occurs once among a cell's sides, so the two agree on every valid mesh. Each walk serves
// both twins, so the residual and the matrix always take the same position.)
inline int local_side_last(const CompMesh& M, int cell, int side) {
  int k = 0;
  for (int j = 1; j <= M.dim + 1; ++j)
    if (M.sidix(cell, j) == side) k = j;
  return k;
}
// The last local position of a leg (1..6) in a cell, 0 when absent.
inline int local_leg_last(const CompMesh& M, int cell, int leg) {
  int k = 0;
  for (int j = 1; j <= 6; ++j)
    if (M.legix(cell, j) == leg) k = j;
  return k;
}

// The cell into the evaluator, its point reset and the solution's slices gathered.
inline void load_cell(CompMesh& M, Evaluator& E, int cell) {
  M.load_element(*E.cell, cell);
  E.point = &E.cell->point;
  E.load_slices();
}

// A point-condition node's cell (the one around it with the highest region number) into the
// evaluator, its point placed afresh at the node's vertex (so no basis values of an earlier
// placement are read) and the solution's slices gathered; 0 when no cell holds the node.
inline int load_node(CompMesh& M, Evaluator& E, int node) {
  const int c = M.load_node_element(*E.cell, node, 0);
  if (c < 1) return 0;
  E.point = &E.cell->point;
  const double lambda[5] = {E.point->lambda[0], E.point->lambda[1], E.point->lambda[2], E.point->lambda[3],
                            E.point->lambda[4]};
  const uint8_t vertex = E.point->vertex;
  E.point->set_reference(lambda);
  E.point->vertex = vertex;
  E.load_slices();
  return c;
}

// Every 256th listed entity: the interrupt poll (when asked) and the time rows.
inline void poll(PDEData& p, int position, bool interrupt, int thread) {
  if (position % 256 != 0) return;
  if (interrupt) p.test_interrupt(thread);
  if (p.elapsed_row.load() != 0) p.status_times(p.elapsed_row.load(), 0);
}

// One cell of a listed side as the walk loaded it into E1 (with side quadrature for the
// natural walk) and the condition of the side's map being visited.
struct SideCell {
  int position = 0;  // in the side list
  int visit = 0;     // counts the cells visited by this walk
  int side = 0, cell = 0, local = 0, region = 0;
  int across = 0;       // the neighbour across the local side: negative across a contact, 0 outside
  bool contact = false;  // across a contact side: the mate cell is in E2, its points paired
  int mate_side = 0;     // the mate's side across the contact
};
struct Condition {
  int variable = 0;
  const BCEntry* entry = nullptr;
  int index = 0;  // the entry's region index for the cell's region
};

// Links each side quadrature point of one cell to the point of the facing cell at the same
// place, so that a jump reads the other side where it is evaluated. The side rule runs some
// local sides one way and others the other way, so the partner is found by position, not by
// reversing the index.
inline void pair_side_points(BasisPointArray& a1, BasisPointArray& a2, int n) {
  for (int i = 1; i <= n; ++i) {
    int best = n + 1 - i;
    double nearest = -1;
    for (int j = 1; j <= n; ++j) {
      const DPoint3 &p = a1[i].point, &q = a2[j].point;
      const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
      if (nearest < 0 || d < nearest) nearest = d, best = j;
    }
    a1[i].neighbour = &a2[best];
    a2[best].neighbour = &a1[i];
  }
}

// The natural and contact sides (nbcsides): each cell of each side, first then second, with
// its side quadrature; across a contact side the mate cell goes into E2 and each point of this
// side and the mate's point at the same place become each other's neighbours. For every
// reference that takes part and is natural, or contact on a side that has a mate across it,
// on_condition(cell, condition) forms the term; a contact condition elsewhere has no other
// side to read and adds nothing.
template <class OnCondition>
void natural_sides(PDEData& p, Evaluator& E1, Evaluator& E2, bool interrupt, int thread, OnCondition&& on_condition) {
  CompMesh& M = *p.mesh;
  const BCTabulation& t = Residual::tables(p);
  const BCTable& table = p.formulas->bcs;
  SideCell sc;
  for (int pos = 1; pos <= t.nbcsides.length; ++pos) {
    sc.position = pos;
    sc.side = t.nbcsides[pos];
    for (int which = 1; which <= 2; ++which) {
      sc.cell = M.sidecells(sc.side, which);
      if (sc.cell < 1) continue;
      load_cell(M, E1, sc.cell);
      E1.surface_weights();
      ++sc.visit;
      sc.local = local_side_last(M, sc.cell, sc.side);
      if (sc.local == 0) continue;
      sc.region = M.cellreg[sc.cell];
      E1.point->side = static_cast<uint8_t>(sc.local);
      sc.across = M.nabor(sc.cell, sc.local);
      sc.contact = sc.across < 0 && (M.sideflags[sc.side] & SideFlag::JBC);
      sc.mate_side = 0;
      if (sc.contact) {
        const int mate = -sc.across;
        const int k2 = M.nabor_index(mate, -sc.cell);
        sc.mate_side = M.sidix(mate, k2);
        load_cell(M, E2, mate);
        E2.surface_weights();
        pair_side_points(E1.quadloc[static_cast<size_t>(sc.local) + 1], E2.quadloc[static_cast<size_t>(k2) + 1],
                         E1.sq_count);
      }
      const LVector& refs = t.nbcsidemap[pos];
      for (int r = 1; r <= refs.length; ++r) {
        Condition c;
        c.variable = bc_reference::variable(refs[r]);
        if (!takes_part(p, c.variable, sc.region)) continue;
        c.entry = &table.entry(bc_reference::number(refs[r]));
        if (c.entry->kind != bc_natural && !(c.entry->kind == bc_contact && sc.contact)) continue;
        c.index = c.entry->region_index(sc.region);
        on_condition(sc, c);
      }
    }
    poll(p, pos, interrupt, thread);
  }
}

// Whether a natural condition of variable v on the visited side is carried half by each
// cell: the side is inner and v is active on its other side too.
inline bool halved(const PDEData& p, const SideCell& sc, int v) {
  return sc.across != 0 && p.activity(v, p.mesh->cellreg[std::abs(sc.across)]) == 1;
}

// The value conditions at the coefficients of one loaded cell: for each local coefficient q
// of select (global a), E's point is placed at the coefficient's reference position with
// side selected (0 none), and on_value(cell, a, condition) runs for every reference of refs that
// takes part and is a value or velocity condition.
template <class OnValue>
void value_coefficients(PDEData& p, Evaluator& E, const LVector& select, const LVector& refs, int cell, int side,
                        OnValue&& on_value) {
  CompMesh& M = *p.mesh;
  const BCTable& table = p.formulas->bcs;
  const int R = M.cellreg[cell];
  for (int i = 1; i <= select.length; ++i) {
    const int q = select[i];
    const int a = E.cell->ecofix[q];
    E.point = &E.cell->point;
    E.point->set_reference(M.coefficient_descriptor(q, cell, M.basis));
    E.point->side = static_cast<uint8_t>(side);
    for (int r = 1; r <= refs.length; ++r) {
      Condition c;
      c.variable = bc_reference::variable(refs[r]);
      if (!takes_part(p, c.variable, R)) continue;
      c.entry = &table.entry(bc_reference::number(refs[r]));
      if (c.entry->kind != bc_value && c.entry->kind != bc_velocity) continue;
      c.index = c.entry->region_index(R);
      on_value(cell, a, c);
    }
  }
}

// The value sides (vbcsides): each cell of each side, first then second (an inner side is
// thus visited from both cells, in both twins), the coefficients on the local side at every
// order level, and value_coefficients on them.
template <class OnValue>
void value_sides(PDEData& p, Evaluator& E, LVector& select, bool interrupt, int thread, OnValue&& on_value) {
  CompMesh& M = *p.mesh;
  const BCTabulation& t = Residual::tables(p);
  for (int pos = 1; pos <= t.vbcsides.length; ++pos) {
    const int s = t.vbcsides[pos];
    for (int which = 1; which <= 2; ++which) {
      const int c = M.sidecells(s, which);
      if (c < 1) continue;
      load_cell(M, E, c);
      const int k = M.local_side(c, s);
      if (k == 0) continue;
      M.select_coefficients(select, M.side_mask(k), 3);
      value_coefficients(p, E, select, t.vbcsidemap[pos], c, k, on_value);
    }
    poll(p, pos, interrupt, thread);
  }
}

// The value legs (vbclegs, 3D): every cell of each leg's cell list, the leg's coefficients
// at every order level, no side selected: a coefficient of a leg shared by k cells is
// visited k times by both twins.
template <class OnValue>
void value_legs(PDEData& p, Evaluator& E, LVector& select, bool interrupt, int thread, OnValue&& on_value) {
  CompMesh& M = *p.mesh;
  const BCTabulation& t = Residual::tables(p);
  for (int pos = 1; pos <= t.vbclegs.length; ++pos) {
    const int e = t.vbclegs[pos];
    for (int i = 1; i <= M.legcells[e].length; ++i) {
      const int c = M.legcells[e][i];
      if (c < 1) continue;
      load_cell(M, E, c);
      const int k = local_leg_last(M, c, e);
      if (k == 0) continue;
      M.select_coefficients(select, M.leg_mask(k), 3);
      value_coefficients(p, E, select, t.vbclegmap[pos], c, 0, on_value);
    }
    poll(p, pos, interrupt, thread);
  }
}

}  // namespace boundary_walk
