// Incomplete factorisations of the sparse matrix (Cholesky with a diagonal boost, LU in the
// matrix's own pattern) and the triangular and Gauss-Seidel solves that apply them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "dense/DMatrix.h"
#include "dense/DTensor3.h"
#include "base/ProgramLog.h"
#include "sparse/LevelSchedule.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "sparse/TeamTriangles.h"
#include "base/ServiceThreadVector.h"
#include "vector/VectorOps.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

namespace {

constexpr const char* no_rowdot_text = "NO ROWDOT ELEMENT";
constexpr const char* no_diagonal_text = "No Diagonal Element";
// The diagonal boost of the incomplete Cholesky factorisation.
constexpr long double cholesky_boost = 1.01L;
// Rows between two ticks (and stop polls) of the Cholesky passes; the progress is reported
// when the next row number is a multiple of progress_rows; the solves tick after every
// progress_rows-th row.
constexpr int tick_rows = 100;
constexpr int progress_rows = 256;

using sparse_rows::lower_sum;
using sparse_rows::upper_start;

// Sum over the columns below limit shared by rows a and b of their products; p ends at the
// position of row a where the walk stopped (limit's pair when a stores it).
long double merge_dot(const LDVector& a, const LDVector& b, int limit, int& p) {
  long double s = 0;
  const int nb = b.length;
  int q = 1;
  for (p = 1; p <= a.length && a.keys[p] < limit; ++p) {
    if (nb == 0) continue;
    const int c = a.keys[p];
    while (q < nb && b.keys[q] < c) ++q;
    if (b.keys[q] == c) s += static_cast<long double>(a.values[p]) * b.values[q];
  }
  return s;
}

// Row a's pairs below limit spread over a table by column, for the sums of a with rows whose
// columns ascend, as a's do: each such row b is walked up to limit and its columns looked up
// in the table. The common columns come in ascending order, as merge_dot's walk meets them,
// so each sum is bitwise merge_dot's, without the merge's branch at every step. The table is
// the calling thread's own, all zero outside the lifetime of a SpreadRow.
class SpreadRow {
public:
  SpreadRow(const LDVector& a, int limit, int columns) : a_(a) {
    thread_local std::vector<int32_t> table;
    if (table.size() < static_cast<size_t>(columns) + 1) table.assign(static_cast<size_t>(columns) + 1, 0);
    where_ = table.data();
    for (end_ = 1; end_ <= a.length && a.keys[end_] < limit; ++end_) where_[a.keys[end_]] = end_;
  }
  ~SpreadRow() {
    for (int p = 1; p < end_; ++p) where_[a_.keys[p]] = 0;
  }
  SpreadRow(const SpreadRow&) = delete;
  SpreadRow& operator=(const SpreadRow&) = delete;

  // merge_dot(a, b, limit) for a limit up to the table's.
  long double dot(const LDVector& b, int limit) const {
    long double s = 0;
    for (int q = 1; q <= b.length && b.keys[q] < limit; ++q) {
      const int p = where_[b.keys[q]];
      if (p != 0) s += static_cast<long double>(a_.values[p]) * b.values[q];
    }
    return s;
  }
  // merge_dot(a, a, limit): the squares of a's pairs below limit in order.
  long double squares(int limit) const {
    long double s = 0;
    for (int p = 1; p <= a_.length && a_.keys[p] < limit; ++p)
      s += static_cast<long double>(a_.values[p]) * a_.values[p];
    return s;
  }

private:
  const LDVector& a_;
  int32_t* where_ = nullptr;
  int end_ = 1;  // one past the last spread position
};

// A result vector that is also the pivot vector would overwrite the pivots while they are read.
void refuse_pivot_alias(const DVector& y, const DVector& d, const char* where) {
  if (&y != &d) return;
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%s: the result vector is also an operand", where);
  trap(text);
}

[[noreturn]] void no_rowdot_element(const LDVector& a, int p, int limit) {
  const int column = p <= a.length ? a.keys[p] : 0;
  if (FILE* log = find_thread_record(-1)->log_file)
    fprintf(log, "%s, LISTI=%d, COL=%d, LIM=%d\n", no_rowdot_text, p, column, limit);
  trap(no_rowdot_text);
}

// Position of the first pair of the row whose column is at least c (length+1 when none).
int first_at_least(const LDVector& r, int c) {
  if (r.length == 0) return 1;
  return static_cast<int>(std::lower_bound(r.keys + 1, r.keys + 1 + r.length, c) - r.keys);
}

// Column lists of one triangle of a pattern: for column c, the (row, position) pairs of the
// rows storing it, rows ascending. upper: rows r <= c (diagonal included); else rows r > c.
struct ColumnLists {
  std::vector<int64_t> start;  // n+2 entries; list of c is [start[c], start[c+1])
  std::vector<int32_t> rows;
  std::vector<int32_t> positions;

