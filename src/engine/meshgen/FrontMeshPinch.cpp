// The pinch-out of a taco whose outer nodes already share a front edge: the tetrahedron is
// added and the front is cut along that edge, the faces on one side taking copies of its two
// nodes, so that the front stays a surface where every edge has two faces.
#include <algorithm>

#include "base/TraceGuard.h"
#include "meshgen/FrontMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

void FrontMesh::propagate_renode(int a, int old_node, int new_node) {
  if (!cell_live(a)) return;
  for (int i = 1; i <= 3; ++i) {
    renoded.push_unique_nonzero(nodix(a, i));
    const int nb = nabor(a, i);
    if (nb < 1 || nb > ncells) continue;
    if (replace_vertex(nb, old_node, new_node)) {
      remove_nodecell(old_node, nb);
      new_nodecell(new_node, nb);
      propagate_renode(nb, old_node, new_node);
    }
  }
}

bool FrontMesh::pinchout(Taco& t) {
  TRACE_ROUTINE("FrontMesh::pinchout");
  if (!parentmesh) Exec_Error("Front mesh without a parent mesh");
  const int n1 = t.n1, n2 = t.n2, n3 = t.n3, n4 = t.n4;
  LVector common;
  common_cells(common, n4, n1);
  if (common.length == 0) return false;
  int b = common[1], c = common.length >= 2 ? common[2] : 0;
  const int face1 = t.face1, face2 = t.face2;
  if (!cell_live(face1) || !cell_live(face2)) Exec_Error("No Common Cell");
  // The face in which the edge runs from n1 to n4 is found before anything changes, so a
  // front that cannot be matched is left as it was.
  int F = side_of_nodes(b, n1, n4);
  if (F == 0) {
    F = side_of_nodes(c, n1, n4);
    std::swap(b, c);
  }
  if (F == 0) {
    Dialog::askok(nullptr, "ERROR", "CAN'T MATCH PRIOR CELLS");
    return false;
  }
  const int p = nodix(b, F);
  const int T = parentmesh->make_tet(parent[n1], parent[n2], parent[n3], parent[n4], region);
  if (facetag.length < ncells) cell_resize();
  if (parentmesh->sbdid_tags.I >= T) {
    parentmesh->sbdid_tags(T, 4) = static_cast<uint16_t>(facetag[face1]);
    parentmesh->sbdid_tags(T, 1) = static_cast<uint16_t>(facetag[face2]);
  }
  facetag[face1] = 0;
  facetag[face2] = 0;
  const DPoint3 at4 = pos[n4], at1 = pos[n1];
  const int g = new_node(at4, nbdid[n4]);
  const int l = new_node(at1, nbdid[n1]);
  node_resize();
  if (boxed && boxgrid.nx > 0) {
    set_node_key(g, boxgrid.add(g, pos[g]));
    set_node_key(l, boxgrid.add(l, pos[l]));
  }
  parent[g] = parent[n4];
  parent[l] = parent[n1];
  if (nodescale.length < nnodes) nodescale.resize(nnodes, std::max(nnodes, nodelimit));
  nodescale[g] = nodescale[n4];
  nodescale[l] = nodescale[n1];
  const int C = nabor(face1, vertex_index(face1, n3));
  const int E = nabor(face2, vertex_index(face2, n2));
  // face2 (n3, n2, n4) becomes (l, n2, g); face1 (n1, n2, n3) becomes (n1, n4, n3).
  remove_nodecell(n3, face2);
  remove_nodecell(n2, face1);
  replace_vertex(face2, n3, l);
  replace_vertex(face2, n4, g);
  remove_nodecell(n4, face2);
  remove_nodecell(n1, face2);
  new_nodecell(l, face2);
  new_nodecell(g, face2);
  replace_vertex(face1, n2, n4);
  new_nodecell(n4, face1);
  nabor(face2, vertex_index(face2, g)) = C;
  replace_nabor(C, face1, face2);
  nabor(face2, vertex_index(face2, n2)) = b;
  nabor(b, F) = face2;
  nabor(face1, vertex_index(face1, n1)) = E;
  replace_nabor(E, face2, face1);
  nabor(face1, vertex_index(face1, n3)) = c;
  replace_nabor(c, b, face1);
  renoded.length = 0;
  propagate_renode(face2, n4, g);
  propagate_renode(face2, n1, l);
  for (const int n : {n3, n2, n4, n1, g, l, p}) naborize2(n);
  check_facing_cells(n3, facetag);
  for (const int f : {face1, face2, b}) face_data(f);
  for (const int f : {face1, face2, b}) rebuild_tacos(f);
  for (int i = 1; i <= renoded.length; ++i) rebuild_vertex(renoded[i]);
  for (const int n : {n1, n2, n3, n4}) rebuild_vertex(n);
  if (problem && problem->getdbflag("LINKCHECK")) link_check("PINCHOUT", n3);
  return true;
}
