// Sparse matrix products: matrix-vector and transposed products (serial and on a worker
// team), triangular solves with a factor held in one matrix, residual checks, sparse-sparse
// and sparse-dense matrix products, and the kernels on single sparse rows.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "dense/DMatrix.h"
#include "vector/DVectorPool.h"
#include "base/ProgramLog.h"
#include "base/ServiceThreadVector.h"
#include "sparse/HookedProduct.h"
#include "sparse/ProductRows.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "vector/VectorOps.h"

namespace {

using sparse_rows::dot_sparse;
using sparse_rows::range_start;

// A result vector that is also an operand would be overwritten while it is read.
void refuse_alias(const void* result, const void* operand, const char* where) {
  // The vector objects are compared, not their storage.
  if (result != operand) return;
  char text[ThreadRecord::scratch_size];
  snprintf(text, sizeof text, "%s: the result vector is also an operand", where);
  trap(text);
}

}  // namespace

// ---- Matrix times vector.

void SparseMatrix::mv(DVector& y, const DVector& x) const {
  // The alias test has to come before the resize, which would already disturb x if both were the
  // same vector.
  refuse_alias(&y, &x, "SparseMatrix::mv");
  y.resize(nrows_, -1);
  if (nrows_ == 0) return;
  if (x.length != ncols_) vector_length_error(x.length, ncols_);
  check_columns_within(x.length, x.length);
  double* out = y.data;
  // The row form that visit picks has its own type, hence the generic lambda. The sum arrives in
  // extended precision and is rounded once, on the store.
  product_rows::visit(*this, [&](const auto& rows) {
    product_rows::each_dot(rows, 1, nrows_, x.data,
                           [out](int i, long double s) { out[i] = static_cast<double>(s); });
  });
}

// Unlike mv, this does not resize y: it has to reach row last already, and elements outside the
// range keep their values. A product can therefore be built piece by piece. An empty range returns
// before the vectors are checked.
void SparseMatrix::mv_rows(DVector& y, const DVector& x, int first, int last) const {
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  refuse_alias(&y, &x, "SparseMatrix::mv_rows");
  if (y.length < last) vector_length_error(y.length, last);
  check_columns_within(x.length, x.length);
  double* out = y.data;
  product_rows::each_dot(product_rows::TableRows{product_rows()}, first, last, x.data,
                         [out](int i, long double s) { out[i] = static_cast<double>(s); });
}

void SparseMatrix::mvthread(DVector& y, const DVector& x, ServiceThreadVector* team) const {
  TRACE_ROUTINE("SparseMatrix::mvthread");
  try {
    // Without a usable team, or with fewer rows than parallel_rows(), the serial product does the
    // whole job, including its own checks and sizing.
    if (!vector_ops::threaded(team) || nrows_ < parallel_rows()) {
      mv(y, x);
      return;
    }
    refuse_alias(&y, &x, trace_name);
    y.resize(nrows_, -1);
    if (x.length != ncols_) vector_length_error(x.length, ncols_);
    check_columns_within(x.length, x.length);
    // Each worker writes only the rows of its chunk, with the kernel of mv: the result is
    // bitwise the serial one.
    // The chunks are cut by the rows' work where their lengths are at hand and unequal.
    double* out = y.data;
    // The plain pointers are taken after y has its final size; neither vector may be resized while
    // the workers run.
    const double* in = x.data;
    product_rows::visit(*this, [&](const auto& rows) {
      auto body = [&](int first, int last, int) {
        product_rows::each_dot(rows, first, last, in,
                               [out](int i, long double s) { out[i] = static_cast<double>(s); });
      };
      sparse_products::run_rows(team, rows, nrows_, trace_name, body, 1);
    });
  } catch (...) {
    // Whatever was raised, the operands go to the log, if there is one, for the diagnosis, and the
    // exception is passed on unchanged.
    if (FILE* log = trace_record->log_file) {
      x.print(log, "S", 10, 10);
      y.print(log, "D", 10, 10);
    }
    throw;
  }
}

