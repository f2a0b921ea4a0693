// Whole-matrix transformations of the sparse matrix: copies and sums (serial and on a worker
// team), row and column scaling through the column cross index, norms, transposes and
// symmetric splits, dense and compressed conversions, blocks, dropping and column access.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/NVector.h"
#include "base/ProgramLog.h"
#include "base/ServiceThreadVector.h"
#include "sparse/HookedProduct.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "vector/VectorOps.h"

namespace {

using sparse_rows::range_start;
// Whether a team form runs on the team.
using sparse_products::use_team;

// One record serves every chunk of a copy. It holds only pointers, so A and B must outlive the
// run. The plain copy passes 1.0 for w and its body never reads it.
struct CopyRecord {
  SparseMatrix* A;
  const SparseMatrix* B;
  double w;
};

}  // namespace

// ---- Copies and sums.

void SparseMatrix::check_row_range(const SparseMatrix& B, int first, int last) const {
  // The callers return on an empty range before coming here, so only a range with at least one row
  // can fail. The range must fit both matrices, but their row counts need not be equal.
  if (last > nrows_ || last > B.nrows_ || first < 1) matrix_size_mismatch();
}

// A last of 0 or less means the whole matrix, and only that form resizes this matrix to B's shape.
// A given range copies into rows that must exist already, which lets the chunks of copythread
// share one destination.
void SparseMatrix::copy_rows(const SparseMatrix& B, int first, int last) {
  if (&B == this) return;
  if (last <= 0) {
    resize1(B.nrows_, B.ncols_, B.capacity_);
    last = B.nrows_;
  }
  first = range_start(first);
  if (last < first) return;
  check_row_range(B, first, last);
  for (int i = first; i <= last; ++i) rows_[i].copy(B.rows_[i]);
  pattern_changed();
  // B's bound covers the columns of all its rows, so it also holds for a part of them. Chunks of
  // one team copy can reach this line together, each with the same value.
  raise_column_bound(B.column_bound_.load(std::memory_order_relaxed));
}

void SparseMatrix::copythread(const SparseMatrix& B, ServiceThreadVector* team) {
  if (!use_team(team, B.nrows_) || &B == this) {
    copy_rows(B, 0, 0);
    return;
  }
  // Sized once here, before the workers start. Their chunks name explicit rows, and copy_rows then
  // fills rows without resizing the matrix under the other workers.
  resize1(B.nrows_, B.ncols_, B.capacity_);
  CopyRecord record{this, &B, 1.0};
  vector_ops::run_body(
      team, record, B.nrows_, "SparseMatrix::copythread",
      [](CopyRecord& r, int first, int last, int) { r.A->copy_rows(*r.B, first, last); });
}

void SparseMatrix::copyw_rows(const SparseMatrix& B, int first, int last, double w) {
  // Scaling in place keeps every key, so the pattern is not reported as changed. A last beyond the
  // matrix is cut to nrows_ here, whereas a copy from another matrix raises an error for it.
  if (&B == this) {
    for (int i = range_start(first), end = last <= 0 ? nrows_ : std::min(last, nrows_); i <= end;
         ++i)
      for (int p = 1; p <= rows_[i].length; ++p) rows_[i].values[p] *= w;
    return;
  }
  if (last <= 0) {
    resize1(B.nrows_, B.ncols_, B.capacity_);
    last = B.nrows_;
  }
  first = range_start(first);
  if (last < first) return;
  check_row_range(B, first, last);
  for (int i = first; i <= last; ++i) rows_[i].copy_scaled(B.rows_[i], w);
  pattern_changed();
  raise_column_bound(B.column_bound_.load(std::memory_order_relaxed));
}

void SparseMatrix::copywthread(const SparseMatrix& B, ServiceThreadVector* team, double w) {
  // A matrix copied onto itself takes the serial path, where copyw_rows scales the values in
  // place.
  if (!use_team(team, B.nrows_) || &B == this) {
    copyw_rows(B, 0, 0, w);
    return;
  }
  resize1(B.nrows_, B.ncols_, B.capacity_);
  CopyRecord record{this, &B, w};
  vector_ops::run_body(
      team, record, B.nrows_, "SparseMatrix::copywthread",
      [](CopyRecord& r, int first, int last, int) { r.A->copyw_rows(*r.B, first, last, r.w); });
}

void SparseMatrix::check_same_rows(const SparseMatrix& B, const char* tag) const {
  if (nrows_ == B.nrows_) return;
  // The two row counts go to the log before the error is raised, and only if the thread has a log
  // file open.
  if (FILE* log = find_thread_record(-1)->log_file)
    fprintf(log, "%s SparseMatrix DEST.LENGTH=%d SRC.LENGTH=%d\n", tag, nrows_, B.nrows_);
  matrix_size_mismatch();
}

