// The point-location box tree of a mesh: building over the active cells' centroids, the
// descent to a start cell, the neighbour walk, the region preference and the exhaustive
// last resort.
#include "mesh/Finder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "mesh/CoreMesh.h"

namespace {

constexpr int live_cell = CellFlag::LIVE;

// The range test comes first, so that the flags are not read for 0, a negative number or one
// beyond the cell count.
bool active(const CoreMesh& m, int c) { return c >= 1 && c <= m.ncells && (m.cellflags[c] & live_cell); }

double axis_of(const DPoint3& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }

// The element must hold cell c before p is localized, because the local coordinates refer to the
// loaded cell. The point's former cell is overwritten.
void localize_in(const CoreMesh& m, BasisPoint& pt, const DPoint3& p, int c) {
  const_cast<CoreMesh&>(m).load_element(*pt.element, c);
  pt.localize(p);
}

// The mesh's neighbour walk from a start cell towards p; on success the point's element is
// left loaded with the containing cell and p localized in it, as the evaluator expects.
// The result is the containing cell, or minus the last cell tried.
int search_point_cell(const CoreMesh& m, BasisPoint& pt, const DPoint3& p, int start, double tolerance) {
  // A start cell that is out of range or no longer live is answered with its negated number, and
  // the point is left untouched.
  if (!active(m, start)) return -start;
  const int c = const_cast<CoreMesh&>(m).search_point_cell(p, start, pt, tolerance);
  if (c > 0) localize_in(m, pt, p, c);
  return c;
}

// Insertion sort of at most four vertex numbers: std::sort's unrolled prologue on a
// four-entry array draws a false array-bounds warning from the optimiser.
void sort_vertices(int* v, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && v[j] < v[j - 1]; --j) std::swap(v[j], v[j - 1]);
}

}  // namespace

// Clearing built makes the next find_cell build the tree again.
void Finder::release() {
  built.store(0, std::memory_order_release);
  boxctr.release();
  boxdelta.release();
  kbox.release();
  subbox.Release();
}

// Sorting makes the comparison independent of vertex order: (7, 3, 9) and (9, 7, 3) both become
// (3, 7, 9).
bool Finder::same_vertices(int a, int b) const {
  const int n = std::clamp(mesh->nvert, 0, 4);
  int va[4], vb[4];
  for (int k = 0; k < n; ++k) {
    va[k] = mesh->nodix(a, k + 1);
    vb[k] = mesh->nodix(b, k + 1);
  }
  sort_vertices(va, n);
  sort_vertices(vb, n);
  return std::equal(va, va + n, vb);
}

// kbox holds -1 for a split box, 0 for an empty leaf and otherwise the leaf's cell number. Each
// axis on which p lies above the box centre adds its bit to the child number: above in x and z but
// not in y gives 1 + 1 + 4 = 6. A coordinate equal to the centre goes to the lower child, and a
// point outside the root box still reaches a leaf.
int Finder::descend(const DPoint3& p, int b) const {
  while (kbox[b] < 0) {
    const DPoint3& c = boxctr[b];
    int k = 1;
    for (int a = 0; a < dimension; ++a)
      if (axis_of(p, a) > axis_of(c, a)) k += 1 << a;
    b = subbox(b, k);
  }
  return b;
}

void Finder::split(int b) {
  const int first = kbox.length + 1;
  // The table of children doubles its room when full: growing it row by row copied the whole
  // table at every split (quadratic in the cell count).
  const int rows = kbox.length + children;
  // The number of rows the present storage can hold. With 4 children and 5 boxes, 9 rows are
  // needed; if 8 are held, room for 18 is requested.
  const int held = subbox.J > 0 ? static_cast<int>(subbox.Lim / subbox.J) : 0;
  subbox.Resize(rows, children, rows > held ? 2 * rows : held);
  for (int k = 1; k <= children; ++k) {
    // Copied by value, since the pushes below grow these same arrays.
    const DPoint3 c = boxctr[b], w = boxdelta[b];
    DPoint3 cc = c;
    for (int a = 0; a < dimension; ++a) {
      // boxdelta is the full width, so child centres lie a quarter of it away: centre 0 and width
      // 4 give centres -1 and 1 with width 2.
      const double off = ((k - 1) >> a & 1 ? 0.25 : -0.25) * axis_of(w, a);
      (a == 0 ? cc.x : a == 1 ? cc.y : cc.z) += off;
    }
    boxctr.push(cc);
    boxdelta.push(0.5 * w);
    kbox.push(0);
    for (int j = 1; j <= children; ++j) subbox(first + k - 1, j) = 0;
    subbox(b, k) = first + k - 1;
  }
  // This overwrites the cell number the leaf held, so the caller must have it already; insert
  // keeps it in d.
  kbox[b] = -1;
}

