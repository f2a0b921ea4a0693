// A revolved layered domain's sheets and surface functions, turned from the revolved frame
// (axial position, radius, angle) into the cartesian frame of the body.
#include <algorithm>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"

void DomainSpec::rotate_surface_nodes(CompMesh& sheet) {
  TRACE_ROUTINE("DomainSpec::rotate_surface_nodes");
  if (sheet.nnodes > 0) {
    if (!problem || !problem->metric) Exec_Error("No coordinate metric for a revolved domain");
    for (int n = 1; n <= sheet.nnodes; ++n) sheet.pos[n] = problem->metric->to_cartesian(sheet.pos[n]);
  }
  sheet.cylaxis = 0;
}

namespace {
constexpr int ycylinder3 = 8;  // metric kind of the 3D cylinder about the y axis

// The revolved frame's plan radius and angle become the radial and angular coordinates of
// the cartesian point: coordinate a (the radius of the plan) reads R, coordinate 3 (the
// angle the surfaces stand at) reads PHI.
void to_revolved_coordinates(Modifier& m, Tree* tree, int a, const Tree* radius, const Tree* angle) {
  m.replace_opix(tree, treeop::coordop, a, radius);
  m.replace_opix(tree, treeop::coordop, ZCoord, angle);
}
}  // namespace

void DomainSpec::rotate_sheetfuns(Domain& domain3) {
  TRACE_ROUTINE("DomainSpec::rotate_sheetfuns");
  if (!problem || !problem->metric) Exec_Error("No coordinate metric for a revolved domain");
  Modifier m(problem);
  Tree* radius = m.coordinate_leaf(RCoord);
  Tree* angle = m.coordinate_leaf(PhiCoord);
  const int a = problem->metric->kind == ycylinder3 ? XCoord : YCoord;
  // The last surface function keeps its coordinates.
  const int n = std::min(sheetfuns.length, domain3.sheetfuns.length);
  for (int k = 1; k < n; ++k) to_revolved_coordinates(m, domain3.sheetfuns[k], a, radius, angle);
  // A surface face becomes the plane through the axis at its angle, with its gradient.
  for (int f = 1; domain3.faces && f <= domain3.faces->count; ++f) {
    Face& F = (*domain3.faces)[f];
    if (F.kind != surface_face || !F.function) continue;
    to_revolved_coordinates(m, F.function, a, radius, angle);
    Free_Tree(&F.gradient);
    Tree* definition = F.function;
    F.function = nullptr;
    m.plane_function(F.function, F.gradient, definition);
  }
  Free_Tree(&radius);
  Free_Tree(&angle);
}
