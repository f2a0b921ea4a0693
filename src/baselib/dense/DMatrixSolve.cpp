// Direct solvers of DMatrix: Gauss-Jordan inversion with full pivoting, Crout LU with implicit
// scaling and its substitution, LU and solve through LAPACK, determinants, Cramer solves of
// small systems and the power iteration for the dominant eigenvalue.
#include "dense/DMatrixSolve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <lapacke.h>

#include "dense/DMatrix.h"
#include "geometry/DPoint.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "dense/MathWork.h"
#include "math/RANTABLE.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Inverts matrices, solves linear systems, and computes determinants and a dominant eigenvalue.
// LUDecompose overwrites the matrix with its factors and fills the pivot list that LUSolve needs
// together with those factors; Solve runs both. LapackLU and LapackSolve form a second pair that
// passes on LAPACK's info code, where 0 is success, while Invert and the Solve functions return 1
// for success and 0 for a singular matrix. The member Solve2 to Solve4 work on the leading block
// by Cramer's rule, the first two through the free functions at the end.
constexpr const char* dimension_error = "MATRIX DIMENSION ERROR";
// A vanishing LU pivot is replaced by this so that the factors stay finite.
constexpr double tiny_pivot = 1e-20;
// Determinants of larger matrices are taken by elimination: the cofactor expansion costs n!.
constexpr int cofactor_limit = 8;

// Only columns 1..n are exchanged; a row pointer is indexed from 1 like the matrix.
void swap_rows(DMatrix& m, int r1, int r2, int n) {
  double* a = m.row(r1);
  double* b = m.row(r2);
  for (int k = 1; k <= n; ++k) std::swap(a[k], b[k]);
}

void require_square(const DMatrix& m) {
  if (m.I != m.J) uncle(dimension_error);
}

// Raises unless the leading n x n block exists.
void require_block(const DMatrix& m, int n) {
  if (m.I < n || m.J < n) uncle(dimension_error);
}

// Determinant by elimination with partial pivoting on a copy.
double elimination_determinant(const DMatrix& a) {
  // The argument stays intact because elimination runs in w. For (0, 2; 3, 4) the row swap makes
  // det = -1, and the pivots 3 and 2 bring it to -6.
  const int n = a.I;
  DMatrix w(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) w(i, j) = a(i, j);
  double det = 1;
  for (int j = 1; j <= n; ++j) {
    int p = j;
    for (int i = j + 1; i <= n; ++i)
      if (std::fabs(w(i, j)) > std::fabs(w(p, j))) p = i;
    // If the largest candidate is 0, the whole rest of the column is 0 and so is the determinant.
    if (w(p, j) == 0) return 0;
    if (p != j) {
      swap_rows(w, p, j, n);
      det = -det;
    }
    det *= w(j, j);
    for (int i = j + 1; i <= n; ++i) {
      const double f = w(i, j) / w(j, j);
      // Column j itself is not cleared, since later steps take their pivots and factors from
      // columns to its right.
      for (int k = j + 1; k <= n; ++k) w(i, k) -= f * w(j, k);
    }
  }
  return det;
}

}  // namespace

