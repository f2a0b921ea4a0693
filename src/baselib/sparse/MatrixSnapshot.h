// A copy of a sparse matrix's pattern and values, kept to tell exactly whether the matrix is
// still what it was: the Krylov solver keeps a built preconditioner and a symmetry result
// while the matrix it solves stays equal, bit for bit, to the one they were made from.
#pragma once

#include <cstdint>
#include <vector>

#include "sparse/UninitAllocator.h"

class ServiceThreadVector;
class SparseMatrix;

// Rows 1..nrows as contiguous arrays (12 bytes a stored pair, 8 a row). Taking and comparing
// each make one pass over the rows, on the team when one is given and the matrix is large
// enough for the team's passes. Values compare by their bits: 0.0 and -0.0 differ, and a NaN
// equals the same NaN.
class MatrixSnapshot {
public:
  // Copies A's rows 1..nrows (storage kept from an earlier copy is reused).
  void take(const SparseMatrix& A, ServiceThreadVector* team);
  // True when a copy is held and A has its row count, and in every row its columns and the
  // bits of its values.
  bool matches(const SparseMatrix& A, ServiceThreadVector* team) const;
  // Forgets the copy and frees its storage.
  void release();

  bool held() const { return held_; }
  // Bytes of the copy's storage (capacity).
  int64_t bytes() const;

private:
  bool held_ = false;
  int rows_ = 0;
  std::vector<int64_t> start_;  // rows_ + 1 offsets: row i is [start_[i-1], start_[i])
  // Sized unset: the copy on the team writes every pair.
  UninitVector<int32_t> columns_;
  UninitVector<double> values_;
};