// Runs merge(A's row, B's row) over a range and gathers two facts from the results: whether some
// row's pattern changed, and the largest column seen. The pattern change and the new column are
// then reported at most once per call, and not at all when only values changed.
template <class Merge>
void SparseMatrix::merge_rows(const SparseMatrix& B, int first, int last, const char* tag,
                              Merge merge) {
  // A merge reads B's row while it rewrites A's, so the two must be different matrices.
  if (&B == this) bad_matrix();
  // Only the whole-matrix form demands equal row counts. A given range merely has to fit both
  // matrices, so a caller that splits the rows into chunks must compare the counts itself.
  if (last <= 0) {
    check_same_rows(B, tag);
    last = nrows_;
  }
  first = range_start(first);
  if (last < first) return;
  check_row_range(B, first, last);
  bool changed = false;
  int largest = 0;
  for (int i = first; i <= last; ++i) {
    const sparse_rows::MergeResult r = merge(rows_[i], B.rows_[i]);
    changed = changed || r.pattern_changed;
    largest = std::max(largest, r.largest_column);
  }
  if (changed) {
    pattern_changed();
    note_column(largest);
  }
}

namespace {

// Accepts every value, 0.0 included, so none of the sums here filters its results by size.
auto keep_all = [](double) { return true; };

// The row merges of the sums: A's row takes B's row by the given rule.
auto merge_add = [](LDVector& a, const LDVector& b) {
  return sparse_rows::merge(
      a, b, [](double x, double y) { return x + y; }, [](double y) { return y; }, keep_all);
};
// The second rule is for a column that only B holds: there A counts as 0, so y enters as -y.
auto merge_sub = [](LDVector& a, const LDVector& b) {
  return sparse_rows::merge(
      a, b, [](double x, double y) { return x - y; }, [](double y) { return -y; }, keep_all);
};

// The weight w is read by the body of addwthread only; addthread fills in 1.0 as a placeholder.
struct SumRecord {
  SparseMatrix* A;
  const SparseMatrix* B;
  double w;
};

}  // namespace

void SparseMatrix::add_rows(const SparseMatrix& B, int first, int last) {
  merge_rows(B, first, last, "ADD", merge_add);
}

void SparseMatrix::addthread(const SparseMatrix& B, ServiceThreadVector* team) {
  // Compared before the rows are split, because the chunks pass explicit ranges and skip this test
  // in merge_rows. With 100 rows here and 120 in B every chunk would fit both matrices, and B's
  // rows 101 to 120 would be left out without an error.
  check_same_rows(B, "ADD");
  if (!use_team(team, nrows_)) {
    add_rows(B, 0, 0);
    return;
  }
  SumRecord record{this, &B, 1.0};
  vector_ops::run_body(
      team, record, nrows_, "SparseMatrix::addthread",
      [](SumRecord& r, int first, int last, int) { r.A->add_rows(*r.B, first, last); });
}

// A column held by both rows gets x + w * y, and one held by B alone gets w * y. With w = 2, x = 3
// and y = 5 the results are 13 and 10.
void SparseMatrix::addw_rows(const SparseMatrix& B, int first, int last, double w) {
  merge_rows(B, first, last, "ADDW", [w](LDVector& a, const LDVector& b) {
    return sparse_rows::merge(
        a, b, [w](double x, double y) { return x + w * y; }, [w](double y) { return w * y; },
        keep_all);
  });
}

void SparseMatrix::addwthread(const SparseMatrix& B, ServiceThreadVector* team, double w) {
  check_same_rows(B, "ADDW");
  if (!use_team(team, nrows_)) {
    addw_rows(B, 0, 0, w);
    return;
  }
  SumRecord record{this, &B, w};
  vector_ops::run_body(
      team, record, nrows_, "SparseMatrix::addwthread",
      [](SumRecord& r, int first, int last, int) { r.A->addw_rows(*r.B, first, last, r.w); });
}

void SparseMatrix::sub_rows(const SparseMatrix& B, int first, int last) {
  merge_rows(B, first, last, "SUB", merge_sub);
}

void SparseMatrix::rsub_rows(const SparseMatrix& B, int first, int last) {
  // B - A = (-A) + B, exactly: A's own pairs change sign, then B's are added in.
  merge_rows(B, first, last, "SUB", [](LDVector& a, const LDVector& b) {
    // The whole row changes sign before the merge, so columns that only A holds are negated too.
    // With A = 3 and B = 5 the result is -3 + 5 = 2; a 3 that B does not have becomes -3.
    a.negate();
    return merge_add(a, b);
  });
}

// ---- Scaling.

void SparseMatrix::rowscale(const DVector& v, int first_row, int last_row, int first_column,
                            int last_column) {
  // A first_row of 0 or less selects the whole matrix, ignores the other three bounds and recounts
  // entries_ and zeros_ on the way. The range form below leaves both counters alone, so several
  // workers can run it at once.
  if (first_row <= 0) {
    if (v.length < nrows_) vector_length_error(v.length, nrows_);
    entries_ = zeros_ = 0;
    for (int i = 1; i <= nrows_; ++i) {
      LDVector& r = rows_[i];
      const double x = v.data[i];
      entries_ += r.length;
      for (int p = 1; p <= r.length; ++p) {
        // A stored zero is counted and not multiplied, so an infinite factor cannot turn it into
        // NaN.
        if (r.values[p] == 0.0)
          ++zeros_;
        else
          r.values[p] *= x;
      }
    }
    return;
  }
  last_row = last_row <= 0 ? nrows_ : std::min(last_row, nrows_);
  if (last_row < first_row) return;
  if (v.length < last_row) vector_length_error(v.length, last_row);
  const int fc = first_column <= 0 ? 1 : first_column;
  const int lc = last_column <= 0 ? nrows_ : last_column;
  for (int i = first_row; i <= last_row; ++i) {
    LDVector& r = rows_[i];
    const double x = v.data[i];
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      // Keys ascend within a row, so the first one past lc ends the row. With keys 2, 5, 9 and the
      // range 4 to 7, the 2 is passed over, the 5 is scaled and the 9 stops the loop.
      if (c > lc) break;
      if (c >= fc) r.values[p] *= x;
    }
  }
}