// Gauss-Jordan in place: each pass turns one column of the matrix into a column of the inverse, so
// no second matrix is needed. After a return of 0 in the general case the contents may be half
// reduced and are no longer the original matrix.
int DMatrix::Invert(MathWork& work) {
  TRACE_ROUTINE("DMatrix::Invert");
  require_square(*this);
  const int n = I;
  if (n == 1) {
    if ((*this)(1, 1) == 0) return 0;
    (*this)(1, 1) = 1 / (*this)(1, 1);
    return 1;
  }
  LVector& mark = work.pivot_used;
  LVector& rows = work.pivot_rows;
  LVector& cols = work.pivot_columns;
  if (n < 1) return 1;
  if (mark.length != n) mark.resize(n, -1);
  for (int i = 1; i <= n; ++i) mark[i] = 0;
  if (rows.length != n) rows.resize(n, -1);
  if (cols.length != n) cols.resize(n, -1);
  for (int pass = 1; pass <= n; ++pass) {
    // The largest element outside the pivot rows and columns; the last of equal ones wins.
    double big = 0;
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (mark[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (mark[k] == 0) {
          const double a = std::fabs((*this)(j, k));
          // Accepting equality with the initial 0 gives irow and icol valid indices even when the
          // remaining elements are all 0; the pivot test below then returns 0.
          if (a >= big) {
            big = a;
            irow = j;
            icol = k;
          }
        } else if (mark[k] > 1) {
          return 0;
        }
      }
    }
    mark[icol] += 1;
    // Moves the pivot onto the diagonal. The pair of indices is recorded so that the exchange can
    // be undone on the columns at the end.
    if (irow != icol) swap_rows(*this, irow, icol, n);
    rows[pass] = irow;
    cols[pass] = icol;
    if ((*this)(icol, icol) == 0) return 0;
    double* prow = row(icol);
    const double p = 1 / prow[icol];
    // Putting 1 in the pivot's place before scaling leaves 1 / pivot there, which is the inverse's
    // entry; the 0 stored in the other rows works the same way.
    prow[icol] = 1;
    for (int k = 1; k <= n; ++k) prow[k] *= p;
    for (int l = 1; l <= n; ++l) {
      if (l == icol) continue;
      double* lrow = row(l);
      const double d = lrow[icol];
      lrow[icol] = 0;
      for (int k = 1; k <= n; ++k) lrow[k] -= d * prow[k];
    }
  }
  // A row exchange of the matrix is a column exchange of its inverse, undone last to first. For
  // (0, 1; 2, 0) the pivot 2 swaps the rows, the reduction gives (0.5, 0; 0, 1), and swapping the
  // columns back gives (0, 0.5; 1, 0).
  for (int l = n; l >= 1; --l) {
    if (rows[l] == cols[l]) continue;
    for (int k = 1; k <= n; ++k) std::swap((*this)(k, rows[l]), (*this)(k, cols[l]));
  }
  return 1;
}

// Crout factorisation with row exchanges: U lies on and above the diagonal, L below it with an
// implied diagonal of 1. The result is 1 or -1 by the parity of the exchanges, or 0 for a singular
// or empty matrix. vv is scratch for the row scales.
double DMatrix::LUDecompose(DVector& vv, LVector& indx) {
  TRACE_ROUTINE("DMatrix::LUDecompose");
  require_square(*this);
  const int n = I;
  if (n == 0) return 0.0;
  if (indx.length != n) indx.resize(n, n);
  if (vv.length != n) vv.resize(n, n);
  for (int i = 1; i <= n; ++i) {
    const double* r = row(i);
    double big = 0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(r[j]));
    // A row of zeros is reported before the matrix is touched, and indx is then not filled in.
    if (big == 0) return 0.0;
    vv[i] = 1 / big;
  }
  double d = 1.0;
  bool singular = false;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      long double s = 0;
      for (int k = 1; k < i; ++k) s += (*this)(i, k) * (*this)(k, j);
      (*this)(i, j) -= static_cast<double>(s);
    }
    // Pivot: the largest scaled magnitude; the first of equal ones wins.
    double big = 0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      long double s = 0;
      for (int k = 1; k < j; ++k) s += (*this)(i, k) * (*this)(k, j);
      (*this)(i, j) -= static_cast<double>(s);
      // Weighing by the row's largest original element stops a row from winning just by being
      // written in large units. With rows (1, 1000) and (1, 1) the candidates weigh 0.001 and 1,
      // so the second row becomes the pivot.
      const double t = vv[i] * std::fabs((*this)(i, j));
      if (t > big) {
        big = t;
        imax = i;
      }
    }
    if (imax != j) {
      swap_rows(*this, imax, j, n);
      d = -d;
      // The scale of the row moved down goes with it; the pivot row's own scale is not needed
      // again.
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    if ((*this)(j, j) == 0) {
      // The factors are completed with a tiny pivot, but a singular matrix is not reported
      // as factored: its solutions would be huge values standing for a failure.
      (*this)(j, j) = tiny_pivot;
      singular = true;
    }
    if (j < n) {
      const double r = 1 / (*this)(j, j);
      for (int i = j + 1; i <= n; ++i) (*this)(i, j) *= r;
    }
  }
  return singular ? 0.0 : d;
}

