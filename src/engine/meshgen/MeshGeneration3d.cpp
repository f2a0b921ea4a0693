// The 3D grid driver: the mesh is taken over from a transfer file or the layered domain's mesh
// driver fills the problem's 3D mesh; either is then checked and reported.
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

int MeshGeneration::grid3d(CompMesh& mesh) {
  TRACE_ROUTINE("MeshGeneration::grid3d");
  if (!mesh.problem) Parse_Error(generation_failed);
  PDEData& p = *mesh.problem;
  DomainSpec* spec = p.layered_domain;
  Domain* d = spec ? spec->d3() : nullptr;
  if (!d) Exec_Error(no_layered_domain);
  // The layered driver fills the problem record's mesh.
  if (p.mesh != &mesh) Exec_Error("The 3D mesher fills only the problem's own mesh");
  const uint32_t start = GlobalData::elapsed_ms(0);
  mesh.domain = d;
  mesh.imaging = d->map_count() > 0 || d->hourglass || d->jumpjoints.length > 0 || d->jumpedges.length > 0;
  mesh.jnodelist.Resize(d->joints->count, d->joints->count);
  mesh.enodelist.Resize(d->edges->count, d->edges->count);
  // A mesh taken over from a transfer file has its contact sides split and its periodic
  // faces linked already: it goes straight to the checks.
  if (!import_transfer(mesh, import_failed_3d)) {
    if (p.MOVING) d->warp_faces();
    if (!spec->newmesh3()) Parse_Error(generation_failed);
    if (p.has_contact) mesh.split_jumps();
  }
  const std::string text = d->map_count() > 0 ? mesh.check_periodics() + mesh.check_mesh("GRID_3D", 831, 0)
                                              : mesh.check_mesh("GRID_3D", 319, 0);
  FILE* log = find_thread_record(-1)->log_file;
  if (!text.empty()) {
    if (log) fprintf(log, "GRID_3D\n%s\n", text.c_str());
    Parse_Error(generation_failed);
  }
  if (log && p.settings.print_grid) mesh.print_mesh(log, "FINAL 3D", 0);
  if (log && p.settings.print_domain) d->print_domain(log, "\nFINAL", "");
  if (p.run_mode) mesh.pause_quit("Completed 3D Mesh", 1);
  if (log) fprintf(log, "\n3D MESH GENERATION TIME %d MS\n", static_cast<int>(GlobalData::elapsed_ms(start)));
  p.tick();
  return PDEGridded;
}
