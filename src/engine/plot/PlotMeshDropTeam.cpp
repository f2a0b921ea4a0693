// The parents' removal after the triangle split, on the worker team, with the serial form's
// result (CoreMesh::drop_leading_cells). The parents are deleted on the team when they link
// only to one another, their sides holding exactly the parents that hold them (the serial
// deletions in ascending order then leave every parent and each of its sides empty, whatever
// the order), else in order on the calling thread (a deletion clears links in its
// neighbours); the sub-cells then move down by the parent count in rounds of that many
// cells, each round reading only slots the next round writes, so the slots a round reads are
// still unchanged as the serial ascending loop reads them; the links of the cells and sides
// are then renumbered in ranges. The parent sides leave the same way (CoreMesh::side_compress
// of the dead leading sides).
#include <algorithm>
#include <atomic>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "plot/PlotMesh.h"
#include "plot/TeamRange.h"

namespace {

// Fewer cells or sides than this per chunk are not worth a worker's wake-up.
constexpr int items_per_chunk = 256;

inline int mapped(const LVector& map, int x) { return x >= 1 && x <= map.length ? map[x] : 0; }

}  // namespace

bool PlotMesh::delete_parents_on_team(int dead) {
  ServiceThreadVector* team = split_team;
  const int cells = ncells, sides = nsides;
  // Whether the parents link only to one another and hold their sides, each side's cells
  // all parents holding it: then the serial deletions in ascending order leave every parent
  // with no corners and no links within the mesh, and every side of theirs with no cells.
  std::atomic<bool> fit{true};
  auto holds = [&](int c, int s) {
    for (int k = 1; k <= nvert; ++k)
      if (sidix(c, k) == s) return true;
    return false;
  };
  team_range(team, dead, "drop_check", items_per_chunk, [&](int first, int last) {
    for (int j = first; j <= last && fit.load(std::memory_order_relaxed); ++j)
      for (int k = 1; k <= nvert; ++k) {
        const int e = nabor(j, k);
        if (e > dead && e <= cells) fit.store(false, std::memory_order_relaxed);
        if (!validsides) continue;
        const int s = sidix(j, k);
        if (s < 1 || s > sides) continue;
        const int a = sidecells(s, 1), b = sidecells(s, 2);
        const bool parents = a >= 0 && a <= dead && b >= 0 && b <= dead;
        if (!parents || (a != j && b != j) || (a > 0 && a == b) || (a > 0 && !holds(a, s)) || (b > 0 && !holds(b, s)))
          fit.store(false, std::memory_order_relaxed);
      }
  });
  if (!fit.load()) return false;
  std::vector<std::atomic<uint8_t>> emptied(validsides ? static_cast<size_t>(sides) + 1 : 0);
  team_range(team, dead, "drop_delete", items_per_chunk, [&](int first, int last) {
    for (int j = first; j <= last; ++j) {
      for (int k = 1; k <= nvert; ++k) {
        nodix(j, k) = 0;
        const int e = nabor(j, k);
        if (e > 0 && e <= cells) nabor(j, k) = 0;
      }
      cellreg[j] = 0;
      cellmat[j] = 0;
      cellflags[j] = 0;
      if (!validsides) continue;
      for (int k = 1; k <= nvert; ++k) {
        const int s = sidix(j, k);
        if (s >= 1 && s <= sides) emptied[static_cast<size_t>(s)].store(1, std::memory_order_relaxed);
      }
    }
  });
  if (validsides)
    team_range(team, sides, "drop_side_cells", items_per_chunk, [&](int first, int last) {
      for (int s = first; s <= last; ++s)
        if (emptied[static_cast<size_t>(s)].load(std::memory_order_relaxed)) sidecells(s, 1) = sidecells(s, 2) = 0;
    });
  deadcells += dead;
  ++team_deletes;
  return true;
}

bool PlotMesh::drop_parents_on_team(int dead) {
  ServiceThreadVector* team = split_team;
  if (!team || team->count() < 2 || dead < 1 || validlegs || keephistory) return false;
  const int old = ncells, live = old - dead;
  if (live < 1) return false;
  if (cellremap.length != old) cellremap.resize(old, old);
  if (!delete_parents_on_team(dead))
    for (int j = 1; j <= dead; ++j) delete_cell(j);
  for (int j = 1; j <= dead; ++j) cellremap[j] = 0;
  for (int from = dead + 1; from <= old; from += dead) {
    const int first = from, count = std::min(dead, old - from + 1);
    team_range(team, count, "drop_move", items_per_chunk, [&](int a, int b) {
      for (int j = first + a - 1; j <= first + b - 1; ++j) {
        cellremap[j] = j - dead;
        copy_cell(j - dead, j);
      }
    });
  }
  for (int j = live + 1; j <= old; ++j) cellflags[j] &= static_cast<uint16_t>(~CellFlag::LIVE);
  ncells = live;
  nodix.I = nabor.I = live;
  cellflags.length = cellmat.length = cellreg.length = live;
  if (keeptags) sbdid_tags.I = live;
  team_range(team, ncells, "drop_nabors", items_per_chunk, [&](int first, int last) {
    for (int c = first; c <= last; ++c) renumber_cell_links(c);
  });
  deadcells = 0;
  finder.release();
  if (validsides) {
    std::atomic<int> removed{0};
    team_range(team, nsides, "drop_sides", items_per_chunk, [&](int first, int last) {
      int gone = 0;
      for (int s = first; s <= last; ++s) {
        if (!(sideflags[s] & SideFlag::LIVE)) continue;
        if (renumber_side_cells(s)) {
          // What delete_side does, with the count summed over the ranges.
          sideflags[s] &= static_cast<uint8_t>(~SideFlag::LIVE);
          ++gone;
        }
      }
      removed.fetch_add(gone, std::memory_order_relaxed);
    });
    deadsides += removed.load();
    sidix.I = live;
  }
  refcell.length = refside.length = ncells;
  ++team_drops;
  return true;
}

bool PlotMesh::drop_parent_sides_on_team(int dead) {
  ServiceThreadVector* team = split_team;
  if (!team || team->count() < 2 || dead < 1 || !validsides || sidix.I != ncells) return false;
  const int old = nsides, live = old - dead;
  if (live < 1) return false;
  for (int s = 1; s <= old; ++s)
    if (((sideflags[s] & SideFlag::LIVE) != 0) != (s > dead)) return false;
  if (sideremap.length != old) sideremap.resize(old, old);
  for (int j = 1; j <= dead; ++j) sideremap[j] = 0;
  // What delete_side does to each dead side (its flag is already clear).
  deadsides += dead;
  for (int from = dead + 1; from <= old; from += dead) {
    const int first = from, count = std::min(dead, old - from + 1);
    team_range(team, count, "drop_side_move", items_per_chunk, [&](int a, int b) {
      for (int j = first + a - 1; j <= first + b - 1; ++j) {
        sideremap[j] = j - dead;
        copy_side(j - dead, j);
      }
    });
  }
  nsides = live;
  sidecells.I = live;
  sideflags.length = sidekind.length = sbdid.length = live;
  if (dim == 2 && curved) bulge.length = std::min(bulge.length, live);
  if (validsiderefs) srefnode.length = std::min(srefnode.length, live);
  team_range(team, ncells, "drop_side_refs", items_per_chunk, [&](int a, int b) {
    for (int c = a; c <= b; ++c)
      for (int k = 1; k <= nvert; ++k)
        if (sidix(c, k) > 0) sidix(c, k) = mapped(sideremap, sidix(c, k));
  });
  ++team_side_drops;
  return true;
}
