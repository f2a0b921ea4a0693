// The bounding shell of a 3D region: the triangles of each of its meshed faces become front
// faces, each vertex a front node standing for one node of the target mesh (found where an
// earlier face already put one, so that neighbouring faces share their edge nodes). Nodes
// on feature joints and edges are listed for the separation; the facing pairs a surface
// removes are handed to the target mesh.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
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

// Whether any live edge of the domain carries the feature mark.
bool marks_features(const Domain* D) {
  if (!D || !D->edges) return false;
  for (int e = 1; e <= D->edges->count; ++e) {
    const Edge& E = (*D->edges)[e];
    if (E.alive() && (E.flags & edge_feature)) return true;
  }
  return false;
}

// Whether the front node made for entity `id` of kind `kind` (a joint or an edge of the
// domain) stands on a feature: an edge with the feature mark, or a joint with such an edge
// in the layer `layer`.
bool on_feature(const Domain& D, int kind, int id, int layer) {
  if (kind == EntityKind::Edge) {
    return D.edges && id >= 1 && id <= D.edges->count && ((*D.edges)[id].flags & edge_feature);
  }
  if (kind != EntityKind::Joint || !D.joints || !D.edges || id < 1 || id > D.joints->count) return false;
  const LVector& around = (*D.joints)[id].edges;
  for (int i = 1; i <= around.length; ++i) {
    const int e = std::abs(around[i]);
    if (e < 1 || e > D.edges->count) continue;
    const Edge& E = (*D.edges)[e];
    if ((E.flags & edge_feature) && E.layer == layer) return true;
  }
  return false;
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
  const bool features = marks_features(domain);
  const int face_layer = features && domain->faces && f >= 1 && f <= domain->faces->count ? (*domain->faces)[f].layer : 0;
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
      int kind = EntityKind::Face, id = 0;  // the domain joint or edge the vertex stands on
      if (s < 1) {
        kind = M.nodekind[v];
        id = M.nbdid[v];
        N = kind_node(fr, kind, p, id, f, box, front_count);
        T = kind_node(t, kind, p, id, f, box, target_count);
      } else {
        T = surface_nodes && v < static_cast<int>(surface_nodes->size()) ? (*surface_nodes)[v] : 0;
        if (T < 1 || T > t.nnodes) T = kind_node(t, EntityKind::Face, p, f, f, box, target_count);
        kind = t.nodekind[T];
        id = t.nbdid[T];
        if (kind == EntityKind::Joint || kind == EntityKind::Edge) {
          N = kind_node(fr, kind, p, id, f, box, front_count);
        } else {
          N = fr.make_node(p, front_count, tol * 1e-4);
          fr.nodekind[N] = EntityKind::Face;
          fr.nbdid[N] = f;
        }
      }
      fr.node_resize();
      if (features && on_feature(*domain, kind, id, face_layer) && featurenodes.find(N) == 0) featurenodes.push(N);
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
    // The target keeps every tag pair once, however many surfaces hand the front's list on.
    for (int i = 1; i <= fr.removedpairs.length; ++i) {
      const int a = fr.removedpairs.keys[i], b = fr.removedpairs.values[i];
      bool known = false;
      for (int j = 1; j <= t.removedpairs.length && !known; ++j)
        known = t.removedpairs.keys[j] == a && t.removedpairs.values[j] == b;
      if (!known) t.removedpairs.push(a, b);
    }
  }
}

void NodeFront3d::compress_front() {
  TRACE_ROUTINE("NodeFront3d::compress_front");
  FrontMesh& fr = *front;
  fr.front_compress3();
  // Old node n went to noderemap[n] (0: removed); the list keeps its order.
  int kept = 0;
  for (int i = 1; i <= featurenodes.length; ++i) {
    const int n = featurenodes[i];
    const int moved = n >= 1 && n <= fr.noderemap.length ? fr.noderemap[n] : 0;
    if (moved >= 1 && moved <= fr.nnodes) featurenodes[++kept] = moved;
  }
  featurenodes.length = kept;
}
