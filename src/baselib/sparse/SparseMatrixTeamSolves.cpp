// Triangular solves of the incomplete factors on the worker team, by level schedules: each
// worker solves its rows level by level. A schedule packed for the solve's form is read from
// its own contiguous copy of the rows, else the rows of the factor are read in place; either
// way every row's sum has the serial solve's terms in the serial order, in extended precision,
// and the same closing formula, so the results are bitwise the serial ones.
#include <atomic>

#include "base/ServiceThreadVector.h"
#include "sparse/LevelSchedule.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"

namespace {

// Sum of a packed row's pairs times y, in extended precision, in their order.
inline long double packed_sum(const LevelSchedule::Packed& p, int64_t k, const double* y) {
  return sparse_rows::packed_sum(p.start.data(), p.columns.data(), p.values.data(), k, y);
}

// Prefetches the entries of row i that a solve writes (x) and reads (from): a worker's rows
// of one level lie a grid row apart, so each entry is a cache line of its own that no
// hardware stream finds.
inline void touch(double* x, const double* from, int i) {
  __builtin_prefetch(x + i, 1);
  __builtin_prefetch(from + i);
}

}  // namespace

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
  if (lower.form() == LevelSchedule::cholesky_forward) {
    const LevelSchedule::Packed& p = lower.packed();
    lower.run_ahead(team, [&](int i, int64_t k) {
      const auto state = p.state[static_cast<size_t>(k)];
      if (state != LevelSchedule::solved) return;
      const long double s = packed_sum(p, k, x);
      x[i] = static_cast<double>(p.head[static_cast<size_t>(k)] * (rhs[i] - s));
    }, [&](int i) { touch(x, rhs, i); });
    if (p.any_no_pivot) bad_matrix_data_row();
    return;
  }
  const LDVector* rows = rows_;
  lower.run(team, *this, [&](int i, int64_t) {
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
  if (upper.form() == LevelSchedule::cholesky_backward) {
    const LevelSchedule::Packed& p = upper.packed();
    upper.run_ahead(team, [&](int i, int64_t k) {
      if (p.state[static_cast<size_t>(k)] != LevelSchedule::solved) return;
      const long double s = packed_sum(p, k, x);
      x[i] = static_cast<double>(p.head[static_cast<size_t>(k)] * (rhs[i] - s));
    }, [&](int i) { touch(x, rhs, i); });
    return;
  }
  const LDVector* rows = rows_;
  upper.run(team, *this, [&](int i, int64_t) { sparse_rows::backward_row(rows[i], i, x, rhs); });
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
  if (lower.form() == LevelSchedule::lu_forward) {
    const LevelSchedule::Packed& p = lower.packed();
    lower.run_ahead(team, [&](int i, int64_t k) {
      const long double s = packed_sum(p, k, x);
      x[i] = static_cast<double>(rhs[i] - s);
      diagonal[i] = p.position[static_cast<size_t>(k)];
    }, [&](int i) {
      touch(x, rhs, i);
      __builtin_prefetch(diagonal + i, 1);
    });
  } else {
    lower.run(team, *this, [&](int i, int64_t) {
      diagonal[i] = sparse_rows::lu_forward_row(rows[i], i, x, rhs);
    });
  }
  tick();
  if (upper.form() == LevelSchedule::lu_backward) {
    const LevelSchedule::Packed& p = upper.packed();
    upper.run_ahead(team, [&](int i, int64_t k) {
      const long double s = packed_sum(p, k, x);
      x[i] = static_cast<double>((x[i] - s) / pivots[i]);
    }, [&](int i) { touch(x, pivots, i); });
  } else {
    upper.run(team, *this, [&](int i, int64_t) {
      sparse_rows::lu_backward_row(rows[i], i, diagonal[i], x, pivots[i]);
    });
  }
  tick();
}

// The transposed solve gathers each y_j's terms down its column in the order the serial
// solve scatters them (rows ascending in the forward pass, descending in the backward one),
// so every sum has the same terms in the same order.
void SparseMatrix::ilu_solve_transposed(DVector& y, const DVector& d, const DVector& b,
                                        const LevelSchedule& upper_columns,
                                        const LevelSchedule& lower_columns,
                                        ServiceThreadVector* team) {
  const int n = nrows_;
  if (!upper_columns.usable(team) || !lower_columns.usable(team) || upper_columns.rows() != n ||
      lower_columns.rows() != n) {
    ilu_solve_transposed(y, d, b);
    return;
  }
  prepare_lu_solve(y, d, b, "SparseMatrix::ilu_solve_transposed");
  double* x = y.data;
  const double* rhs = b.data;
  const double* pivots = d.data;
  const LDVector* rows = rows_;
  // The column sum of j: packed, or down the column's entries in the factor.
  auto column_sum = [&](const LevelSchedule& s, int j, int64_t k) {
    if (s.form() == LevelSchedule::transposed) return packed_sum(s.packed(), k, x);
    long double sum = 0;
    for (auto* e = s.column_begin(j); e != s.column_end(j); ++e)
      sum += rows[e->row].values[e->position] * static_cast<long double>(x[e->row]);
    return sum;
  };
  // Forward, U^T: y_j = (b_j - sum of U_ij y_i over i < j) / d_j.
  upper_columns.run_ahead(team, [&](int j, int64_t k) {
    const long double s = column_sum(upper_columns, j, k);
    x[j] = static_cast<double>((rhs[j] - s) / pivots[j]);
  }, [&](int j) {
    touch(x, rhs, j);
    __builtin_prefetch(pivots + j);
  });
  tick();
  // Backward, unit L^T: y_j -= sum of L_ij y_i over i > j.
  lower_columns.run_ahead(team, [&](int j, int64_t k) {
    const long double s = column_sum(lower_columns, j, k);
    x[j] = static_cast<double>(x[j] - s);
  }, [&](int j) { __builtin_prefetch(x + j, 1); });
  tick();
}