void SparseMatrix::rowscale_inverse(const DVector& v, int first_row, int last_row, int first_column,
                                    int last_column) {
  // The factors are inverted once into a temporary and then multiplied in. Each result is
  // therefore rounded twice and can differ in the last bit from a direct division.
  DVector inverse;
  inverse.reciprocal(v);
  rowscale(inverse, first_row, last_row, first_column, last_column);
}

namespace {

// Shared by the row and the column scaling; v holds the row factors in one and the column factors
// in the other.
struct ScaleRecord {
  SparseMatrix* A;
  const DVector* v;
};

}  // namespace

void SparseMatrix::rowscalethread(const DVector& v, ServiceThreadVector* team) {
  if (!use_team(team, nrows_)) {
    rowscale(v, 0, 0, 0, 0);
    return;
  }
  // Checked on the calling thread for all rows, so the same test inside each chunk cannot fail.
  if (v.length < nrows_) vector_length_error(v.length, nrows_);
  ScaleRecord record{this, &v};
  vector_ops::run_body(team, record, nrows_, "SparseMatrix::rowscalethread",
                       [](ScaleRecord& r, int first, int last, int) {
                         // An empty chunk must not reach rowscale. A range such as 1 to 0 would
                         // have its last_row of 0 read as "to the last row", and the whole matrix
                         // would be scaled once more.
                         if (first <= last) r.A->rowscale(*r.v, first, last, 0, 0);
                       });
}

void SparseMatrix::scale_row_range(int row, int first_column, int last_column, double x) {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  const int fc = std::max(first_column, 1);
  const int lc = last_column <= 0 ? nrows_ : last_column;
  LDVector& r = rows_[row];
  for (int p = 1; p <= r.length; ++p) {
    const int c = r.keys[p];
    if (c > lc) break;
    if (c >= fc) r.values[p] *= x;
  }
}

void SparseMatrix::divide_row_range(int row, int first_column, int last_column, double x) {
  // Multiplies by the rounded reciprocal, so a value can differ in the last bit from values[p] /
  // x.
  scale_row_range(row, first_column, last_column, 1.0 / x);
}

// Builds for each column the list of its pairs as (row, position in that row). If row 1 has keys
// 1, 3 and row 2 has key 3, the list of column 3 is (1, 2), (2, 1). The lists name positions, so a
// pair that is inserted or removed makes them stale.
void SparseMatrix::cross_index() {
  TRACE_ROUTINE("SparseMatrix::cross_index");
  // Sized so that every stored column has a list, whatever the capacity.
  const int size = std::max({capacity_, ncols_, exact_column_bound()});
  // Lists of the right size are kept for reuse. Otherwise free_cross has to leave cross_ null,
  // since that is what the next test allocates on.
  if (cross_ && cross_size_ != size) free_cross();
  if (!cross_) {
    // Columns count from 1, so there is one list more than the size and list 0 stays unused.
    cross_ = new LLVector[static_cast<size_t>(size) + 1];
    trace_record->bytes_in_use +=
        (static_cast<int64_t>(size) + 1) * static_cast<int64_t>(sizeof(LLVector));
    cross_size_ = size;
  }
  // Only the lengths are reset, so a rebuild refills the storage the lists already have.
  for (int c = 1; c <= cross_size_; ++c) cross_[c].length = 0;
  // Rows are visited in ascending order, which leaves each list sorted by row. The readers of the
  // lists depend on that when they stop at the first row past their range.
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) cross_[r.keys[p]].push(i, p);
  }
  // Set last, once every list is filled. The relaxed store orders nothing for other threads, so
  // the flag alone does not make the lists visible to them.
  cross_valid_.store(true, std::memory_order_relaxed);
}

// May rebuild the whole index, so it must not find it stale while several workers are running.
// Once the index is valid the call is just two tests.
void SparseMatrix::ensure_cross() {
  if (!cross_valid_.load(std::memory_order_relaxed) || !cross_) cross_index();
}

namespace {

// A cross entry that does not name column j in its row means the index fell out of step
// with the pattern: no write may go through it.
[[noreturn]] void stale_cross(int row, int position, int column) {
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "SparseMatrix cross index out of step: row %d position %d column %d",
           row, position, column);
  // The function is declared noreturn, so uncle must not come back; the callers go straight on to
  // use the pair.
  uncle(text);
}

}  // namespace