void SparseMatrix::mv_offdiag(DVector& y, const DVector& x, int first, int last) const {
  refuse_alias(&y, &x, "SparseMatrix::mv_offdiag");
  // last <= 0 asks for the rows from first to the end. In that case y is sized here and x must
  // match the columns exactly; with an explicit range y is left at its size and has to reach row
  // last.
  if (last <= 0) {
    last = nrows_;
    y.resize(nrows_, -1);
    if (nrows_ > 0 && x.length != ncols_) vector_length_error(x.length, ncols_);
  }
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  if (y.length < last) vector_length_error(y.length, last);
  check_columns_within(x.length, x.length);
  for (int i = first; i <= last; ++i) {
    const LDVector& r = rows_[i];
    // The diagonal pair is skipped while summing instead of being subtracted afterwards, so a
    // large diagonal cannot cancel away the digits of the other terms.
    long double s = 0;
    for (int p = 1; p <= r.length; ++p)
      if (r.keys[p] != i) s += static_cast<long double>(r.values[p]) * x.data[r.keys[p]];
    y.data[i] = static_cast<double>(s);
  }
}

void SparseMatrix::mv_scaled(DVector& y, const DVector& x, int first, int last, double w) const {
  refuse_alias(&y, &x, "SparseMatrix::mv_scaled");
  if (last <= 0) {
    last = nrows_;
    y.resize(nrows_, -1);
    if (nrows_ > 0 && x.length != ncols_) vector_length_error(x.length, ncols_);
  }
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  if (y.length < last) vector_length_error(y.length, last);
  check_columns_within(x.length, x.length);
  double* out = y.data;
  // Here w multiplies the extended sum, so scaling and sum share one rounding to double.
  product_rows::each_dot(product_rows::TableRows{rows_}, first, last, x.data,
                         [out, w](int i, long double s) { out[i] = static_cast<double>(w * s); });
}

namespace {

// The accumulating products: y sized to rows when its length differs, x's length checked;
// y_i = combine(y_i, row i . x) in extended precision.
template <class Combine>
void mv_accumulate(const SparseMatrix& A, DVector& y, const DVector& x, const char* where,
                   Combine combine) {
  refuse_alias(&y, &x, where);
  const int n = A.nrows();
  // y is an operand here, so it is resized just when its length is wrong; with the right length
  // its values are what the product is added to.
  if (y.length != n) y.resize(n, -1);
  if (x.length != A.ncols()) SparseMatrix::vector_length_error(x.length, A.ncols());
  if (n == 0) return;
  double* out = y.data;
  // The address of row 0 is the base of the row table, so that the kernel can index it by row
  // number from 1.
  product_rows::each_dot(product_rows::TableRows{&A.row(0)}, 1, n, x.data,
                         [out, &combine](int i, long double s) {
                           // The old element is widened first, so that the combination is made in
                           // extended precision and rounded once.
                           out[i] = static_cast<double>(combine(static_cast<long double>(out[i]), s));
                         });
}

}  // namespace

void SparseMatrix::mv_add(DVector& y, const DVector& x) const {
  if (x.length != ncols_) vector_length_error(x.length, ncols_);
  // mv_accumulate does not check the columns itself, so this has to run before it: the kernel
  // reads x at the stored column numbers.
  check_columns_within(x.length, x.length);
  mv_accumulate(*this, y, x, "SparseMatrix::mv_add",
                [](long double a, long double s) { return a + s; });
}

// With y_i = 10, a row sum of 3 and w = 2, the new y_i is 16.
void SparseMatrix::mv_addw(DVector& y, const DVector& x, double w) const {
  if (x.length != ncols_) vector_length_error(x.length, ncols_);
  check_columns_within(x.length, x.length);
  const long double lw = w;
  mv_accumulate(*this, y, x, "SparseMatrix::mv_addw",
                [lw](long double a, long double s) { return a + lw * s; });
}

// With b in y on entry, y becomes the residual b - A x.
void SparseMatrix::mv_sub(DVector& y, const DVector& x) const {
  if (x.length != ncols_) vector_length_error(x.length, ncols_);
  check_columns_within(x.length, x.length);
  mv_accumulate(*this, y, x, "SparseMatrix::mv_sub",
                [](long double a, long double s) { return a - s; });
}

// ---- Transposed matrix times vector.

namespace {

// y_j += a * f(x_i) over the stored (j, a) of rows first..last, in double.
template <class Scale>
void scatter_rows(const LDVector* rows, double* y, const double* x, int first, int last,
                  Scale scale) {
  // Works along the rows, since finding a column would mean searching all of them. y is added to,
  // not cleared: the callers that want a plain product zero it first. Keys index y unchecked, so
  // the callers check the column range before.
  for (int i = first; i <= last; ++i) {
    const LDVector& r = rows[i];
    const double t = scale(x[i]);
    const int32_t* k = r.keys;
    const double* v = r.values;
    for (int p = 1; p <= r.length; ++p) y[k[p]] += v[p] * t;
  }
}

void zero(DVector& y) {
  for (int j = 1; j <= y.length; ++j) y.data[j] = 0.0;
}

}  // namespace

