// The plot mesh of a 3D plot on an extrusion surface: the tetrahedra with a face on the
// surface copied, refined to the plot's spacing, linearized and trimmed, and their faces on
// the surface laid out at (x, y) as counter-clockwise triangles that keep their 3D points.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

// Builds the flat mesh from the chosen faces and hands it to the caller, who owns it. Unlike the
// cut, nodes are merged by their number in the copy, not by position.
PlotMesh* PlotBase::flatten_3dsurface(PlotMesh& m) {
  TRACE_ROUTINE("PlotBase::flatten_3dsurface");
  auto owned = std::make_unique<PlotMesh>(pdelink, 2, m.domain);
  PlotMesh& flat = *owned;
  flat.set_dim_order(2, 1, 1);
  flat.validsides = 1;
  flat.maxdim = 3;
  flat.refdim = 3;
  flat.source_mesh = m.source_mesh;
  // The two tables are inverse to each other: map leads from a node of the copy to its flat node,
  // 0 while it has none, and source leads back. The latter grows with the flat nodes.
  std::vector<int> map(m.nnodes + 1, 0), source(flat.nnodes + 1, 0);
  const Domain* domain = m.domain;
  for (int c = 1; c <= m.ncells; ++c) {
    if (pdelink && (c & 4095) == 0) pdelink->tick();
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 4; ++k) {
      const int id = m.side_bdid(c, k);
      if (id <= 0 || !plotbase::holds(plotfaces, id)) continue;
      int in[3];
      for (int v = 0; v < 3; ++v) {
        in[v] = m.nodix(c, mesh_tables::face3[k - 1][v]);
        if (map[in[v]] == 0) {
          map[in[v]] = flat.new_node(m.pos[in[v]], 0);
          source.resize(flat.nnodes + 1, 0);
          source[map[in[v]]] = in[v];
        }
      }
      // Counter-clockwise in (x, y), as the sections of cut planes are.
      const DPoint3 &p = m.pos[in[0]], &q = m.pos[in[1]], &r = m.pos[in[2]];
      // For p = (0,0), q = (0,1), r = (1,0) the expression is -1, so the last two are exchanged.
      // This must come before the flat numbers are read from map.
      if ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) < 0) std::swap(in[1], in[2]);
      const int a = map[in[0]], b = map[in[1]], cc = map[in[2]];
      const int cell = flat.new_cell(m.cellreg[c]);
      flat.cellmat[cell] = m.cellmat[c];
      flat.refcell[cell] = m.refcell[c];
      const int pairs[3][2] = {{b, cc}, {cc, a}, {a, b}};
      for (int j = 0; j < 3; ++j) {
        const int u = pairs[j][0], w = pairs[j][1];
        const int other = flat.common_cell(u, w);
        const int ks = other > 0 ? flat.side_of_pair(other, u, w) : 0;
        int s = ks > 0 ? flat.sidix(other, ks) : 0;
        if (s > 0)
          flat.add_sidecell(s, cell);
        else
          s = flat.new_side(cell, 0);
        flat.sidix(cell, j + 1) = s;
        // The boundary kind and number belong to the nodes of the copy, so the lookup goes back
        // through source.
        const int su = source[u], sw = source[w];
        const int f = domain ? domain->common_feature(m.nodekind[su], m.nbdid[su], m.nodekind[sw], m.nbdid[sw]) : 0;
        if (f > 0) flat.sbdid[s] = f;
      }
      for (int v : {a, b, cc}) flat.new_nodecell(v, cell);
      flat.set_nodix3(cell, a, b, cc);
    }
  }
  // Laying the mesh flat drops z, so the full point is kept in refpos first.
  for (int n = 1; n <= flat.nnodes; ++n) {
    flat.refpos[n] = flat.pos[n];
    flat.pos[n].z = 0;
  }
  flat.resolve_nabors2();
  label_flat_sides(flat);
  if (splittable) flat.replicate2(refmesh);
  return owned.release();
}

void PlotBase::pmesh_from_surface(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::pmesh_from_surface");
  delete pmesh;
  pmesh = nullptr;
  const BasisDescriptor* basis = gridplot ? mesh.gbasis : mesh.basis;
  map_3dsurface_cells(mesh);
  std::unique_ptr<PlotMesh> copy(copy_pmesh(mesh, false));
  if (copy->nnodes < 1) return;  // no face selected: no plot mesh
  // Needed before the spacing is worked out, which divides by npointx - 1.
  if (npointx <= 1) npointx = 101;
  if (splittable) {
    const double diagonal = std::sqrt((meshbox.xmax - meshbox.xmin) * (meshbox.xmax - meshbox.xmin) +
                                      (meshbox.ymax - meshbox.ymin) * (meshbox.ymax - meshbox.ymin) +
                                      (meshbox.zmax - meshbox.zmin) * (meshbox.zmax - meshbox.zmin));
    const int order = basis ? std::max(1, static_cast<int>(basis->Ord)) : 1;
    // The size grows with the order of the basis, as the cells are linearized afterwards: diagonal
    // 10, 101 points and order 2 give 10 / 100 * 2 = 0.2.
    refine_3d_plotmesh(*copy, eval, diagonal / (npointx - 1) * order, 0);
  }
  if (basis) copy->linearize(*basis);
  trim_3d_plotmesh(*copy, eval);
  // The member is set once the flat mesh is complete; until then it stays null.
  pmesh = flatten_3dsurface(*copy);
  if (pdelink) pdelink->tick();
}
