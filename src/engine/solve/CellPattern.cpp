// The interior rows' pattern laid out from the cells before the element blocks are added, and
// the removal of the laid-out entries that received nothing. Both run on the team: the cells'
// coefficient lists are read in cell ranges, the rows are laid out and compacted in row
// ranges, so that no two workers ever write the same row and no lock is taken.
#include "solve/CellPattern.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "solve/CellLoopTeam.h"
#include "solve/MasterMatrix.h"

namespace {

std::atomic<bool> layout_on{true};

// The value of a laid-out entry no load has added to.
constexpr double untouched = -0.0;

bool is_untouched(double v) { return v == 0.0 && std::signbit(v); }

// Rows per worker below which the row passes stay on fewer threads.
constexpr int rows_per_thread = 256;

// The interior rows are cut into this many blocks of consecutive rows; each cell records the
// blocks its rows lie in, so that a worker laying out a row range reads only the cells that
// reach it.
constexpr int row_blocks = 64;

// Row r of (variable v, coefficient c), 0 when unmapped or outside the map.
int row_at(const MasterMatrix& M, int v, int c) {
  const LVector& map = M.VCRowmap[v];
  return c >= 1 && c <= map.length ? map[c] : 0;
}

// The block of interior row r (1..n).
int block_of(int r, int n) { return static_cast<int>(static_cast<int64_t>(r - 1) * row_blocks / n); }

// The bits of the blocks that rows first..last (within 1..n) lie in.
uint64_t blocks_of(int first, int last, int n) {
  const int a = block_of(first, n), b = block_of(last, n);
  const uint64_t upto_b = b >= 63 ? ~uint64_t{0} : (uint64_t{1} << (b + 1)) - 1;
  return upto_b & ~((uint64_t{1} << a) - 1);
}

// The coefficient lists of the live cells, ncof entries per cell (cell c at (c - 1) ncof),
// and the row blocks each reaches; a dead cell's list is all 0 and reaches none.
struct CellLists {
  CompMesh* mesh = nullptr;
  const MasterMatrix* M = nullptr;
  const std::vector<int>* variables = nullptr;
  int ncof = 0;
  std::vector<int> coefficients;
  std::vector<uint64_t> reach;
  // On the team the cell ranges also mark the rows they reach in M's ordered loads (the
  // ranges of this pass over the cells are the cell loop's); null on one thread.
  OrderedLoads* marks = nullptr;
  std::atomic<bool> failed{false};
};

void read_lists(void* data, int first, int last, int w, ThreadIndex) {
  CellLists& t = *static_cast<CellLists*>(data);
  OrderedLoads* marks = t.marks;
  CompMesh& mesh = *t.mesh;
  CellElement e;
  try {
    for (int c = first; c <= last && !t.failed.load(std::memory_order_relaxed); ++c) {
      if (!(mesh.cellflags[c] & CellFlag::LIVE)) continue;
      mesh.load_element(e, c);
      if (e.ncof != t.ncof || e.ecofix.length < t.ncof) {
        t.failed.store(true, std::memory_order_relaxed);
        return;
      }
      int* out = t.coefficients.data() + static_cast<size_t>(c - 1) * t.ncof;
      for (int i = 1; i <= t.ncof; ++i) out[i - 1] = e.ecofix[i];
      const int n = t.M->nI;
      uint64_t bits = 0;
      for (int v : *t.variables)
        for (int i = 0; i < t.ncof; ++i) {
          const int r = row_at(*t.M, v, out[i]);
          if (r >= 1 && r <= n) bits |= uint64_t{1} << block_of(r, n);
          if (marks) marks->reach(r, w);
        }
      t.reach[static_cast<size_t>(c) - 1] = bits;
    }
  } catch (const RTException&) {
    // The cell loop meets the same cell and reports it where it belongs.
    t.failed.store(true, std::memory_order_relaxed);
  }
}

struct Layout {
  MasterMatrix* M = nullptr;
  const CellLists* lists = nullptr;
  int cells = 0;
  std::vector<int> variables;  // the field variables whose rows and columns are laid out
};

// Rows first..last of the interior: count the candidate columns of each row, gather them,
// then each row sorted without repeats, every value -0.0.
void lay_out_rows(void* data, int first, int last, int, ThreadIndex) {
  if (first > last) return;
  const Layout& t = *static_cast<Layout*>(data);
  const MasterMatrix& M = *t.M;
  const int ncof = t.lists->ncof;
  const int* lists = t.lists->coefficients.data();
  const uint64_t* reach = t.lists->reach.data();
  const uint64_t mine = blocks_of(first, last, M.nI);
  const int span = last - first + 1;
  std::vector<int> start(static_cast<size_t>(span) + 1, 0);
  std::vector<int> columns, rows;
  columns.reserve(static_cast<size_t>(ncof) * t.variables.size());
  rows.reserve(columns.capacity());
  // One walk over the cells, in two passes: counts, then the columns themselves.
  std::vector<int> gathered;
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = 1; c <= t.cells; ++c) {
      if ((reach[static_cast<size_t>(c) - 1] & mine) == 0) continue;
      const int* L = lists + static_cast<size_t>(c - 1) * ncof;
      rows.clear();
      for (int v : t.variables)
        for (int i = 0; i < ncof; ++i) {
          const int r = row_at(M, v, L[i]);
          if (r >= first && r <= last) rows.push_back(r);
        }
      if (rows.empty()) continue;
      columns.clear();
      for (int v : t.variables)
        for (int j = 0; j < ncof; ++j) {
          const int k = row_at(M, v, L[j]);
          if (k > 0) columns.push_back(k);
        }
      for (int r : rows) {
        int& at = start[static_cast<size_t>(r - first) + (pass == 0 ? 1 : 0)];
        if (pass == 0) {
          at += static_cast<int>(columns.size());
        } else {
          std::copy(columns.begin(), columns.end(), gathered.begin() + at);
          at += static_cast<int>(columns.size());
        }
      }
    }
    if (pass == 0) {
      for (int i = 1; i <= span; ++i) start[static_cast<size_t>(i)] += start[static_cast<size_t>(i) - 1];
      gathered.resize(static_cast<size_t>(start[static_cast<size_t>(span)]));
    }
  }
  // After the second pass start[i] is the end of row first + i, which is where row
  // first + i + 1 begins.
  SparseMatrix& T = t.M->Tmx;
  int begin = 0;
  for (int i = 0; i < span; ++i) {
    const int end = start[static_cast<size_t>(i)];
    auto b = gathered.begin() + begin, e = gathered.begin() + end;
    std::sort(b, e);
    const int n = static_cast<int>(std::unique(b, e) - b);
    begin = end;
    if (n == 0) continue;
    LDVector& row = T.edit_row(first + i);
    row.resize(n, n);
    for (int p = 1; p <= n; ++p) {
      row.keys[p] = *(b + (p - 1));
      row.values[p] = untouched;
    }
  }
}

