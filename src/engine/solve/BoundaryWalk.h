// Small steps the boundary passes of the residual and of the Jacobian share, so that both
// visit the same entities and conditions alike: whether a condition's variable takes part,
// the local position of a side or leg in a cell, and loading a cell for a boundary term.
#pragma once

#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace boundary_walk {

// Whether variable v takes part in the current equation set's boundary terms in region R:
// it is solved in the set, active in R, and its equation is not a point equation.
inline bool takes_part(const PDEData& p, int v, int R) {
  const int eq = p.group_equation(v);
  if (eq == 0 || p.activity(v, R) != 1) return false;
  return !(eq <= p.equations.count && p.equations[eq]->point_equation);
}

// The last local position of a side (1..dim+1) or a leg (1..6) in a cell, 0 when absent.
inline int local_side_last(const CompMesh& M, int cell, int side) {
  int k = 0;
  for (int j = 1; j <= M.dim + 1; ++j)
    if (M.sidix(cell, j) == side) k = j;
  return k;
}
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

}  // namespace boundary_walk