// Writes values only and leaves the lists as they are. Calls with separate row ranges therefore
// touch separate pairs and can run side by side on one index.
void SparseMatrix::scale_cross_pairs(int j, int first, int last, double x) {
  // The index has a list for every stored column, so a column outside it has no pairs and there is
  // nothing to scale.
  if (j < 1 || j > cross_size_) return;
  const LLVector& list = cross_[j];
  for (int q = 1; q <= list.length; ++q) {
    const int i = list.keys[q];
    if (i < first) continue;
    if (i > last) break;
    const int p = list.values[q];
    LDVector& r = rows_[i];
    if (i > nrows_ || p < 1 || p > r.length || r.keys[p] != j) stale_cross(i, p, j);
    r.values[p] *= x;
  }
}

void SparseMatrix::columnscale(const DVector& v, int first_row, int last_row, int first_column,
                               int last_column) {
  if (first_row <= 0) {
    // One check of all stored columns against v allows the loop below to index v without a test
    // per pair. This form goes row by row and needs no cross index.
    check_columns_within(v.length, v.length);
    for (int i = 1; i <= nrows_; ++i) {
      LDVector& r = rows_[i];
      for (int p = 1; p <= r.length; ++p) r.values[p] *= v.data[r.keys[p]];
    }
    return;
  }
  last_row = last_row <= 0 ? nrows_ : std::min(last_row, nrows_);
  const int lc = last_column <= 0 ? nrows_ : last_column;
  const int fc = first_column <= 0 ? 1 : first_column;
  ensure_cross();
  const int end = std::min(lc, cross_size_);
  for (int j = fc; j <= end; ++j) {
    const LLVector& list = cross_[j];
    // Empty columns are passed over before the length test, so v may be shorter than the range as
    // long as the columns beyond its end hold no pairs.
    if (list.length == 0) continue;
    if (j > v.length) vector_length_error(v.length, j);
    scale_cross_pairs(j, first_row, last_row, v.data[j]);
  }
}

void SparseMatrix::columnscale_inverse(const DVector& v, int first_row, int last_row,
                                       int first_column, int last_column) {
  DVector inverse;
  inverse.reciprocal(v);
  columnscale(inverse, first_row, last_row, first_column, last_column);
}

void SparseMatrix::columnscalethread(const DVector& v, ServiceThreadVector* team) {
  if (!use_team(team, nrows_)) {
    columnscale(v, 0, 0, 0, 0);
    return;
  }
  // Built before the workers start: each of them walks every column list and scales only
  // the pairs of its own rows.
  ensure_cross();
  ScaleRecord record{this, &v};
  vector_ops::run_body(team, record, nrows_, "SparseMatrix::columnscalethread",
                       [](ScaleRecord& r, int first, int last, int) {
                         if (first <= last) r.A->columnscale(*r.v, first, last, 0, 0);
                       });
}

namespace {

// The workers share this one record, so the flag they may all set is atomic. It only ever goes
// from false to true, and the order in which they set it does not matter.
struct FillRecord {
  SparseMatrix* A;
  double x;
  std::atomic<bool> cut{false};
};

}  // namespace

void SparseMatrix::fillthread(double x, ServiceThreadVector* team) {
  if (!use_team(team, nrows_)) {
    fill(x);
    return;
  }
  FillRecord record{this, x};
  vector_ops::run_body(team, record, nrows_, "SparseMatrix::fillthread",
                       [](FillRecord& r, int first, int last, int) {
                         if (first <= last && r.A->fill_rows(r.x, first, last)) r.cut.store(true);
                       });
  // The workers only note that the pattern changed; it is reported once here, after the run.
  if (record.cut.load()) pattern_changed();
}

namespace {

// The two counters collect the totals of all chunks, replacing the count that the whole-matrix
// rowscale makes.
struct BothScalesRecord {
  SparseMatrix* A;
  const DVector* left;
  const DVector* right;
  std::atomic<int> entries{0};
  std::atomic<int> zeros{0};
};

}  // namespace

void SparseMatrix::scalethread(const DVector& left, const DVector& right, ServiceThreadVector* team) {
  if (!use_team(team, nrows_)) {
    rowscale(left, 0, 0, 0, 0);
    columnscale(right, 0, 0, 0, 0);
    return;
  }
  // Both lengths are checked before the run, because the chunks index the factors through raw
  // pointers without a test.
  if (left.length < nrows_) vector_length_error(left.length, nrows_);
  check_columns_within(right.length, right.length);
  BothScalesRecord record{this, &left, &right};
  vector_ops::run_body(team, record, nrows_, "SparseMatrix::scalethread",
                       [](BothScalesRecord& r, int first, int last, int) {
                         // Counted locally and added to the shared atomics once per chunk, so the
                         // workers do not contend for them at every row.
                         int entries = 0, zeros = 0;
                         const double* x = r.left->data;
                         const double* y = r.right->data;
                         for (int i = first; i <= last; ++i) {
                           LDVector& row = r.A->rows_[i];
                           entries += row.length;
                           // A stored zero keeps out of the row factor, as in rowscale, but
                           // takes the column factor, as in columnscale.
                           for (int p = 1; p <= row.length; ++p) {
                             double& a = row.values[p];
                             if (a == 0.0) {
                               ++zeros;
                               a *= y[row.keys[p]];
                             } else {
                               // Evaluated as (a * x) * y, which is the order of the serial path:
                               // the row factor first, then the column factor.
                               a = a * x[i] * y[row.keys[p]];
                             }
                           }
                         }
                         r.entries += entries;
                         r.zeros += zeros;
                       });
  // These are counts from before the scaling, as in rowscale: a value that underflows to zero in
  // this pass is not among the zeros.
  entries_ = record.entries.load();
  zeros_ = record.zeros.load();
}