void compact_rows(void* data, int first, int last, int, ThreadIndex) {
  SparseMatrix& T = static_cast<MasterMatrix*>(data)->Tmx;
  for (int r = first; r <= last; ++r) {
    if (T.row(r).length == 0) continue;
    LDVector& row = T.edit_row(r);
    int q = 0;
    for (int p = 1; p <= row.length; ++p) {
      if (is_untouched(row.values[p])) continue;
      ++q;
      row.keys[q] = row.keys[p];
      row.values[q] = row.values[p];
    }
    row.length = q;
  }
}

// The rows that each cell range reaches, marked in the range table.
struct RangeMarks {
  CompMesh* mesh = nullptr;
  MasterMatrix* M = nullptr;
  std::atomic<bool> failed{false};
};

void mark_range(void* data, int first, int last, int w, ThreadIndex) {
  RangeMarks& t = *static_cast<RangeMarks*>(data);
  CompMesh& mesh = *t.mesh;
  MasterMatrix& M = *t.M;
  CellElement e;
  try {
    for (int c = first; c <= last && !t.failed.load(std::memory_order_relaxed); ++c) {
      if (!(mesh.cellflags[c] & CellFlag::LIVE)) continue;
      mesh.load_element(e, c);
      // Every field variable's rows: a row reached that the range never writes only sends
      // the other ranges' terms to the lists, which keeps the order. Global and constraint
      // rows are reached by none, so every range keeps its terms for them.
      for (int v = 1; v <= M.VCRowmap.length; ++v) {
        if (M.VCRowmap[v].length < mesh.meshdof) continue;
        for (int i = 1; i <= e.ecofix.length; ++i) M.ordered_loads.reach(row_at(M, v, e.ecofix[i]), w);
      }
    }
  } catch (const RTException&) {
    t.failed.store(true, std::memory_order_relaxed);
  }
}

}  // namespace