DVector& DMatrix::LUSolve(DVector& x, const DVector& b, const LVector& indx) const {
  TRACE_ROUTINE("DMatrix::LUSolve");
  require_square(*this);
  const int n = I;
  if (x.length != n) x.resize(n, -1);
  if (n == 0) return x;
  if (b.length != n || indx.length < n) uncle(dimension_error);
  // The substitution runs in x, so the caller's b is left as it was (x may be b itself).
  if (&x != &b)
    for (int i = 1; i <= n; ++i) x[i] = b[i];
  for (int i = 1; i <= n; ++i) {
    const int p = indx[i];
    // Step i of the decomposition picks its pivot from rows i..n, so a smaller or larger index
    // cannot belong to it.
    if (p < i || p > n) uncle(dimension_error);  // not a pivot list of these factors
    // The row exchanges are replayed one by one during the forward substitution, in the order they
    // were made. L has a unit diagonal, so no division occurs here.
    const double t = x[p];
    x[p] = x[i];
    const double* r = row(i);
    long double s = 0;
    for (int k = 1; k < i; ++k) s += r[k] * x[k];
    x[i] = t - static_cast<double>(s);
  }
  // Back substitution divides by the diagonal of U, starting with the last unknown, which depends
  // on no other.
  x[n] = x[n] / (*this)(n, n);
  for (int i = n - 1; i >= 1; --i) {
    const double* r = row(i);
    long double s = 0;
    for (int k = i + 1; k <= n; ++k) s += r[k] * x[k];
    x[i] = (x[i] - static_cast<double>(s)) / r[i];
  }
  return x;
}

// The matrix is replaced by its factors, so further right-hand sides go to LUSolve with the same
// indx. After a return of 0, x may hold row scales and is no solution.
int DMatrix::Solve(DVector& x, const DVector& b, LVector& indx) {
  TRACE_ROUTINE("DMatrix::Solve");
  if (&x == &b) uncle(dimension_error);  // x is the scale vector of the decomposition
  if (LUDecompose(x, indx) == 0.0) return 0;
  LUSolve(x, b, indx);
  return 1;
}

// Pivots are 1-based row numbers, min(I, J) of them, written from slot 1 on. A positive return
// value i means that the i-th diagonal element of U is exactly 0; a negative one reports a bad
// argument.
int DMatrix::LapackLU(LVector& pivots) {
  TRACE_ROUTINE("DMatrix::LapackLU");
  if (I <= 0 || J <= 0) return 0;
  if (pivots.length < std::min(I, J)) uncle(dimension_error);
  return LAPACKE_dgetrf(LAPACK_ROW_MAJOR, I, J, elements(), J, pivots.data + 1);
}

int DMatrix::LapackSolve(DVector& b, const LVector& pivots, char letter) const {
  TRACE_ROUTINE("DMatrix::LapackSolve");
  if (I <= 0) return 0;
  if (b.length < I || pivots.length < I) uncle(dimension_error);
  return LAPACKE_dgetrs(LAPACK_ROW_MAJOR, letter, I, 1, elements(), J, pivots.data + 1,
                        b.data + 1, 1);
}

// Started with the sign returned by LUDecompose, the product over its factors is the determinant:
// -1 with diagonal 3, 2 gives -6.
double DMatrix::DiagonalProduct(double s) const {
  const int n = std::min(I, J);
  for (int i = 1; i <= n; ++i) s *= (*this)(i, i);
  return s;
}

// Up to n = 3 closed formulas apply; from 4 to 8 the function recurses on minors down to 3x3. At n
// = 8 that already means 8 * 7 * 6 * 5 * 4 = 6720 closed-form evaluations.
double DMatrix::Determinant() const {
  TRACE_ROUTINE("DMatrix::Determinant");
  require_square(*this);
  const int n = I;
  const DMatrix& a = *this;
  if (n == 0) return 1.0;  // the empty product
  if (n == 1) return a(1, 1);
  if (n == 2) return a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  if (n == 3)
    return a(1, 1) * (a(3, 3) * a(2, 2) - a(3, 2) * a(2, 3)) -
           a(1, 2) * (a(3, 3) * a(2, 1) - a(2, 3) * a(3, 1)) +
           a(1, 3) * (a(3, 2) * a(2, 1) - a(3, 1) * a(2, 2));
  if (n > cofactor_limit) return elimination_determinant(a);
  // Expansion along the first column.
  DMatrix minor(n - 1, n - 1, 0);
  double det = 0;
  for (int i = 1; i <= n; ++i) {
    minor.Fill(0);
    // m counts the rows kept, so it falls one behind r once row i has been skipped.
    for (int r = 1, m = 1; r <= n; ++r) {
      if (r == i) continue;
      for (int c = 2; c <= n; ++c) minor(m, c - 1) = a(r, c);
      ++m;
    }
    const double term = a(i, 1) * minor.Determinant();
    det += i % 2 == 1 ? term : -term;
  }
  return det;
}