void SparseMatrix::mtv(DVector& y, const DVector& x) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv");
  y.resize(ncols_, -1);
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  // With no rows A^T x is zero: y must not keep what it held.
  if (x.length == 0) {
    zero(y);
    return;
  }
  mtv_rows(y, x, 1, x.length);
}

// y is zeroed even for an empty range, in contrast to mv_rows. Results for separate row ranges
// therefore do not build up in y over several calls; the caller has to add them.
void SparseMatrix::mtv_rows(DVector& y, const DVector& x, int first, int last) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv_rows");
  zero(y);
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  if (x.length < last) vector_length_error(x.length, last);
  // Row lengths say nothing about the largest column, and y is not resized here, so the columns
  // are checked against y's length before the scatter writes to it.
  check_columns_within(y.length, y.length);
  scatter_rows(rows_, y.data, x.data, first, last, [](double xi) { return xi; });
}

namespace {

// What the workers share in the scatter pass. It holds borrowed pointers, so the rows and vectors
// must stay in place until the pass is over.
struct MtvRecord {
  const LDVector* rows;
  const double* x;
  DVector** parts;  // parts[w]: the vector worker w scatters into
};

// For the adding pass: parts[1] is the result, parts[2] to parts[count] are added to it.
struct ReduceRecord {
  DVector** parts;
  int count;
};

}  // namespace

// Two passes: rows are split among the workers, which scatter into separate vectors, then columns
// are split to add these up. The additions are grouped by worker, so the result may differ from
// mtv in its last bits.
void SparseMatrix::mtvthread(DVector& y, const DVector& x, ServiceThreadVector* team,
                             DVectorPool& pool) const {
  TRACE_ROUTINE("SparseMatrix::mtvthread");
  if (!vector_ops::threaded(team) || nrows_ < parallel_rows()) {
    mtv(y, x);
    return;
  }
  refuse_alias(&y, &x, trace_name);
  y.resize(ncols_, -1);
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  check_columns_within(ncols_, ncols_);

  // Worker 1 scatters into y, every other worker into a work vector of its own, so no element
  // is written by two workers; the table is sized by the team.
  const int workers = team->count();
  // One slot more than workers, as they are numbered from 1. Null marks a slot without a vector,
  // which the clean-up below skips.
  std::vector<DVector*> parts(static_cast<size_t>(workers) + 1, nullptr);
  parts[1] = &y;
  // Returns the work vectors on every way out, also when a later get_work or a worker raises. It
  // starts at 2 because parts[1] is the caller's y, and it is set up before the first vector is
  // fetched.
  struct GiveBack {
    DVectorPool& pool;
    std::vector<DVector*>& parts;
    ~GiveBack() {
      for (size_t t = 2; t < parts.size(); ++t) {
        if (!parts[t]) continue;
        try {
          pool.free_work(*parts[t]);
        } catch (...) {
          // The pool's lock failed and was reported; a destructor must not raise.
        }
      }
    }
  } give_back{pool, parts};
  for (int t = 2; t <= workers; ++t) parts[t] = &pool.get_work(ncols_, ncols_);

  // Every worker is posted, also one without rows, so each vector is zeroed by its kernel.
  MtvRecord record{rows_, x.data, parts.data()};
  vector_ops::run_body(
      team, record, nrows_, trace_name, [](MtvRecord& r, int first, int last, int worker) {
        DVector& part = *r.parts[worker];
        // Nothing else clears these vectors, y included, so this must come before the scatter, and
        // also for a worker whose row range is empty: its vector is still added in the second
        // pass.
        zero(part);
        scatter_rows(r.rows, part.data, r.x, first, last, [](double xi) { return xi; });
      });

  // y_j += part_t,j for t = 2..workers in worker order: the sums of successive vector adds,
  // taken in one sweep over y.
  ReduceRecord reduce{parts.data(), workers};
  // This pass is split by columns, so each element of y has a single writer while the parts are
  // just read.
  vector_ops::run_body(team, reduce, ncols_, "SparseMatrix::mtvthread",
                       [](ReduceRecord& r, int first, int last, int) {
                         double* y = r.parts[1]->data;
                         for (int t = 2; t <= r.count; ++t) {
                           const double* p = r.parts[t]->data;
                           for (int j = first; j <= last; ++j) y[j] += p[j];
                         }
                       });
}

