// The copy a plot mesh starts from, made on the worker team with the serial copy's numbers:
// the nodes, cells and sides taken (all, or the marked ones) are numbered in source order by
// a scan, then filled in parallel, each node's cell list holding its cells in ascending
// order, once each, as the serial copy lists them cell by cell.
#include <algorithm>
#include <atomic>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "plot/PlotMesh.h"
#include "plot/TeamRange.h"

namespace {

// Fewer entities than this per chunk are not worth a worker's wake-up.
constexpr int items_per_chunk = 256;

int mapped(const LVector& map, int i) { return i >= 1 && i <= map.length ? map[i] : 0; }

}  // namespace

void PlotMesh::copy_on_team(ServiceThreadVector* team, const CoreMesh& src, bool all, const BitVector& nodemark,
                            const BitVector& cellmark, const BitVector& sidemark, LVector& nodemap,
                            LVector& cellmap) {
  auto taken = [all](const BitVector& marks, int i) { return all || marks.test(i); };
  // Nodes.
  int nodes = 0;
  for (int i = 1; i <= src.nnodes; ++i)
    if (taken(nodemark, i) && (src.nodeflags[i] & NodeFlag::LIVE)) nodemap[i] = nnodes + ++nodes;
  append_nodes(nodes);
  fit_node_refs();
  team_range(team, src.nnodes, "copy_nodes", items_per_chunk, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const int n = nodemap[i];
      if (n == 0) continue;
      set_new_node(n, src.pos[i], src.nbdid[i]);
      nodekind[n] = src.nodekind[i];
      nodeflags[n] = src.nodeflags[i];
      refpos[n] = src.pos[i];
    }
  });

  // Cells and their corners; the node lists counted, placed in any order, then sorted.
  const int c0 = ncells;
  int cells = 0;
  for (int i = 1; i <= src.ncells; ++i)
    if (taken(cellmark, i)) cellmap[i] = c0 + ++cells;
  append_cells(cells);
  fit_cell_refs();
  const int nv = src.nvert;
  std::unique_ptr<std::atomic<int>[]> count(new std::atomic<int>[static_cast<size_t>(nnodes) + 1]);
  for (int node = 0; node <= nnodes; ++node) count[node].store(0, std::memory_order_relaxed);
  team_range(team, src.ncells, "copy_cells", items_per_chunk, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const int c = cellmap[i];
      if (c == 0) continue;
      claim_cell(c, src.cellreg[i]);
      cellmat[c] = src.cellmat[i];
      cellflags[c] = src.cellflags[i];
      for (int k = 1; k <= nv; ++k) {
        const int node = mapped(nodemap, src.nodix(i, k));
        nodix(c, k) = node;
        if (node > 0) count[node].fetch_add(1, std::memory_order_relaxed);
      }
      refcell[c] = i;
    }
  });
  team_range(team, nnodes, "copy_list_size", items_per_chunk, [&](int first, int last) {
    for (int node = first; node <= last; ++node) {
      const int n = count[node].load(std::memory_order_relaxed);
      if (n > 0) nodecells[node].resize(n, n);
      count[node].store(0, std::memory_order_relaxed);
    }
  });
  team_range(team, cells, "copy_list_fill", items_per_chunk, [&](int first, int last) {
    for (int c = c0 + first; c <= c0 + last; ++c)
      for (int k = 1; k <= nv; ++k) {
        const int node = nodix(c, k);
        if (node > 0) nodecells[node][count[node].fetch_add(1, std::memory_order_relaxed) + 1] = c;
      }
  });
  team_range(team, nnodes, "copy_list_sort", items_per_chunk, [&](int first, int last) {
    for (int node = first; node <= last; ++node) {
      LVector& list = nodecells[node];
      if (list.length < 2) continue;
      int* data = &list[1];
      std::sort(data, data + list.length);
      list.length = static_cast<int>(std::unique(data, data + list.length) - data);
    }
  });
  // A list past the crowding limit marks its node, the last one to pass it in cell order.
  int crowded_cell = 0, crowded_corner = 0;
  for (int node = 1; node <= nnodes; ++node) {
    const LVector& list = nodecells[node];
    if (list.length <= nodecell_limit) continue;
    const int c = list[list.length];
    const int k = vertex_index(c, node);
    if (c > crowded_cell || (c == crowded_cell && k > crowded_corner))
      crowded_cell = c, crowded_corner = k, crowded_node = node;
  }

  // Neighbours between copied cells; 1D image links keep their sign.
  const int d = src.dim;
  team_range(team, src.ncells, "copy_nabors", items_per_chunk, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const int c = cellmap[i];
      if (c == 0) continue;
      for (int k = 1; k <= nv; ++k) {
        const int n = src.nabor(i, k);
        nabor(c, k) = n > 0 ? mapped(cellmap, n) : (n < 0 && d == 1) ? -mapped(cellmap, -n) : 0;
      }
    }
  });

  // Sides, with the cell-to-side entries of the copied cells.
  if (!src.validsides) return;
  std::vector<int> sidemap(static_cast<size_t>(src.nsides) + 1, 0);
  int sides = 0;
  for (int s = 1; s <= src.nsides; ++s)
    if (taken(sidemark, s)) sidemap[static_cast<size_t>(s)] = nsides + ++sides;
  append_sides(sides);
  team_range(team, src.nsides, "copy_sides", items_per_chunk, [&](int first, int last) {
    for (int s = first; s <= last; ++s) {
      const int t = sidemap[static_cast<size_t>(s)];
      if (t == 0) continue;
      const int a = src.sidecells(s, 1), b = src.sidecells(s, 2);
      const int A = mapped(cellmap, a), B = mapped(cellmap, b);
      if (A != 0)
        set_new_side(t, A, B);
      else
        set_new_side(t, B, 0);
      sidekind[t] = src.sidekind[s];
      sbdid[t] = src.sbdid[s];
      sideflags[t] = src.sideflags[s];
      if (d == 2 && src.curved && s <= src.bulge.length) bulge[t] = src.bulge[s];
      for (int source_cell : {a, b}) {
        const int copy = mapped(cellmap, source_cell);
        if (copy == 0) continue;
        for (int k = 1; k <= nv; ++k)
          if (src.sidix(source_cell, k) == s) sidix(copy, k) = t;
      }
    }
  });
}
