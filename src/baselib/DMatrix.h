// Dense double matrix: element Jacobians, coupling blocks, preconditioner blocks and
// eigenvector sets. Inner products are summed in extended precision and rounded once.
#pragma once

#include <cmath>

#include "FloatMatrix.h"

class DMatrix;

struct DMatrixTraits {
  using Element = double;
  using Family = DMatrix;
  using Accumulator = long double;
  MATRIX_FAMILY_TEXTS(DMatrix)
  // " %s" with the element by format_significant at digits, untrimmed (digits + 1 characters).
  static void print_element(FILE* file, const double& x, int digits, BString& scratch);
  static long double widen(double x) { return x; }
  // The product is formed in double, then widened: only the sum is extended.
  static long double product(double a, double b) { return static_cast<long double>(a * b); }
  static double narrow(long double s) { return static_cast<double>(s); }
  static double multiply(double a, double b) { return a * b; }
  static double divide(double a, double b) { return a / b; }
};

class DMatrix : public FloatMatrix<DMatrixTraits> {
public:
  DMatrix() = default;
  DMatrix(int rows, int columns, int capacity = 0) : FloatMatrix(rows, columns, capacity) {}

  // Every element in rows 1..I replaced by its absolute value.
  void Abs();
  // Square only: (i, j) and (j, i) both become ((i, j) + (j, i)) * 0.5.
  void Symmetrize();
  // Writes A B into this matrix's existing storage (no resize), summed in double. This must
  // already be A.I x B.J and must be neither operand.
  DMatrix& ProductInto(const DMatrix& A, const DMatrix& B);
  // Σ (a, k)² for k = 1..n in double; n <= 0 means the whole row.
  double RowNormSq(int a, int n) const;
  // Σ (a, c + k) v[o + k] for k = 1..n, in extended precision; 0 for n <= 0.
  template <class Vector>
  double RowDot(int a, int c, const Vector& v, int o, int n) const {
    if (n <= 0) return 0.0;
    check_row(a);
    check_span(c, n, J);
    check_span(o, n, v.length);
    long double s = 0;
    const double* r = row(a) + c;
    for (int k = 1; k <= n; ++k) s += DMatrixTraits::product(r[k], v[o + k]);
    return static_cast<double>(s);
  }
  // (r0 + i - 1, c0 + j - 1) = B(i, j) for all of B; "Submatrix overrun" when B does not fit.
  void PutSubmatrix(const DMatrix& B, int r0, int c0);
  // (r0 + i - 1, c0 + j - 1) += B(i, j) for all of B; "Submatrix overrun" when B does not fit.
  void AddSubmatrix(const DMatrix& B, int r0, int c0);

private:
  // first + 1 .. first + n must lie in 1..size.
  void check_span(int first, int n, int size) const;
  void check_fits(const DMatrix& B, int r0, int c0) const;
};

extern template class MatrixHeader<DMatrixTraits>;
extern template class FloatMatrix<DMatrixTraits>;
