// The links of a linearized plot mesh made in bulk: sub-cells claimed in slots sized ahead,
// node cell lists built once in cell order after the split, and neighbours read off the
// sub-sides the split already shares, instead of per-cell growth, per-node searches and the
// pairwise node scan.
#include <algorithm>
#include <atomic>
#include <memory>

#include "mesh/MeshTables.h"
#include "plot/PlotMesh.h"
#include "plot/TeamRange.h"

using mesh_tables::side2;

namespace {

// Fewer cells or nodes than this per chunk are not worth a worker's wake-up.
constexpr int items_per_chunk = 256;

}  // namespace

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
  if (!searched && list_on_team(first, shift)) return;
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

bool PlotMesh::list_on_team(int first, int shift) {
  ServiceThreadVector* team = split_team;
  const int cells = ncells - first + 1, nodes = nnodes;
  if (!team || team->count() < 2 || cells < 1) return false;
  // Each list holds its cells in ascending order, a cell that meets the node twice once: the
  // entries counted, placed in any order, then sorted.
  std::unique_ptr<std::atomic<int>[]> count(new std::atomic<int>[static_cast<size_t>(nodes) + 1]);
  std::atomic<bool> unfit{false};
  team_range(team, nodes + 1, "list_count_clear", items_per_chunk, [&](int a, int b) {
    for (int node = a - 1; node < b; ++node) count[node].store(0, std::memory_order_relaxed);
  });
  team_range(team, cells, "list_count", items_per_chunk, [&](int a, int b) {
    for (int c = first + a - 1; c < first + b; ++c)
      for (int k = 1; k <= nvert; ++k) {
        const int node = nodix(c, k);
        if (node < 1 || node > nodes) {
          unfit.store(true, std::memory_order_relaxed);
          continue;
        }
        count[node].fetch_add(1, std::memory_order_relaxed);
      }
  });
  if (unfit.load()) return false;
  team_range(team, nodes, "list_size", items_per_chunk, [&](int a, int b) {
    for (int node = a; node <= b; ++node) {
      const int n = count[node].load(std::memory_order_relaxed);
      if (n > 0) nodecells[node].resize(n, n);
      count[node].store(0, std::memory_order_relaxed);
    }
  });
  team_range(team, cells, "list_fill", items_per_chunk, [&](int a, int b) {
    for (int c = first + a - 1; c < first + b; ++c)
      for (int k = 1; k <= nvert; ++k) {
        const int node = nodix(c, k);
        nodecells[node][count[node].fetch_add(1, std::memory_order_relaxed) + 1] = c - shift;
      }
  });
  team_range(team, nodes, "list_sort", items_per_chunk, [&](int a, int b) {
    for (int node = a; node <= b; ++node) {
      LVector& list = nodecells[node];
      if (list.length < 2) continue;
      int* data = &list[1];
      std::sort(data, data + list.length);
      list.length = static_cast<int>(std::unique(data, data + list.length) - data);
    }
  });
  return true;
}

// Links cell p to the cells across its three sides; false at the first side that does not
// join p to exactly one cell meeting it along that side (the links written before it stay).
bool PlotMesh::link_cell(int p) {
  for (int k = 0; k < 3; ++k) {
    const int s = sidix(p, k + 1);
    if (s < 1 || s > nsides) return false;
    const int a = sidecells(s, 1), b = sidecells(s, 2);
    if (a != p && b != p) return false;
    const int q = a == p ? b : a;
    if (q == 0) continue;
    const int s1 = nodix(p, side2[k][0]), s2 = nodix(p, side2[k][1]);
    int found = 0;
    for (int l = 0; l < 3; ++l)
      if (nodix(q, side2[l][0]) == s2 && nodix(q, side2[l][1]) == s1) ++found;
    if (found != 1 || q < 1 || q > ncells || s1 == s2) return false;
    nabor(p, k + 1) = q;
  }
  return true;
}

bool PlotMesh::link_through_sides() {
  if (split_team && split_team->count() >= 2) return link_on_team();
  bool met = true;
  for (int p = 1; p <= ncells && met; ++p) met = link_cell(p);
  if (!met)
    for (int c = 1; c <= ncells; ++c)
      for (int k = 1; k <= nvert; ++k) nabor(c, k) = 0;
  return met;
}

bool PlotMesh::link_on_team() {
  // Each cell writes only its own neighbours; the serial form's first failure clears them all,
  // and so does any failure here.
  std::atomic<bool> met{true};
  team_range(split_team, ncells, "link_through_sides", items_per_chunk, [&](int a, int b) {
    for (int p = a; p <= b && met.load(std::memory_order_relaxed); ++p)
      if (!link_cell(p)) {
        met.store(false, std::memory_order_relaxed);
        return;
      }
  });
  if (met.load()) return true;
  team_range(split_team, ncells, "link_clear", items_per_chunk, [&](int a, int b) {
    for (int c = a; c <= b; ++c)
      for (int k = 1; k <= nvert; ++k) nabor(c, k) = 0;
  });
  return false;
}
