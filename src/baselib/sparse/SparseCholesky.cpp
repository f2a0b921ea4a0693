// The L D L^T factorisation in nested-dissection order: the elimination tree and column
// counts first (symbolic), then the rows of L one by one, each row's pattern read off the
// tree (the up-looking form), then the solves.
#include "sparse/SparseCholesky.h"

#include <algorithm>
#include <cmath>

#include "base/ServiceThreadVector.h"
#include "sparse/NestedDissection.h"
#include "sparse/SparseMatrix.h"
#include "vector/DVector.h"

namespace {

// The stored value of (i, j) in A (1-based), 0 when absent.
double entry(const SparseMatrix& A, int i, int j) {
  // Keys and values are 1-based, so the search runs over keys[1..length], and the offset at -
  // begin (0 for the first entry) needs the + 1 to reach its value. The binary search relies on
  // the ascending keys that factor checks beforehand.
  const LDVector& row = A.row(i);
  const int32_t* begin = row.keys + 1;
  const int32_t* end = row.keys + 1 + row.length;
  const int32_t* at = std::lower_bound(begin, end, j);
  return at != end && *at == j ? row.values[1 + (at - begin)] : 0.0;
}

// Strictly increasing keys: a repeated column fails as well as a descending one, while a row with
// no entries or one entry passes.
bool rows_sorted(const LDVector& row) {
  for (int e = 2; e <= row.length; ++e)
    if (row.keys[e] <= row.keys[e - 1]) return false;
  return true;
}

}  // namespace

void SparseCholesky::clear() {
  ready_ = definite_ = false;
  n_ = 0;
  perm_.clear();
  Lp_.clear();
  Li_.clear();
  Lx_.clear();
  D_.clear();
}

