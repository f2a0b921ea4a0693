// The power-basis fit of point values on a worker team. A cell fits the coefficients of the
// entities it is the first to reach and keeps those of earlier cells, so it waits for the cells
// that own its kept entities: the cells are put in levels (one past the highest level among
// those owners) and each level is fitted on the team, its cells writing only the coefficients
// they fit. So every cell fits from the values the serial loop gives it, and no two workers
// write one entry.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"

namespace {

// A level with fewer cells than this per worker is not worth a worker's wake-up, and a mesh
// with fewer cells per level than this on average is fitted serially.
constexpr int cells_per_worker = 32;

// A worker's element and lists, kept by chunk number for every level.
struct FitWork {
  CellElement element;
  LVector select;
  DVector nslice;
};

struct PowerPass {
  CompMesh* mesh = nullptr;
  DVector2* output = nullptr;
  const DVector2* input = nullptr;
  const std::vector<int>* masks = nullptr;  // by cell: the entities it fits
  const int* cells = nullptr;               // the level's cells, in cell order
  std::vector<std::unique_ptr<FitWork>>* work = nullptr;
  std::atomic<bool> failed{false};
};

void power_pass(void* data, int first, int last, int chunk, ThreadIndex) {
  PowerPass& k = *static_cast<PowerPass*>(data);
  try {
    std::unique_ptr<FitWork>& slot = (*k.work)[static_cast<size_t>(chunk)];
    if (!slot) slot = std::make_unique<FitWork>();
    FitWork& w = *slot;
    CellElement& e = w.element;
    CompMesh& M = *k.mesh;
    for (int i = first; i <= last && !k.failed.load(std::memory_order_relaxed); ++i) {
      const int cell = k.cells[i - 1];
      M.load_element(e, cell);
      M.select_coefficients(w.select, (*k.masks)[static_cast<size_t>(cell)], 3);
      if (w.nslice.length != e.ncof) w.nslice.resize(e.ncof, e.ncof);
      for (int f = 1; f <= k.input->length; ++f) {
        const DVector& in = (*k.input)[f];
        if (in.length < 2) continue;
        for (int j = 1; j <= e.ncof; ++j) {
          const int g = e.ecofix[j];
          w.nslice[j] = g >= 1 && g <= in.length ? in[g] : 0;
        }
        DVector& out = (*k.output)[f];
        e.gather_tslice(out, e.ncof);
        e.fit_slice(w.nslice, w.select);
        // The kept coefficients are left as they were: the serial loop writes them back
        // unchanged.
        for (int t = 1; t <= w.select.length; ++t) {
          const int j = w.select[t];
          const int g = j >= 1 && j <= e.ncof ? e.ecofix[j] : 0;
          if (g >= 1 && g <= out.length) out[g] = j <= e.tslice.length ? e.tslice[j] : 0;
        }
      }
    }
  } catch (...) {
    // The serial loop runs again and raises the failure at its own place.
    k.failed.store(true);
  }
}

// Whether every coefficient number belongs to one entity slot only (no periodic sharing), so
// that the entities' owners are the coefficients' owners.
bool coefficients_unshared(const CompMesh& M) {
  std::vector<char> seen(static_cast<size_t>(std::max(M.meshdof, 0)) + 1, 0);
  bool unique = true;
  auto mark = [&](const LVector2& lists, int count) {
    for (int s = 1; s <= lists.length && unique; ++s) {
      const LVector& list = lists[s];
      for (int i = 1; i <= std::min(count, list.length) && unique; ++i) {
        const int g = list[i];
        if (g < 1) continue;
        if (g > M.meshdof || seen[static_cast<size_t>(g)]) unique = false;
        else seen[static_cast<size_t>(g)] = 1;
      }
    }
  };
  mark(M.nodecoflist, M.nnodes);
  mark(M.sidecoflist, M.nsides);
  mark(M.cellcoflist, M.ncells);
  return unique && M.legcoflist.length == 0;
}

}  // namespace

bool CompMesh::team_power_basis(DVector2& output, const DVector2& input, int material, ServiceThreadVector* team) {
  if (!team || team->count() < 2 || dim != 2 || !basis || nodecoflist.length == 0) return false;
  if (ncells < 2 * cells_per_worker * team->count() || !coefficients_unshared(*this)) return false;
  // The entities each cell fits and its level, in the serial loop's order.
  std::vector<int> masks(static_cast<size_t>(ncells) + 1, 0), level(static_cast<size_t>(ncells) + 1, 0);
  std::vector<int> node_owner(static_cast<size_t>(nnodes) + 1, 0), side_owner(static_cast<size_t>(nsides) + 1, 0);
  int levels = 0, fitted = 0;
  for (int cell = 1; cell <= ncells; ++cell) {
    if (!cell_live(cell) || (material >= 1 && cellmat[cell] != material)) continue;
    int mask = mask_interior, after = 0;
    for (int v = 1; v <= nvert; ++v) {
      const int n = nodix(cell, v);
      if (n < 1 || n > nnodes) continue;
      int& owner = node_owner[static_cast<size_t>(n)];
      if (owner == 0) {
        owner = cell;
        mask |= vertex_bit(v);
      } else {
        after = std::max(after, level[static_cast<size_t>(owner)]);
      }
    }
    if (validsides)
      for (int s = 1; s <= nvert; ++s) {
        const int side = sidix(cell, s);
        if (side < 1 || side > nsides) continue;
        int& owner = side_owner[static_cast<size_t>(side)];
        if (owner == 0) {
          owner = cell;
          mask |= side_bit(s);
        } else {
          after = std::max(after, level[static_cast<size_t>(owner)]);
        }
      }
    masks[static_cast<size_t>(cell)] = mask;
    level[static_cast<size_t>(cell)] = after + 1;
    levels = std::max(levels, after + 1);
    ++fitted;
  }
  if (levels > 0 && fitted / levels < cells_per_worker) return false;
  // The cells level by level, each level in cell order.
  std::vector<int> start(static_cast<size_t>(levels) + 2, 0), cells(static_cast<size_t>(fitted));
  for (int cell = 1; cell <= ncells; ++cell)
    if (level[static_cast<size_t>(cell)] > 0) ++start[static_cast<size_t>(level[static_cast<size_t>(cell)]) + 1];
  for (int l = 1; l <= levels + 1; ++l) start[static_cast<size_t>(l)] += start[static_cast<size_t>(l) - 1];
  std::vector<int> next(start.begin(), start.end());
  for (int cell = 1; cell <= ncells; ++cell)
    if (const int l = level[static_cast<size_t>(cell)]; l > 0) cells[static_cast<size_t>(next[static_cast<size_t>(l)]++)] = cell;
  std::vector<std::unique_ptr<FitWork>> work(static_cast<size_t>(team->count()) + 1);
  PowerPass pass;
  pass.mesh = this;
  pass.output = &output;
  pass.input = &input;
  pass.masks = &masks;
  pass.work = &work;
  for (int l = 1; l <= levels && !pass.failed.load(); ++l) {
    const int from = start[static_cast<size_t>(l)], count = start[static_cast<size_t>(l) + 1] - from;
    pass.cells = cells.data() + from;
    ServiceThreadVector::run_shared(team, power_pass, &pass, count, "power_pass", cells_per_worker);
  }
  return !pass.failed.load();
}