void SparseMatrix::scale_column_range(int column, int first_row, int last_row, double x) {
  // The index has to be current before scale_cross_pairs walks it, as that method does not build
  // it.
  ensure_cross();
  scale_cross_pairs(column, std::max(first_row, 1), last_row <= 0 ? nrows_ : last_row, x);
}

void SparseMatrix::divide_column_range(int column, int first_row, int last_row, double x) {
  scale_column_range(column, first_row, last_row, 1.0 / x);
}

// ---- Norms.

double SparseMatrix::norm_inf() const {
  // The largest sum of absolute values in a row: rows (1, -2) and (2.5) give max(3, 2.5) = 3. A
  // matrix without rows gives 0.
  double largest = 0.0;
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    double s = 0.0;
    for (int p = 1; p <= r.length; ++p) s += std::abs(r.values[p]);
    largest = std::max(largest, s);
  }
  return largest;
}

double SparseMatrix::row_max_abs(int row, int selector, int first_column, int last_column) const {
  // Only selector 0, the largest absolute value, is accepted.
  if (selector != 0) trap("BAD NORM SELECTOR");
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  const int fc = std::max(first_column, 1);
  const int lc = last_column <= 0 ? nrows_ : last_column;
  const LDVector& r = rows_[row];
  // Stays 0 when the row has no pair in the range, so 0 does not tell an empty range from one of
  // stored zeros.
  double largest = 0.0;
  for (int p = 1; p <= r.length; ++p) {
    const int c = r.keys[p];
    if (c > lc) break;
    if (c >= fc) largest = std::max(largest, std::abs(r.values[p]));
  }
  return largest;
}

double SparseMatrix::col_max_abs(int column, int selector, int first_row, int last_row) {
  if (selector != 0) trap("BAD NORM SELECTOR");
  // Finding a column's rows takes the cross index, which may have to be built here; that is why
  // this method is not const while row_max_abs is.
  ensure_cross();
  if (column < 1 || column > cross_size_) return 0.0;
  const int first = std::max(first_row, 1);
  const int last = last_row <= 0 ? nrows_ : last_row;
  const LLVector& list = cross_[column];
  double largest = 0.0;
  for (int q = 1; q <= list.length; ++q) {
    const int i = list.keys[q];
    if (i < first) continue;
    if (i > last) break;
    const int p = list.values[q];
    const LDVector& r = rows_[i];
    if (i > nrows_ || p < 1 || p > r.length || r.keys[p] != column) stale_cross(i, p, column);
    largest = std::max(largest, std::abs(r.values[p]));
  }
  return largest;
}

SparseBandwidth SparseMatrix::bandwidth() const {
  SparseBandwidth band;
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    if (r.length == 0) continue;
    // Keys ascend, so the last and the first pair of a row give its reach to either side. Row 5
    // with keys from 3 to 9 gives 9 - 5 = 4 above and 5 - 3 = 2 below. A negative distance cannot
    // lower the maximum.
    band.upper = std::max(band.upper, r.keys[r.length] - i);
    band.lower = std::max(band.lower, i - r.keys[1]);
  }
  return band;
}

// ---- Transposes and symmetry.

void SparseMatrix::transpose(const SparseMatrix& B) {
  if (&B == this) bad_matrix();
  // Rows for every stored column, also one beyond B's column count.
  const int rows = std::max(B.ncols_, B.exact_column_bound());
  // A first pass counts the pairs of each column, which is the length of the matching result row.
  // Each row is then given its full room at once, before the pushes.
  std::vector<int> count(static_cast<size_t>(rows) + 1, 0);
  for (int i = 1; i <= B.nrows_; ++i) {
    const LDVector& r = B.rows_[i];
    for (int p = 1; p <= r.length; ++p) ++count[r.keys[p]];
  }
  resize1(rows, B.nrows_, -1);
  for (int j = 1; j <= rows; ++j) rows_[j].xresize(0, count[j]);
  // B's rows are taken in ascending order, so the keys of every result row ascend without a sort.
  // If rows 1 and 4 of B both hold column 3, result row 3 gets keys 1 and 4.
  for (int i = 1; i <= B.nrows_; ++i) {
    const LDVector& r = B.rows_[i];
    for (int p = 1; p <= r.length; ++p) rows_[r.keys[p]].push(i, r.values[p]);
  }
  pattern_changed();
  // The result's columns are B's row numbers, so none exceeds B.nrows_.
  column_bound_.store(B.nrows_, std::memory_order_relaxed);
}

