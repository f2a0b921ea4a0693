// Test helper: lays a square matrix built pair by pair out again as assembly lays a system
// (the pattern by build_node_pattern, one equation per node, rows allocated in row order),
// so that tests and benchmarks see the memory layout the engine's solves see.
#pragma once

#include "dense/NMatrix.h"
#include "sparse/SparseMatrix.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

namespace assembled_layout {

// A becomes grown's rows, bitwise, laid out in row order; grown is emptied.
inline void lay_out(SparseMatrix& A, SparseMatrix& grown) {
  const int n = grown.nrows();
  LVector2 equations;
  equations.Resize(1, 1);
  equations[1].resize(n, -1);
  NVector sizes;
  NVector per_node(n);
  per_node.fill(1);
  NMatrix slots(n, 1);
  slots.Fill(1);
  LVector order;
  A.build_node_pattern(equations, sizes, grown, order, slots, per_node, 0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& g = grown.row(i);
    LDVector& r = A.edit_row(i);
    for (int p = 1; p <= r.length; ++p) r.values[p] = g.values[p];
  }
  grown.release();
}

}  // namespace assembled_layout
