// The lines every run-status table opens with (the job name, the clock lines, the stage) and
// its mesh lines (nodes, cells, DOF, unknowns, memory), written once for the steady,
// time-step and eigenvalue tables: each keeps the line numbers in its own rows record, whose
// fields of these lines share their names. Called under the panel's line lock.
#pragma once

#include <cstdint>

#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace status_rows {

template <class Rows>
void head_lines(PDEData& p, void* panel, Rows& rows) {
  rows.title = SidePanel::report(panel, 0, p.problem_name, "", true);
  p.status_times(0, 1);
  if (p.settings.STAGES > 0) rows.stage = SidePanel::report(panel, 0, "Stage", p.stage, true);
}

template <class Rows>
void mesh_lines(const PDEData& p, void* panel, Rows& rows) {
  const CompMesh* mesh = p.mesh;
  const int nodes = mesh ? mesh->nnodes : 0, cells = mesh ? mesh->ncells : 0;
  const int dof = mesh ? mesh->meshdof : 0;
  rows.nodes = SidePanel::report(panel, 0, "Nodes", nodes, true);
  rows.cells = SidePanel::report(panel, 0, cells >= p.settings.CELL_LIMIT ? "Cells>Limit" : "Cells", cells, true);
  rows.dof = SidePanel::report(panel, 0, "DOF", dof, true);
  const int64_t unknowns = static_cast<int64_t>(dof) * p.variable_count + p.global_count + p.constraint_count;
  rows.unknowns = SidePanel::report(panel, 0, "Unknowns", unknowns, true);
  const int64_t kib = p.job_memory_kib ? p.job_memory_kib() : 0;
  rows.memory = SidePanel::report(panel, 0, "Mem(KiB)", kib, true);
}

}  // namespace status_rows