  void build(const SparseMatrix& M, bool upper) {
    const int n = M.nrows();
    start.assign(static_cast<size_t>(n) + 2, 0);
    for (int r = 1; r <= n; ++r) {
      const LDVector& row = M.row(r);
      for (int p = 1; p <= row.length; ++p) {
        const int c = row.keys[p];
        if ((c >= r) == upper) ++start[static_cast<size_t>(c) + 1];
      }
    }
    start[0] = start[1] = 0;
    for (int c = 1; c <= n; ++c) start[static_cast<size_t>(c) + 1] += start[c];
    rows.resize(static_cast<size_t>(start[static_cast<size_t>(n) + 1]));
    positions.resize(rows.size());
    std::vector<int64_t> fill(start.begin(), start.end());
    for (int r = 1; r <= n; ++r) {
      const LDVector& row = M.row(r);
      for (int p = 1; p <= row.length; ++p) {
        const int c = row.keys[p];
        if ((c >= r) != upper) continue;
        const int64_t at = fill[c]++;
        rows[static_cast<size_t>(at)] = r;
        positions[static_cast<size_t>(at)] = p;
      }
    }
  }
};

}  // namespace

// ---- Row products.

long double SparseMatrix::rowdot(int i, int j, int limit) const {
  const LDVector& a = row(i);
  const LDVector& b = row(j);
  int p = 0;
  const long double s = merge_dot(a, b, limit, p);
  if (p > a.length || a.keys[p] != limit) no_rowdot_element(a, p, limit);
  return s;
}

void SparseMatrix::check_square_pattern() const {
  if (!columns_within(nrows_)) matrix_size_mismatch();
}

// ---- Incomplete Cholesky.

bool SparseMatrix::icholesky_of(const SparseMatrix& A, int negative_pivot_row) {
  TRACE_ROUTINE("SparseMatrix::icholesky_of");
  // Taking the pattern of the matrix itself would zero the values to be factored.
  if (&A == this) return icholesky(negative_pivot_row);
  factor_stopped_ = false;
  A.check_square_pattern();
  pattern_like(A);
  return icholesky_from(A, negative_pivot_row);
}

bool SparseMatrix::icholesky(int negative_pivot_row) {
  TRACE_ROUTINE("SparseMatrix::icholesky");
  factor_stopped_ = false;
  check_square_pattern();
  return icholesky_from(*this, negative_pivot_row);
}

bool SparseMatrix::cholesky_row(int i, const SparseMatrix& source, int last_refused,
                                int32_t* pivot, bool ascending) {
  LDVector& ri = rows_[i];
  const LDVector& ai = source.rows_[i];
  if (ri.length == 0) return false;
  if (ascending) {
    const SpreadRow spread(ri, i, nrows_);
    // The rows above lie anywhere in memory: the next one's pairs are fetched while this
    // one's are summed.
    int next = 1;
    return cholesky_row_terms(i, ai, last_refused, pivot, [&](int c) {
      if (c == i) return spread.squares(i);
      while (next <= ri.length && ri.keys[next] <= c) ++next;
      if (next <= ri.length && ri.keys[next] < i) {
        const LDVector& ahead = rows_[ri.keys[next]];
        __builtin_prefetch(ahead.keys + 1);
        __builtin_prefetch(ahead.values + 1);
      }
      return spread.dot(rows_[c], c);
    });
  }
  return cholesky_row_terms(i, ai, last_refused, pivot, [&](int c) {
    int stop = 0;
    return merge_dot(ri, rows_[c], c, stop);
  });
}

template <class Sum>
bool SparseMatrix::cholesky_row_terms(int i, const LDVector& ai, int last_refused, int32_t* pivot,
                                      const Sum& sum) {
  LDVector& ri = rows_[i];
  for (int p = 1; p <= ri.length && ri.keys[p] <= i; ++p) {
    const int c = ri.keys[p];
    const long double h = sum(c);
    if (c == i) {
      const double m = static_cast<double>(cholesky_boost * ai.values[p] - h);
      pivot[i] = p;
      if (m > 0) {
        ri.values[p] = 1.0 / std::sqrt(m);
      } else if (m < 0 && i > last_refused) {
        ri.values[p] = 1.0 / std::sqrt(-m);
      } else {
        return false;  // zero, not a number, or a refused negative pivot
      }
    } else {
      const int q = pivot[c];
      const double reciprocal = q > 0 ? rows_[c].values[q] : 0.0;
      ri.values[p] = static_cast<double>((ai.values[p] - h) * reciprocal);
    }
  }
  return true;
}

bool SparseMatrix::icholesky_from(const SparseMatrix& source, int negative_pivot_row) {
  const int n = nrows_;
  const int r = negative_pivot_row == 0 ? n : negative_pivot_row;
  // Position of each row's pivot; 0 for a row without a diagonal, whose reciprocal pivot
  // reads as 0.0.
  std::vector<int32_t> pivot(static_cast<size_t>(n) + 1, 0);

  // Rows in order: the lower pairs, then the pivot, each from the rows above. A source value
  // is read at the pair's position before the pair is written (source may be this matrix).
  const bool ascending = rows_ascend(nullptr);
  int handle = progress_start("Factoring", n);
  bool ok = true;
  for (int i = 1; i <= n; ++i) {
    if (!cholesky_row(i, source, r, pivot.data(), ascending)) {
      ok = false;
      break;
    }
    if (i % tick_rows == 0) tick();
    if ((i + 1) % progress_rows == 0) progress_update(handle, i + 1);
  }
  progress_end(handle);
  if (!ok) return false;
  return cholesky_transpose(pivot.data());
}

