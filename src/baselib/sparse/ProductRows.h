// The two forms in which the row products read a matrix's rows: the row table (a header per
// row, each row's arrays where the row allocated them) and the in-order copy's offsets into
// its two contiguous arrays, which a product streams without reading a header per row. Both
// give each row's pairs at positions 1..length of its key and value pointers, so a kernel
// written once over a row source computes bitwise the same sums in either form.
#pragma once

#include <cstdint>

#include "sparse/OrderedRows.h"
#include "sparse/RowGroups.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "vector/LDVector.h"

namespace product_rows {

// Rows read through their headers.
struct TableRows {
  const LDVector* rows;

  int length(int i) const { return rows[i].length; }
  const int32_t* keys(int i) const { return rows[i].keys; }
  const double* values(int i) const { return rows[i].values; }
  // The arrays of a row further on, one dependent load away, are fetched ahead.
  void prefetch(int i, int last) const { sparse_rows::prefetch_row(rows, i, last); }
};

// Rows read through the in-order copy's offsets; the arrays stream in order, so the hardware
// fetches them ahead without help.
struct CompactRows {
  const int32_t* starts;
  const int32_t* key_array;
  const double* value_array;

  int length(int i) const { return static_cast<int>(starts[i + 1] - starts[i]); }
  const int32_t* keys(int i) const { return key_array + starts[i]; }
  const double* values(int i) const { return value_array + starts[i]; }
  void prefetch(int, int) const {}
};

// Calls f with the row source the products of A read now: the in-order copy while a scope
// serves it, else the row table.
template <class F>
void visit(const SparseMatrix& A, F&& f) {
  if (const OrderedRows* copy = A.ordered_copy()) {
    f(CompactRows{copy->starts(), copy->keys(), copy->values()});
    return;
  }
  f(TableRows{&A.row(0)});
}

// Row i of the source times a dense vector, each product formed and summed in extended
// precision in the order of the pairs (sparse_rows::dot_dense in either form).
template <class Rows>
long double dot_dense(const Rows& rows, int i, const double* x) {
  const int n = rows.length(i);
  const int32_t* k = rows.keys(i);
  const double* v = rows.values(i);
  long double s = 0;
  for (int p = 1; p <= n; ++p) s += static_cast<long double>(v[p]) * x[k[p]];
  return s;
}

// Row i's terms as the grouped sums read them.
template <class Rows>
row_groups::Span span(const Rows& rows, int i) {
  return row_groups::Span{rows.keys(i) + 1, rows.values(i) + 1, rows.length(i)};
}

// Rows first..last of the source times a dense vector, emit(i, s) taking row i's sum in
// ascending row order: bitwise dot_dense row by row, the rows summed in groups.
template <class Rows, class Emit>
void each_dot(const Rows& rows, int first, int last, const double* x, const Emit& emit) {
  row_groups::each_sum(
      first, last,
      [&](int64_t i) {
        const int row = static_cast<int>(i);
        rows.prefetch(row, last);
        return span(rows, row);
      },
      row_groups::Dense{x}, [&](int64_t i, long double s) { emit(static_cast<int>(i), s); });
}

}  // namespace product_rows