void SparseMatrix::mtv_scaled(DVector& y, const DVector& x, int first, int last, double w) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv_scaled");
  // As in mv_scaled, last <= 0 takes the rows up to the end and sizes y; with an explicit range
  // the caller has sized it.
  if (last <= 0) {
    last = nrows_;
    y.resize(ncols_, -1);
    if (x.length != nrows_) vector_length_error(x.length, nrows_);
  }
  zero(y);
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  if (x.length < last) vector_length_error(x.length, last);
  check_columns_within(y.length, y.length);
  // The factor is applied to x_i before the scatter, one multiplication per row and not one per
  // stored pair.
  scatter_rows(rows_, y.data, x.data, first, last, [w](double xi) { return w * xi; });
}

// There is no zeroing here: A^T x is added to what y holds, one term after another in double.
void SparseMatrix::mtv_add(DVector& y, const DVector& x) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv_add");
  if (y.length != ncols_) y.resize(ncols_, -1);
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  check_columns_within(y.length, y.length);
  scatter_rows(rows_, y.data, x.data, 1, nrows_, [](double xi) { return xi; });
}

void SparseMatrix::mtv_addw(DVector& y, const DVector& x, double w) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv_addw");
  if (y.length != ncols_) y.resize(ncols_, -1);
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  check_columns_within(y.length, y.length);
  scatter_rows(rows_, y.data, x.data, 1, nrows_, [w](double xi) { return w * xi; });
}

void SparseMatrix::mtv_sub(DVector& y, const DVector& x) const {
  refuse_alias(&y, &x, "SparseMatrix::mtv_sub");
  if (y.length != ncols_) y.resize(ncols_, -1);
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  check_columns_within(y.length, y.length);
  // Negating x_i turns the shared scatter into y - A^T x.
  scatter_rows(rows_, y.data, x.data, 1, nrows_, [](double xi) { return -xi; });
}

// ---- Checks.

double SparseMatrix::check_mv(const DVector& b, const DVector& x) const {
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  if (b.length != nrows_) vector_length_error(b.length, nrows_);
  DVector y;
  mv(y, x);
  return std::sqrt(y.dot(y, 0)) / std::sqrt(b.dot(b, 0));
}

double SparseMatrix::check_mtv(const DVector& b, const DVector& x) const {
  if (x.length != nrows_) vector_length_error(x.length, nrows_);
  if (b.length != nrows_) vector_length_error(b.length, nrows_);
  DVector y;
  mtv(y, x);
  return std::sqrt(y.dot(y, 0)) / std::sqrt(b.dot(b, 0));
}

// ---- Triangular solves.

void SparseMatrix::forward_solve(DVector& y, const DVector& b) const {
  // y is resized just when the lengths differ, so y and b may be the same vector, as in lu_solve.
  if (y.length != b.length) y.resize(b.length, -1);
  if (b.length < nrows_) vector_length_error(b.length, nrows_);
  // Rows must go upwards, because row i uses the solution of the rows before it. A row that
  // forward_row rejects raises at once, with the rows after it not yet solved.
  for (int i = 1; i <= nrows_; ++i)
    if (!sparse_rows::forward_row(rows_[i], i, y.data, b.data)) bad_matrix_data_row();
}

void SparseMatrix::backward_solve(DVector& y, const DVector& r) const {
  if (y.length != r.length) y.resize(r.length, -1);
  if (r.length < nrows_) vector_length_error(r.length, nrows_);
  check_columns_within(y.length, y.length);
  // Rows go downwards from the last one, since row i needs the solution at the later columns. The
  // column check above covers the reads at those columns.
  for (int i = nrows_; i >= 1; --i) sparse_rows::backward_row(rows_[i], i, y.data, r.data);
}

void SparseMatrix::lu_solve(DVector& y, const DVector& b) const {
  if (b.length != nrows_) vector_length_error(b.length, nrows_);
  // When y is b the resize is left out, as the right-hand side is still needed.
  if (&y != &b) y.resize(b.length, b.limit());
  forward_solve(y, b);
  // The second solve runs in place: going from the last row up, y[i] still holds the forward
  // result when row i is reached, while the elements after it are already final.
  backward_solve(y, y);
}

