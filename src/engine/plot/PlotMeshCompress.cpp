// The compaction of a plot mesh with nothing to remove. A split or a copy leaves its plot mesh
// compact, and the compaction that follows it would walk every node, cell and side only to
// renumber each one to itself: a scan finds that case and makes the same mesh (identity
// renumbering maps, array lengths, the released finder) without the renumbering passes.
#include <algorithm>

#include "mesh/CompMesh.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

void identity_map(LVector& map, int n) {
  if (map.length != n) map.resize(n, n);
  for (int i = 1; i <= n; ++i) map[i] = i;
}

}  // namespace

bool PlotMesh::compact() const {
  if (validlegs) return false;
  for (int node = 1; node <= nnodes; ++node)
    if (!(nodeflags[node] & NodeFlag::LIVE)) return false;
  // Every reference must be in range: the renumbering turns one out of range into 0.
  for (int c = 1; c <= ncells; ++c) {
    if (!(cellflags[c] & CellFlag::LIVE)) return false;
    for (int k = 1; k <= nvert; ++k) {
      const int e = nabor(c, k);
      if (nodix(c, k) > nnodes || e > ncells || e < -ncells) return false;
    }
  }
  if (!validsides) return true;
  if (sidix.I != ncells) return false;
  for (int c = 1; c <= ncells; ++c)
    for (int k = 1; k <= nvert; ++k)
      if (sidix(c, k) > nsides) return false;
  // A side without a first cell would take its second one there, or be removed.
  for (int s = 1; s <= nsides; ++s) {
    const int a = sidecells(s, 1), b = sidecells(s, 2);
    if (!(sideflags[s] & SideFlag::LIVE) || a == 0 || a > ncells || b > ncells) return false;
  }
  for (int s = 1; s <= srefnode.length; ++s)
    if (srefnode[s] < 0 || srefnode[s] > nnodes) return false;
  return true;
}

int PlotMesh::mesh_compress(int mask, int flag) {
  if (!compact()) return CoreMesh::mesh_compress(mask, flag);
  ++quick_compressions;
  // Nodes.
  identity_map(noderemap, nnodes);
  pos.length = nodeflags.length = nodekind.length = nbdid.length = nnodes;
  nodecells.length = nnodes;
  refpos.length = nnodes;
  if (dokmap) kmap.length = rmap.length = nnodes;
  // Cells.
  identity_map(cellremap, ncells);
  nodix.I = nabor.I = ncells;
  cellflags.length = cellmat.length = cellreg.length = ncells;
  if (keeptags) sbdid_tags.I = ncells;
  deadcells = 0;
  finder.release();
  refcell.length = refside.length = ncells;
  // Sides.
  if (validsides) {
    sidix.I = ncells;
    identity_map(sideremap, nsides);
    sidecells.I = nsides;
    sideflags.length = sidekind.length = sbdid.length = nsides;
    if (dim == 2 && curved) bulge.length = std::min(bulge.length, nsides);
    if (validsiderefs) srefnode.length = std::min(srefnode.length, nsides);
  }
  const CoreMesh* computational = problem ? problem->mesh : nullptr;
  if (problem && (!computational || computational == this)) {
    problem->bc_tabulated = 0;
    problem->active_mapped = 0;
  }
  return 0;
}
