// Dense double matrix: element Jacobians, coupling blocks, preconditioner blocks and
// eigenvector sets. Inner products are summed in extended precision and rounded once.
#pragma once

#include <cmath>

#include "dense/FloatMatrix.h"

class DMatrix;
class DVector;
class LVector;
class RANTABLE;
struct DPoint3;
struct MathWork;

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

  // The largest element of row i among columns i .. J that exceeds 0, and its column in
  // column; 0 and column i when none does.
  double row_max(int i, int& column) const;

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

  // ---- Direct solvers (DMatrixSolve.cpp). The square routines take the order from I and
  // refuse a matrix that is not square ("MATRIX DIMENSION ERROR"); none raises on a singular
  // matrix: they return 0.

  // Gauss-Jordan inversion in place with full pivoting; the pivot lists come from work.
  // 1, or 0 when singular (the matrix is then left part-way through the elimination).
  int Invert(MathWork& work);
  // Crout LU factors in place with implicit row scaling and partial pivoting (vv receives the
  // row scales, indx the pivot rows). Returns the parity +1.0 or -1.0 of the interchanges, or
  // 0.0 when the matrix is empty, has an all-zero row (matrix unchanged) or is singular (an
  // exactly zero pivot, completed as 1e-20 in the factors).
  double LUDecompose(DVector& vv, LVector& indx);
  // Solves with the factors of LUDecompose into x (resized to I); b is not changed and may
  // be x itself. Returns x.
  DVector& LUSolve(DVector& x, const DVector& b, const LVector& indx) const;
  // LUDecompose with x as the scale vector, then LUSolve into x; 0 when the decomposition
  // failed, else 1. x must not be b.
  int Solve(DVector& x, const DVector& b, LVector& indx);
  // LU factors in place by LAPACK's dgetrf (I x J, row-major); pivots must hold min(I, J)
  // entries. Returns LAPACK's info code (k > 0: U(k, k) is exactly zero).
  int LapackLU(LVector& pivots);
  // Solves with the LapackLU factors in place of b by dgetrs; letter 'N' or 'T' goes to
  // LAPACK unchanged. Returns LAPACK's info code.
  int LapackSolve(DVector& b, const LVector& pivots, char letter) const;
  // s times the diagonal elements.
  double DiagonalProduct(double s) const;
  // Determinant: closed forms to 3x3, cofactor expansion along the first column to 8x8,
  // elimination with partial pivoting above; 1 for the empty matrix.
  double Determinant() const;
  // Cramer solves of A x = b with A the leading 2x2, 3x3 or 4x4 block (which must exist).
  // 1, or 0 with the outputs untouched when its determinant is exactly 0. The array form
  // reads b[0], b[1]; the vector forms read b[1..n] and grow x to n when shorter.
  int Solve2(double b1, double b2, double& x1, double& x2) const;
  int Solve2(const double* b, double* x) const;
  int Solve2(const DVector& b, DVector& x) const;
  int Solve3(double b1, double b2, double b3, double& x1, double& x2, double& x3) const;
  int Solve3(const DPoint3& b, DPoint3& x) const;
  int Solve3(const DVector& b, DVector& x) const;
  int Solve4(double b1, double b2, double b3, double b4, double& x1, double& x2, double& x3,
             double& x4) const;
  int Solve4(const DVector& b, DVector& x) const;
  // Power iteration with a Rayleigh quotient from x = a r + b (r uniform from random), or
  // x = (b, -b, b, ...) when a = 0, until successive quotients agree to c relative, at most
  // 101 passes. Returns the last quotient, 0 when degenerate; converged (when given) tells
  // whether the tolerance was met.
  double power_eigenvalue(DVector& x, DVector& y, RANTABLE& random, double a, double b,
                            double c, bool* converged = nullptr) const;

  // ---- Symmetric eigen routines (DMatrixEigen.cpp).

  // Cyclic Jacobi on this symmetric matrix (its upper triangle is destroyed): eigenvalues in
  // d (unsorted), eigenvectors in the columns of v. Returns the number of rotations;
  // "Convergence Failure." after 50 sweeps.
  int Jacobi(DVector& d, DMatrix& v, MathWork& work);
  // this = V diag(|lambda|^(-1/2^k)) V^T of the symmetric A (this may be A). 1, or 0 when an
  // eigenvalue is 0.
  int InverseRoot(const DMatrix& A, int k, MathWork& work);
  // this = the packed Cholesky factor of B (or of -B when negate): L below the diagonal,
  // 1/L(i, i) on it, L^T above. 1 when definite; else 0, the factor completed with |s|.
  int Cholesky(const DMatrix& B, bool negate);
  // y = L^-1 b and x = L^-T y with this packed factor; the vectors hold I elements.
  void CholeskyForward(DVector& y, const DVector& b) const;
  void CholeskyBackward(DVector& x, const DVector& y) const;
  // Householder reduction of this symmetric matrix: diagonal d, sub-diagonal e[2..n]; this
  // becomes the orthogonal Q with Q^T A Q tridiagonal.
  void Tridiagonalize(DVector& d, DVector& e);
  // Implicit QL with shifts on the tridiagonal (d, e): eigenvalues into d, rotations into
  // the columns of this matrix. 1, or 0 when an eigenvalue needs more than 30 iterations.
  int TridiagonalQL(DVector& d, DVector& e);
  // Sorts d ascending by absolute value, moving the columns of this matrix along.
  void SortEigen(DVector& d);
  // Sorts complex eigenvalues (re, im) ascending by modulus with the columns of vectors.
  static void SortByModulus(DMatrix& vectors, DVector& re, DVector& im);
  // this = unit eigenvectors of A x = lambda B x for symmetric A and definite B, eigenvalues
  // sorted by absolute value. 1, or 0 when B is not definite or QL fails; "Dimension Error"
  // when B's shape differs from A's.
  int GeneralizedEigen(DVector& lambda, const DMatrix& A, const DMatrix& B);

private:
  // first + 1 .. first + n must lie in 1..size.
  void check_span(int first, int n, int size) const;
  void check_fits(const DMatrix& B, int r0, int c0) const;
};

extern template class MatrixHeader<DMatrixTraits>;
extern template class FloatMatrix<DMatrixTraits>;
