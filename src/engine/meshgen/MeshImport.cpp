// The mesh import driver: switches and log lines, the comparisons, the entity steps in order,
// then the spacing, border scales, missing reference nodes, domain lists, time, node scales
// and the final check of the rebuilt mesh.
#include "meshgen/MeshImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/BorderTree.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {

bool abort_import(const char* line) {
  if (FILE* log = MeshImport::log_file()) fputs(line, log);
  return false;
}

// A failure once the entity steps have begun: the mesh is emptied and its validity switches
// cleared as for a mismatch, so that no half-rebuilt mesh is left for use.
bool abandon_import(CompMesh& mesh, const char* line) {
  mesh.nnodes = mesh.ncells = mesh.nsides = mesh.nlegs = 0;
  mesh.validsides = mesh.validsiderefs = mesh.validlegs = mesh.validlegrefs = 0;
  return abort_import(line);
}

// Every side (and leg) of every cell whose reference node is still unset takes the first
// node of that side as the cell sees it.
void fill_references(CompMesh& mesh, bool sides, bool legs) {
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    if (sides)
      for (int k = 1; k <= mesh.dim + 1; ++k) {
        const int s = mesh.sidix(c, k);
        if (s < 1 || s > mesh.srefnode.length || mesh.srefnode[s] != 0) continue;
        int a = 0, b = 0;
        mesh.side_nodes2(a, b, c, k);
        mesh.srefnode[s] = a;
      }
    if (legs)
      for (int l = 1; l <= 6; ++l) {
        const int g = mesh.legix(c, l);
        if (g < 1 || g > mesh.lrefnode.length || mesh.lrefnode[g] != 0) continue;
        int a = 0, b = 0;
        mesh.leg_nodes(a, b, c, l);
        mesh.lrefnode[g] = a;
      }
  }
}

// The domain's first spacing: at most the shortest live edge between its joint nodes.
void shortest_edge_spacing(CompMesh& mesh) {
  Domain& d = *mesh.domain;
  double shortest = d.second_spacing;
  const int ne = d.edges ? d.edges->count : 0;
  for (int e = 1; e <= ne; ++e) {
    const Edge& E = (*d.edges)[e];
    if (!E.alive()) continue;
    const int j1 = E.start, j2 = E.end;
    if (j1 < 1 || j2 < 1 || j1 > mesh.jnodelist.length || j2 > mesh.jnodelist.length) continue;
    if (mesh.jnodelist[j1].length == 0 || mesh.jnodelist[j2].length == 0) continue;
    const DPoint3 gap = mesh.pos[mesh.jnodelist[j1][1]] - mesh.pos[mesh.jnodelist[j2][1]];
    shortest = std::min(shortest, DPoint::length(gap));
  }
  d.default_spacing = shortest;
}

// Every node's scale: the border spacing at its position over its first cell's region.
void node_scales(CompMesh& mesh) {
  Domain& d = *mesh.domain;
  PDEData& p = *mesh.problem;
  if (mesh.nodescale.length < mesh.nnodes) return;
  const int nr = d.regions ? d.regions->count : 0;
  static const LDVector no_border;
  static const NVector no_controls;
  std::vector<std::unique_ptr<BorderTree>> trees(static_cast<size_t>(nr) + 1);
  for (int n = 1; n <= mesh.nnodes; ++n) {
    if (!mesh.node_live(n) || mesh.nodecells[n].length == 0) continue;
    const int r = mesh.cellreg[mesh.nodecells[n][1]];
    const bool bordered = r >= 1 && r <= mesh.borders.length;
    const LDVector& border = bordered ? mesh.borders[r] : no_border;
    const NVector& controls = r >= 1 && r <= nr ? (*d.regions)[r].spaces : no_controls;
    BorderTree* tree = nullptr;
    if (bordered && r <= nr) {
      auto& slot = trees[static_cast<size_t>(r)];
      if (!slot) {
        slot = std::make_unique<BorderTree>();
        slot->build(border, mesh.pos);
      }
      tree = slot.get();
    }
    mesh.nodescale[n] = mesh.bspace_feature(mesh.pos[n], border, controls, p.evaluator, nullptr, tree);
  }
}

}  // namespace

FILE* MeshImport::log_file() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

