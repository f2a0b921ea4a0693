// The links of a linearized plot mesh made in bulk: sub-cells claimed in slots sized ahead,
// node cell lists built once in cell order after the split, and neighbours read off the
// sub-sides the split already shares, instead of per-cell growth, per-node searches and the
// pairwise node scan.
#include "mesh/MeshTables.h"
#include "plot/PlotMesh.h"

using mesh_tables::side2;

void PlotMesh::claim_cell(int c, int region) {
  for (int k = 1; k <= nvert; ++k) nabor(c, k) = 0;
  if (validsides)
    for (int k = 1; k <= nvert; ++k) sidix(c, k) = 0;
  if (keeptags)
    for (int k = 1; k <= nvert; ++k) sbdid_tags(c, k) = 0;
  if (validlegs)
    for (int l = 1; l <= 6; ++l) legix(c, l) = 0;
  cellflags[c] = CellFlag::LIVE;
  cellreg[c] = region;
  if (keephistory) cell_history[c].length = 0;
  refcell[c] = 0;
  refside[c] = 0;
}

void PlotMesh::list_cells_at_nodes(int first, int shift) {
  bool searched = false;
  for (int node = 1; node <= nnodes && !searched; ++node) searched = nodecells[node].length > 0;
  for (int c = first; c <= ncells; ++c)
    for (int k = 1; k <= nvert; ++k) {
      const int node = nodix(c, k), value = c - shift;
      if (searched) {
        new_nodecell(node, value);
        continue;
      }
      // The lists hold only the cells before this one: a repeat can only be the last entry.
      LVector& list = nodecells[node];
      if (list.length > 0 && list[list.length] == value) continue;
      list.push(value);
    }
}

bool PlotMesh::link_through_sides() {
  bool met = true;
  for (int p = 1; p <= ncells && met; ++p)
    for (int k = 0; k < 3 && met; ++k) {
      const int s = sidix(p, k + 1);
      if (s < 1 || s > nsides) {
        met = false;
        break;
      }
      const int a = sidecells(s, 1), b = sidecells(s, 2);
      if (a != p && b != p) {
        met = false;
        break;
      }
      const int q = a == p ? b : a;
      if (q == 0) continue;
      const int s1 = nodix(p, side2[k][0]), s2 = nodix(p, side2[k][1]);
      int found = 0;
      for (int l = 0; l < 3; ++l)
        if (nodix(q, side2[l][0]) == s2 && nodix(q, side2[l][1]) == s1) ++found;
      if (found != 1 || q < 1 || q > ncells || s1 == s2) {
        met = false;
        break;
      }
      nabor(p, k + 1) = q;
    }
  if (!met)
    for (int c = 1; c <= ncells; ++c)
      for (int k = 1; k <= nvert; ++k) nabor(c, k) = 0;
  return met;
}