void Finder::insert(int a, int b) {
  for (;;) {
    b = descend(ctroid[a], b);
    const int d = kbox[b];
    if (d == 0) {
      kbox[b] = a;
      return;
    }
    const DPoint3 u = ctroid[a] - ctroid[d];
    // Two cells that share a centroid would land in the same child at every split, without end.
    // The second one is left out of the tree; the neighbour walk and the exhaustive search can
    // still reach it.
    if (DPoint::length(u) < 1e-9 * DPoint::length(boxdelta[b]) || same_vertices(a, d)) return;
    split(b);
    // The old cell goes into a fresh, empty child, so this call ends at once and the recursion
    // stays one level deep.
    insert(d, b);
    // a goes in again from the split box.
  }
}

// Gives empty leaves a start cell, so that a descent into a gap between centroids still has
// somewhere to walk from. The list is gathered before the direct children are filled, so the
// caller receives each inserted cell once and no filled-in copies.
void Finder::fill_empty(int b, LVector& cells) {
  cells.length = 0;
  LVector sub;
  for (int k = 1; k <= children; ++k) {
    const int child = subbox(b, k);
    if (kbox[child] < 0) {
      fill_empty(child, sub);
      for (int i = 1; i <= sub.length; ++i) cells.push(sub[i]);
    } else if (kbox[child] > 0) {
      cells.push(kbox[child]);
    }
  }
  if (cells.length == 0) return;
  for (int k = 1; k <= children; ++k) {
    const int child = subbox(b, k);
    if (kbox[child] != 0) continue;
    int best = cells[1];
    double dbest = 1e300;
    for (int i = 1; i <= cells.length; ++i) {
      const DPoint3 u = ctroid[cells[i]] - boxctr[child];
      const double d2 = DPoint::dot(u, u);
      if (d2 < dbest) {
        dbest = d2;
        best = cells[i];
      }
    }
    kbox[child] = best;
  }
}

