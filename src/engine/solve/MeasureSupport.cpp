// Services shared by the error measures (see MeasureSupport.h).
#include "solve/MeasureSupport.h"

#include <algorithm>

#include "base/RTException.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

namespace measure_support {

// Gives the estimators and drivers their mesh, basis orders and length scale, and ties an
// evaluator's release to a scope; only mesh_of insists on a mesh, the other lookups fall back to
// 1.
CompMesh& mesh_of(PDEData& p) {
  if (!p.mesh) uncle("Error measure without a mesh");
  return *p.mesh;
}

int variable_order(const PDEData& p, int v) {
  // Zero or less counts as not set at each stage: a vorder of 0 with a basis_order of 2 gives 2.
  if (v >= 1 && v <= p.vorder.length && p.vorder[v] > 0) return p.vorder[v];
  if (v >= 1 && v <= p.variables.count() && p.variables[v].basis_order > 0) return p.variables[v].basis_order;
  return p.mesh && p.mesh->order > 0 ? p.mesh->order : 1;
}

double length_scale(const PDEData& p) {
  if (!p.mesh) return 1;
  const DPoint3 &lo = p.mesh->bbox_lo, &hi = p.mesh->bbox_hi;
  const double L = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  return L > 0 ? L : 1;
}

void collect_groups(PDEData& p, const NVector* groups) {
  if (!groups) return;
  bool nonlinear = false;
  p.groups.collect(p.equations, p.group_variables, p.group_equations, nonlinear, *groups);
}

EvaluatorScope::EvaluatorScope(const CompMesh& mesh, SolutionSet* set, double time)
    : evaluator(Evaluator::get_mesh_evaluator(mesh, set, -1, time)) {}

EvaluatorScope::~EvaluatorScope() { Evaluator::release_evaluator(evaluator); }

}  // namespace measure_support