// Transpose pass: the upper pair (i, c) receives L_ci from row c. Row c is searched from a
// cursor that only moves forward, since the columns searched in it rise with i. A mirror
// that row c lacks is inserted there as 0.0 (L has no entry outside the pattern) and the
// upper pair becomes 0.0 too, so both triangles of the factor stay the same L.
bool SparseMatrix::cholesky_transpose(const int32_t* pivot) {
  const int n = nrows_;
  const int handle = progress_start("Transpose", n);
  std::vector<int32_t> cursor_of(static_cast<size_t>(n) + 1, 1);
  for (int i = 1; i <= n; ++i) {
    LDVector& ri = rows_[i];
    const int start = pivot[i] > 0 ? pivot[i] + 1 : first_at_least(ri, i + 1);
    for (int p = start; p <= ri.length; ++p) {
      const int c = ri.keys[p];
      LDVector& rc = rows_[c];
      int& q = cursor_of[c];
      while (q <= rc.length && rc.keys[q] < i) ++q;
      if (q <= rc.length && rc.keys[q] == i) {
        ri.values[p] = rc.values[q];
      } else {
        ri.values[p] = 0.0;
        set_element(c, i, 0, 0.0);  // goes to position q: every column before it is below i
      }
    }
    if (i % tick_rows == 0) {
      tick();
      if (stop_requested()) {
        factor_stopped_ = true;
        progress_end(handle);
        return false;
      }
    }
    if ((i + 1) % progress_rows == 0) progress_update(handle, i + 1);
  }
  progress_end(handle);
  return true;
}

// ---- Incomplete Cholesky on the team.

void SparseMatrix::pattern_like(const SparseMatrix& other, ServiceThreadVector* team) {
  if (&other == this || vector_ops::team_size(team) < 2) {
    pattern_like(other);
    return;
  }
  // shape_like's table, then its row sizes with the pairs, row by row in the chunks: a new
  // factor's rows are each allocated, which serially took longer than the copy.
  pattern_like_begin(other);
  // Each chunk's highest last column, by chunk.
  struct Record {
    SparseMatrix* self;
    const SparseMatrix* other;
    int bound[vector_ops::partial_slots];
  } record{this, &other, {}};
  ServiceKernel kernel = [](void* data, int first, int last, int worker, ThreadIndex) {
    Record& rec = *static_cast<Record*>(data);
    rec.bound[worker] = std::max(rec.bound[worker], rec.self->pattern_like_rows(*rec.other, first, last));
  };
  ServiceThreadVector::run_shared(team, kernel, &record, other.nrows_, "SparseMatrix::pattern_like");
  int exact = 0;
  for (int w = 0; w < vector_ops::partial_slots; ++w) exact = std::max(exact, record.bound[w]);
  pattern_like_end(other, exact);
}

void SparseMatrix::pattern_like_begin(const SparseMatrix& other) {
  resize1(other.nrows_, other.ncols_, other.capacity_);
  pattern_changed();
}

int SparseMatrix::pattern_like_rows(const SparseMatrix& other, int first, int last) {
  // The sizes are those of other's rows, the columns are read in order (from its in-order
  // copy while a scope serves it).
  const LDVector* columns = other.product_rows();
  int b = 0;
  for (int i = first; i <= last; ++i) {
    LDVector& r = rows_[i];
    const LDVector& o = other.rows_[i];
    if (r.length != o.length || r.limit() < o.limit()) r.xresize(o.length, o.limit());
    const int32_t* keys = columns[i].keys;
    for (int p = 1; p <= o.length; ++p) {
      r.keys[p] = keys[p];
      r.values[p] = 0.0;
    }
    if (r.length > 0) b = std::max(b, r.keys[r.length]);
  }
  return b;
}

void SparseMatrix::pattern_like_end(const SparseMatrix& other, int highest_column) {
  const int bound = other.column_bound_.load(std::memory_order_relaxed);
  column_bound_.store(std::max(bound, highest_column), std::memory_order_relaxed);
}

bool SparseMatrix::icholesky_of(const SparseMatrix& A, int negative_pivot_row,
                                LevelSchedule& lower, ServiceThreadVector* team) {
  TRACE_ROUTINE("SparseMatrix::icholesky_of");
  const int workers = vector_ops::team_size(team);
  lower.clear();
  if (&A == this || workers < 2 || A.nrows() < parallel_rows()) {
    const bool ok = icholesky_of(A, negative_pivot_row);
    if (ok) lower.build(*this, LevelSchedule::forward, workers);
    return ok;
  }
  factor_stopped_ = false;
  A.check_square_pattern();
  pattern_like(A);
  // Row i reads the rows of its lower pairs: the forward schedule of A's pattern.
  lower.build(*this, LevelSchedule::forward, workers);
  if (!lower.usable(team)) {
    const bool ok = icholesky_from(A, negative_pivot_row);
    if (ok) lower.build(*this, LevelSchedule::forward, workers);
    return ok;
  }
  return icholesky_scheduled(A, negative_pivot_row, lower, team);
}

