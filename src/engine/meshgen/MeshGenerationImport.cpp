// The transfer branch of the grid drivers: the problem's TRANSFERMESH file is imported into the
// mesh itself (it must fit), the auto-read file of an earlier run into a scratch copy that is
// copied back only when the import succeeded, so that a file which does not fit leaves the
// mesh as it was for the mesher that follows.
#include <cstdio>
#include <memory>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "meshgen/MeshImport.h"
#include "plot/DoPlot.h"
#include "plot/PlotPanel.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/StatusPlot.h"

namespace {

// The job log line of a failed auto-read import (the thread log without a job).
void job_log(PDEData& p, const char* text) {
  if (p.job_log) {
    p.job_log(text);
  } else if (ThreadRecord* r = find_thread_record(-1)) {
    if (r->log_file) fputs(text, r->log_file);
  }
}

// The nodes/cells status plot of a desktop job after an auto-read mesh: both traces start
// at 0 and then hold the imported node and cell counts.
void show_imported_counts(PDEData& p, const CompMesh& mesh) {
  if (p.console || !p.side_panel) return;
  StatusPlot* plot = SidePanel::plot(p.side_panel, StatusPlot::nodes_plot);
  if (!plot) return;
  plot->reset(2);
  plot->push_next(0, 0);
  plot->push_next(1, 0);
  plot->push_next(0, static_cast<double>(mesh.nnodes));
  plot->push_next(1, static_cast<double>(mesh.ncells));
  plot->sync();
}

}  // namespace

bool MeshGeneration::import_transfer(CompMesh& mesh, const char* failure) {
  PDEData& p = *mesh.problem;
  if (p.transfer_mesh) {
    if (!MeshImport::importmesh(mesh, p.transfer_mesh, true)) Parse_Error(failure);
    PDEPanel::explode(&p, 0);
    p.mesh_imported = 1;
    return true;
  }
  if (!p.auto_mesh || !p.AUTOMESH) return false;
  auto temporary = std::make_unique<CompMesh>(&p, mesh.keepscale, mesh.imaging);
  temporary->copy_mesh(mesh, 0);
  // A saved mesh without cells (left by an earlier run of a broken domain) is made again.
  if (MeshImport::importmesh(*temporary, p.auto_mesh, false) && temporary->ncells > 0) {
    mesh.copy_mesh(*temporary, 0);
    // The structure copy leaves the border lists, their box grids and the default spacing,
    // which the spacing queries of refinement read later.
    mesh.borders.swap_header(temporary->borders);
    mesh.boxgrids.swap(temporary->boxgrids);
    mesh.default_spacing = temporary->default_spacing;
    if (p.mesh == &mesh) DoPlot::status_mesh(p, &mesh, 0, nullptr, 0, 0, 0, 0, 0);
    show_imported_counts(p, mesh);
    PDEPanel::explode(&p, 0);
    p.mesh_imported = 1;
    return true;
  }
  job_log(p, import_failed);
  p.auto_mesh = nullptr;
  return false;
}