void Finder::build_finder(const CoreMesh& m, const char* tag) {
  // The test is repeated under the lock because another thread may have finished the build while
  // this one waited.
  if (built.load(std::memory_order_acquire) && mesh == &m) return;
  TRACE_ROUTINE("Finder::build_finder");
  Locker hold(lock, "Finder::build_finder", trace_record->index);
  if (built.load(std::memory_order_acquire) && mesh == &m) return;
  mesh = &m;
  dimension = m.dim;
  children = dimension >= 1 && dimension <= 3 ? 1 << dimension : 0;
  if (tag) name.assign_text(tag);
  const int n = m.ncells;
  boxctr.resize(1, n + 1);
  boxdelta.resize(1, n + 1);
  kbox.resize(1, n + 1);
  kbox[1] = 0;
  subbox.Resize(1, children > 0 ? children : 1, 0);
  for (int j = 1; j <= subbox.J; ++j) subbox(1, j) = 0;
  ctroid.resize(n, n);
  DPoint3 lo{1.0e300, 1.0e300, 1.0e300}, hi{-1.0e300, -1.0e300, -1.0e300};
  for (int i = 1; i <= m.nnodes; ++i) {
    const DPoint3& p = m.pos[i];
    lo = DPoint3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = DPoint3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  if (m.nnodes < 1) lo = hi = DPoint3{};
  // The root box has the largest extent on every axis and is 1% wider. A mesh of 4 by 2 gets width
  // 4.04 on each axis, centred at the lower corner plus 2.
  const double t = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  boxctr[1] = DPoint3{lo.x + t / 2, lo.y + t / 2, lo.z + t / 2};
  boxdelta[1] = DPoint3{1.01 * t, 1.01 * t, 1.01 * t};
  if (children > 0) {
    auto work = std::make_unique<CellElement>();
    for (int c = 1; c <= n; ++c) {
      if (!active(m, c)) continue;
      const_cast<CoreMesh&>(m).load_element(*work, c);
      ctroid[c] = work->center();
      insert(c, 1);
    }
    // With at most one cell in the tree the root is still a leaf and has no children to fill.
    if (kbox[1] < 0) {
      LVector cells;
      fill_empty(1, cells);
    }
  }
  ctroid.release();
  // Stored last with release order, so a thread that reads 1 also sees the finished tables.
  built.store(1, std::memory_order_release);
}

// A positive result is the cell that holds p, a negative one the negated number of a cell that
// comes close, and 0 means that there was no cell to start from.
int Finder::find_cell(const CoreMesh& m, BasisPoint& pt, const DPoint3& p, bool exhaustive, int region,
                      double tolerance) {
  if (!built.load(std::memory_order_acquire) || mesh != &m) build_finder(m, name.c_str());
  lookups.fetch_add(1, std::memory_order_relaxed);
  if (children == 0) return 0;
  const int leaf = descend(p, 1);
  const int start = kbox[leaf];
  // A mesh without active cells has no start cell: nothing to walk.
  if (start <= 0) return 0;
  const int c = search_point_cell(m, pt, p, start, tolerance);
  const int d = m.dim;
  if (c > 0) {
    // Near a side, p may belong to either cell. If the found cell is not in the wanted region but
    // the neighbour across the nearest side is, the neighbour's number is returned.
    if (region > 0 && pt.min_coordinate(d) < tolerance) {
      const int k = pt.nearest_side(d);
      const int nb = k > 0 ? m.nabor(c, k) : 0;
      if (nb > 0 && m.cellreg[c] != region) return m.cellreg[nb] == region ? nb : c;
    }
    return c;
  }
  if (!exhaustive) {
    localize_in(m, pt, p, -c);
    return c;
  }
  exhaustive_searches.fetch_add(1, std::memory_order_relaxed);
  // Starts from the value the walk left in the point, so a cell is noted only when it comes
  // closer. The smallest local coordinate turns negative outside a cell, and the nearer to 0 it
  // is, the closer p lies.
  double best = pt.min_coordinate(d);
  int found = 0;
  for (int j = 1; j <= m.ncells; ++j) {
    if (!active(m, j)) continue;
    localize_in(m, pt, p, j);
    const double g = pt.min_coordinate(d);
    if (g > -tolerance) return j;
    if (g > best) {
      best = g;
      found = j;
    }
  }
  const int result = found ? -found : -std::abs(c);
  // The loop left the last active cell loaded, so the chosen one has to be loaded again before
  // returning.
  localize_in(m, pt, p, -result);
  return result;
}

// For callers with a good guess, such as the cell of the previous point. The tree is used only
// when the walk fails, and without a region preference.
int Finder::walk_then_find(const CoreMesh& m, BasisPoint& pt, const DPoint3& p, int start, bool exhaustive,
                           double tolerance) {
  const int c = search_point_cell(m, pt, p, start, tolerance);
  if (c >= 1) return c;
  return find_cell(m, pt, p, exhaustive, 0, tolerance);
}

void Finder::print(FILE* file, const char* title) const {
  fprintf(file, "\n%s FINDER LIST (%% = split box)\n", title ? title : "");
  fprintf(file, " box  | cell |       center       |       delta     |    Tree\n");
  for (int b = 1; b <= kbox.length; ++b) {
    const bool split_box = kbox[b] < 0;
    fprintf(file, "%6d%c| %6d |", b, split_box ? '%' : ' ', split_box ? 0 : kbox[b]);
    boxctr[b].print(file, "", "", 10, dimension);
    boxdelta[b].print(file, "", "", 10, dimension);
    for (int k = 1; k <= children && b <= subbox.I; ++k) fprintf(file, " %5d", subbox(b, k));
    fputc('\n', file);
  }
}
