// A record of a sparse matrix's pattern and values, kept to tell whether the matrix is still
// what it was: the Krylov solver keeps a built preconditioner and a symmetry result while the
// matrix it solves stays equal, bit for bit, to the one they were made from.
#pragma once

#include <cstdint>
#include <vector>

class ServiceThreadVector;
class SparseMatrix;

// Per row its length and two 64-bit fingerprints of its columns and value bits (20 bytes a
// row, nothing a stored pair: a copy of the pairs would cost as much memory as the matrix),
// and for the pattern alone two sums over the rows of fingerprints of their columns.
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
  // True when a record is held and A has its row count, every row its length, and the
  // columns' fingerprint sums are the record's: A's pattern is the recorded one whatever
  // its values (a change of columns goes unseen only when both sums collide).
  bool pattern_matches(const SparseMatrix& A, ServiceThreadVector* team) const;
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
  // The two fingerprints of row i's columns alone.
  static RowPrint print_columns(const SparseMatrix& A, int i);
  // The sums of print_columns over A's rows (modulo 2^64: the same in any chunk order), and
  // whether every row's length is the record's (all true when lengths is false).
  static RowPrint pattern_sums(const SparseMatrix& A, ServiceThreadVector* team, const std::vector<int32_t>* lengths,
                               bool& lengths_match);

  bool held_ = false;
  int rows_ = 0;
  std::vector<int32_t> lengths_;  // rows_ + 1 entries: row i's length at i (entry 0 unused)
  std::vector<RowPrint> prints_;  // the same rows' fingerprints
  RowPrint pattern_;              // the columns' fingerprint sums
};