bool SparseMatrix::icholesky_scheduled(const SparseMatrix& A, int negative_pivot_row,
                                       LevelSchedule& lower, ServiceThreadVector* team) {
  const int workers = vector_ops::team_size(team);
  const int n = nrows_;
  const int r = negative_pivot_row == 0 ? n : negative_pivot_row;
  std::vector<int32_t> pivot(static_cast<size_t>(n) + 1, 0);
  int32_t* pivots = pivot.data();
  const bool ascending = rows_ascend(team);
  int handle = progress_start("Factoring", n);
  std::atomic<bool> failed{false};
  lower.run(team, *this, [&](int i, int64_t) {
    if (!cholesky_row(i, A, r, pivots, ascending)) failed.store(true, std::memory_order_relaxed);
  });
  tick();
  if (failed.load(std::memory_order_relaxed)) {
    // The serial factorisation stops at the first failing row; it is run again so that the
    // factor and its progress end as the serial form leaves them.
    progress_end(handle);
    pattern_like(A);
    lower.clear();
    return icholesky_from(A, negative_pivot_row);
  }
  progress_update(handle, n);
  progress_end(handle);
  bool stopped = false;
  if (!cholesky_transpose_team(pivots, team, stopped)) {
    if (stopped) return false;
    if (!cholesky_transpose(pivots)) return false;
    // Mirrors were inserted into the lower triangle: the schedule is the factor's own again.
    lower.build(*this, LevelSchedule::forward, workers);
  }
  return true;
}