bool MeshImport::importmesh(CompMesh& mesh, const Transfer* file, bool trap) {
  TRACE_ROUTINE("MeshImport::importmesh");
  if (!file || !file->mesh || !mesh.problem || !mesh.domain) return abort_import("ABORT IMPORT, NO TRANSFER MESH\n");
  const Transfer& record = *file;
  const CompMesh& from = *record.mesh;
  PDEData& p = *mesh.problem;
  Domain& d = *mesh.domain;
  const int dim = p.dimension;
  const uint32_t start = global_data().clock_ms();
  mesh.set_basis(dim, p.working_order, p.geometric_order);
  mesh.imaging = record.has_images;
  mesh.bbox_lo = {1e300, 1e300, 1e300};
  mesh.bbox_hi = {-1e300, -1e300, -1e300};
  LVector nodemap, sidemap, legmap, cellmap;
  mesh.validsides = dim > 1 ? 1 : 0;
  mesh.validsiderefs = dim == 2 && mesh.order > 2 ? 1 : 0;
  mesh.validlegs = dim == 3 ? 1 : 0;
  mesh.validlegrefs = dim == 3 && mesh.order > 2 ? 1 : 0;
  if (FILE* log = MeshImport::log_file()) {
    fprintf(log, "IMPORTMESH(%s) \n", record.file_name.c_str());
    fprintf(log, "Trap=%d NDIM=%d NB=%d NAB=%d NODES=%d CELLS=%d SIDES=%d LEGS=%d imaging=%d time(%d)=%g\n",
            trap ? 1 : 0, dim, from.basis ? from.basis->Ndof : 0, dim + 1, from.nnodes, from.ncells, from.nsides,
            from.nlegs, static_cast<int>(record.has_images), static_cast<int>(record.time_given), record.time);
  }
  if (from.nnodes == 0) return abort_import("ABORT IMPORT, NODES=0\n");
  // A file of another dimension cannot be rebuilt here, whatever its tables say.
  if (record.dimensions != dim) return import_failed(mesh, record, "Different Number of Dimensions", trap);
  if ((record.version == 7 || record.version == 8) && p.AUTOMESH && !check_automesh_header(mesh, record, trap))
    return abort_import("ABORT IMPORT, CHECK_AUTOMESH_HEADER FAILED\n");
  if (!check_import_domain(mesh, record, trap)) return abort_import("ABORT IMPORT, CHECK_IMPORT_DOMAIN FAILED\n");

  const int nj = d.joints ? d.joints->count : 0;
  mesh.jnodelist.name = "jnodelist";
  mesh.jnodelist.Resize(nj, std::max(nj, 1));
  for (int j = 1; j <= nj; ++j) mesh.jnodelist[j].length = 0;
  mesh.import_total = from.nnodes + from.nsides + from.nlegs + from.ncells;
  mesh.import_count = mesh.import_reported = 0;
  mesh.import_step = mesh.import_total / 100;
  p.progress.start("Import Mesh", mesh.import_total);

  if (!import_nodes(mesh, record, trap, nodemap)) return abandon_import(mesh, "ABORT IMPORT, IMPORT_NODES FAILED\n");
  if (!import_sides(mesh, record, nodemap, sidemap)) return abandon_import(mesh, "ABORT IMPORT, IMPORT_SIDES FAILED\n");
  if (!import_legs(mesh, record, nodemap, legmap)) return abandon_import(mesh, "ABORT IMPORT, IMPORT_LEGS FAILED\n");
  if (!import_cells(mesh, record, trap, nodemap, sidemap, legmap, cellmap))
    return abandon_import(mesh, "ABORT IMPORT, IMPORT_CELLS FAILED\n");
  // Curved cells need the curved geometric basis, whose bulge table the next step fills.
  if (p.geometric_order > 1 && mesh.gorder < 2) mesh.set_basis(dim, p.working_order, 2);
  if (dim == 1) {
    // A segment mesh keeps no neighbours or sides in the file: they follow from the nodes.
    mesh.resolve_nabors1();
    mesh.build_side_lists(false);
  }
  if (!import_bulge(mesh, record, sidemap, legmap)) return abandon_import(mesh, "ABORT IMPORT, IMPORT_BULGE FAILED\n");

  const int nr = d.regions ? d.regions->count : 0;
  p.progress.start("Validating Transfer Mesh", nr + 3);
  const int ngrid = p.settings.NGRID > 0 ? p.settings.NGRID : 1;
  const double spacing = d.tolerances.bounds.largest / ngrid;
  d.default_spacing = d.second_spacing = spacing;
  mesh.default_spacing = spacing;
  // Segment meshes have no border lists (their mesher keeps none).
  if (dim > 1 && !import_bscale(mesh, record, nodemap)) return abandon_import(mesh, "ABORT IMPORT, IMPORT_BSCALE FAILED\n");
  const bool side_refs = mesh.validsiderefs && !from.validsiderefs;
  const bool leg_refs = mesh.validlegrefs && !from.validlegrefs;
  if (side_refs || leg_refs) fill_references(mesh, side_refs, leg_refs);

  mesh.build_jnodelist();
  mesh.build_enodelist();
  // Periodic faces (3D) or edges (2D) are linked anew across their images. Image faces whose
  // meshes do not match raise; without the trap that is a refusal like any mismatch.
  if (d.map_count() > 0) {
    try {
      if (dim == 3)
        mesh.map_3d_periodics();
      else
        mesh.map_2d_periodics();
    } catch (const RTException& e) {
      if (trap || (e.category() != stop_exec && e.category() != stop_parse)) throw;
      // The raised text without its "Error: " prefix and closing line break.
      std::string reason = e.message() ? e.message() : "";
      if (reason.rfind("Error: ", 0) == 0) reason.erase(0, 7);
      while (!reason.empty() && reason.back() == '\n') reason.pop_back();
      return import_failed(mesh, record, reason.c_str(), false);
    }
  }
  p.progress.update_percent(100.0 * (nr + 1) / (nr + 3));
  if (record.time_given) p.current_time = record.time;
  if (record.deltat_given) p.dt_try = record.deltat;
  if (!record.histdat.empty()) match_histories(p, record);
  p.progress.update_percent(100.0 * (nr + 2) / (nr + 3));
  shortest_edge_spacing(mesh);
  node_scales(mesh);
  p.progress.update_percent(100.0);
  const std::string report = mesh.check_mesh("IMPORTED", 23, 0);
  // A rebuilt mesh that fails its own check is refused like a mismatch, never used.
  if (!report.empty()) return import_failed(mesh, record, report.c_str(), trap);
  if (FILE* log = MeshImport::log_file()) {
    fprintf(log, "Import Mesh Time=%d ms\n", static_cast<int>(global_data().clock_ms() - start));
    fflush(log);
  }
  return true;
}
