// The 3D grid driver of an imported OBJ surface: the domain's regions and faces from the
// surface's objects and groups, a front per region grown into the problem's mesh, the edges
// where faces meet, then the basis, the side and leg lists and the check.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Region.h"
#include "job/JobState.h"
#include "mesh/CelllessNodes.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/MeshGeneration.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

// Turns the OBJ record held by the problem into the problem's finished 3D mesh and returns
// PDEGridded. Region building and validation come first, then node fronts, front meshes, optional
// refinement, the mesh proper and its edges, each step working on the same record. Growth runs
// with a first-order basis, and the problem's own orders are set once nodes without cells are
// gone. Side and leg lists, contact splitting and the active variables follow, and a closing check
// that returns text ends in a parse error.
int MeshGeneration::build_obj_mesh(CompMesh& mesh) {
  TRACE_ROUTINE("MeshGeneration::build_obj_mesh");
  if (!mesh.problem || !mesh.problem->obj_data || !mesh.problem->domain) Parse_Error(generation_failed);
  PDEData& p = *mesh.problem;
  // The ReadOBJ steps receive only the record, not this mesh, so the mesh passed in has to be the
  // one the problem owns.
  if (p.mesh != &mesh) Exec_Error("The 3D mesher fills only the problem's own mesh");
  OBJData& record = *p.obj_data;
  Domain& D = *p.domain;
  const uint32_t start = GlobalData::elapsed_ms(0);

  if (!ReadOBJ::build_regions(record)) Fatal_Error(ReadOBJ::regions_failed);
  std::string fault;
  if (!ReadOBJ::validate_import(record, fault)) Fatal_Error((ReadOBJ::connectivity_failed + fault + "\n").c_str());

  mesh.domain = &D;
  mesh.set_basis(3, 1, 1);
  mesh.keeptags = 1;
  mesh.keepscale = 1;
  const Bounds& b = D.tolerances.bounds;
  // Volume of the domain's bounding box: sides of 2, 3 and 4 give 24.
  mesh.meshtarget = (b.xmax - b.xmin) * (b.ymax - b.ymin) * (b.zmax - b.zmin);

  ReadOBJ::init_nodefronts(record);
  ReadOBJ::build_frontmeshes(record);
  if (p.settings.REFINEOBJ) ReadOBJ::refine_frontmeshes(record);
  ReadOBJ::build_compmeshes(record);
  ReadOBJ::build_edges(record);
  // Done before the final basis and the lists are built, so that those start from the compacted
  // mesh.
  if (drop_cellless_nodes(mesh)) mesh.mesh_compress(0x13F, false);

  mesh.set_materials();
  const int order = p.working_order;
  mesh.set_basis(3, order, p.geometric_order);
  mesh.build_side_lists(false);
  // The flag is true from order 3 up, the same limit at which a mesh import keeps reference nodes
  // for legs.
  mesh.build_leg_lists(order > 2);
  if (p.has_contact) mesh.split_jumps();
  if (D.regions) p.region_count = D.regions->count;
  D.fill_varactive();

  FILE* log = find_thread_record(-1)->log_file;
  const std::string text = mesh.check_mesh("OBJ_3D", 0x13f, 0);
  if (!text.empty()) {
    // Logged first, because the error raised next carries only the general failure message.
    if (log) fprintf(log, "OBJ_3D\n%s\n", text.c_str());
    Parse_Error(generation_failed);
  }
  if (log && p.settings.print_grid) mesh.print_mesh(log, "FINAL 3D", 0);
  if (log && p.settings.print_domain) D.print_domain(log, "\nFINAL", "");
  if (p.run_mode) mesh.pause_quit("Completed 3D Mesh", 1);
  if (log) fprintf(log, "\n3D MESH GENERATION TIME %d MS\n", static_cast<int>(GlobalData::elapsed_ms(start)));
  p.tick();
  return PDEGridded;
}