void SparseMatrix::transpose_scan(const SparseMatrix& B) {
  if (&B == this) bad_matrix();
  const int rows = std::max(B.ncols_, B.exact_column_bound());
  resize1(rows, B.nrows_, -1);
  // 32-bit cursors: a dense row of B may hold more than 65535 pairs.
  std::vector<int> next(static_cast<size_t>(B.nrows_) + 1, 1);
  for (int j = 1; j <= rows; ++j) {
    LDVector& out = rows_[j];
    out.length = 0;
    for (int k = 1; k <= B.nrows_; ++k) {
      const LDVector& r = B.rows_[k];
      const int p = next[k];
      // All keys below j were taken in earlier rounds, so comparing the cursor's key with j is
      // enough. This needs strictly ascending keys: a repeated key would hold the cursor back and
      // the rest of that row would be lost.
      if (p <= r.length && r.keys[p] == j) {
        out.push(k, r.values[p]);
        next[k] = p + 1;
      }
    }
  }
  pattern_changed();
  column_bound_.store(B.nrows_, std::memory_order_relaxed);
}

void SparseMatrix::mirror_lower() {
  // A pair above the diagonal would be duplicated or put out of order by the appends.
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    // The last key is the largest, so this one test covers the row. All rows are tested before the
    // first append, and a refused matrix is left unchanged.
    if (r.length > 0 && r.keys[r.length] > i) bad_matrix();
  }
  for (int i = 1; i <= nrows_; ++i) {
    for (int p = 1; p <= rows_[i].length; ++p) {
      const int j = rows_[i].keys[p];
      // A pair (5, 2) with value 7 is appended to row 2 as (2, 5). Rows are visited in ascending
      // order, so the columns appended to a row ascend and follow its lower part. Appends go to
      // rows above i, so row i does not grow while it is read. The diagonal is not repeated.
      if (j < i) append_pair(j, i, rows_[i].values[p]);
    }
  }
  pattern_changed();
}

void SparseMatrix::symmetrize() {
  for (int i = 1; i <= nrows_; ++i) {
    for (int p = 1; p <= rows_[i].length; ++p) {
      const int r = rows_[i].keys[p];
      if (r > i) break;
      // With 3 at (4, 2) and 5 at (2, 4) both become 4. A diagonal pair is averaged with itself
      // and keeps its value.
      const double x = (get_element(r, i) + rows_[i].values[p]) / 2;
      rows_[i].values[p] = x;
      set_element(r, i, 0, x);
    }
  }
}

// Leaves the symmetric part in this matrix and the skew part in B, both on the original pattern.
// At every stored pair the two add up to the old value, apart from rounding.
void SparseMatrix::split_symmetric(SparseMatrix& B) {
  if (&B == this) bad_matrix();
  // B's rows must come out with the lengths of this matrix's rows, as the loop below writes keys
  // and values but no lengths.
  B.shape_like(*this);
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& a = rows_[i];
    LDVector& b = B.rows_[i];
    for (int k = 1; k <= a.length; ++k) {
      const int r = a.keys[k];
      b.keys[k] = r;
      if (r == i) {
        b.values[k] = 0.0;
        continue;
      }
      // The mirror's position in row r (the same in A and B, which share the pattern).
      const int m = r <= nrows_ ? sparse_rows::position_of(rows_[r], i) : 0;
      // Row r was done earlier and its old value is gone, so the finished results are taken over,
      // with the sign turned in B. For 5 at (1, 2) and 1 at (2, 1), row 1 stores 3 and 2, and row
      // 2 then takes 3 and -2.
      if (r < i && m > 0) {
        a.values[k] = rows_[r].values[m];
        b.values[k] = -B.rows_[r].values[m];
      } else {
        const double x = a.values[k];
        const double c = m > 0 ? rows_[r].values[m] : 0.0;
        a.values[k] = (x + c) / 2;
        b.values[k] = (x - c) / 2;
      }
    }
  }
  B.pattern_changed();
  B.column_bound_.store(column_bound_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// ---- Conversions and blocks.

namespace {

// Whether a pair at column c of row i belongs to the parts selected by flags.
bool selected(int flags, int i, int c) {
  // Bit 4 selects the pairs below the diagonal, 2 the diagonal and 1 those above; 0 selects
  // everything, as 7 does. Flags 6 give the lower triangle with its diagonal.
  if (flags == 0) return true;
  if (c < i) return (flags & 4) != 0;
  if (c == i) return (flags & 2) != 0;
  return (flags & 1) != 0;
}

void size_dense(DMatrix& D, int rows, int columns) {
  // Resized only when the shape differs. The fill is needed in both cases, since the callers write
  // just the stored pairs and the rest must read as 0.
  if (D.I != rows || D.J != columns) D.Resize(rows, columns, 0);
  D.Fill(0.0);
}

}  // namespace

void SparseMatrix::to_dense(DMatrix& D, int flags) const {
  // The dense result is square, so a stored column beyond nrows_ is refused before D is touched.
  if (!columns_within(nrows_)) matrix_size_mismatch();
  size_dense(D, nrows_, nrows_);
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p)
      if (selected(flags, i, r.keys[p])) D(r.keys[p], i) = r.values[p];
  }
}

// D(i, c) holds the pair in row i, column c, while to_dense puts it at D(c, i): the pair in row 2,
// column 5 goes to D(2, 5) here and to D(5, 2) there.
void SparseMatrix::to_dense_rows(DMatrix& D, int flags) const {
  if (!columns_within(nrows_)) matrix_size_mismatch();
  size_dense(D, nrows_, nrows_);
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p)
      if (selected(flags, i, r.keys[p])) D(i, r.keys[p]) = r.values[p];
  }
}

