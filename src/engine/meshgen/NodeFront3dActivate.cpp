// The bounding shell of a 3D region: the triangles of each of its meshed faces become front
// faces, each vertex a front node standing for one node of the target mesh (found where an
// earlier face already put one, so that neighbouring faces share their edge nodes).
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"

namespace {

double vertex_spacing(const CoreMesh& M, int v) {
  if (v <= M.nodescale.length && M.nodescale[v] > 0) return M.nodescale[v];
  return M.default_spacing;
}

// The joint, edge or face node of the mesh for a vertex of that kind, within the box.
int kind_node(CoreMesh& mesh, int kind, const DPoint3& p, int bdid, int f, const DPoint3& box, int count) {
  if (kind == EntityKind::Joint) return mesh.make_joint_node(p, bdid, box, count);
  if (kind == EntityKind::Edge) return mesh.make_edge_node(p, bdid, box, count);
  return mesh.make_face_node(p, f, box, count);
}

}  // namespace

void NodeFront3d::activate_face(const CoreMesh& M, int s, int f, int o) {
  TRACE_ROUTINE("NodeFront3d::activate_face");
  FrontMesh& fr = *front;
  CompMesh& t = *target;
  LVector fnodemap;
  fnodemap.resize(M.nnodes, M.nnodes);
  for (int v = 1; v <= M.nnodes; ++v) fnodemap[v] = 0;
  LVector newcells;
  const int front_count = fr.nnodes, target_count = t.nnodes;
  if (s >= 1) {
    if (fr.sheettag[1] == 0)
      fr.sheettag[1] = f;
    else
      fr.sheettag[0] = f;
  }
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c) || (s != 0 && M.cellreg[c] != s)) continue;
    const int cell = fr.new_frontcell();
    fr.cellreg[cell] = f;
    newcells.push(cell);
    fr.cell_resize();
    fr.facetag[cell] = f;
    int corner[3];
    for (int k = 0; k < 3; ++k) {
      const int v = M.nodix(c, k + 1);
      if (fnodemap[v] != 0) {
        corner[k] = fnodemap[v];
        continue;
      }
      const DPoint3& p = M.pos[v];
      const DPoint3& a = M.pos[M.nodix(c, (k + 1) % 3 + 1)];
      const DPoint3& b = M.pos[M.nodix(c, (k + 2) % 3 + 1)];
      const double tol = 0.1 * std::min(DPoint::distance(p, a), DPoint::distance(p, b));
      const DPoint3 box{tol, tol, tol};
      int N = 0, T = 0;
      if (s < 1) {
        const int kind = M.nodekind[v], bdid = M.nbdid[v];
        N = kind_node(fr, kind, p, bdid, f, box, front_count);
        T = kind_node(t, kind, p, bdid, f, box, target_count);
      } else {
        T = surface_nodes && v < static_cast<int>(surface_nodes->size()) ? (*surface_nodes)[v] : 0;
        if (T < 1 || T > t.nnodes) T = kind_node(t, EntityKind::Face, p, f, f, box, target_count);
        const int kind = t.nodekind[T];
        if (kind == EntityKind::Joint || kind == EntityKind::Edge) {
          N = kind_node(fr, kind, p, t.nbdid[T], f, box, front_count);
        } else {
          N = fr.make_node(p, front_count, tol * 1e-4);
          fr.nodekind[N] = EntityKind::Face;
          fr.nbdid[N] = f;
        }
      }
      fr.node_resize();
      fnodemap[v] = N;
      const double spacing = vertex_spacing(M, v);
      if (fr.nodescale.length < fr.nnodes) fr.nodescale.resize(fr.nnodes, fr.nodelimit);
      if (t.nodescale.length < t.nnodes) t.nodescale.resize(t.nnodes, t.nodelimit);
      fr.nodescale[N] = spacing;
      t.nodescale[T] = spacing;
      bordernodes.set(T);
      fr.parent[N] = T;
      corner[k] = N;
    }
    if (o == 1) std::swap(corner[0], corner[2]);
    fr.set_nodix3(cell, corner[0], corner[1], corner[2]);
    for (const int n : corner) fr.new_nodecell(n, cell);
  }
  if (s >= 1) {
    for (int i = 1; i <= newcells.length; ++i)
      if (fr.cell_live(newcells[i])) fr.check_facing_cells(fr.nodix(newcells[i], 1), fr.facetag);
  }
}
