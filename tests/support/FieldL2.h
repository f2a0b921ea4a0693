// Test helper: the L2 norm of (variable v - f) over the live cells of a problem's mesh, by the
// problem's cell rule, and the value of variable v at a point, evaluated on the calling thread
// through the problem's slot.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

// Binds the calling thread to a problem's slot, so its evaluators read that record, and
// restores the earlier binding on exit.
struct BoundThread {
  ThreadWorkspace& w = ThreadWorkspace::of_thread(-1);
  const std::unique_ptr<PDEData>* saved = w.problem;
  explicit BoundThread(const std::unique_ptr<PDEData>& slot) { w.bind(&slot); }
  ~BoundThread() { w.bind(saved); }
  BoundThread(const BoundThread&) = delete;
  BoundThread& operator=(const BoundThread&) = delete;
};

inline double field_l2_error(const std::unique_ptr<PDEData>& slot, int v,
                             const std::function<double(double, double)>& f) {
  PDEData& p = *slot;
  CompMesh& mesh = *p.mesh;
  // This thread's evaluators read the record (its rules) through the slot.
  BoundThread bound(slot);
  Evaluator* E = Evaluator::get_mesh_evaluator(mesh, p.current_solution, -1, 0);
  double sum = 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    mesh.load_element(*E->cell, c);
    E->cell->gather_set(p.current_solution->nodal, p.vcofnum);
    E->volume_weights();
    for (int i = 1; i <= E->vq_count; ++i) {
      BasisPoint& q = E->quadloc[0][i];
      const double d = q.value(E->cell->cslices[v]) - f(q.point.x, q.point.y);
      sum += q.weight * d * d;
    }
  }
  Evaluator::release_evaluator(E);
  return std::sqrt(sum);
}

// Variable v at (x, y): the point located by the mesh walk from cell 1, the cell's basis
// summed there. NaN when the point is in no cell.
inline double field_value_at(const std::unique_ptr<PDEData>& slot, int v, double x, double y) {
  PDEData& p = *slot;
  CompMesh& mesh = *p.mesh;
  BasisPoint located;
  const int c = mesh.search_point_cell(DPoint3{x, y, 0}, 1, located, 1e-9);
  if (c <= 0) return std::nan("");
  BoundThread bound(slot);
  Evaluator* E = Evaluator::get_mesh_evaluator(mesh, p.current_solution, -1, 0);
  mesh.load_element(*E->cell, c);
  E->cell->gather_set(p.current_solution->nodal, p.vcofnum);
  BasisPoint q;
  q.attach(*E->cell);
  q.set_reference(located.lambda);
  const double value = q.value(E->cell->cslices[v]);
  Evaluator::release_evaluator(E);
  return value;
}