// ---- Matrix products.

namespace {

// Dense accumulator of one product row: the extended sum of every column touched by the
// row, the columns in order of first touch, and a stamp that tells which row last used a
// column. Summing a_ik b_kj over the row's pairs k in order gives every column the sum the
// column-by-column merge would form, term for term.
class RowAccumulator {
public:
  // Index 0 is unused. Stamps start at 0 and product rows are numbered from 1, so at first no
  // column counts as touched.
  explicit RowAccumulator(int columns)
      : sum_(static_cast<size_t>(columns) + 1), stamp_(static_cast<size_t>(columns) + 1, 0) {}

  // C's row i = A's row i times B, keeping non-zero sums over columns 1..B.ncols.
  void product_row(const LDVector& a, const SparseMatrix& B, int i, LDVector& out) {
    const int limit = B.ncols();
    touched_.clear();
    for (int p = 1; p <= a.length; ++p) {
      const LDVector& b = B.row(a.keys[p]);
      const long double x = a.values[p];
      for (int q = 1; q <= b.length; ++q) {
        const int j = b.keys[q];
        // Keys ascend, so the rest of the row lies beyond the limit as well; the test also keeps
        // the indexes into the arrays in range.
        if (j > limit) break;
        // The stamp saves clearing all columns for each row. It requires that an accumulator sees
        // a given row number once: with the same i again, old stamps would pass for current and
        // the columns would be missing from touched_.
        if (stamp_[j] != i) {
          stamp_[j] = i;
          sum_[j] = 0;
          touched_.push_back(j);
        }
        sum_[j] += x * b.values[q];
      }
    }
    // Columns were gathered in order of first touch, but a stored row needs ascending keys.
    std::sort(touched_.begin(), touched_.end());
    out.length = 0;
    for (int j : touched_) {
      // Zero is tested after rounding to double. If A's row is (1: 2), (2: 1) and B has (3: 1) in
      // row 1 and (3: -2), (5: 4) in row 2, column 3 cancels to 0 and is dropped, and the output
      // row is (5: 4).
      const double s = static_cast<double>(sum_[j]);
      if (s != 0.0) out.push(j, s);
    }
  }

private:
  std::vector<long double> sum_;
  std::vector<int> stamp_;
  std::vector<int> touched_;
};

struct MmRecord {
  const SparseMatrix* A;
  const SparseMatrix* B;
  SparseMatrix* C;
};

}  // namespace

void SparseMatrix::MM(const SparseMatrix& A, const SparseMatrix& B, int first, int last) {
  TRACE_ROUTINE("SparseMatrix::MM");
  // The result is emptied before the operands are read, so it must not be one of them.
  if (&A == this || &B == this) bad_matrix();
  log_line("MM(%d,%d)\n", first, last);
  // Columns of A select rows of B, so each of them has to be a row that B has.
  if (!A.columns_within(B.nrows_)) matrix_size_mismatch();
  resize1(A.nrows_, B.ncols_, -1);
  clear();
  first = range_start(first);
  last = std::min(last, A.nrows_);
  RowAccumulator acc(B.ncols_);
  // Rows outside first..last, and those where A is empty, stay as clear() left them.
  for (int i = first; i <= last; ++i)
    if (A.rows_[i].length > 0) acc.product_row(A.rows_[i], B, i, rows_[i]);
  // product_row writes the rows directly, so the matrix has to be told that its pattern changed
  // and that a remembered column bound no longer holds.
  pattern_changed();
  forget_column_bound();
}

void SparseMatrix::mm(const SparseMatrix& A, const SparseMatrix& B) { MM(A, B, 1, A.nrows_); }

