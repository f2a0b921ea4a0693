// The eigenvalue run's status table and the "Mode" line of its mode solves. Cleared and
// appended as one under the line lock; the line numbers are kept so that later refreshes
// change values only.
#include <cstdio>

#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/SolveDrivers.h"

namespace Eigensol {

void eig_status(PDEData* problem) {
  // The run-status panel belongs to the desktop program; the console program has none.
  if (!problem || problem->console || !problem->side_panel) return;
  PDEData& p = *problem;
  void* panel = p.side_panel;
  PDEData::EigenRows& rows = p.eig_rows;
  rows = PDEData::EigenRows{};
  SidePanel::lock(panel, "PDEData::eig_status");
  SidePanel::clear_lines(panel, 1, true);
  rows.title = SidePanel::report(panel, 0, p.problem_name, "", true);
  p.status_times(0, 1);
  if (p.settings.STAGES > 0) rows.stage = SidePanel::report(panel, 0, "Stage", p.stage, true);
  const CompMesh* mesh = p.mesh;
  const int nodes = mesh ? mesh->nnodes : 0, cells = mesh ? mesh->ncells : 0;
  const int dof = mesh ? mesh->meshdof : 0;
  rows.grid = SidePanel::report(panel, 0, "Grid", p.grid, true);
  rows.nodes = SidePanel::report(panel, 0, "Nodes", nodes, true);
  rows.cells = SidePanel::report(panel, 0, cells >= p.settings.CELL_LIMIT ? "Cells>Limit" : "Cells", cells, true);
  rows.dof = SidePanel::report(panel, 0, "DOF", dof, true);
  const int64_t unknowns = static_cast<int64_t>(dof) * p.variable_count + p.global_count + p.constraint_count;
  rows.unknowns = SidePanel::report(panel, 0, "Unknowns", unknowns, true);
  const int64_t kib = p.job_memory_kib ? p.job_memory_kib() : 0;
  rows.memory = SidePanel::report(panel, 0, "Mem(KiB)", kib, true);
  rows.rms = SidePanel::report(panel, 0, "RMS Error", p.rms_error, true);
  rows.max = SidePanel::report(panel, 0, "Max Error", p.max_error, true);
  if (p.table_error) rows.table = SidePanel::report(panel, 0, "TABLE RANGE Error", "", true);
  SidePanel::unlock(panel, "PDEData::eig_status");
}

void show_mode(PDEData& p, int mode) {
  if (p.console || !p.side_panel) return;
  // The first call after the table was rebuilt appends the line; the later ones change its value.
  if (p.eig_rows.mode == 0) p.eig_rows.mode = SidePanel::report(p.side_panel, 0, "Mode", mode, false);
  else SidePanel::report(p.side_panel, p.eig_rows.mode, mode, false);
}

}  // namespace Eigensol