// ---- Cramer solves of the leading block.

int DMatrix::Solve2(double b1, double b2, double& x1, double& x2) const {
  // The matrix may be larger than the system; rows and columns beyond the block are ignored.
  require_block(*this, 2);
  const DMatrix& a = *this;
  // The :: is required, because the member functions of the same name hide the free one.
  return ::Solve2(a(1, 1), a(1, 2), a(2, 1), a(2, 2), b1, b2, x1, x2);
}

int DMatrix::Solve2(const double* b, double* x) const { return Solve2(b[0], b[1], x[0], x[1]); }

int DMatrix::Solve2(const DVector& b, DVector& x) const {
  if (b.length < 2) uncle(dimension_error);
  // Solving into locals leaves x untouched when the block is singular, and lets x and b be the
  // same vector.
  double x1, x2;
  if (!Solve2(b[1], b[2], x1, x2)) return 0;
  if (x.length < 2) x.resize(2, -1);
  x[1] = x1;
  x[2] = x2;
  return 1;
}

int DMatrix::Solve3(double b1, double b2, double b3, double& x1, double& x2, double& x3) const {
  require_block(*this, 3);
  const DMatrix& a = *this;
  return ::Solve3(a(1, 1), a(1, 2), a(1, 3), a(2, 1), a(2, 2), a(2, 3), a(3, 1), a(3, 2),
                  a(3, 3), b1, b2, b3, x1, x2, x3);
}

int DMatrix::Solve3(const DPoint3& b, DPoint3& x) const {
  // The components of b are passed by value, so x may be b.
  return Solve3(b.x, b.y, b.z, x.x, x.y, x.z);
}

int DMatrix::Solve3(const DVector& b, DVector& x) const {
  if (b.length < 3) uncle(dimension_error);
  double x1, x2, x3;
  if (!Solve3(b[1], b[2], b[3], x1, x2, x3)) return 0;
  if (x.length < 3) x.resize(3, -1);
  x[1] = x1;
  x[2] = x2;
  x[3] = x3;
  return 1;
}

int DMatrix::Solve4(double b1, double b2, double b3, double b4, double& x1, double& x2,
                    double& x3, double& x4) const {
  require_block(*this, 4);
  // A 0-based, row-by-row copy in the layout Det4 expects.
  double m[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[4 * i + j] = (*this)(i + 1, j + 1);
  const double det = Det4(m);
  if (det == 0) return 0;
  const double b[4] = {b1, b2, b3, b4};
  double x[4];
  for (int k = 0; k < 4; ++k) {
    double c[16];
    std::copy(m, m + 16, c);
    // Cramer's rule: column k is replaced by the right-hand side in a fresh copy each time.
    for (int i = 0; i < 4; ++i) c[4 * i + k] = b[i];
    x[k] = Det4(c) / det;
  }
  x1 = x[0];
  x2 = x[1];
  x3 = x[2];
  x4 = x[3];
  return 1;
}

int DMatrix::Solve4(const DVector& b, DVector& x) const {
  if (b.length < 4) uncle(dimension_error);
  double r[4];
  if (!Solve4(b[1], b[2], b[3], b[4], r[0], r[1], r[2], r[3])) return 0;
  if (x.length < 4) x.resize(4, -1);
  for (int i = 0; i < 4; ++i) x[i + 1] = r[i];
  return 1;
}

// Repeated multiplication by the matrix turns x towards the dominant eigenvector, and the estimate
// is the quotient x.Ax / x.x, which carries the eigenvalue's sign. converged may be null; it
// becomes true only when the tolerance test ended the loop.
double DMatrix::power_eigenvalue(DVector& x, DVector& y, RANTABLE& random, double a, double b,
                                   double c, bool* converged) const {
  TRACE_ROUTINE("DMatrix::power_eigenvalue");
  constexpr int max_passes = 101;
  constexpr double degenerate = 1e-300;
  if (converged) *converged = false;
  const int n = I;
  if (x.length != n) x.resize(n, -1);
  if (y.length != n) y.resize(n, -1);
  // With a = 0 the start is b, -b, b, ... and the random source is not consulted.
  for (int i = 1; i <= n; ++i) x[i] = a != 0 ? a * random.ranf() + b : (i % 2 == 1 ? b : -b);
  double previous = 1.0;
  for (int pass = 1;; ++pass) {
    const double g = x.dot(x, 0);
    // A vanishing x or quotient ends the iteration with 0 and converged false, before anything is
    // divided by it.
    if (g < degenerate) return 0;
    Mv(y, x);
    double q = x.dot(y, 0);
    if (std::fabs(q) < degenerate) return 0;
    q /= g;
    const double root = std::sqrt(g);
    // Dividing by the old length keeps x from growing or shrinking geometrically; it does not make
    // x a unit vector.
    for (int i = 1; i <= n; ++i) x[i] = y[i] / root;
    // The change is measured against the current estimate: with c = 0.01, going from 5.00 to 5.04
    // settles, as 0.04 <= 0.0504. The last allowed pass returns its estimate either way.
    const bool settled = !(std::fabs(q - previous) > std::fabs(q) * c);
    if (settled || pass == max_passes) {
      if (converged) *converged = settled;
      return q;
    }
    previous = q;
  }
}

// ---- Free functions on plain numbers.

double Det2(double a, double b, double c, double d) { return a * d - b * c; }

double Det3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
            double a32, double a33) {
  return a11 * (a33 * a22 - a32 * a23) - a12 * (a33 * a21 - a23 * a31) +
         a13 * (a32 * a21 - a31 * a22);
}