SparseCholesky::Outcome SparseCholesky::factor(const SparseMatrix& A, double tolerance, long entry_limit) {
  clear();
  const int n = A.nrows();
  if (n != A.ncols() || n <= 0) return not_square;
  // This has to come before the first call of entry, whose binary search needs sorted rows. An
  // unsorted or repeated key is therefore also reported as not_symmetric.
  for (int i = 1; i <= n; ++i)
    if (!rows_sorted(A.row(i))) return not_symmetric;
  // Symmetry, and the graph of the off-diagonal pattern (0-based).
  std::vector<double> diagonal(static_cast<size_t>(n) + 1, 0.0);
  // All diagonals are gathered first because the scale of a pair (i, j) needs both of them, and j
  // may be a later row.
  for (int i = 1; i <= n; ++i) diagonal[static_cast<size_t>(i)] = entry(A, i, i);
  std::vector<int> ptr(static_cast<size_t>(n) + 1, 0), adj;
  for (int i = 1; i <= n; ++i) {
    const LDVector& row = A.row(i);
    for (int e = 1; e <= row.length; ++e) {
      const int j = row.keys[e];
      // The range test must precede entry(A, j, i) and diagonal[j], which use j as an index.
      if (j < 1 || j > n) return not_square;
      if (j == i) continue;
      const double a = row.values[e], b = entry(A, j, i);
      const double scale = std::fabs(a) + std::fabs(b) +
                           std::sqrt(std::fabs(diagonal[static_cast<size_t>(i)] * diagonal[static_cast<size_t>(j)]));
      // Written as a negated <= so that a NaN refuses the matrix; infinite entries do too, since
      // their scaled comparison involves inf - inf or an infinite difference that turns out NaN or
      // fails with a.
      if (!(std::fabs(a - b) <= tolerance * scale)) return not_symmetric;
      adj.push_back(j - 1);
    }
    ptr[static_cast<size_t>(i)] = static_cast<int>(adj.size());
  }
  std::vector<int> perm = nested_dissection::order(n, ptr, adj);
  std::vector<int> inverse(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) inverse[static_cast<size_t>(perm[static_cast<size_t>(k)])] = k;
  // Column k of the permuted upper triangle: the entries (i, k), i <= k, from row perm[k].
  std::vector<long> Cp(static_cast<size_t>(n) + 1, 0);
  std::vector<int> Ci;
  std::vector<double> Cx;
  // Each off-diagonal pair appears twice in adj and once in the upper triangle, hence half of adj
  // plus up to n diagonal entries.
  Ci.reserve(adj.size() / 2 + static_cast<size_t>(n));
  Cx.reserve(adj.size() / 2 + static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const LDVector& row = A.row(perm[static_cast<size_t>(k)] + 1);
    for (int e = 1; e <= row.length; ++e) {
      const int i = inverse[static_cast<size_t>(row.keys[e]) - 1];
      // An entry below the permuted diagonal is skipped; its mirror image is picked up when column
      // i is built.
      if (i > k) continue;
      Ci.push_back(i);
      Cx.push_back(row.values[e]);
    }
    Cp[static_cast<size_t>(k) + 1] = static_cast<long>(Ci.size());
  }
  // Symbolic: the elimination tree and the entries of each column of L.
  std::vector<int> parent(static_cast<size_t>(n), -1), flag(static_cast<size_t>(n)), count(static_cast<size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    flag[static_cast<size_t>(k)] = k;
    for (long p = Cp[static_cast<size_t>(k)]; p < Cp[static_cast<size_t>(k) + 1]; ++p)
      for (int i = Ci[static_cast<size_t>(p)]; flag[static_cast<size_t>(i)] != k; i = parent[static_cast<size_t>(i)]) {
        // The first k to reach a root i becomes its parent. It is set before the loop step reads
        // parent[i], so the climb never continues from -1.
        if (parent[static_cast<size_t>(i)] == -1) parent[static_cast<size_t>(i)] = k;
        ++count[static_cast<size_t>(i)];
        flag[static_cast<size_t>(i)] = k;
      }
  }
  std::vector<long> Lp(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) Lp[static_cast<size_t>(k) + 1] = Lp[static_cast<size_t>(k)] + count[static_cast<size_t>(k)];
  if (Lp[static_cast<size_t>(n)] > entry_limit) return too_large;
  std::vector<int> Li(static_cast<size_t>(Lp[static_cast<size_t>(n)]));
  std::vector<double> Lx(Li.size()), D(static_cast<size_t>(n)), y(static_cast<size_t>(n), 0.0);
  std::vector<int> pattern(static_cast<size_t>(n));
  // From here count[i] is the number of entries already written in column i, so Lp[i] + count[i]
  // is its next free slot.
  std::fill(count.begin(), count.end(), 0);
  // The marks of the symbolic pass must go: a node still flagged with k would end the climb at
  // once and drop entries from row k.
  std::fill(flag.begin(), flag.end(), -1);
  bool definite = true;
  // Numeric, row k of L: solve L(0:k-1, 0:k-1) D l = C(0:k-1, k) over the row's pattern, the
  // tree path from each entry of column k up to k, in topological order.
  for (int k = 0; k < n; ++k) {
    // pattern serves two uses: a path is collected at the front, then moved to the stack that
    // grows down from n. The nodes are distinct and below k, so the two ends cannot collide. Later
    // paths land ahead of earlier ones, which keeps every node before its ancestors.
    int top = n;
    flag[static_cast<size_t>(k)] = k;
    double akk = 0;
    for (long p = Cp[static_cast<size_t>(k)]; p < Cp[static_cast<size_t>(k) + 1]; ++p) {
      int i = Ci[static_cast<size_t>(p)];
      y[static_cast<size_t>(i)] += Cx[static_cast<size_t>(p)];
      if (i == k) akk += Cx[static_cast<size_t>(p)];
      int length = 0;
      for (; flag[static_cast<size_t>(i)] != k; i = parent[static_cast<size_t>(i)]) {
        pattern[static_cast<size_t>(length++)] = i;
        flag[static_cast<size_t>(i)] = k;
      }
      while (length > 0) pattern[static_cast<size_t>(--top)] = pattern[static_cast<size_t>(--length)];
    }
    // y[k] is already complete here: the columns used below hold only rows before k so far, so
    // their updates do not touch it. Clearing it, and each y[i] as it is used, leaves y all zero
    // for the next row.
    double d = y[static_cast<size_t>(k)];
    y[static_cast<size_t>(k)] = 0;
    for (; top < n; ++top) {
      const int i = pattern[static_cast<size_t>(top)];
      // Final at this point, since every column that updates row i comes earlier in the pattern.
      const double yi = y[static_cast<size_t>(i)];
      y[static_cast<size_t>(i)] = 0;
      const long end = Lp[static_cast<size_t>(i)] + count[static_cast<size_t>(i)];
      long p = Lp[static_cast<size_t>(i)];
      for (; p < end; ++p) y[static_cast<size_t>(Li[static_cast<size_t>(p)])] -= Lx[static_cast<size_t>(p)] * yi;
      // For the matrix with rows (4, 2) and (2, 3), in that order, k = 1 has yi = 2 and D[0] = 4,
      // so l = 0.5 and the pivot is 3 - 0.5 * 2 = 2.
      const double l = yi / D[static_cast<size_t>(i)];
      d -= l * yi;
      // p has stopped at the column's free slot. Rows are appended in the order of k, so each
      // column of L stays sorted by row.
      Li[static_cast<size_t>(p)] = k;
      Lx[static_cast<size_t>(p)] = l;
      ++count[static_cast<size_t>(i)];
    }
    // The strict comparison also refuses a zero pivot when the diagonal entry is zero. A negative
    // pivot of sufficient size is accepted and only clears definite.
    if (!std::isfinite(d) || !(std::fabs(d) > 1e-13 * std::fabs(akk))) return small_pivot;
    if (d < 0) definite = false;
    D[static_cast<size_t>(k)] = d;
  }
  // Members are filled only after the last pivot has passed; every earlier return leaves the
  // object as clear() made it.
  n_ = n;
  perm_ = std::move(perm);
  Lp_ = std::move(Lp);
  Li_ = std::move(Li);
  Lx_ = std::move(Lx);
  D_ = std::move(D);
  definite_ = definite;
  ready_ = true;
  return factored;
}