bool cell_pattern::mark_ranges(MasterMatrix& M, CompMesh& mesh, ServiceThreadVector* team) {
  OrderedLoads& loads = M.ordered_loads;
  const int ranges = cell_ranges(team, mesh.ncells);
  if (ranges <= 1 || M.nT <= 0 || mesh.ncells <= 0) return false;
  if (loads.ready(M.nT, ranges, mesh.ncells)) {
    // Terms a loop that ended by another way than an error left behind are not this loop's.
    loads.discard();
    return true;
  }
  loads.start(M.nT, ranges, mesh.ncells);
  RangeMarks marks;
  marks.mesh = &mesh;
  marks.M = &M;
  // The same cell count and range count: the ranges are the cell loop's.
  ServiceThreadVector::run_shared(team, mark_range, &marks, mesh.ncells, "cell_pattern::ranges",
                                  cells_per_thread, ranges);
  if (marks.failed.load()) {
    loads.forget();
    return false;
  }
  return true;
}

bool cell_pattern::enabled() { return layout_on.load(std::memory_order_relaxed); }

void cell_pattern::set_enabled(bool on) { layout_on.store(on, std::memory_order_relaxed); }

bool cell_pattern::rows_empty(const MasterMatrix& M) {
  for (int r = 1; r <= M.nI; ++r)
    if (M.Tmx.row(r).length != 0) return false;
  return true;
}

bool cell_pattern::lay_out(MasterMatrix& M, CompMesh& mesh, const int* variables, int count,
                           ServiceThreadVector* team) {
  if (M.nI <= 0 || mesh.ncells <= 0) return false;
  Layout layout;
  layout.M = &M;
  layout.cells = mesh.ncells;
  for (int i = 0; i < count; ++i) {
    const int v = variables[i];
    if (v >= 1 && v <= M.VCRowmap.length && M.VCRowmap[v].length >= mesh.meshdof)
      layout.variables.push_back(v);
  }
  if (layout.variables.empty()) return false;
  CellLists lists;
  lists.mesh = &mesh;
  CellElement probe;
  probe.attach_mesh(mesh);
  lists.ncof = probe.ncof;
  if (lists.ncof <= 0) return false;
  lists.M = &M;
  lists.variables = &layout.variables;
  lists.coefficients.assign(static_cast<size_t>(mesh.ncells) * lists.ncof, 0);
  lists.reach.assign(static_cast<size_t>(mesh.ncells), 0);
  // The ordered loads' table comes with the lists (a row of a variable not laid out is
  // reached by no range, and every range keeps its terms for it, which keeps the order).
  const int ranges = cell_ranges(team, mesh.ncells);
  if (ranges > 1) {
    lists.marks = &M.ordered_loads;
    lists.marks->start(M.nT, ranges, mesh.ncells);
  }
  ServiceThreadVector::run_shared(team, read_lists, &lists, mesh.ncells, "cell_pattern::lists",
                                  cells_per_thread, ranges);
  if (lists.failed.load()) {
    if (lists.marks) lists.marks->forget();
    return false;
  }
  layout.lists = &lists;
  ServiceThreadVector::run_shared(team, lay_out_rows, &layout, M.nI, "cell_pattern::lay_out",
                                  rows_per_thread);
  return true;
}

void cell_pattern::compact(MasterMatrix& M, ServiceThreadVector* team) {
  if (M.nI <= 0) return;
  ServiceThreadVector::run_shared(team, compact_rows, &M, M.nI, "cell_pattern::compact",
                                  rows_per_thread);
}
