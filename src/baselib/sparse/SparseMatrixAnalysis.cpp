// Sparse matrix analyses: symmetry test, row sums of squares, envelope and level fill-in
// patterns, and the power iteration for the dominant eigenvalue or singular value.
#include "sparse/SparseMatrixAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "math/RANTABLE.h"
#include "base/RTException.h"
#include "sparse/HookedProduct.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace sparse_analysis {

namespace {

// Rows between progress reports of the fill builders.
constexpr int report_rows = 256;
// Level of a column that no fill has reached.
constexpr uint16_t unreached = 32767;

// The largest column that any row of A stores, at least A's rows and columns.
int column_span(const SparseMatrix& A) {
  int c = std::max(A.nrows(), A.ncols());
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& r = A.row(i);
    if (r.length > 0) c = std::max(c, r.keys[r.length]);
  }
  return c;
}

}  // namespace

double row_sumsq(const SparseMatrix& A, int row, int limit) {
  const LDVector& r = A.row(row);
  long double s = 0;
  for (int p = 1; p <= r.length; ++p) {
    if (limit > 0 && r.keys[p] >= limit) break;
    s += static_cast<long double>(r.values[p]) * r.values[p];
  }
  return static_cast<double>(s);
}

bool check_symmetry(const SparseMatrix& A, int first, int count, double tolerance) {
  return check_symmetry_rows(A, first, count, tolerance, 1, A.nrows());
}

bool check_symmetry_rows(const SparseMatrix& A, int first, int count, double tolerance, int from,
                         int to, const std::atomic<bool>* stop) {
  const int n = A.nrows();
  const int f = first <= 0 ? 1 : first;
  const int last = count <= 0 ? n : std::min(n, f + count - 1);
  const int low = std::max(from, 1), high = std::min(to, last);
  if (low > high) return true;
  // Each mirror is looked up in its row from where the last lookup in that row ended: the rows
  // are read in ascending order and their columns ascend, so row c's entry for row i lies at
  // or after the one found for an earlier row. The first lookup in a row searches it. cursor[c]
  // holds one past the position (0: row c not looked up yet).
  std::vector<int32_t> cursor(static_cast<size_t>(last) + 1, 0);
  for (int i = low; i <= high; ++i) {
    if (stop && (i & 1023) == 0 && stop->load(std::memory_order_relaxed)) return false;
    const LDVector& row = A.row(i);
    const double tol = tolerance * std::sqrt(row_sumsq(A, i, 0));
    for (int p = 1; p <= row.length; ++p) {
      const int c = row.keys[p];
      const double a = row.values[p];
      if (c > last || (c < f && i < f)) continue;
      const LDVector& mirror = A.row(c);
      if (mirror.length == 0) return false;
      const int q = sparse_rows::resume_at_least(mirror, i, cursor[static_cast<size_t>(c)]);
      if (q <= mirror.length && mirror.keys[q] == i) {
        if (std::fabs(a - mirror.values[q]) > tol) return false;
      } else if (std::fabs(a) > tol) {
        return false;
      }
    }
  }
  return true;
}