void SparseMatrix::mmthread(const SparseMatrix& A, const SparseMatrix& B,
                            ServiceThreadVector* team) {
  TRACE_ROUTINE("SparseMatrix::mmthread");
  if (!vector_ops::threaded(team) || A.nrows_ < parallel_rows()) {
    mm(A, B);
    return;
  }
  if (&A == this || &B == this) bad_matrix();
  if (!A.columns_within(B.nrows_)) matrix_size_mismatch();
  resize1(A.nrows_, B.ncols_, -1);
  clear();
  // The bookkeeping is done here by the calling thread, before the team starts, so the workers
  // touch nothing of the result but their own rows.
  pattern_changed();
  forget_column_bound();
  MmRecord record{&A, &B, this};
  vector_ops::run_body(team, record, A.nrows_, trace_name,
                       [](MmRecord& r, int first, int last, int) {
                         // The accumulator is scratch memory for one row at a time, so each chunk
                         // needs its own. Every product row is formed just as in the serial form,
                         // whatever the chunks are.
                         RowAccumulator acc(r.B->ncols());
                         for (int i = first; i <= last; ++i) {
                           const LDVector& a = r.A->row(i);
                           if (a.length > 0) acc.product_row(a, *r.B, i, r.C->rows_[i]);
                         }
                       });
}

void SparseMatrix::mm_dense(DMatrix& D, const DMatrix& B) const {
  if (&D == &B) bad_matrix();
  if (D.I != B.I || D.J != B.J || D.capacity() != B.capacity()) D.Resize(B.I, B.J, B.capacity());
  // B may have fewer rows than this matrix; then the leading rows alone are multiplied. The block
  // inverse builder uses this with the rows built so far. All stored columns must still lie within
  // B's rows.
  const int n = std::min(B.I, nrows_);
  if (!columns_within(B.I)) matrix_size_mismatch();
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    for (int j = 1; j <= B.J; ++j) {
      long double s = 0;
      // Stored zeros are left out, so an infinity or NaN in B opposite one does not turn the sum
      // into NaN.
      for (int p = 1; p <= r.length; ++p)
        if (r.values[p] != 0.0) s += static_cast<long double>(r.values[p]) * B(r.keys[p], j);
      D(i, j) = static_cast<double>(s);
    }
  }
}

namespace {

// Row lists of a column index: for each column c, the rows of M that store it, ascending.
struct ColumnRows {
  std::vector<int> start;  // start[c]..start[c+1]-1 index rows
  std::vector<int> rows;

  // A counting sort: count the pairs per column one slot ahead, sum up to get the starts, then
  // place the rows. With row 1 holding columns 1 and 3 and row 2 column 3, start[1..4] is 0, 1, 1,
  // 3 and rows is 1, 1, 2, so column 3 has rows 1 and 2.
  ColumnRows(const SparseMatrix& M, int columns) : start(static_cast<size_t>(columns) + 2, 0) {
    for (int i = 1; i <= M.nrows(); ++i) {
      const LDVector& r = M.row(i);
      // Keys are not checked here: columns must be at least the largest column stored in M. The
      // extra slot at columns + 1 gives the last column its end.
      for (int p = 1; p <= r.length; ++p) ++start[r.keys[p] + 1];
    }
    for (int c = 1; c <= columns + 1; ++c) start[c] += start[c - 1];
    rows.resize(static_cast<size_t>(start[columns + 1]));
    // A copy of the starts serves as the write positions, since start itself must stay as the
    // index. Taking M's rows upwards makes each list ascending.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 1; i <= M.nrows(); ++i) {
      const LDVector& r = M.row(i);
      for (int p = 1; p <= r.length; ++p) rows[fill[r.keys[p]]++] = i;
    }
  }
};

// Row i of C gets a stored entry for every row j of B that shares a column with row i of A;
// value(i, j) gives its value.
template <class Value>
void pattern_product(SparseMatrix& C, const SparseMatrix& A, const SparseMatrix& B, int columns,
                     Value value) {
  // Going through the columns of A's row finds just the rows of B that share one, instead of
  // comparing every pair of rows. A's columns must also be within columns, as they index start.
  const ColumnRows index(B, columns);
  std::vector<int> stamp(static_cast<size_t>(B.nrows()) + 1, 0);
  std::vector<int> hit;
  for (int i = 1; i <= A.nrows(); ++i) {
    const LDVector& a = A.row(i);
    hit.clear();
    for (int p = 1; p <= a.length; ++p) {
      const int c = a.keys[p];
      for (int q = index.start[c]; q < index.start[c + 1]; ++q) {
        const int j = index.rows[q];
        // Rows that share several columns are met several times; the stamp enters j once per row
        // i.
        if (stamp[j] != i) {
          stamp[j] = i;
          hit.push_back(j);
        }
      }
    }
    std::sort(hit.begin(), hit.end());
    for (int j : hit) C.set_element(i, j, 0, value(i, j));
  }
}

}  // namespace

