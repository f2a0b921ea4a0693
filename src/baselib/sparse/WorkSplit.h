// The chunks of a team pass over a matrix's rows cut by the rows' work instead of their count.
// A team service hands chunk c of C the c-th run of n/C + 1 rows; when the rows carry unequal
// work (a mesh numbered vertices first: rows of about 19 pairs, then rows of about 9), the
// chunks of the dense rows take far longer and the others wait for them. A work split gives
// chunk c the rows whose work (pairs plus a fixed cost per row) falls in the c-th equal part
// of the total, so a row pass (a product and what it fuses) takes about the same time on every
// thread. The cut depends only on the pattern and the chunk count: for a fixed team size it
// is the same in every pass, so sums kept per chunk are deterministic.
#pragma once

#include <cstdint>

#include "vector/VectorOps.h"

class WorkSplit {
public:
  // A row's fixed work in units of one stored pair: the vectors a product reads and writes
  // per row (its result, its offsets, and the entries a fused pass prepares), about three
  // pairs' bytes.
  static constexpr int64_t default_row_cost = 3;
  // The equal row counts serve while their heaviest chunk's work is within this fraction of
  // the mean chunk's: the boundary rows of a mesh in any numbering differ by less, and the
  // row split then keeps every pass's sums as they were.
  static constexpr double tolerance = 1.0 / 32;

  // Cuts rows 1..n into chunks (1..vector_ops::partial_slots - 1) by work, row i holding
  // starts[i + 1] - starts[i] pairs (entries 1..n + 1 read). False, with the split left as the
  // equal row counts, while the switch is off, for fewer than two chunks, or while the equal
  // row counts are balanced within tolerance.
  bool cut(const int32_t* starts, int n, int chunks, int64_t row_cost = default_row_cost);
  // The rows of chunk c (1..chunks), first > last for an empty one.
  int first(int c) const { return bound_[c - 1] + 1; }
  int last(int c) const { return bound_[c]; }
  int chunks() const { return chunks_; }
  // Whether the last cut split by work.
  bool by_work() const { return by_work_; }

  // Whether the row passes that can split by work do (on at start). Off, every pass splits
  // equal row counts; the rows' results are the same either way, the sums kept per chunk are
  // grouped differently. For comparing the two. Returns the old setting.
  static bool enabled();
  static bool set_enabled(bool on);

private:
  int chunks_ = 0;
  bool by_work_ = false;
  // Chunk c holds rows bound_[c-1]+1 .. bound_[c].
  int bound_[vector_ops::partial_slots] = {};
};