namespace {

// The answer of the test over the whole matrix from its upper pairs alone: known (true or
// false) or left open.
enum class UpperAnswer { symmetric, not_symmetric, open };

// The whole matrix tested through its upper pairs: each pair (i, c) with c > i is compared
// with its mirror under both rows' tolerances (the two tests the pair and its mirror make),
// and a pair without a stored mirror under row i's. Every lower pair (c, i) was then tested
// as the mirror of (i, c) when as many mirrors were found as the matrix holds lower pairs;
// otherwise a lower pair without a mirror is left and the answer is open (as it is for a
// column below 1). Diagonal pairs pass by themselves. Each row's tolerance is formed once.
// mirrored: whether every upper pair within the rows found its mirror, as every lower pair
// then did (set with the answer symmetric).
UpperAnswer check_upper_pairs(const SparseMatrix& A, double tolerance, ServiceThreadVector* team,
                              bool& mirrored) {
  mirrored = false;
  const int n = A.nrows();
  std::vector<double> tol(static_cast<size_t>(n) + 1);
  auto tolerances = [&](int from, int to, int) {
    for (int i = from; i <= to; ++i)
      tol[static_cast<size_t>(i)] = tolerance * std::sqrt(row_sumsq(A, i, 0));
  };
  sparse_products::run(team, n, "sparse_analysis::check_symmetry_team", tolerances);
  std::atomic<bool> failed{false}, open{false};
  int64_t lower[vector_ops::partial_slots] = {}, matched[vector_ops::partial_slots] = {},
          upper[vector_ops::partial_slots] = {};
  auto test = [&](int from, int to, int worker) {
    // As in check_symmetry_rows: row c's lookups resume where the last one in it ended.
    std::vector<int32_t> cursor(static_cast<size_t>(n) + 1, 0);
    int64_t below = 0, found = 0, above = 0;
    for (int i = from; i <= to; ++i) {
      if ((i & 1023) == 0 && (failed.load(std::memory_order_relaxed) ||
                              open.load(std::memory_order_relaxed)))
        return;
      const LDVector& row = A.row(i);
      const double tol_i = tol[static_cast<size_t>(i)];
      for (int p = 1; p <= row.length; ++p) {
        const int c = row.keys[p];
        if (c < 1) {
          open.store(true, std::memory_order_relaxed);
          return;
        }
        if (c < i) {
          ++below;
          continue;
        }
        if (c == i || c > n) continue;
        ++above;
        const LDVector& mirror = A.row(c);
        if (mirror.length == 0) {
          failed.store(true, std::memory_order_relaxed);
          return;
        }
        const int q = sparse_rows::resume_at_least(mirror, i, cursor[static_cast<size_t>(c)]);
        const double a = row.values[p];
        bool fails;
        if (q <= mirror.length && mirror.keys[q] == i) {
          ++found;
          const double d = std::fabs(a - mirror.values[q]);
          fails = d > tol_i || d > tol[static_cast<size_t>(c)];
        } else {
          fails = std::fabs(a) > tol_i;
        }
        if (fails) {
          failed.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
    lower[worker] = below;
    matched[worker] = found;
    upper[worker] = above;
  };
  sparse_products::run(team, n, "sparse_analysis::check_symmetry_team", test);
  if (failed.load()) return UpperAnswer::not_symmetric;
  if (open.load()) return UpperAnswer::open;
  int64_t below = 0, found = 0, above = 0;
  for (int w = 0; w < vector_ops::partial_slots; ++w) {
    below += lower[w];
    found += matched[w];
    above += upper[w];
  }
  if (found != below) return UpperAnswer::open;
  mirrored = found == above;
  return UpperAnswer::symmetric;
}

}  // namespace

bool check_symmetry_team(const SparseMatrix& A, int first, int count, double tolerance,
                         ServiceThreadVector* team, bool* mirrored) {
  bool all_mirrored = false;
  if (mirrored) *mirrored = false;
  const int n = A.nrows();
  const int f = first <= 0 ? 1 : first;
  const int last = count <= 0 ? n : std::min(n, f + count - 1);
  if (last < 1) return true;
  // The whole matrix: its upper pairs settle the answer unless a lower pair lacks a mirror.
  if (f == 1 && last == n) {
    const UpperAnswer answer = check_upper_pairs(A, tolerance, team, all_mirrored);
    if (answer != UpperAnswer::open) {
      if (mirrored) *mirrored = all_mirrored;
      return answer == UpperAnswer::symmetric;
    }
  }
  std::atomic<bool> failed{false};
  auto test = [&](int from, int to, int) {
    if (from <= to && !check_symmetry_rows(A, first, count, tolerance, from, to, &failed))
      failed.store(true, std::memory_order_relaxed);
  };
  sparse_products::run(team, last, "sparse_analysis::check_symmetry_team", test);
  return !failed.load();
}

void fill_in(SparseMatrix& out, const SparseMatrix& A) {
  TRACE_ROUTINE("SparseMatrix::fill_in");
  if (&out == &A) SparseMatrix::bad_matrix();
  const int rows = A.nrows();
  const int span = column_span(A);
  out.resize1(rows, A.ncols(), -1);
  std::vector<std::vector<bool>> bits(static_cast<size_t>(rows) + 1);
  std::vector<int> last(static_cast<size_t>(rows) + 1, 0);
  const int handle = out.progress_start("Matrix Fill-in", rows);
  for (int i = 1; i <= rows; ++i) {
    if (i % report_rows == 0) {
      out.progress_update(handle, i);
      out.tick();
    }
    const LDVector& a = A.row(i);
    LDVector& row = out.edit_row(i);
    row.length = 0;
    if (a.length == 0) continue;
    std::vector<bool>& mark = bits[static_cast<size_t>(i)];
    mark.assign(static_cast<size_t>(span) + 1, false);
    const int lo = a.keys[1];
    const int a_last = a.keys[a.length];
    int p = 1;
    for (int j = lo; j <= span; ++j) {
      if (p <= a.length && a.keys[p] == j) {
        mark[static_cast<size_t>(j)] = true;
        row.push(j, a.values[p]);
        ++p;
        continue;
      }
      bool reached = false, filled = false;
      for (int k = std::max(lo, 1); k < i && !filled; ++k) {
        if (last[static_cast<size_t>(k)] < j) continue;
        reached = true;
        filled = bits[static_cast<size_t>(k)][static_cast<size_t>(j)];
      }
      if (filled) {
        mark[static_cast<size_t>(j)] = true;
        row.push(j, 0.0);
      } else if (j > a_last && !reached) {
        break;
      }
    }
    last[static_cast<size_t>(i)] = row.length > 0 ? row.keys[row.length] : 0;
  }
  out.progress_end(handle);
}

void fill_in_levels(SparseMatrix& out, const SparseMatrix& A, int limit) {
  TRACE_ROUTINE("SparseMatrix::fill_in_levels");
  if (&out == &A) SparseMatrix::bad_matrix();
  const int rows = A.nrows();
  const int span = column_span(A);
  out.resize1(rows, A.ncols(), -1);
  // Levels of row k for its columns lo[k]..ends[k], kept for the rows below it.
  std::vector<std::vector<uint16_t>> levels(static_cast<size_t>(rows) + 1);
  std::vector<int> lo(static_cast<size_t>(rows) + 1, 1), ends(static_cast<size_t>(rows) + 1, 0);
  std::vector<double> buffer(static_cast<size_t>(span) + 1, 0.0);
  auto level = [&](int k, int j) -> int {
    if (j < lo[static_cast<size_t>(k)] || j > ends[static_cast<size_t>(k)]) return unreached;
    const std::vector<uint16_t>& row = levels[static_cast<size_t>(k)];
    const size_t at = static_cast<size_t>(j - lo[static_cast<size_t>(k)]);
    return at < row.size() ? row[at] : unreached;
  };
  const int handle = out.progress_start("Matrix Fill-in", rows);
  int e = 0;
  for (int i = 1; i <= rows; ++i) {
    const LDVector& a = A.row(i);
    LDVector& row = out.edit_row(i);
    row.length = 0;
    const size_t ii = static_cast<size_t>(i);
    if (a.length == 0) {
      lo[ii] = 1;
      ends[ii] = 0;
    } else {
      const int l = a.keys[1];
      e = std::max(e, a.keys[a.length]);
      lo[ii] = l;
      ends[ii] = e;
      std::vector<uint16_t>& lev = levels[ii];
      lev.assign(static_cast<size_t>(e - l + 1), unreached);
      std::fill(buffer.begin() + l, buffer.begin() + e + 1, 0.0);
      for (int p = 1; p <= a.length; ++p) {
        lev[static_cast<size_t>(a.keys[p] - l)] = 0;
        buffer[static_cast<size_t>(a.keys[p])] = a.values[p];
      }
      for (int j = l; j <= e; ++j) {
        uint16_t& lij = lev[static_cast<size_t>(j - l)];
        if (lij == 0) continue;
        for (int k = std::max(l, 1); k <= i; ++k) {
          if (ends[static_cast<size_t>(k)] < j) continue;
          const int via = std::max(level(i, k), level(k, j)) + 1;
          if (via < lij) lij = static_cast<uint16_t>(via);
        }
      }
      for (int j = l; j <= e; ++j)
        if (lev[static_cast<size_t>(j - l)] <= limit) row.push(j, buffer[static_cast<size_t>(j)]);
    }
    if (i % report_rows == 0) {
      out.progress_update(handle, i);
      out.tick();
    }
  }
  out.progress_end(handle);
}

double big_eigen(SparseMatrix& A, DVectorPool& pool, RANTABLE* table, bool ata, DVector* s,
                 double a, double b, double tolerance) {
  TRACE_ROUTINE("SparseMatrix::big_eigen");
  const int n = A.nrows();
  DVector& p = pool.get_work(n, n);
  DVector& q = pool.get_work(n, n);
  DVector* r = ata ? &pool.get_work(n, n) : nullptr;
  auto give_back = [&] {
    pool.free_work(p);
    pool.free_work(q);
    if (r) pool.free_work(*r);
  };
  if (a != 0) {
    static RANTABLE own_table;
    RANTABLE& t = table ? *table : own_table;
    for (int i = 1; i <= n; ++i) p[i] = a * t.ranf() + b;
  } else {
    for (int i = 1; i <= n; ++i) p[i] = i % 2 == 1 ? b : -b;
  }
  double estimate = 1;  // the last completed estimate
  try {
    double d_prev = 1;
    double d = 0;
    for (int step = 1;; ++step) {
      const double lambda = p.dot(p, 0);
      if (lambda == 0) {
        give_back();
        return 0;
      }
      if (ata) {
        A.mv(*r, p);
        A.mtv(q, *r);
      } else {
        A.mv(q, p);
      }
      d = p.dot(q, 0) / lambda;
      p.scale(q, 1 / std::sqrt(lambda));
      estimate = d;
      // The first estimate is compared with nothing real (d_prev starts at 1): one that
      // happens to equal 1 must not end the iteration.
      if (step > 1 && !(std::fabs(d - d_prev) > std::fabs(d) * tolerance)) break;
      if (step >= 100) break;
      d_prev = d;
    }
    if (ata) {
      d = std::sqrt(d);
      if (q.dot(*r, 0) < 0) d = -d;
      estimate = d;
    }
    if (s) {
      if (ata) {
        A.mv(*r, p);
        A.mtv(q, *r);
      } else {
        A.mv(q, p);
      }
      s->quot(q, p);
      if (ata) s->vsqrt();
    }
  } catch (...) {
    if (FILE* log = trace_record->log_file)
      fprintf(log, "CAUGHT EXCEPTION IN BIG_EIGEN. RETURN R1=%g\n", estimate);
    give_back();
    return estimate;
  }
  give_back();
  return estimate;
}

}  // namespace sparse_analysis