void SparseMatrix::pattern_abt(const SparseMatrix& A, const SparseMatrix& B) {
  if (&A == this || &B == this) bad_matrix();
  if (!A.columns_within(B.nrows_) || !B.columns_within(A.nrows_)) matrix_size_mismatch();
  resize1(A.nrows_, A.ncols_, -1);
  clear();
  // The checks above bound A's columns by B's rows and B's columns by A's rows, so the larger row
  // count covers both. The entries are stored as zeros to fix the pattern; abt fills in the
  // values.
  pattern_product(*this, A, B, std::max(A.nrows_, B.nrows_), [](int, int) { return 0.0; });
}

void SparseMatrix::abt(const SparseMatrix& A, const SparseMatrix& B) {
  pattern_abt(A, B);
  // Entry (i, j) is row i of A times row j of B, so the stored column number selects B's row.
  // INT_MAX means no column limit. Sums that cancel stay stored as zeros, whereas MM drops them.
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p)
      r.values[p] = static_cast<double>(dot_sparse(A.rows_[i], B.rows_[r.keys[p]], INT_MAX));
  }
}

void SparseMatrix::pattern_aat(const SparseMatrix& A, bool with_values) {
  if (&A == this) bad_matrix();
  resize1(A.nrows_, A.ncols_, -1);
  clear();
  // Both uses of the columns in pattern_product, counting and lookup, need a bound that covers all
  // stored columns of A, so it is asked for here and not taken from the shape.
  const int columns = A.exact_column_bound();
  if (with_values)
    pattern_product(*this, A, A, columns, [&A](int i, int j) { return A.get_element(i, j); });
  else
    pattern_product(*this, A, A, columns, [](int, int) { return 0.0; });
}

void SparseMatrix::aat(const SparseMatrix& A) {
  pattern_aat(A, false);
  // The pattern is complete at this point, so the values are written in place and nothing is
  // inserted while the row is walked.
  for (int i = 1; i <= nrows_; ++i) {
    LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p)
      r.values[p] = static_cast<double>(dot_sparse(A.rows_[i], A.rows_[r.keys[p]], INT_MAX));
  }
}

// ---- Sparse rows and sparse vectors.

namespace {

// Accepts zeros as well, so an entry that cancels in a plain add or subtract stays in the pattern.
auto keep_all = [](double) { return true; };

}  // namespace

// The shared path of the row updates: both combines values where the two rows meet, only turns a
// value of v alone into a new entry, and keep decides what stays.
template <class Both, class Only, class Keep>
void SparseMatrix::merge_into_row(int row, const LDVector& v, Both both, Only only, Keep keep) {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  const sparse_rows::MergeResult result = sparse_rows::merge(rows_[row], v, both, only, keep);
  // An update that leaves the pattern alone skips the bookkeeping; otherwise new columns from v
  // may also raise the column bound.
  if (result.pattern_changed) {
    pattern_changed();
    note_column(result.largest_column);
  }
}

void SparseMatrix::row_add(int row, const LDVector& v) {
  merge_into_row(
      row, v, [](double a, double b) { return a + b; }, [](double b) { return b; }, keep_all);
}

void SparseMatrix::row_addw(int row, const LDVector& v, double w) {
  merge_into_row(
      row, v, [w](double a, double b) { return a + w * b; }, [w](double b) { return w * b; },
      keep_all);
}

void SparseMatrix::row_sub(int row, const LDVector& v) {
  merge_into_row(
      row, v, [](double a, double b) { return a - b; }, [](double b) { return -b; }, keep_all);
}

void SparseMatrix::row_subw(int row, const LDVector& v, double w) {
  merge_into_row(
      row, v, [w](double a, double b) { return a - w * b; }, [w](double b) { return -(w * b); },
      keep_all);
}

// As row_subw, but values whose size does not exceed tolerance are dropped. With a = 1, b = 0.5, w
// = 2 and tolerance 0 the result is 0 and goes. A value equal to the tolerance goes too.
void SparseMatrix::row_subw_drop(int row, const LDVector& v, double w, double tolerance) {
  merge_into_row(
      row, v, [w](double a, double b) { return a - w * b; }, [w](double b) { return -(w * b); },
      [tolerance](double x) { return std::abs(x) > tolerance; });
}