namespace {

// The three steps of a block solve on y (n rows of width W side by side, permuted): L y = b,
// y := D^-1 y, L^T x = y. W is a template argument for the common widths, so that the row
// operations are unrolled into vector instructions; 0 takes the width w at run time.
template <int W>
void substitute_width(int n, const long* Lp, const int* Li, const double* Lx, const double* D, double* y, size_t w) {
  const size_t width = W > 0 ? static_cast<size_t>(W) : w;
  for (int j = 0; j < n; ++j) {
    // The __restrict promise holds because L stores only rows below the diagonal: Li[p] > j, so yi
    // and yj are different rows.
    const double* __restrict yj = y + static_cast<size_t>(j) * width;
    for (long p = Lp[j]; p < Lp[j + 1]; ++p) {
      const double l = Lx[p];
      double* __restrict yi = y + static_cast<size_t>(Li[p]) * width;
      for (size_t r = 0; r < width; ++r) yi[r] -= l * yj[r];
    }
  }
  for (int j = 0; j < n; ++j) {
    const double inv = 1 / D[j];
    double* yj = y + static_cast<size_t>(j) * width;
    for (size_t r = 0; r < width; ++r) yj[r] *= inv;
  }
  // Backwards, because row j of L^T x = y needs the rows Li[p] > j, which are final by then.
  // Column j of L is read as row j of L^T, so no transposed copy is needed.
  for (int j = n - 1; j >= 0; --j) {
    double* __restrict yj = y + static_cast<size_t>(j) * width;
    for (long p = Lp[j]; p < Lp[j + 1]; ++p) {
      const double l = Lx[p];
      const double* __restrict yi = y + static_cast<size_t>(Li[p]) * width;
      for (size_t r = 0; r < width; ++r) yj[r] -= l * yi[r];
    }
  }
}

}  // namespace

