// A free node put into a tetrahedral mesh after the front has closed: the cell that holds it
// is found by its barycentric coordinates and split into four cells meeting at the node.
#include "mesh/CompMesh.h"

double CompMesh::tet_coordinate(int cell, const DPoint3& p) const {
  double lambda[5];
  return tet_coords(cell, p, lambda);
}

int CompMesh::insert_node_in_cell(int node, int cell) {
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = nodix(cell, k + 1);
  uint16_t tags[4] = {0, 0, 0, 0};
  if (keeptags)
    for (int k = 0; k < 4; ++k) tags[k] = static_cast<uint16_t>(sbdid_tags(cell, k + 1));
  const double whole = signed_volume(pos[v[0]], pos[v[1]], pos[v[2]], pos[v[3]]);
  const int region = cellreg[cell];
  int first = 0;
  for (int k = 1; k < 4; ++k) {
    int w[4] = {v[0], v[1], v[2], v[3]};
    w[k] = node;
    const int c = make_tet(w[0], w[1], w[2], w[3], region);
    if (k == 1) first = c;
    if (keeptags) sbdid_tags(c, k + 1) = tags[k];
  }
  // The cell itself becomes the part with node in place of its first vertex.
  remove_nodecell(v[0], cell);
  replace_vertex(cell, v[0], node);
  new_nodecell(node, cell);
  if (keeptags)
    for (int k = 2; k <= 4; ++k) sbdid_tags(cell, k) = 0;
  totalmeasure += signed_volume(pos[node], pos[v[1]], pos[v[2]], pos[v[3]]) - whole;
  return first;
}
