// A revolved layered domain's sheets and surface functions, turned from the revolved frame
// (axial position, radius, angle) into the cartesian frame of the body.
#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"

void DomainSpec::rotate_surface_nodes(CompMesh& sheet) {
  TRACE_ROUTINE("DomainSpec::rotate_surface_nodes");
  if (sheet.nnodes > 0) {
    if (!problem || !problem->metric) Exec_Error("No coordinate metric for a revolved domain");
    for (int n = 1; n <= sheet.nnodes; ++n) sheet.pos[n] = problem->metric->to_cartesian(sheet.pos[n]);
  }
  sheet.cylaxis = 0;
}

void DomainSpec::rotate_sheetfuns(Domain&) {
  NotBuilt::stop("The revolved 3D mesh driver (rotate_sheetfuns)");
}
