// Band matrix: a square matrix whose non-zeros lie within `lower` diagonals below and `upper`
// above the main one, stored one row per matrix row; with a Crout factorisation without pivoting.
#pragma once

#include <cstdint>

#include "dense/DMatrix.h"

class DVector;

namespace band_matrix {
// Raised when a right-hand side or operand does not have the matrix's order; keep the one
// text for the band and column matrices.
constexpr const char* size_mismatch = "SIZE MISMATCH";
constexpr const char* unsymmetric_transpose = "transpose unsymmetric band matrix";
// Throws RTException (size_mismatch, 1) without the "UNCLE" log line.
[[noreturn]] void throw_size_mismatch();
}  // namespace band_matrix

// Stored position k (1 .. width) of row i holds matrix element (i, i - lower + k - 1), so the
// diagonal sits at position lower + 1. Positions whose column falls outside 1 .. n are never
// read by the operations here; Create and set_identity leave them zero.
//
// The storage is the DMatrix base: I = n rows of J = width positions. Copy and the shape
// operations of this class keep the widths in step with that storage.
class DBandMatrix : public DMatrix {
public:
  uint16_t lower = 0;
  uint16_t upper = 0;
  uint16_t width = 0;  // lower + upper + 1, or 0 when released

  DBandMatrix() = default;
  DBandMatrix(int n, int lower, int upper) { Create(n, lower, upper); }

  // Sets the widths (upper < 0 means upper = lower) and creates zeroed storage n x width.
  // Negative orders or widths whose total exceeds 65535 raise "Illegal DBandMatrix Shape ...".
  void Create(int n, int lower, int upper);
  // Sets the widths and resizes the storage when its shape differs; stored positions keep
  // their (row, position) place, so the caller sets the contents afresh.
  void Resize(int n, int lower, int upper);
  // Takes the other's widths and resizes to its n x width.
  void resize_like(const DBandMatrix& other);
  // Widths 0 and the storage released.
  void Release();
  // This matrix becomes a copy of other: widths, shape and stored elements.
  DBandMatrix& Copy(const DBandMatrix& other);

  // Order n of the matrix.
  int order() const { return I; }
  // True when matrix element (i, j) lies inside the matrix and within the band.
  bool in_band(int i, int j) const {
    return i >= 1 && i <= I && j >= 1 && j <= I && j - i <= upper && i - j <= lower;
  }
  // Matrix element (i, j), which must lie within the band (unchecked).
  double& element(int i, int j) { return (*this)(i, j - i + lower + 1); }
  double element(int i, int j) const { return (*this)(i, j - i + lower + 1); }

  // y = A x, summed in extended precision; y is resized to n. x's length must be n, else
  // "SIZE MISMATCH" through uncle. y may be x.
  void multiply(const DVector& x, DVector& y) const;
  // Every stored element 0, the diagonal 1.
  void set_identity();
  // This matrix becomes the transpose of other, which must have lower = upper (else
  // "transpose unsymmetric band matrix" through uncle); other may be this matrix.
  void transpose(const DBandMatrix& other);

  // In-place Crout factorisation without pivoting: L (with its diagonal) below, unit upper U
  // above the diagonal. 1 when done; 0 for an empty matrix, and 0 when a diagonal of L comes
  // out exactly zero (the factorisation stops there and the factors are unusable).
  int crout_factor();
  // y = A^-1 b from the factors of crout_factor. b's length must be n, else "SIZE MISMATCH";
  // y is resized to n (capacity n) when its length differs or its capacity is smaller. y may
  // be b.
  void crout_solve(DVector& y, const DVector& b) const;

  // The same factorisation and solve under the names the spline fits use.
  int LUDecompose() { return crout_factor(); }
  DVector& LUSolve(DVector& x, const DVector& b) const {
    crout_solve(x, b);
    return x;
  }

protected:
  // Sets the three widths after checking them against n.
  void set_widths(int n, int lower, int upper);
};
