// The stripe numbering of a symmetric pattern: breadth first from a far row, stripes of equal
// work, inner rows first and edge rows last.
#include "sparse/PatchOrder.h"

#include <algorithm>

#include "vector/VectorOps.h"

namespace {

// Breadth-first order of the rows reachable from start that are not yet marked; marks them
// and appends them to order. Returns the last row reached.
int breadth_first(const SparseMatrix& A, int start, std::vector<uint8_t>& marked,
                  std::vector<int32_t>& order) {
  size_t head = order.size();
  order.push_back(start);
  marked[static_cast<size_t>(start)] = 1;
  const int n = A.nrows();
  while (head < order.size()) {
    const int i = order[head++];
    const LDVector& r = A.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (j < 1 || j > n || marked[static_cast<size_t>(j)]) continue;
      marked[static_cast<size_t>(j)] = 1;
      order.push_back(j);
    }
  }
  return order.back();
}

}  // namespace

void PatchOrder::clear() {
  n_ = 0;
  old_.clear();
  new_.clear();
  start_[0].clear();
  start_[1].clear();
}

bool PatchOrder::build(const SparseMatrix& A) {
  clear();
  const int n = A.nrows();
  if (n < 1 || A.ncols() != n) return false;
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = A.row(i);
    if (r.length > 0 && (r.keys[1] < 1 || r.keys[r.length] > n)) return false;
  }
  // Each connected part of the pattern is ordered from a row far from where a first sweep
  // began: the front then crosses the part along its longest way, and the stripes cut it
  // across.
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  std::vector<uint8_t> marked(static_cast<size_t>(n) + 1, 0), probe(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> sweep;
  for (int s = 1; s <= n; ++s) {
    if (marked[static_cast<size_t>(s)]) continue;
    sweep.clear();
    const int far = breadth_first(A, s, probe, sweep);
    breadth_first(A, far, marked, order);
  }
  // Stripes of equal work (pairs and one per row) along the order.
  std::vector<uint8_t> stripe(static_cast<size_t>(n) + 1, 0);
  int64_t total = 0;
  for (int i = 1; i <= n; ++i) total += A.row(i).length + 1;
  int64_t done = 0;
  for (const int32_t i : order) {
    stripe[static_cast<size_t>(i)] = static_cast<uint8_t>(std::min<int64_t>(stripes - 1, done * stripes / total));
    done += A.row(i).length + 1;
  }
  // A row with a neighbour in an earlier stripe is on its stripe's edge.
  auto neighbours_below = [&](int i, bool edges_only, const std::vector<uint8_t>& edge) {
    const LDVector& r = A.row(i);
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (j < 1 || j > n || j == i) continue;
      if (edges_only ? edge[static_cast<size_t>(j)] && stripe[static_cast<size_t>(j)] != stripe[static_cast<size_t>(i)]
                     : stripe[static_cast<size_t>(j)] < stripe[static_cast<size_t>(i)])
        return true;
    }
    return false;
  };
  std::vector<uint8_t> edge(static_cast<size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) edge[static_cast<size_t>(i)] = neighbours_below(i, false, edge);
  // The edges of different stripes may be solved side by side only when no two touch.
  bool apart = true;
  for (int i = 1; i <= n && apart; ++i)
    if (edge[static_cast<size_t>(i)] && neighbours_below(i, true, edge)) apart = false;

  // Within a stripe the rows keep the matrix's own order: over the breadth-first order the
  // factor took 9 % more iterations on a mesh's quadratic system.
  n_ = n;
  old_.assign(static_cast<size_t>(n) + 1, 0);
  new_.assign(static_cast<size_t>(n) + 1, 0);
  int k = 0;
  for (int phase = 0; phase < 2; ++phase) {
    for (int s = 0; s < stripes; ++s) {
      if (phase == 0 || apart || s == 0) start_[phase].push_back(k + 1);
      for (int i = 1; i <= n; ++i) {
        if (stripe[static_cast<size_t>(i)] != s || edge[static_cast<size_t>(i)] != phase) continue;
        old_[static_cast<size_t>(++k)] = i;
        new_[static_cast<size_t>(i)] = k;
      }
    }
    start_[phase].push_back(k + 1);
  }
  return true;
}

void PatchOrder::permute(const SparseMatrix& A, SparseMatrix& out, ServiceThreadVector* team) const {
  const int n = n_;
  out.construct1(n, n);
  for (int k = 1; k <= n; ++k) out.edit_row(k);  // drops the cross index and column bound once
  struct Record {
    const PatchOrder* order;
    const SparseMatrix* A;
    SparseMatrix* out;
  } record{this, &A, &out};
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    const Record& rec = *static_cast<const Record*>(data);
    for (int k = first; k <= last; ++k) {
      const LDVector& r = rec.A->row(rec.order->old_row(k));
      LDVector& o = rec.out->edit_row(k);
      o.resize(r.length, r.length);
      for (int p = 1; p <= r.length; ++p) {
        // Insertion by column: rows hold a few dozen pairs.
        const int32_t c = rec.order->new_row(r.keys[p]);
        const double v = r.values[p];
        int q = p - 1;
        while (q >= 1 && o.keys[q] > c) {
          o.keys[q + 1] = o.keys[q];
          o.values[q + 1] = o.values[q];
          --q;
        }
        o.keys[q + 1] = c;
        o.values[q + 1] = v;
      }
    }
  };
  ServiceThreadVector::run_shared(vector_ops::threaded(team) ? team : nullptr, kernel, &record, n,
                                  "PatchOrder::permute");
}