void SparseMatrix::diagonal(DVector& y) const {
  y.resize(nrows_, -1);
  for (int i = 1; i <= nrows_; ++i) y.data[i] = get_element(i, i);
}

void SparseMatrix::extract_block(SparseMatrix& K, int first_row, int first_column, int rows,
                                 int columns) const {
  if (&K == this) bad_matrix();
  K.resize1(rows, columns, -1);
  K.clear();
  for (int i = 1; i <= rows; ++i) {
    const int g = first_row + i - 1;
    // The block may reach past the matrix; the rows of K that lie outside it stay empty.
    if (g < 1 || g > nrows_) continue;
    const LDVector& r = rows_[g];
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c >= first_column + columns) break;
      // Columns are renumbered from 1: with first_column 4, column 6 becomes 3. They are met in
      // ascending order, so the appends keep K's rows sorted.
      if (c >= first_column) K.append_pair(i, c - first_column + 1, r.values[p]);
    }
  }
}

void SparseMatrix::extract_dense_block(DMatrix& D, int first_row, int first_column, int rows,
                                       int columns) const {
  // The block is zeroed first, so places with no stored pair, and rows outside the matrix, read as
  // 0.
  size_dense(D, rows, columns);
  for (int i = 1; i <= rows; ++i) {
    const int g = first_row + i - 1;
    if (g < 1 || g > nrows_) continue;
    const LDVector& r = rows_[g];
    for (int p = 1; p <= r.length; ++p) {
      const int c = r.keys[p];
      if (c >= first_column + columns) break;
      if (c >= first_column) D(i, c - first_column + 1) = r.values[p];
    }
  }
}

void SparseMatrix::cut_block(SparseMatrix& K, int first_row, int first_column, int rows,
                             int columns) {
  // The copy has to come first, because the loop below removes the same pairs from this matrix. It
  // also refuses K being this matrix.
  extract_block(K, first_row, first_column, rows, columns);
  for (int i = 1; i <= rows; ++i) {
    const int g = first_row + i - 1;
    if (g < 1 || g > nrows_) continue;
    LDVector& r = rows_[g];
    // The remaining pairs keep their column numbers; the block's columns become empty and the
    // others do not move up.
    sparse_rows::remove_if(r, [&r, first_column, columns](int p) {
      return r.keys[p] >= first_column && r.keys[p] < first_column + columns;
    });
  }
  pattern_changed();
}

void SparseMatrix::cut_block(SparseMatrix& K, int first_row, int first_column, int rows, int columns,
                             ServiceThreadVector* team) {
  // The team is chosen by the number of rows in the block, not in the matrix, as only those are
  // worked on.
  if (!use_team(team, rows)) {
    cut_block(K, first_row, first_column, rows, columns);
    return;
  }
  if (&K == this) bad_matrix();
  K.resize1(rows, columns, -1);
  K.clear();
  // Each row is copied and cut by the one chunk that holds it: K's row i and this matrix's
  // row first_row + i - 1 are written by no one else.
  auto cut_rows = [&](int from, int to, int) {
    for (int i = from; i <= to; ++i) {
      const int g = first_row + i - 1;
      if (g < 1 || g > nrows_) continue;
      LDVector& r = rows_[g];
      // Counts the pairs kept so far, and the row is closed up in the same pass. With keys 2, 5, 9
      // and a block of columns 4 to 6, the 5 goes to K, the 9 moves to position 2 and the length
      // becomes 2.
      int kept = 0;
      for (int p = 1; p <= r.length; ++p) {
        const int c = r.keys[p];
        if (c >= first_column && c < first_column + columns) {
          K.append_pair(i, c - first_column + 1, r.values[p]);
          continue;
        }
        ++kept;
        // Until the first pair is cut, kept equals p and nothing has to move.
        if (kept != p) {
          r.keys[kept] = c;
          r.values[kept] = r.values[p];
        }
      }
      r.length = kept;
    }
  };
  sparse_products::run(team, rows, "SparseMatrix::cut_block", cut_rows);
  pattern_changed();
}

void SparseMatrix::to_csr(DVector& values, LVector& columns, LVector& row_starts) const {
  // Room for four entries a row, or for all of them when there are more, so that appending
  // never moves the arrays of a large matrix.
  int64_t nonzero = 0;
  for (int i = 1; i <= nrows_; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) nonzero += r.values[p] != 0.0;
  }
  // Computed in 64 bits and capped, so the request fits an int. With 1000 rows, 2500 nonzeros give
  // room for 4000 and 9000 nonzeros give room for 9000.
  const int room = static_cast<int>(
      std::min<int64_t>(std::max<int64_t>(4 * int64_t{nrows_}, nonzero), INT32_MAX / 2));
  values.resize(0, room);
  columns.resize(0, room);
  row_starts.resize(0, nrows_ + 1);
  for (int i = 1; i <= nrows_; ++i) {
    // Starts count from 1 and are taken before the row's own values are added. Rows with 2, 0 and
    // 1 nonzeros give the starts 1, 3, 3 and, from the push after the loop, 4; an empty row thus
    // repeats its start.
    row_starts.push(values.length + 1);
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) {
      // Stored zeros are left out, so a matrix read back with from_csr does not have them in its
      // pattern.
      if (r.values[p] == 0.0) continue;
      values.push(r.values[p]);
      columns.push(r.keys[p]);
    }
  }
  row_starts.push(values.length + 1);
}

