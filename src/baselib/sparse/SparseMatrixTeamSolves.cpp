// Triangular solves of the incomplete factors on the worker team, by level schedules: the
// rows of one level at once, each by the serial solve's own row kernel.
#include <atomic>

#include "base/ServiceThreadVector.h"
#include "sparse/LevelSchedule.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"

void SparseMatrix::forward_solve(DVector& y, const DVector& b, const LevelSchedule& lower,
                                 ServiceThreadVector* team) const {
  if (!lower.usable(team) || lower.rows() != nrows_) {
    forward_solve(y, b);
    return;
  }
  if (y.length != b.length) y.resize(b.length, -1);
  if (b.length < nrows_) vector_length_error(b.length, nrows_);
  // A worker must not raise while others wait on its rows: a bad row is noted and raised
  // once every row is done.
  std::atomic<bool> bad{false};
  double* x = y.data;
  const double* rhs = b.data;
  const LDVector* rows = rows_;
  lower.run(team, *this, [&](int i) {
    if (!sparse_rows::forward_row(rows[i], i, x, rhs)) bad.store(true, std::memory_order_relaxed);
  });
  if (bad.load(std::memory_order_relaxed)) bad_matrix_data_row();
}

void SparseMatrix::backward_solve(DVector& y, const DVector& r, const LevelSchedule& upper,
                                  ServiceThreadVector* team) const {
  if (!upper.usable(team) || upper.rows() != nrows_) {
    backward_solve(y, r);
    return;
  }
  if (y.length != r.length) y.resize(r.length, -1);
  if (r.length < nrows_) vector_length_error(r.length, nrows_);
  check_columns_within(y.length, y.length);
  double* x = y.data;
  const double* rhs = r.data;
  const LDVector* rows = rows_;
  upper.run(team, *this, [&](int i) { sparse_rows::backward_row(rows[i], i, x, rhs); });
}

void SparseMatrix::lu_solve(DVector& y, const DVector& b, const LevelSchedule& lower,
                            const LevelSchedule& upper, ServiceThreadVector* team) const {
  if (b.length != nrows_) vector_length_error(b.length, nrows_);
  if (&y != &b) y.resize(b.length, b.limit());
  forward_solve(y, b, lower, team);
  backward_solve(y, y, upper, team);
}

void SparseMatrix::ilu_solve(DVector& y, const DVector& d, const DVector& b,
                             const LevelSchedule& lower, const LevelSchedule& upper,
                             ServiceThreadVector* team) {
  const int n = nrows_;
  if (!lower.usable(team) || !upper.usable(team) || lower.rows() != n || upper.rows() != n) {
    ilu_solve(y, d, b);
    return;
  }
  prepare_lu_solve(y, d, b, "SparseMatrix::ilu_solve");
  diag_pos.resize(n, -1);
  double* x = y.data;
  const double* rhs = b.data;
  const double* pivots = d.data;
  int32_t* diagonal = diag_pos.data;
  const LDVector* rows = rows_;
  lower.run(team, *this,
            [&](int i) { diagonal[i] = sparse_rows::lu_forward_row(rows[i], i, x, rhs); });
  tick();
  upper.run(team, *this, [&](int i) {
    sparse_rows::lu_backward_row(rows[i], i, diagonal[i], x, pivots[i]);
  });
  tick();
}
