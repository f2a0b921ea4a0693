// Painted contours: colour bands over the cells of a 2D plot mesh, and the band
// classification of MERGECONTOURS, which finds the cells that lie wholly in one band.
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"
#include "vector/BitVector.h"
#include "vector/LVector.h"

namespace {

DPoint2 xy(const DPoint3& p) { return {p.x, p.y}; }

// The band j (1 <= j < L) with levels[j] <= v < levels[j + 1]; -1 when none holds v.
int band_of(const DVector& levels, double v) {
  int lo = 1, hi = levels.length;
  if (hi < 2 || !(v >= levels[1]) || !(v < levels[hi])) return -1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (v < levels[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

}  // namespace

void PlotBase::merge_paint_contours(Drawing&, const DVector& values, const DVector& levels, LVector& list) {
  TraceGuard trace(find_thread_record(-1), "PlotBase::merge_paint_contours");
  ThreadRecord* record = find_thread_record(-1);
  FILE* log = record ? record->log_file : nullptr;
  if (log) {
    std::fprintf(log, "MERGE_PAINT_CONTOURS\n");
    levels.print(log, "CLEVELS", 10, 10);
  }
  const int L = levels.length;
  if (L < 2 || !pmesh) return;
  PlotMesh& M = *pmesh;
  LVector nodelevel(M.nnodes);
  for (int n = 1; n <= M.nnodes; ++n) nodelevel[n] = band_of(levels, values[n]);
  if (log) nodelevel.print(log, "NODELEVEL", 7, 20);
  // Cells wholly in one band: per band its cells, per cell its band (0 none).
  LVector cellband(M.ncells);
  LVector2 levelcells;
  levelcells.Resize(L - 1, L - 1);
  BitVector levelbits(M.ncells), kdone(M.ncells);
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    const int j = nodelevel[M.nodix(c, 1)];
    if (j < 1 || nodelevel[M.nodix(c, 2)] != j || nodelevel[M.nodix(c, 3)] != j) continue;
    levelcells[j].push(c);
    cellband[c] = j;
    levelbits.set(c);
    kdone.set(c);
  }
  if (log)
    for (int j = 1; j < L; ++j)
      if (levelcells[j].length > 0) levelcells[j].print(log, "LEVELCELLS", 7, 10);
  LVector unlisted;
  for (int c = 1; c <= M.ncells; ++c)
    if (M.cell_live(c) && !kdone.test(c)) {
      unlisted.push(c);
      list.push(c);
    }
  if (log) unlisted.print(log, "UNLISTED CELLS", 7, 20);
  for (int j = 1; j < L; ++j) {
    if (levelcells[j].length == 0) continue;
    LVector border_cells, border_sides;
    for (int c : levelcells[j]) {
      int same = 0, mask = 0;
      for (int k = 1; k <= 3; ++k) {
        const int n = M.nabor(c, k);
        if (n >= 1 && n <= M.ncells && M.cell_live(n) && cellband[n] == j)
          ++same;
        else
          mask |= 4 >> (k - 1);  // side 1 value 4, side 2 value 2, side 3 value 1
      }
      if (same == 1 || same == 2) {
        border_cells.push(c);
        border_sides.push(mask);
      } else if (same == 0) {
        list.push(c);
      }
    }
    if (log) {
      border_cells.print(log, "BORDER CELLS", 7, 10);
      border_sides.print(log, "BORDER SIDES", 7, 10);
    }
  }
  if (log) std::fflush(log);
}

void PlotBase::paint_contours(Drawing& drawing, const DVector& values, const DVector& levels, bool fixed) {
  TraceGuard trace(find_thread_record(-1), "PlotBase::paint_contours");
  if (!pmesh) return;
  PlotMesh& M = *pmesh;
  int painted = 0;
  auto paint = [&](int c) {
    const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
    drawing.contour_triangle(xy(M.pos[a]), xy(M.pos[b]), xy(M.pos[d]), levels, fixed, values[a], values[b],
                             values[d]);
    if (++painted % 4096 == 0 && pdelink) pdelink->tick();
  };
  BitVector done(M.ncells);
  if (pdelink && pdelink->settings.MERGECONTOURS) {
    // The classification puts the cells that need band-by-band painting first; every other
    // live cell is painted after them, so that the bands have no holes.
    LVector list;
    merge_paint_contours(drawing, values, levels, list);
    for (int c : list)
      if (M.cell_live(c) && !done.test(c)) {
        done.set(c);
        paint(c);
      }
  }
  for (int c = 1; c <= M.ncells; ++c)
    if (M.cell_live(c) && !done.test(c)) paint(c);
  show_boundary(drawing);
}
