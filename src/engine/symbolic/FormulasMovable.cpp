// Movable points: a MOVABLE POINT parameter, or a movable AT point of a plot, that lies on a
// domain joint is tied to that joint's mesh node, so that it moves with the mesh.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Joint.h"
#include "domain/Tolerances.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "problem/Evaluator.h"
#include "problem/MeshJoints.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "vector/LVector.h"

namespace {

// The mesh node of the joint the point lies on (the last such joint), 0 when it lies on
// none or the mesh records no node there; last picks the joint's last node.
int node_at_point(const PDEData& p, const Tree* point, bool last) {
  const Domain* domain = p.domain;
  if (!domain || !domain->joints || !p.evaluator) return 0;
  DPoint3 at;
  p.evaluator->eval_point(at, point, p.dimension);
  const Tolerances& tol = domain->tolerances;
  const DPoint3 within{tol.jointx, tol.jointy, tol.jointz};
  int node = 0;
  for (int j = 1; j <= domain->joints->count; ++j) {
    const Joint& joint = (*domain->joints)[j];
    if (!joint.alive || !joint.near_point(at, within)) continue;
    node = MeshJoints::joint_node(p, j, last);
  }
  return node;
}

}  // namespace

void Formulas::tag_movable_points() {
  TRACE_ROUTINE("Formulas::tag_movable_points");
  if (!problem) return;
  for (int n = 1; n <= params.count; ++n) {
    ParamDef* entry = params.entry(n);
    if (!entry || !entry->movable || entry->valclass != Tree::Point) continue;
    // Cleared first, so that the point is evaluated where its definition puts it.
    entry->node_tag = 0;
    entry->node_tag = node_at_point(*problem, entry->global, false);
  }
}

void Formulas::tag_movable_atpoints(const treeVECTOR& points, LVector& tags) {
  TRACE_ROUTINE("Formulas::tag_movable_atpoints");
  // Without an evaluator no point can be placed: every tag is cleared, so that no parameter
  // number is later read as a mesh node.
  if (!problem || !problem->evaluator) {
    for (int k = 1; k <= tags.length; ++k) tags[k] = 0;
    return;
  }
  for (int k = 1; k <= points.length && k <= tags.length; ++k) {
    if (tags[k] <= 0) continue;
    tags[k] = 0;
    tags[k] = node_at_point(*problem, points[k], true);
  }
}