// The sum of squares, without a root.
double SparseMatrix::row_norm2(int row) const {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  const LDVector& r = rows_[row];
  long double s = 0;
  for (int p = 1; p <= r.length; ++p) s += static_cast<long double>(r.values[p]) * r.values[p];
  return static_cast<double>(s);
}

double SparseMatrix::row_dot(int row, const LDVector& v, int limit) const {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  // A limit of 0 or less means that all columns take part.
  return static_cast<double>(dot_sparse(rows_[row], v, limit <= 0 ? INT_MAX : limit));
}

double SparseMatrix::row_dot_dense(int row, const DVector& x, int limit) const {
  if (row < 1 || row > nrows_) bad_matrix_map_row();
  if (limit <= 0) limit = INT_MAX;
  const LDVector& r = rows_[row];
  long double s = 0;
  // Ends at the first column past the limit, which relies on ascending keys. x is checked per
  // pair, so it need cover just the columns that are read and may be shorter than the matrix is
  // wide.
  for (int p = 1; p <= r.length && r.keys[p] <= limit; ++p) {
    if (r.keys[p] > x.length) vector_length_error(x.length, r.keys[p]);
    s += static_cast<long double>(r.values[p]) * x.data[r.keys[p]];
  }
  return static_cast<double>(s);
}

void SparseMatrix::mv_sparse(LDVector& out, const LDVector& v, double tolerance) const {
  mv_sparse_rows(out, v, 1, nrows_, tolerance);
}

void SparseMatrix::mv_sparse_rows(LDVector& out, const LDVector& v, int first, int last,
                                  double tolerance) const {
  if (&out == &v) bad_matrix();
  // out is emptied before the range is looked at, so an empty range gives an empty result.
  out.length = 0;
  first = range_start(first);
  last = std::min(last, nrows_);
  for (int i = first; i <= last; ++i) {
    const double s = static_cast<double>(dot_sparse(rows_[i], v, nrows_));
    // The comparison is strict, so tolerance 0 drops exact zeros. Pushing by ascending row keeps
    // out in order.
    if (std::abs(s) > tolerance) out.push(i, s);
  }
}

namespace {

// Shared by the workers, who read the operands and write to their own entry of parts.
struct SparseMvRecord {
  const SparseMatrix* A;
  const LDVector* v;
  double tolerance;
  LDVector* parts;  // parts[w]: worker w's pairs
};

}  // namespace

void SparseMatrix::mv_sparse_thread(LDVector& out, const LDVector& v, double tolerance,
                                    ServiceThreadVector* team) const {
  TRACE_ROUTINE("SparseMatrix::mvthread");
  if (!vector_ops::threaded(team) || nrows_ < parallel_rows()) {
    mv_sparse(out, v, tolerance);
    return;
  }
  if (&out == &v) bad_matrix();
  const int workers = team->count();
  // A list per worker avoids locking, since how many rows pass the tolerance is not known
  // beforehand. Slot 0 is unused, and the owner frees the lists also when a worker raises.
  std::unique_ptr<LDVector[]> parts(new LDVector[static_cast<size_t>(workers) + 1]);
  SparseMvRecord record{this, &v, tolerance, parts.get()};
  vector_ops::run_body(team, record, nrows_, trace_name,
                       [](SparseMvRecord& r, int first, int last, int worker) {
                         r.A->mv_sparse_rows(r.parts[worker], *r.v, first, last, r.tolerance);
                       });
  // The chunks are consecutive and ascending in worker order.
  out.length = 0;
  // Joining the lists in this order gives ascending rows without a sort, the same pairs as
  // mv_sparse.
  for (int w = 1; w <= workers; ++w) out.append(parts[w]);
}

// Every row of the range is written, zeros included, with no tolerance. y is not resized and keeps
// its other elements.
void SparseMatrix::mv_sparse_dense(DVector& y, const LDVector& v, int first, int last) const {
  first = range_start(first);
  last = std::min(last, nrows_);
  if (last < first) return;
  if (y.length < last) vector_length_error(y.length, last);
  for (int i = first; i <= last; ++i)
    y.data[i] = static_cast<double>(dot_sparse(rows_[i], v, nrows_));
}

void SparseMatrix::mv_sparse_dense(DVector& y, const LDVector& v) const {
  // This form covers all rows, so it can size y itself before handing over to the range form.
  y.resize(nrows_, -1);
  mv_sparse_dense(y, v, 1, nrows_);
}
