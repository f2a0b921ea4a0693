// A record of a sparse matrix's pattern and values, kept to tell whether the matrix is still
// what it was: the Krylov solver keeps a built preconditioner and a symmetry result while the
// matrix it solves stays equal, bit for bit, to the one they were made from.
#pragma once

#include <cstdint>
#include <vector>

class ServiceThreadVector;
class SparseMatrix;

// Per row its length and two 64-bit fingerprints of its columns and value bits (20 bytes a
// row, nothing a stored pair: a copy of the pairs would cost as much memory as the matrix).
// Each fingerprint is a polynomial over the row's 32-bit columns and 64-bit value words with
// an odd multiplier, modulo 2^64, so a change of one word always changes both; several
// changed words in one row go unseen only when both independent fingerprints collide (a
// chance near 2^-128). Taking and comparing each make one pass over the rows, on the team
// when one is given and the matrix is large enough for the team's passes. Values compare by
// their bits: 0.0 and -0.0 differ, and a NaN equals the same NaN.
class MatrixSnapshot {
public:
  // Records A's rows 1..nrows (storage kept from an earlier record is reused).
  void take(const SparseMatrix& A, ServiceThreadVector* team);
  // True when a record is held and A has its row count, and in every row its length and the
  // fingerprints of its columns and value bits.
  bool matches(const SparseMatrix& A, ServiceThreadVector* team) const;
  // Forgets the record and frees its storage.
  void release();

  bool held() const { return held_; }
  // Bytes of the record's storage (capacity).
  int64_t bytes() const;

private:
  struct RowPrint {
    uint64_t a = 0, b = 0;
    bool operator==(const RowPrint&) const = default;
  };
  // The two fingerprints of row i of A.
  static RowPrint print_row(const SparseMatrix& A, int i);

  bool held_ = false;
  int rows_ = 0;
  std::vector<int32_t> lengths_;  // rows_ + 1 entries: row i's length at i (entry 0 unused)
  std::vector<RowPrint> prints_;  // the same rows' fingerprints
};