void SparseCholesky::substitute(double* y, int k) const {
  const long* Lp = Lp_.data();
  const int* Li = Li_.data();
  const double* Lx = Lx_.data();
  const double* D = D_.data();
  const size_t w = static_cast<size_t>(k);
  // A width not listed here gives the same solve through the run-time loop.
  switch (k) {
    case 1: return substitute_width<1>(n_, Lp, Li, Lx, D, y, w);
    case 2: return substitute_width<2>(n_, Lp, Li, Lx, D, y, w);
    case 4: return substitute_width<4>(n_, Lp, Li, Lx, D, y, w);
    case 6: return substitute_width<6>(n_, Lp, Li, Lx, D, y, w);
    case 8: return substitute_width<8>(n_, Lp, Li, Lx, D, y, w);
    case 10: return substitute_width<10>(n_, Lp, Li, Lx, D, y, w);
    case 12: return substitute_width<12>(n_, Lp, Li, Lx, D, y, w);
    case 14: return substitute_width<14>(n_, Lp, Li, Lx, D, y, w);
    case 16: return substitute_width<16>(n_, Lp, Li, Lx, D, y, w);
    case 18: return substitute_width<18>(n_, Lp, Li, Lx, D, y, w);
    case 20: return substitute_width<20>(n_, Lp, Li, Lx, D, y, w);
    case 24: return substitute_width<24>(n_, Lp, Li, Lx, D, y, w);
    case 28: return substitute_width<28>(n_, Lp, Li, Lx, D, y, w);
    default: return substitute_width<0>(n_, Lp, Li, Lx, D, y, w);
  }
}

void SparseCholesky::solve(DVector& x, const DVector& b) const {
  if (!ready_) return;
  // work_ is shared by all calls of solve on this object, so two threads must not call it at the
  // same time; solve_sides has its own buffer instead.
  work_.resize(static_cast<size_t>(n_));
  for (int k = 0; k < n_; ++k) work_[static_cast<size_t>(k)] = b[perm_[static_cast<size_t>(k)] + 1];
  substitute(work_.data(), 1);
  // b has been copied into work_ by now, so x may be the same vector.
  if (x.length != n_) x.resize(n_, -1);
  for (int k = 0; k < n_; ++k) x[perm_[static_cast<size_t>(k)] + 1] = work_[static_cast<size_t>(k)];
}

void SparseCholesky::solve_sides(std::vector<double>& block, int k, int first, int last) const {
  if (last < first) return;
  // The range is inclusive. With k = 10, first = 4 and last = 7, w is 4 and row i of the work
  // block comes from block[perm_[i] * 10 + 4] onwards. Calls with disjoint ranges write disjoint
  // elements of block, which lets groups run concurrently.
  const size_t w = static_cast<size_t>(last - first + 1), K = static_cast<size_t>(k), f = static_cast<size_t>(first);
  std::vector<double> work(static_cast<size_t>(n_) * w);
  for (int i = 0; i < n_; ++i)
    std::copy_n(block.data() + static_cast<size_t>(perm_[static_cast<size_t>(i)]) * K + f, w,
                work.data() + static_cast<size_t>(i) * w);
  substitute(work.data(), static_cast<int>(w));
  for (int i = 0; i < n_; ++i)
    std::copy_n(work.data() + static_cast<size_t>(i) * w, w,
                block.data() + static_cast<size_t>(perm_[static_cast<size_t>(i)]) * K + f);
}

namespace {

struct BlockSolve {
  const SparseCholesky* factor;
  std::vector<double>* block;
  int k;
};

}  // namespace

void SparseCholesky::solve_block(std::vector<double>& block, int k, ServiceThreadVector* team) const {
  if (!ready_ || k <= 0) return;
  // Fewer than 8 sides cannot make two full groups of 4, so they are solved in one pass on the
  // calling thread.
  if (!team || team->count() < 2 || k < 2 * sides_per_group) {
    solve_sides(block, k, 0, k - 1);
    return;
  }
  // job lives on this stack frame and is passed by address, so the groups must all be finished
  // before this function returns.
  BlockSolve job{this, &block, k};
  ServiceThreadVector::run_shared(
      team,
      [](void* data, int first, int last, int, ThreadIndex) {
        const BlockSolve& j = *static_cast<BlockSolve*>(data);
        // The range arrives 1-based and inclusive, while solve_sides counts from 0: sides 5..8
        // become 4..7.
        j.factor->solve_sides(*j.block, j.k, first - 1, last - 1);
      },
      &job, k, "SparseCholesky::solve_block", sides_per_group);
}