double Det4(const double* m) {
  // Expansion along the first row.
  double det = 0;
  for (int k = 0; k < 4; ++k) {
    double s[9];
    int n = 0;
    // Gathers the nine elements outside row 0 and column k, row by row; for k = 1 these are
    // columns 0, 2 and 3.
    for (int i = 1; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (j != k) s[n++] = m[4 * i + j];
    const double term = m[k] * Det3(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    det += k % 2 == 0 ? term : -term;
  }
  return det;
}

// The signed volume spanned by the three vectors: 0 when they are coplanar, and exchanging two of
// them flips the sign.
double TripleProduct(const DPoint3& p, const DPoint3& q, const DPoint3& r) {
  return p.x * (q.y * r.z - q.z * r.y) + p.y * (q.z * r.x - q.x * r.z) +
         p.z * (q.x * r.y - q.y * r.x);
}

// For 2x + y = 5 and x + 3y = 10, det = 5, x = (15 - 10) / 5 = 1 and y = (20 - 5) / 5 = 3. Only an
// exact 0 counts as singular, so a nearly singular system still returns 1.
int Solve2(double a, double b, double c, double d, double e, double f, double& x, double& y) {
  const double det = Det2(a, b, c, d);
  if (det == 0) return 0;
  x = Det2(e, b, f, d) / det;
  y = Det2(a, e, c, f) / det;
  return 1;
}

int Solve3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
           double a32, double a33, double b1, double b2, double b3, double& x1, double& x2,
           double& x3) {
  const double det = Det3(a11, a12, a13, a21, a22, a23, a31, a32, a33);
  if (det == 0) return 0;
  // Each unknown replaces its own column by the right-hand side. The inputs are copies, so writing
  // x1 cannot disturb the later determinants.
  x1 = Det3(b1, a12, a13, b2, a22, a23, b3, a32, a33) / det;
  x2 = Det3(a11, b1, a13, a21, b2, a23, a31, b3, a33) / det;
  x3 = Det3(a11, a12, b1, a21, a22, b2, a31, a32, b3) / det;
  return 1;
}

// These arrays count from 0, unlike the 1-based vectors.
int Solve2Rows(const double* row1, const double* row2, const double* rhs, double* x) {
  return Solve2(row1[0], row1[1], row2[0], row2[1], rhs[0], rhs[1], x[0], x[1]);
}

int Solve3Rows(const DPoint3& row1, const DPoint3& row2, const DPoint3& row3, const DPoint3& rhs,
               DPoint3& x) {
  return Solve3(row1.x, row1.y, row1.z, row2.x, row2.y, row2.z, row3.x, row3.y, row3.z, rhs.x,
                rhs.y, rhs.z, x.x, x.y, x.z);
}
