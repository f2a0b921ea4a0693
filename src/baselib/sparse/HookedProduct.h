// The sparse matrix product with a per-range hook: y = A x over row chunks of a worker team,
// where the caller's hook supplies the column values a chunk reads and takes each row's sum,
// so that an update of x and a reduction over the rows fuse into the product's one pass.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "base/ServiceThreadVector.h"
#include "sparse/ProductRows.h"
#include "sparse/RowGroups.h"
#include "sparse/SparseMatrix.h"
#include "sparse/SparseRows.h"
#include "sparse/WorkSplit.h"
#include "vector/VectorOps.h"

namespace sparse_products {

// Whether a pass over n rows goes to the team: a team of two or more workers and at least
// the sparse matrix's parallel row threshold (waking a team costs more than a short pass).
inline bool use_team(const ServiceThreadVector* team, int n) {
  return vector_ops::threaded(team) && n >= SparseMatrix::parallel_rows();
}

// Runs body(first, last, worker) over 1..n: on the team (worker w of W takes the w-th
// consecutive chunk), or on the caller as one chunk with worker 1. A worker's error is raised
// again in the caller after all have finished.
template <class Body>
void run(ServiceThreadVector* team, int n, const char* label, Body& body) {
  if (!use_team(team, n)) {
    body(1, n, 1);
    return;
  }
  vector_ops::run_ranges(team, n, label, body);
}

// Number of partial-sum slots a pass over n rows fills (slots 1..count).
inline int partial_count(const ServiceThreadVector* team, int n) {
  return use_team(team, n) ? vector_ops::team_size(team) : 1;
}

// The work split of a pass over the rows of the source on the team (WorkSplit::cut with the
// row cost given): true, with split cut, when the source knows its rows' lengths (the
// in-order copy's offsets) and the equal row counts would leave the chunks unbalanced.
template <class Rows>
bool cut_by_work(const ServiceThreadVector* team, const Rows& rows, int n, WorkSplit& split,
                 int64_t row_cost = WorkSplit::default_row_cost) {
  if constexpr (requires { rows.starts; }) {
    if (use_team(team, n)) return split.cut(rows.starts, n, vector_ops::team_size(team), row_cost);
  }
  return false;
}

// Runs body(first, last, chunk) over rows 1..n of the source as run does, the chunks cut by
// the rows' work where cut_by_work cuts them (chunk c of the split as chunk c), else by count.
template <class Rows, class Body>
void run_rows(ServiceThreadVector* team, const Rows& rows, int n, const char* label, Body& body,
              int64_t row_cost = WorkSplit::default_row_cost) {
  WorkSplit split;
  if (!cut_by_work(team, rows, n, split, row_cost)) {
    run(team, n, label, body);
    return;
  }
  auto by_work = [&](int, int, int chunk) { body(split.first(chunk), split.last(chunk), chunk); };
  vector_ops::run_ranges(team, n, label, by_work);
}

// The rows of A times the vector that the hook presents, chunk by chunk (run_rows' chunks):
//   hook.range(first, last, worker)  once per chunk before its rows, returning the chunk's
//                                    accessor R;
//   R.x(j)                           column j's value as the chunk's rows read it;
//   R.row(i, s)                      row i's sum of a_ij x_j in extended precision, rows in
//                                    ascending order;
//   R.done()                         after the chunk's last row.
// A hook whose chunks first prepare their own rows of x (an update the product absorbs)
// also offers
//   R.window(low, high)              before a few rows i..i+g, with low..high spanning their
//                                    columns and i..i+g: prepares the chunk's own rows up to
//                                    high (so that R.x and R.row may read them) and returns an
//                                    array that holds x(j) at every column of low..high, or
//                                    null when R.x must be asked column by column.
// The chunk then prepares its rows a window at a time just ahead of the rows that read them,
// while they are still in cache, instead of in a pass of its own before them. The sums are the
// same either way. Every stored column must lie within x's storage as the hook presents it.
template <class Range>
concept WindowedRange = requires(Range& r, int j) {
  { r.window(j, j) } -> std::convertible_to<const double*>;
};

// Rows first..last of the source times the vector the hook presents: the part of
// hooked_product that one chunk runs, for passes that run it inside a service of their own.
// The rows are summed in groups (row_groups: each row its own chain over its own terms in
// their order, so the sums are bitwise those of one row at a time), a windowed range asked
// once per group for a window spanning the group's columns and rows; the chains of a group
// overlap where one row's chain would wait on every addition.
template <class Rows, class Hook>
void hooked_rows(const Rows& rows, const Hook& hook, int first, int last, int worker) {
  auto range = hook.range(first, last, worker);
  constexpr int group = row_groups::group_rows;
  row_groups::Span r[row_groups::max_group_rows] = {};
  for (int i = first; i <= last; i += group) {
    const int count = std::min(group, last - i + 1);
    int low = i, high = i + count - 1;
    for (int g = 0; g < count; ++g) {
      rows.prefetch(i + g, last);
      r[g] = product_rows::span(rows, i + g);
      if (r[g].n > 0) {
        low = std::min(low, static_cast<int>(r[g].k[0]));
        high = std::max(high, static_cast<int>(r[g].k[r[g].n - 1]));
      }
    }
    auto emit = [&](int g, long double s) { range.row(i + g, s); };
    if constexpr (WindowedRange<decltype(range)>) {
      if (const double* x = range.window(low, high)) {
        row_groups::sums(r, count, row_groups::Dense{x}, emit);
        continue;
      }
    }
    row_groups::sums(r, count, [&](int32_t j) { return range.x(j); }, emit);
  }
  range.done();
}

template <class Hook>
void hooked_product(const SparseMatrix& A, const Hook& hook, ServiceThreadVector* team,
                    const char* label) {
  const int n = A.nrows();
  product_rows::visit(A, [&](const auto& rows) {
    auto body = [&](int first, int last, int worker) {
      hooked_rows(rows, hook, first, last, worker);
    };
    run_rows(team, rows, n, label, body);
  });
}

}  // namespace sparse_products
