// The eigenvalue run's status table and the "Mode" line of its mode solves. Cleared and
// appended as one under the line lock; the line numbers are kept so that later refreshes
// change values only.
#include <cstdio>

#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/SolveDrivers.h"
#include "solve/StatusRows.h"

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
  status_rows::head_lines(p, panel, rows);
  rows.grid = SidePanel::report(panel, 0, "Grid", p.grid, true);
  status_rows::mesh_lines(p, panel, rows);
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
