// Triangular solves of the incomplete factors over their packed triangles, serially and by
// patches on the team: every row's sum has the terms of the solve over the rows, in the same
// order, in extended precision, and the same closing formula, so the results are bitwise the
// same; so are the checks, the errors (serially a bad row raises at once, rows after it
// untouched; patches are only built for factors without one) and the ticks.
#include "sparse/PackedTriangles.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "sparse/TeamTriangles.h"

namespace {

// Every how many rows the LU solve ticks; keep in step with the solve over the rows.
constexpr int progress_rows = 256;

// Sum of row i's packed terms times y, in extended precision, in their order.
inline long double packed_sum(const PackedTriangles::Triangle& t, int i, const double* y) {
  return sparse_rows::packed_sum(t.start.data(), t.columns.data(), t.values.data(), i, y);
}

}  // namespace

void SparseMatrix::forward_solve(DVector& y, const DVector& b, const PackedTriangles& packed) const {
  if (!packed.serves(nrows_, PackedTriangles::cholesky)) {
    forward_solve(y, b);
    return;
  }
  if (y.length != b.length) y.resize(b.length, -1);
  if (b.length < nrows_) vector_length_error(b.length, nrows_);
  const PackedTriangles::Triangle& lower = packed.lower();
  double* x = y.data;
  const double* rhs = b.data;
  for (int i = 1; i <= nrows_; ++i) {
    const PackedTriangles::RowState state = packed.forward_state(i);
    if (state == PackedTriangles::untouched) continue;
    if (state == PackedTriangles::no_pivot) bad_matrix_data_row();
    const long double s = packed_sum(lower, i, x);
    x[i] = static_cast<double>(lower.head[static_cast<size_t>(i)] * (rhs[i] - s));
  }
}

void SparseMatrix::backward_solve(DVector& y, const DVector& r, const PackedTriangles& packed) const {
  if (!packed.serves(nrows_, PackedTriangles::cholesky)) {
    backward_solve(y, r);
    return;
  }
  if (y.length != r.length) y.resize(r.length, -1);
  if (r.length < nrows_) vector_length_error(r.length, nrows_);
  check_columns_within(y.length, y.length);
  const PackedTriangles::Triangle& upper = packed.upper();
  double* x = y.data;
  const double* rhs = r.data;
  for (int i = nrows_; i >= 1; --i) {
    if (packed.backward_skips(i)) continue;
    const long double s = packed_sum(upper, i, x);
    x[i] = static_cast<double>(upper.head[static_cast<size_t>(i)] * (rhs[i] - s));
  }
}

void SparseMatrix::ilu_solve(DVector& y, const DVector& d, const DVector& b,
                             const PackedTriangles& packed) {
  const int n = nrows_;
  if (!packed.serves(n, PackedTriangles::lu)) {
    ilu_solve(y, d, b);
    return;
  }
  prepare_lu_solve(y, d, b, "SparseMatrix::ilu_solve");
  diag_pos.resize(n, -1);
  double* x = y.data;
  const double* rhs = b.data;
  const double* pivots = d.data;
  // Forward, unit L: y_i = b_i - sum of L_ic y_c.
  const PackedTriangles::Triangle& lower = packed.lower();
  for (int i = 1; i <= n; ++i) {
    x[i] = static_cast<double>(rhs[i] - packed_sum(lower, i, x));
    diag_pos.data[i] = packed.diagonal_position(i);
    if (i % progress_rows == 0) tick();
  }
  // Backward, U over the pivots.
  const PackedTriangles::Triangle& upper = packed.upper();
  for (int i = n, done = 1; i >= 1; --i, ++done) {
    x[i] = static_cast<double>((x[i] - packed_sum(upper, i, x)) / pivots[i]);
    if (done % progress_rows == 0) tick();
  }
}

void SparseMatrix::forward_solve(DVector& y, const DVector& b, const TeamTriangles& patches,
                                 ServiceThreadVector* team) const {
  if (!patches.usable(team, nrows_) || b.length != nrows_) {
    forward_solve(y, b);
    return;
  }
  if (y.length != b.length) y.resize(b.length, -1);
  patches.forward(y.data, b.data, team);
}

void SparseMatrix::backward_solve(DVector& y, const DVector& r, const TeamTriangles& patches,
                                  ServiceThreadVector* team) const {
  if (!patches.usable(team, nrows_) || r.length != nrows_) {
    backward_solve(y, r);
    return;
  }
  if (y.length != r.length) y.resize(r.length, -1);
  check_columns_within(y.length, y.length);
  patches.backward(y.data, r.data, team);
}
