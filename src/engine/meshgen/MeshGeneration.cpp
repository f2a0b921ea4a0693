// The 1D and 2D grid drivers: feature sizes, joint and edge nodes, then the segments of a 1D
// domain or the 2D mesh driver, with the transfer-file branches, the final check and report.
#include "meshgen/MeshGeneration.h"

#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/DomainCheck.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Modifier.h"

namespace {

FILE* thread_log() { return find_thread_record(-1)->log_file; }

constexpr const char* no_cells = " holds no cells";

// A failed final check ends the grid stage: the text goes to the log, the user gets the
// generation failure (a quiet run would otherwise go on with a broken mesh).
void require_sound(CompMesh& mesh, const char* label, int flags) {
  const std::string text = mesh.check_mesh(label, flags, 0);
  if (text.empty()) return;
  if (FILE* log = thread_log()) fprintf(log, "%s\n%s\n", label, text.c_str());
  Parse_Error(MeshGeneration::generation_failed);
}

Domain& domain_of(CompMesh& mesh) {
  if (!mesh.domain || !mesh.problem) Parse_Error(MeshGeneration::generation_failed);
  return *mesh.domain;
}

// Stops the grid stage at the fault's script line with the generation failure first.
[[noreturn]] void generation_fault(const DomainCheck::Fault& fault) {
  const std::string text = std::string(MeshGeneration::generation_failed) + "\n" + fault.text;
  Parse_Error(fault.where, text.c_str());
}

// A plane domain the mesher would turn into nothing or into another domain than the script
// describes stops here, before any node is placed.
void require_meshable(const Domain& d) {
  if (auto fault = DomainCheck::open_boundary(d)) generation_fault(*fault);
  if (auto fault = DomainCheck::degenerate_region(d)) generation_fault(*fault);
  if (auto fault = DomainCheck::crossing(d)) Parse_Error(fault->where, fault->text.c_str());
}

// A mesh without a single cell has nothing to solve on (every region excluded, say): the
// failure names the first region, at its line.
void require_cells(const CompMesh& mesh, const Domain& d) {
  if (mesh.ncells > 0) return;
  int first = 0;
  for (int r = 1; d.regions && r <= d.regions->count && !first; ++r)
    if ((*d.regions)[r].kind == includereg) first = r;
  const std::string text = std::string(MeshGeneration::generation_failed) + "\n" +
                           (first ? DomainCheck::region_name(d, first) : "The domain") + no_cells;
  if (first)
    Parse_Error((*d.regions)[first].where, text.c_str());
  Parse_Error(text.c_str());
}

// NGRID as the script selected it, else the domain's preset.
int grid_density(const PDEData& p, const Domain& d) { return p.settings.NGRID > 0 ? p.settings.NGRID : d.selectors.NGRID; }

}  // namespace

int MeshGeneration::grid1d(CompMesh& mesh) {
  TRACE_ROUTINE("MeshGeneration::grid1d");
  Domain& d = domain_of(mesh);
  PDEData& p = *mesh.problem;
  if (!import_transfer(mesh, import_failed)) {
    d.build_features(grid_density(p, d), p.evaluator, 0);
    d.sample_edges();
    mesh.default_spacing = d.default_spacing;
    mesh.assign_joint_nodes();
    mesh.grid_edges(0, p.evaluator);
    mesh.oned_cells();
    // Segments take their region's material as triangles do, so a dump of them reads back.
    mesh.set_materials();
  }
  require_cells(mesh, d);
  require_sound(mesh, "GRID1D", 0x19);
  return PDEGridded;
}

int MeshGeneration::grid2d(CompMesh& mesh) {
  TRACE_ROUTINE("MeshGeneration::grid2d");
  Domain& d = domain_of(mesh);
  PDEData& p = *mesh.problem;
  mesh.set_basis(2, 1, 1);
  mesh.finder.release();
  mesh.default_spacing = d.default_spacing;
  // Image links are kept when the domain has periodic maps, pinched (hourglass) joints whose
  // twin nodes are image pairs, or contact joints and edges.
  mesh.imaging = d.map_count() > 0 || d.hourglass || d.jumpjoints.length > 0 || d.jumpedges.length > 0;
  if (!import_transfer(mesh, import_failed)) {
    // A domain on a curved surface: its regions' surface functions, and nodes in 3D.
    if (d.has_sheets) {
      Modifier context(&p);
      d.sheet_fun_2d(context);
      mesh.maxdim = 3;
    }
    if (!d.has_sheets) require_meshable(d);
    if (p.MOVING) d.warp_edges();
    d.build_features(grid_density(p, d), p.evaluator, 0);
    d.sample_edges();
    mesh.default_spacing = d.default_spacing;
    mesh.assign_joint_nodes();
    mesh.grid_edges(0, p.evaluator);
    const char* title = p.title.empty() ? "Mesh Generation" : p.title.c_str();
    if (d.has_sheets)
      mesh.grid_surface(d.has_sheets, p.evaluator);
    else if (!mesh.newmesh2(title, p.settings.RELAX2, 1, 0, p.evaluator))
      Parse_Error(generation_failed);
  }
  require_cells(mesh, d);
  if (d.joints)
    for (int j = 1; j <= d.joints->count; ++j) (*d.joints)[j].number = j;
  if (FILE* log = thread_log()) {
    if (p.settings.print_grid || mesh.debug_compmesh) {
      mesh.print_mesh(log, "FINAL", 0);
      mesh.print_bc_sets(log);
    } else if (p.settings.print_domain) {
      d.print_domain(log, "\nFINAL", "");
    }
  }
  require_sound(mesh, "GRID2D", 319);
  if (p.run_mode) mesh.pause_quit(final_mesh, 1);
  return PDEGridded;
}
