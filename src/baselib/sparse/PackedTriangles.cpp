// Packing an incomplete factor's triangles for the serial solves.
#include "sparse/PackedTriangles.h"

#include <algorithm>
#include <type_traits>

#include "sparse/SparseRows.h"

// A row's forward state is the row terms' own.
static_assert(PackedTriangles::solved == static_cast<int>(sparse_rows::RowTerms::solved) &&
              PackedTriangles::untouched == static_cast<int>(sparse_rows::RowTerms::untouched) &&
              PackedTriangles::no_pivot == static_cast<int>(sparse_rows::RowTerms::no_pivot));

// Assigning a fresh object resets every field at once, so form_ is none again and serves() answers
// false for any size.
void PackedTriangles::clear() { *this = PackedTriangles(); }

// Works in two passes over F's rows: the first counts each row's terms, the second copies them to
// the places the counts give. Rows are numbered from 1, so the per-row arrays have n + 2 entries:
// entry 0 is unused and start[n + 1] holds the end of row n.
void PackedTriangles::pack(const SparseMatrix& F, Form form, ServiceThreadVector* team) {
  clear();
  if (form == none) return;
  const int n = F.nrows();
  const size_t rows = static_cast<size_t>(n) + 2;
  lower_.start.assign(rows, 0);
  upper_.start.assign(rows, 0);
  forward_state_.assign(rows, solved);
  // Only the chosen form's arrays are sized; the other form's stay empty, so their accessors may
  // be called only after a pack of the matching form.
  if (form == cholesky) {
    lower_.head.assign(rows, 0.0);
    upper_.head.assign(rows, 0.0);
    backward_skip_.assign(rows, 0);
  } else {
    position_.assign(rows, 0);
  }
  // Row i's ranges, lower [1, lower_last] and upper [upper_first, length]: their term counts
  // go to start[i+1] of each triangle, which the prefix sums then make the starts.
  auto ranges = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const LDVector& r = F.row(i);
      const sparse_rows::RowTerms lower = form == cholesky ? sparse_rows::cholesky_forward_terms(r, i)
                                                           : sparse_rows::lu_forward_terms(r, i);
      const sparse_rows::RowTerms upper = form == cholesky ? sparse_rows::cholesky_backward_terms(r, i)
                                                           : sparse_rows::lu_backward_terms(r, i);
      forward_state_[static_cast<size_t>(i)] = static_cast<RowState>(lower.state);
      if (form == cholesky) {
        lower_.head[static_cast<size_t>(i)] = lower.head;
        upper_.head[static_cast<size_t>(i)] = upper.head;
        backward_skip_[static_cast<size_t>(i)] = upper.state == sparse_rows::RowTerms::untouched;
      } else {
        position_[static_cast<size_t>(i)] = lower.position;
      }
      lower_.start[static_cast<size_t>(i) + 1] = lower.last;
      // With length 5 and first 4 the count is 2, the pairs at 4 and 5. The clamp keeps a row
      // without upper terms from giving a negative count, which would pull back the starts of all
      // later rows.
      upper_.start[static_cast<size_t>(i) + 1] = std::max(0, r.length - upper.first + 1);
    }
  };
  // Reads the counts back as differences of neighbouring starts, so it may run only after the
  // prefix sums. Each row writes its own range alone, which lets chunks run side by side.
  auto copy = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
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
      // The upper terms are the row's last ones: length 5 and count 2 start at pair 4, and count 0
      // starts past the end and copies nothing.
      for (int q = r.length - upper_count + 1; q <= r.length; ++q, ++at) {
        upper_.columns[static_cast<size_t>(at)] = r.keys[q];
        upper_.values[static_cast<size_t>(at)] = r.values[q];
      }
    }
  };
  auto run = [&](auto& body) {
    using B = std::remove_reference_t<decltype(body)>;
    // The kernel captures nothing, so the loop body reaches it through the data pointer.
    ServiceKernel kernel = [](void* data, int first, int last, int, ThreadIndex) {
      (*static_cast<B*>(data))(first, last);
    };
    ServiceThreadVector::run_shared(team, kernel, &body, n, "PackedTriangles::pack");
  };
  run(ranges);
  for (Triangle* t : {&lower_, &upper_}) {
    // Serial, since each start needs the one before: counts 0, 1, 2 for rows 1 to 3 become ends 0,
    // 1, 3, and row 3 takes [1, 3).
    for (int i = 1; i <= n; ++i) t->start[static_cast<size_t>(i) + 1] += t->start[static_cast<size_t>(i)];
    t->columns.resize(static_cast<size_t>(t->start[static_cast<size_t>(n) + 1]));
    t->values.resize(t->columns.size());
  }
  run(copy);
  // Set last, so serves() stays false until the copy is complete.
  form_ = form;
  rows_ = n;
}

size_t PackedTriangles::bytes() const {
  size_t b = 0;
  for (const Triangle* t : {&lower_, &upper_})
    b += t->start.size() * sizeof(int64_t) + t->columns.size() * sizeof(int32_t) +
         t->values.size() * sizeof(double) + t->head.size() * sizeof(double);
  // The two state arrays hold one byte an entry, so their sizes are already bytes.
  return b + forward_state_.size() + backward_skip_.size() + position_.size() * sizeof(int32_t);
}
