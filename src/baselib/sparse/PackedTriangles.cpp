// Packing an incomplete factor's triangles for the serial solves.
#include "sparse/PackedTriangles.h"

#include <algorithm>

#include "sparse/SparseRows.h"

// A row's forward state is the row terms' own.
static_assert(PackedTriangles::solved == static_cast<int>(sparse_rows::RowTerms::solved) &&
              PackedTriangles::untouched == static_cast<int>(sparse_rows::RowTerms::untouched) &&
              PackedTriangles::no_pivot == static_cast<int>(sparse_rows::RowTerms::no_pivot));

void PackedTriangles::clear() { *this = PackedTriangles(); }

void PackedTriangles::pack(const SparseMatrix& F, Form form) {
  clear();
  if (form == none) return;
  const int n = F.nrows();
  const size_t rows = static_cast<size_t>(n) + 2;
  lower_.start.assign(rows, 0);
  upper_.start.assign(rows, 0);
  forward_state_.assign(rows, solved);
  if (form == cholesky) {
    lower_.head.assign(rows, 0.0);
    upper_.head.assign(rows, 0.0);
    backward_skip_.assign(rows, 0);
  } else {
    position_.assign(rows, 0);
  }
  // Row i's ranges: lower [1, lower_last], upper [upper_first, length].
  auto ranges = [&](int i, int& lower_last, int& upper_first) {
    const LDVector& r = F.row(i);
    const sparse_rows::RowTerms lower = form == cholesky ? sparse_rows::cholesky_forward_terms(r, i)
                                                         : sparse_rows::lu_forward_terms(r, i);
    const sparse_rows::RowTerms upper = form == cholesky ? sparse_rows::cholesky_backward_terms(r, i)
                                                         : sparse_rows::lu_backward_terms(r, i);
    lower_last = lower.last;
    upper_first = upper.first;
    forward_state_[static_cast<size_t>(i)] = static_cast<RowState>(lower.state);
    if (form == cholesky) {
      lower_.head[static_cast<size_t>(i)] = lower.head;
      upper_.head[static_cast<size_t>(i)] = upper.head;
      backward_skip_[static_cast<size_t>(i)] = upper.state == sparse_rows::RowTerms::untouched;
    } else {
      position_[static_cast<size_t>(i)] = lower.position;
    }
  };
  for (int i = 1; i <= n; ++i) {
    int lower_last, upper_first;
    ranges(i, lower_last, upper_first);
    const int length = F.row(i).length;
    lower_.start[static_cast<size_t>(i) + 1] = lower_.start[static_cast<size_t>(i)] + lower_last;
    upper_.start[static_cast<size_t>(i) + 1] =
        upper_.start[static_cast<size_t>(i)] + std::max(0, length - upper_first + 1);
  }
  for (Triangle* t : {&lower_, &upper_}) {
    t->columns.resize(static_cast<size_t>(t->start[static_cast<size_t>(n) + 1]));
    t->values.resize(t->columns.size());
  }
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = F.row(i);
    const int lower_count = static_cast<int>(lower_.start[static_cast<size_t>(i) + 1] -
                                             lower_.start[static_cast<size_t>(i)]);
    const int upper_count = static_cast<int>(upper_.start[static_cast<size_t>(i) + 1] -
                                             upper_.start[static_cast<size_t>(i)]);
    int64_t at = lower_.start[static_cast<size_t>(i)];
    for (int q = 1; q <= lower_count; ++q, ++at) {
      lower_.columns[static_cast<size_t>(at)] = r.keys[q];
      lower_.values[static_cast<size_t>(at)] = r.values[q];
    }
    at = upper_.start[static_cast<size_t>(i)];
    for (int q = r.length - upper_count + 1; q <= r.length; ++q, ++at) {
      upper_.columns[static_cast<size_t>(at)] = r.keys[q];
      upper_.values[static_cast<size_t>(at)] = r.values[q];
    }
  }
  form_ = form;
  rows_ = n;
}

size_t PackedTriangles::bytes() const {
  size_t b = 0;
  for (const Triangle* t : {&lower_, &upper_})
    b += t->start.size() * sizeof(int64_t) + t->columns.size() * sizeof(int32_t) +
         t->values.size() * sizeof(double) + t->head.size() * sizeof(double);
  return b + forward_state_.size() + backward_skip_.size() + position_.size() * sizeof(int32_t);
}
