// Test helper: the L2 and H1-seminorm errors of variable 1 ("u") of a solved problem against
// an exact solution given as trees, integrated cell by cell by the evaluator
// (`Evaluator::vol_integrate` of (u - ue)^2 and |grad(u - ue)|^2) over the live cells, and
// the steady spatial measure's estimate of the same solution.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "support/FieldL2.h"
#include "support/TreeBuild.h"

struct FieldErrors {
  double l2 = 0, h1 = 0;
};

// `exact(0)` makes a new tree of ue, `exact(k)` one of its derivative by coordinate k
// (1..dimension). The calling thread's binding is restored afterwards.
inline FieldErrors field_errors(const std::unique_ptr<PDEData>& slot, const std::function<Tree*(int)>& exact) {
  using namespace tb;
  PDEData& p = *slot;
  CompMesh& mesh = *p.mesh;
  const int dim = mesh.dim;
  auto difference = [&](int k) { return sub(k == 0 ? var("u") : tagged(var("u"), k), exact(k)); };
  Owned l2_form(mul(difference(0), difference(0)));
  Tree* h1 = nullptr;
  for (int k = 1; k <= dim; ++k) {
    Tree* term = mul(difference(k), difference(k));
    h1 = h1 ? add(h1, term) : term;
  }
  Owned h1_form(h1);
  BoundThread bound(slot);
  Evaluator* E = Evaluator::get_mesh_evaluator(mesh, p.current_solution, -1, 0);
  double a = 0, b = 0;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    mesh.load_element(*E->cell, c);
    E->cell->gather_set(p.current_solution->nodal, p.vcofnum);
    E->volume_weights();
    a += E->vol_integrate(l2_form.t, true);
    b += E->vol_integrate(h1_form.t, true);
  }
  Evaluator::release_evaluator(E);
  return FieldErrors{std::sqrt(a), std::sqrt(b)};
}

// `Measure::measure_ss` of the problem's current solution, its evaluators reading the record
// through the calling thread bound to the slot (the binding is restored afterwards).
inline double spatial_estimate(const std::unique_ptr<PDEData>& slot) {
  BoundThread bound(slot);
  return Measure::measure_ss(*slot, *slot->current_solution, false, nullptr);
}
