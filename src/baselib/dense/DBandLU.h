// Band LU with partial pivoting: the factors of a band matrix with row interchanges, for the
// band preconditioner of the sparse solvers and any band system that is not diagonally dominant.
#pragma once

#include "dense/DBandMatrix.h"
#include "vector/LVector.h"

class DVector;

// After factor, the band storage holds U: row k starts with U(k, k) at position 1 and holds
// U(k, k .. k + width - 1) (the upper band widens by lower through the interchanges); `al`
// row k holds the multipliers of the rows below k, and indx[k] the row exchanged with k.
// This layout differs from the plain band layout, so only forward, back and solve read a
// factored matrix.
class DBandLU : public DBandMatrix {
public:
  DMatrix al;    // n x lower elimination multipliers
  LVector indx;  // n pivot rows

  DBandLU() = default;
  DBandLU(int n, int lower, int upper) : DBandMatrix(n, lower, upper) {}

  // In-place factorisation with partial pivoting; returns +1 or -1, the sign of the row
  // permutation (+1 for an empty matrix). Never fails: a zero pivot becomes 1e-20 and is
  // counted in zero_pivots().
  int factor();
  // x = b (copied unless x is b), then the row interchanges and L^-1. b's length must be n,
  // else "SIZE MISMATCH"; a matrix not factored at this shape raises "DBandLU not factored".
  void forward(DVector& x, const DVector& b) const;
  // y = U^-1 x; y is resized to n unless it is x. x's length must be n, else "SIZE MISMATCH".
  void back(DVector& y, const DVector& x) const;
  // x = A^-1 b: forward (x, b), then back (x, x).
  void solve(DVector& x, const DVector& b) const;
  // Widths 0; the band storage, `al` and `indx` released.
  void Release();
  // Pivots the last factor found exactly zero (and replaced by 1e-20): non-zero means the
  // matrix is singular and the factors hold a stand-in.
  int zero_pivots() const { return zero_pivots_; }

private:
  void check_factored() const;

  int zero_pivots_ = 0;
};