void SparseMatrix::from_csr(const DVector& values, const LVector& columns,
                            const LVector& row_starts) {
  // Everything is checked before the matrix changes.
  const int n = row_starts.length - 1;
  const int entries = values.length;
  // An empty row_starts gives n = -1 and is refused here, before its elements are read.
  if (n < 0 || columns.length < entries) bad_matrix_data_row();
  // With starts that never decrease, these two ends assign every value to exactly one row.
  if (row_starts[1] != 1 || row_starts[n + 1] != entries + 1) bad_matrix_data_row();
  for (int i = 1; i <= n; ++i) {
    const int begin = row_starts[i], end = row_starts[i + 1];
    if (end < begin) bad_matrix_data_row();
    for (int e = begin; e < end; ++e)
      if (columns[e] < 1 || (e > begin && columns[e] <= columns[e - 1])) bad_matrix_data_row();
  }
  resize1(n, n, -1);
  for (int i = 1; i <= n; ++i) {
    LDVector& r = rows_[i];
    r.xresize(0, row_starts[i + 1] - row_starts[i]);
    // The checks above made the columns of each row strictly ascending, so each pair can simply be
    // appended.
    for (int e = row_starts[i]; e < row_starts[i + 1]; ++e) append_pair(i, columns[e], values[e]);
  }
  pattern_changed();
}

void SparseMatrix::drop_small(double tolerance) {
  int removed = 0;
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& r = rows_[i];
    // Written as a negated comparison so that a value equal to the tolerance is dropped, and NaN
    // with it. A tolerance of 0 removes stored zeros and keeps every other number.
    removed += sparse_rows::remove_if(
        r, [&r, tolerance](int p) { return !(std::abs(r.values[p]) > tolerance); });
  }
  if (removed > 0) pattern_changed();
}

// Drops pairs that are small against their own row: each value is weighted by w at its column's
// mapped index and compared with tolerance times the Euclidean norm of the weighted row.
void SparseMatrix::drop_relative(const NVector& map, const DVector& w, double tolerance) {
  int removed = 0;
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& r = rows_[i];
    auto mapped = [&map, &w, &r](int p) {
      const int c = r.keys[p];
      // Gives 0 for a column past the map or one mapped outside w. Such a pair has no weight: it
      // stays out of the norm and is never dropped.
      const int m = c <= map.length ? static_cast<int>(map[c]) : 0;
      return m >= 1 && m <= w.length ? m : 0;
    };
    long double s = 0;
    for (int p = 1; p <= r.length; ++p) {
      const int m = mapped(p);
      if (m > 0) {
        const long double t = static_cast<long double>(w.data[m]) * r.values[p];
        s += t * t;
      }
    }
    // Fixed from the complete row before anything is removed. With unit weights, values 3 and 4
    // have norm 5; a tolerance of 0.7 makes the bound 3.5, so the 3 goes and the 4 stays.
    const double bound = std::sqrt(static_cast<double>(s)) * tolerance;
    removed += sparse_rows::remove_if(r, [&](int p) {
      const int m = mapped(p);
      return m > 0 && !(std::abs(w.data[m] * r.values[p]) > bound);
    });
  }
  if (removed > 0) pattern_changed();
}

void SparseMatrix::copy_dropped(const SparseMatrix& B, double tolerance) {
  // For the matrix itself the clear below would erase the source, so the pairs are dropped in
  // place.
  if (&B == this) {
    drop_small(tolerance);
    return;
  }
  // The matrix is not resized, so it needs at least B's rows; any beyond them end up empty. The
  // test precedes the clear, so a refused call leaves the contents alone.
  if (nrows_ < B.nrows_) matrix_size_mismatch();
  clear();
  for (int i = 1; i <= B.nrows_; ++i) {
    const LDVector& r = B.rows_[i];
    for (int p = 1; p <= r.length; ++p)
      if (std::abs(r.values[p]) > tolerance) append_pair(i, r.keys[p], r.values[p]);
  }
}

bool SparseMatrix::get_column(DVector& y, int column) const {
  y.resize(nrows_, -1);
  bool any = false;
  for (int i = 1; i <= nrows_; ++i) {
    // Looks the column up row by row instead of through the cross index, which keeps the method
    // const.
    y.data[i] = get_element(i, column);
    any = any || y.data[i] != 0.0;
  }
  return any;
}

void SparseMatrix::set_column(const DVector& x, int column) {
  // x may be longer than the matrix if the surplus is all zeros. This is settled before the first
  // write, so a refused x changes nothing.
  for (int i = x.length; i > nrows_; --i)
    if (x.data[i] != 0.0) bad_matrix_map_row();
  // Zeros in x are skipped, so a value already stored in such a row stays as it was.
  for (int i = 1; i <= x.length; ++i)
    if (x.data[i] != 0.0) set_element(i, column, 0, x.data[i]);
}
