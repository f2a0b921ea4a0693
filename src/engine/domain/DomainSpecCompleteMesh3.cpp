// The completion of a layered domain's 3D mesh once every layer is filled: the sheet and
// face meshes freed, cell-less nodes dropped, coincident neighbours reported, materials, the
// basis and its side and leg lists, periodic pairs and mid-leg nodes on curved faces, the
// mesh print on request and the final status picture.
#include <cmath>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Face.h"
#include "mesh/CelllessNodes.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "plot/DoPlot.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace {

// Offers "EMPTY CELL" for every live node whose neighbour lies nearer than a millionth of the
// node's mean neighbour distance: the cells between them have collapsed.
void check_collapsed_cells(CompMesh& mesh) {
  LVector nabors;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    if (!mesh.node_live(n)) continue;
    mesh.node_nabors(nabors, n);
    if (nabors.length == 0) continue;
    double mean = 0;
    for (int i = 1; i <= nabors.length; ++i) mean += DPoint::distance(mesh.pos[n], mesh.pos[nabors[i]]);
    mean /= nabors.length;
    for (int i = 1; i <= nabors.length; ++i)
      if (DPoint::distance(mesh.pos[n], mesh.pos[nabors[i]]) < 1e-6 * mean) mesh.pause_quit("EMPTY CELL", 0);
  }
}

}  // namespace

void DomainSpec::complete_mesh3(CompMesh& mesh3, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::complete_mesh3");
  PDEData& p = *problem;
  Domain& D3 = *d3();

  // The sheets and the sidewall faces have given their nodes and sides to the 3D mesh.
  release_sheet_meshes();
  for (int f = 1; D3.faces && f <= D3.faces->count; ++f) (*D3.faces)[f].mesh.reset();

  if (drop_cellless_nodes(mesh3)) mesh3.mesh_compress(0x13F, false);
  check_collapsed_cells(mesh3);

  mesh3.domain = &D3;
  mesh3.set_materials();

  const int order = p.working_order;
  mesh3.set_basis(p.dimension, order, p.geometric_order);
  mesh3.build_side_lists(false);
  mesh3.build_leg_lists(order > 2);
  const bool periodic = D3.map_count() > 0;
  if (periodic) mesh3.map_3d_periodics();
  mesh3.midsides3(&ev);
  // A cell with faces on both sides of one periodic pair is its own image twice: split.
  if (periodic) mesh3.split_self_images3();

  if (p.settings.print_grid || mesh3.debug_compmesh) {
    ThreadRecord* record = find_thread_record(-1);
    FILE* file = record->debug_file ? record->debug_file : record->log_file;
    if (file) {
      mesh3.print_mesh(file, "MESHER3", 0);
      mesh3.print_bc_sets(file);
    }
  }
  DoPlot::status_mesh(p, &mesh3, 0, "Final 3D Mesh", 0, 0, 0, 0, 0);
}