bool SparseMatrix::icholesky_grouped(const SparseMatrix& A, int negative_pivot_row,
                                     const std::vector<int32_t>* starts, int phases,
                                     ServiceThreadVector* team) {
  TRACE_ROUTINE("SparseMatrix::icholesky_grouped");
  const bool in_place = &A == this;
  if (!vector_ops::threaded(team)) return in_place ? icholesky(negative_pivot_row) : icholesky_of(A, negative_pivot_row);
  factor_stopped_ = false;
  A.check_square_pattern();
  if (!in_place) pattern_like(A, team);
  const int n = nrows_;
  std::vector<int32_t> pivot(static_cast<size_t>(n) + 1, 0);
  struct Record {
    SparseMatrix* F;
    const SparseMatrix* A;
    const std::vector<int32_t>* starts;
    int last_refused;
    int32_t* pivot;
    bool ascending;
    std::atomic<bool> failed{false};
  } record{this, &A, nullptr, negative_pivot_row == 0 ? n : negative_pivot_row, pivot.data(),
           rows_ascend(team)};
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    Record& rec = *static_cast<Record*>(data);
    for (int g = first - 1; g < last; ++g) {
      const int from = (*rec.starts)[static_cast<size_t>(g)];
      const int to = (*rec.starts)[static_cast<size_t>(g) + 1];
      for (int i = from; i < to; ++i) {
        if (rec.failed.load(std::memory_order_relaxed)) return;
        if (!rec.F->cholesky_row(i, *rec.A, rec.last_refused, rec.pivot, rec.ascending)) {
          rec.failed.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  };
  int handle = progress_start("Factoring", n);
  for (int p = 0; p < phases && !record.failed.load(std::memory_order_relaxed); ++p) {
    record.starts = &starts[p];
    const int groups = static_cast<int>(starts[p].size()) - 1;
    if (groups > 0)
      ServiceThreadVector::run_shared(team, kernel, &record, groups, "SparseMatrix::icholesky_grouped", 1, groups);
    tick();
  }
  progress_end(handle);
  if (record.failed.load(std::memory_order_relaxed)) {
    // In place the values are gone: the failure is all there is to report.
    if (in_place) return false;
    pattern_like(A);
    return icholesky_from(A, negative_pivot_row);
  }
  bool stopped = false;
  if (!cholesky_transpose_team(pivot.data(), team, stopped)) {
    if (stopped) return false;
    return cholesky_transpose(pivot.data());
  }
  return true;
}

bool SparseMatrix::icholesky_of(const SparseMatrix& A, int negative_pivot_row, LevelSchedule& lower,
                                TeamTriangles& patches, int workers, ServiceThreadVector* team,
                                bool pattern_mirrored) {
  TRACE_ROUTINE("SparseMatrix::icholesky_of");
  patches.clear();
  const int team_workers = vector_ops::team_size(team);
  if (&A == this || team_workers < 2 || A.nrows() < parallel_rows()) {
    const bool ok = icholesky_of(A, negative_pivot_row, lower, team);
    if (ok) patches.build(*this, workers, team);
    return ok;
  }
  factor_stopped_ = false;
  A.check_square_pattern();
  // The patches depend on the pattern only: laid out from A's before the factorisation, they
  // give it its order, while the factor takes A's pattern beside their cut. Where they do not
  // serve, the rows are factored by the lower schedule.
  pattern_like_begin(A);
  std::atomic<int> highest{0};
  patches.build_pattern(A, workers, team, pattern_mirrored, [&](int part, int parts) {
    const int n = A.nrows();
    const int first = static_cast<int>(static_cast<int64_t>(n) * part / parts) + 1;
    const int last = static_cast<int>(static_cast<int64_t>(n) * (part + 1) / parts);
    const int b = pattern_like_rows(A, first, last);
    int seen = highest.load(std::memory_order_relaxed);
    while (b > seen && !highest.compare_exchange_weak(seen, b, std::memory_order_relaxed)) {
    }
  });
  pattern_like_end(A, highest.load(std::memory_order_relaxed));
  if (!patches.usable(team, nrows_)) {
    patches.clear();
    lower.build(*this, LevelSchedule::forward, team_workers);
    const int64_t pairs = stored_pairs();
    bool ok;
    if (lower.usable(team)) {
      ok = icholesky_scheduled(A, negative_pivot_row, lower, team);
    } else {
      ok = icholesky_from(A, negative_pivot_row);
      if (ok) lower.build(*this, LevelSchedule::forward, team_workers);
    }
    // The patches refuse the same pattern again; mirrors the transpose inserted make another.
    if (ok && stored_pairs() != pairs) patches.build(*this, workers, team);
    return ok;
  }
  lower.clear();
  const int n = nrows_;
  const int r = negative_pivot_row == 0 ? n : negative_pivot_row;
  std::vector<int32_t> pivot(static_cast<size_t>(n) + 1, 0);
  int32_t* pivots = pivot.data();
  // Each row's mirrors written less its upper pairs (cholesky_mirror_row).
  std::vector<int32_t> balance(static_cast<size_t>(n) + 1, 0);
  // The layout's copy of the pattern checked the rows' order.
  const bool mirror = patches.rows_ascend();
  int handle = progress_start("Factoring", n);
  std::atomic<bool> failed{false};
  patches.run_forward(team, [&](int i) {
    if (!cholesky_row(i, A, r, pivots, mirror))
      failed.store(true, std::memory_order_relaxed);
    else if (mirror)
      balance[static_cast<size_t>(i)] = cholesky_mirror_row(i);
  });
  tick();
  if (failed.load(std::memory_order_relaxed)) {
    // As on the lower schedule: the serial factorisation finds the failing row again.
    progress_end(handle);
    pattern_like(A);
    patches.clear();
    const bool ok = icholesky_from(A, negative_pivot_row);
    if (ok) patches.build(*this, workers, team);
    return ok;
  }
  progress_update(handle, n);
  progress_end(handle);
  int64_t unwritten = 0;
  for (int i = 1; i <= n; ++i) unwritten += balance[static_cast<size_t>(i)];
  const bool mirrored = mirror && unwritten == 0;
  bool stopped = false;
  if (!cholesky_transpose_team(pivots, team, stopped, mirrored)) {
    patches.clear();
    if (stopped) return false;
    if (!cholesky_transpose(pivots)) return false;
    // Mirrors were inserted: the patches and the schedule are the new pattern's.
    patches.build(*this, workers, team);
    if (!patches.usable(team, n)) lower.build(*this, LevelSchedule::forward, team_workers);
    return true;
  }
  patches.pack_values(*this, team);
  return true;
}

bool SparseMatrix::rows_ascend(ServiceThreadVector* team) const {
  std::atomic<bool> unordered{false};
  struct Record {
    const LDVector* rows;
    std::atomic<bool>* unordered;
  } record{rows_, &unordered};
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    const Record& rec = *static_cast<Record*>(data);
    for (int i = first; i <= last; ++i) {
      const LDVector& r = rec.rows[i];
      for (int p = 1, previous = 0; p <= r.length; previous = r.keys[p], ++p)
        if (r.keys[p] <= previous) {
          rec.unordered->store(true, std::memory_order_relaxed);
          return;
        }
    }
  };
  ServiceThreadVector::run_shared(team, kernel, &record, nrows_, "SparseMatrix::icholesky_of");
  return !unordered.load(std::memory_order_relaxed);
}

int SparseMatrix::cholesky_mirror_row(int i) {
  const LDVector& ri = rows_[i];
  int written = 0, upper = 0;
  for (int p = 1; p <= ri.length; ++p) {
    const int c = ri.keys[p];
    if (c >= i) {
      upper += c > i;
      continue;
    }
    LDVector& rc = rows_[c];
    const int q = first_at_least(rc, i);
    if (q <= rc.length && rc.keys[q] == i) {
      rc.values[q] = ri.values[p];
      ++written;
    }
  }
  return written - upper;
}

bool SparseMatrix::cholesky_transpose_team(const int32_t* pivot, ServiceThreadVector* team,
                                           bool& stopped, bool mirrored) {
  const int n = nrows_;
  stopped = false;
  struct Record {
    SparseMatrix* F;
    const int32_t* pivot;
    std::atomic<bool> missing{false};
  } record{this, pivot};
  // Rows are independent here: row i writes only its upper pairs and reads only the lower
  // pairs of the rows after it. Each mirror is found by a search of its own.
  ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
    Record& rec = *static_cast<Record*>(data);
    LDVector* rows = rec.F->rows_;
    for (int i = first; i <= last; ++i) {
      LDVector& ri = rows[i];
      const int start = rec.pivot[i] > 0 ? rec.pivot[i] + 1 : first_at_least(ri, i + 1);
      for (int p = start; p <= ri.length; ++p) {
        const LDVector& rc = rows[ri.keys[p]];
        const int q = first_at_least(rc, i);
        if (q <= rc.length && rc.keys[q] == i) {
          ri.values[p] = rc.values[q];
        } else {
          rec.missing.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  };
  const int handle = progress_start("Transpose", n);
  if (!mirrored) ServiceThreadVector::run(team, kernel, &record, n, "SparseMatrix::icholesky_of");
  if (record.missing.load(std::memory_order_relaxed)) {
    progress_end(handle);
    return false;
  }
  tick();
  if (stop_requested()) {
    factor_stopped_ = true;
    stopped = true;
    progress_end(handle);
    return false;
  }
  progress_update(handle, n);
  progress_end(handle);
  return true;
}

// ---- Incomplete LU.
//
// The factorisation goes column by column, keeping the current column i of U whole in work
// (w): for the rows k = 1..i in order, w_k = 0 when row k's last column is below i, else
// w_k = A(k, i) - sum over row k's pairs n < k of L_kn w_n (A(k, i) taken as 0 when row k does
// not store column i; only a stored U_ki is kept in the factor, a dropped value stays in w
// and enters the later rows of the column). The pivot is d_i = w_i, and every row m > i
// storing column i gets L_mi = (A(m, i) - sum over its pairs c < i of L_mc w_c) / d_i.
//
// Not every row k = 1..i is visited: a row whose last column is below i has w_k = 0 by the
// rule above, and a row that neither stores column i nor has a stored lower pair n with a
// non-zero w_n has a sum of zero terms. The rows visited are either the window of rows
// reaching column i or the rows reached from those storing column i (see ilu_from); the
// values computed are those of the plain sweep over all rows k (the same sums in the same
// order) whenever the factor is finite. The work is, per column, the rows visited times
// their lower pairs, plus for each multiplier its row's pairs before it. The kept values
// spread along the band, so for a banded pattern the rows visited per column are about the
// bandwidth: the cost grows as rows times bandwidth, not as the stored pairs.

void SparseMatrix::ilu_factor_of(const SparseMatrix& A, DVector& d) {
  TRACE_ROUTINE("SparseMatrix::ilu_factor_of");
  if (&A == this) {
    ilu_factor(d);
    return;
  }
  factor_stopped_ = false;
  A.check_square_pattern();
  pattern_like(A);
  ilu_from(A, d);
}

void SparseMatrix::ilu_factor(DVector& d) {
  TRACE_ROUTINE("SparseMatrix::ilu_factor");
  factor_stopped_ = false;
  check_square_pattern();
  ilu_from(*this, d);
}

void SparseMatrix::ilu_from(const SparseMatrix& source, DVector& d) {
  const int n = nrows_;
  d.resize(n, -1);
  work.resize(n, -1);
  for (int k = 1; k <= n; ++k) work.data[k] = 0.0;
  diag_pos.resize(n, -1);

  ColumnLists upper, lower;
  upper.build(*this, true);
  lower.build(*this, false);
  // Last column of each row (0 for an empty row: it never takes part), and how many rows
  // that take part in their own column leave the sweep after each column.
  std::vector<int32_t> last(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> leaving(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k)
    if (rows_[k].length > 0) {
      last[k] = rows_[k].keys[rows_[k].length];
      if (last[k] >= k) ++leaving[std::min(last[k], n)];
    }

  // The rows of a column are found one of two ways, whichever is cheaper: the sweep window
  // (the rows k <= i whose last column is at least i, kept in ascending order; cheap for
  // banded patterns) or a depth-first search from the rows storing column i through the
  // stored lower pairs (which does not pay for rows that only reach far to the right, such
  // as every row above a dense last column). A row of the window that the search would not
  // reach has a sum of zero terms, so both give the same values.
  std::vector<int32_t> window;
  int64_t window_size = 0;
  int64_t reached = 0;  // rows with a non-zero w in the last column
  std::vector<int32_t> mark(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> stored_at(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> order;
  std::vector<std::pair<int32_t, int64_t>> stack;
  double* w = work.data;

  // Reverse post-order of the search from row k0: a topological order, since every reach
  // goes to a larger row.
  auto visit = [&](int k0, int i) {
    if (mark[k0] == i) return;
    mark[k0] = i;
    stack.emplace_back(k0, lower.start[k0]);
    while (!stack.empty()) {
      auto& [k, e] = stack.back();
      const int64_t end = lower.start[static_cast<size_t>(k) + 1];
      bool pushed = false;
      while (e < end) {
        const int m = lower.rows[static_cast<size_t>(e++)];
        if (m > i) {
          e = end;
          break;
        }
        if (mark[m] == i || last[m] < i) continue;
        mark[m] = i;
        stack.emplace_back(m, lower.start[m]);  // k and e are not used after this
        pushed = true;
        break;
      }
      if (!pushed) {
        order.push_back(k);
        stack.pop_back();
      }
    }
  };

  const int handle = progress_start("Factoring", n);
  int64_t counter = 0;
  for (int i = 1; i <= n; ++i) {
    if (last[i] >= i) {
      window.push_back(i);
      ++window_size;
    }
    if (i > 1) window_size -= leaving[i - 1];
    for (int64_t e = upper.start[i]; e < upper.start[static_cast<size_t>(i) + 1]; ++e)
      stored_at[upper.rows[static_cast<size_t>(e)]] = upper.positions[static_cast<size_t>(e)];

    // The rows of column i in an order where every row follows the rows it reads.
    const bool sweep = window_size <= 2 * reached + 32;
    if (sweep) {
      size_t kept = 0;
      for (int k : window)
        if (last[k] >= i) window[kept++] = k;
      window.resize(kept);
      order.assign(window.begin(), window.end());
    } else {
      order.clear();
      for (int64_t e = upper.start[i]; e < upper.start[static_cast<size_t>(i) + 1]; ++e)
        visit(upper.rows[static_cast<size_t>(e)], i);
      if (last[i] >= i) visit(i, i);
      std::reverse(order.begin(), order.end());
    }

    reached = 0;
    for (int k : order) {
      LDVector& rk = rows_[k];
      long double s = 0;
      for (int p = 1; p <= rk.length && rk.keys[p] < k; ++p)
        s += static_cast<long double>(rk.values[p]) * w[rk.keys[p]];
      if (const int p = stored_at[k]; p > 0) {
        rk.values[p] = static_cast<double>(source.rows_[k].values[p] - s);
        w[k] = rk.values[p];
        stored_at[k] = 0;
      } else {
        w[k] = static_cast<double>(-s);
      }
      if (w[k] != 0.0) ++reached;
    }
    counter += static_cast<int64_t>(order.size());
    const double pivot = w[i];
    d.data[i] = pivot;

    for (int64_t e = lower.start[i]; e < lower.start[static_cast<size_t>(i) + 1]; ++e) {
      const int m = lower.rows[static_cast<size_t>(e)];
      const int q = lower.positions[static_cast<size_t>(e)];
      LDVector& rm = rows_[m];
      long double s = 0;
      for (int p = 1; p < q; ++p) s += static_cast<long double>(rm.values[p]) * w[rm.keys[p]];
      rm.values[q] = static_cast<double>((source.rows_[m].values[q] - s) / pivot);
      ++counter;
    }
    for (int k : order) w[k] = 0.0;
    if (counter > n) {
      tick();
      progress_update(handle, i + 1);
      counter = 0;
    }
  }
  progress_end(handle);
}

// ---- LU solves.

void SparseMatrix::prepare_lu_solve(DVector& y, const DVector& d, const DVector& b,
                                    const char* where) const {
  const int n = nrows_;
  refuse_pivot_alias(y, d, where);
  if (b.length != n) vector_length_error(b.length, n);
  if (d.length != n) vector_length_error(d.length, n);
  check_columns_within(n, n);
  if (&y != &b) y.resize(n, -1);
}

void SparseMatrix::ilu_solve(DVector& y, const DVector& d, const DVector& b) {
  const int n = nrows_;
  prepare_lu_solve(y, d, b, "SparseMatrix::ilu_solve");
  diag_pos.resize(n, -1);
  double* x = y.data;
  // Forward, unit L: y_i = b_i - sum of L_ic y_c.
  for (int i = 1; i <= n; ++i) {
    diag_pos.data[i] = sparse_rows::lu_forward_row(rows_[i], i, x, b.data);
    if (i % progress_rows == 0) tick();
  }
  // Backward, U: the pairs with column above i, over the pivot. A row without its diagonal
  // starts its upper part at the pair found in its place.
  for (int i = n, done = 1; i >= 1; --i, ++done) {
    sparse_rows::lu_backward_row(rows_[i], i, diag_pos.data[i], x, d.data[i]);
    if (done % progress_rows == 0) tick();
  }
}

// The transposed solves go row by row and scatter each finished y_j into extended precision
// column sums (rows ascending in the forward pass, so every sum has the terms of a walk down
// its column in row order), instead of searching every column through the rows.
void SparseMatrix::ilu_solve_transposed(DVector& y, const DVector& d, const DVector& b) {
  const int n = nrows_;
  prepare_lu_solve(y, d, b, "SparseMatrix::ilu_solve_transposed");
  column_sums_.assign(static_cast<size_t>(n) + 1, 0.0L);
  long double* sum = column_sums_.data();
  double* x = y.data;
  // Forward, U^T: y_j = (b_j - sum of U_ij y_i over i < j) / d_j.
  for (int j = 1; j <= n; ++j) {
    const LDVector& r = rows_[j];
    x[j] = static_cast<double>((b.data[j] - sum[j]) / d.data[j]);
    const long double yj = x[j];
    for (int p = upper_start(r, first_at_least(r, j), j); p <= r.length; ++p)
      sum[r.keys[p]] += r.values[p] * yj;
    if (j % progress_rows == 0) tick();
  }
  // Backward, unit L^T: y_j -= sum of L_ij y_i over i > j.
  std::fill(column_sums_.begin(), column_sums_.end(), 0.0L);
  for (int j = n, done = 1; j >= 1; --j, ++done) {
    const LDVector& r = rows_[j];
    x[j] = static_cast<double>(x[j] - sum[j]);
    const long double yj = x[j];
    for (int p = 1; p <= r.length && r.keys[p] < j; ++p) sum[r.keys[p]] += r.values[p] * yj;
    if (done % progress_rows == 0) tick();
  }
}

// ---- Diagonal positions and Gauss-Seidel solves.

void SparseMatrix::find_diagonals() {
  const int n = nrows_;
  diag_pos.resize(n, -1);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    const int p = first_at_least(r, i);
    if (p > r.length || r.keys[p] != i) uncle(no_diagonal_text);
    diag_pos.data[i] = p;
  }
}

void SparseMatrix::ensure_diagonals() {
  const int n = nrows_;
  bool valid = diag_pos.length == n;
  for (int i = 1; valid && i <= n; ++i) {
    const LDVector& r = rows_[i];
    const int p = diag_pos.data[i];
    valid = p >= 1 && p <= r.length && r.keys[p] == i;
  }
  if (!valid) find_diagonals();
}

void SparseMatrix::sgs_solve(DVector& y, const DVector& b) {
  const int n = nrows_;
  if (b.length != n) vector_length_error(b.length, n);
  check_columns_within(n, n);
  if (&y != &b) y.resize(n, -1);
  diag_pos.resize(n, -1);
  double* x = y.data;
  // Forward, D + L.
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    int p;
    const long double s = lower_sum(r, i, x, p);
    if (p > r.length || r.keys[p] != i) uncle(no_diagonal_text);
    diag_pos.data[i] = p;
    x[i] = static_cast<double>((b.data[i] - s) / r.values[p]);
  }
  // Backward, I + D^-1 U.
  for (int i = n - 1; i >= 1; --i) {
    const LDVector& r = rows_[i];
    const int q = diag_pos.data[i];
    long double s = 0;
    for (int p = q + 1; p <= r.length; ++p)
      s += static_cast<long double>(r.values[p]) * x[r.keys[p]];
    x[i] = static_cast<double>(x[i] - s / r.values[q]);
  }
}

void SparseMatrix::sgs_solve_transposed(DVector& y, const DVector& b) {
  const int n = nrows_;
  if (b.length != n) vector_length_error(b.length, n);
  check_columns_within(n, n);
  ensure_diagonals();
  if (&y != &b) y.resize(n, -1);
  column_sums_.assign(static_cast<size_t>(n) + 1, 0.0L);
  long double* sum = column_sums_.data();
  double* x = y.data;
  // Forward, D + U^T.
  for (int j = 1; j <= n; ++j) {
    const LDVector& r = rows_[j];
    const int q = diag_pos.data[j];
    x[j] = static_cast<double>((b.data[j] - sum[j]) / r.values[q]);
    const long double yj = x[j];
    for (int p = q + 1; p <= r.length; ++p) sum[r.keys[p]] += r.values[p] * yj;
  }
  // Backward, I + D^-1 L^T.
  std::fill(column_sums_.begin(), column_sums_.end(), 0.0L);
  for (int j = n; j >= 1; --j) {
    const LDVector& r = rows_[j];
    const int q = diag_pos.data[j];
    if (j < n) x[j] = static_cast<double>(x[j] - sum[j] / r.values[q]);
    const long double yj = x[j];
    for (int p = 1; p < q; ++p) sum[r.keys[p]] += r.values[p] * yj;
  }
}

// ---- Block Gauss-Seidel solves.

namespace {

// The block size of the block inverses, refused ("MATRIX SIZE MISMATCH") unless the slices
// are square and cover the rows exactly.
int block_size_of(const DTensor3& T, int rows) {
  const int bs = T.slice_rows;
  if (bs < 1 || T.J != bs || static_cast<int64_t>(T.slices) * bs != rows)
    SparseMatrix::matrix_size_mismatch();
  return bs;
}

}  // namespace

void SparseMatrix::bsgs_solve(DVector& y, const DTensor3& T, const DVector& b) {
  const int n = nrows_;
  if (b.length != n) vector_length_error(b.length, n);
  if (n == 0) {
    y.resize(0, -1);
    return;
  }
  const int bs = block_size_of(T, n);
  const int nb = T.slices;
  check_columns_within(n, n);
  // Every row's position is checked, not only one, before the backward pass relies on it.
  ensure_diagonals();
  if (&y != &b) y.resize(n, -1);
  work.resize(bs, -1);
  DVector block(bs);
  double* x = y.data;
  // Forward: work = b - the pairs left of the block, then y on the block = T_k work.
  for (int k = 1; k <= nb; ++k) {
    const int f = (k - 1) * bs + 1;
    for (int t = 0; t < bs; ++t) {
      const LDVector& r = rows_[f + t];
      long double s = 0;
      for (int p = 1; p <= r.length && r.keys[p] < f; ++p)
        s += static_cast<long double>(r.values[p]) * x[r.keys[p]];
      work.data[t + 1] = static_cast<double>(b.data[f + t] - s);
    }
    SliceView slice;
    slice.view.SetView(const_cast<DTensor3&>(T), f, bs);
    slice.view.Mv(block, work);
    std::copy_n(block.data + 1, bs, x + f);
  }
  // Backward: work = the pairs right of the block, then y on the block -= T_k work.
  for (int k = nb - 1; k >= 1; --k) {
    const int f = (k - 1) * bs + 1, e = f + bs - 1;
    for (int t = 0; t < bs; ++t) {
      const LDVector& r = rows_[f + t];
      long double s = 0;
      for (int p = diag_pos.data[f + t]; p <= r.length; ++p)
        if (r.keys[p] > e) s += static_cast<long double>(r.values[p]) * x[r.keys[p]];
      work.data[t + 1] = static_cast<double>(s);
    }
    SliceView slice;
    slice.view.SetView(const_cast<DTensor3&>(T), f, bs);
    std::copy_n(x + f, bs, block.data + 1);
    slice.view.MvSub(block, work);
    std::copy_n(block.data + 1, bs, x + f);
  }
}

void SparseMatrix::bsgs_solvet(DVector& y, const DTensor3& T, const DVector& b) {
  const int n = nrows_;
  if (b.length != n) vector_length_error(b.length, n);
  if (&y != &b) y.resize(n, -1);
  work.resize(std::max(T.slice_rows, 0), -1);
  cursor.resize(n, -1);
  for (int i = 1; i <= n; ++i) cursor.data[i] = 1;
  uncle("bsgs_solvet not implemented");
}
