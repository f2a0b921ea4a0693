// Symmetric eigen routines of DMatrix: cyclic Jacobi, the inverse root built on it, the packed
// Cholesky factor with its triangular solves, Householder tridiagonalisation, implicit QL,
// eigenvalue sorts and the generalized symmetric problem A x = lambda B x.
#include <cmath>
#include <utility>

#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "dense/MathWork.h"
#include "base/RTException.h"
#include "base/TraceGuard.h"

namespace {

// Computes eigenvalues and eigenvectors of symmetric matrices by two routes and builds further
// results on them. Jacobi rotates the off-diagonal part away and serves InverseRoot, with both
// working in buffers of the MathWork passed in. GeneralizedEigen chains the rest: Cholesky of B,
// CholeskyForward passes that reach an ordinary symmetric problem, Tridiagonalize, TridiagonalQL,
// SortEigen, and CholeskyBackward to map the vectors back. That order is fixed, because each stage
// leaves in the matrix what the next one reads. Matrix and vector indices start at 1, and a
// dimension mismatch raises through uncle.
constexpr const char* dimension_error = "MATRIX DIMENSION ERROR";
// Running out of sweeps raises, whereas running out of QL iterations makes TridiagonalQL return 0.
constexpr int max_sweeps = 50;
// Counted per eigenvalue: the counter restarts for each l.
constexpr int max_ql_iterations = 30;

// The Jacobi rotation of one pair: (x, y) -> (x - s (y + x tau), y + s (x - y tau)).
inline void rotate(double& x, double& y, double s, double tau) {
  // Both old values are saved first, since the update of y needs x as it was before its own
  // update.
  const double g = x, h = y;
  x = g - s * (h + g * tau);
  y = h + s * (g - h * tau);
}

void swap_columns(DMatrix& m, int a, int b) {
  for (int k = 1; k <= m.I; ++k) std::swap(m(k, a), m(k, b));
}

}  // namespace

// The eigenvalues land unsorted in d, the matching eigenvectors in the columns of v, and the
// result is the number of rotations. Only the diagonal and the upper triangle are read; the upper
// triangle is destroyed, while the diagonal and the lower triangle keep their old values.
int DMatrix::Jacobi(DVector& d, DMatrix& v, MathWork& work) {
  TRACE_ROUTINE("DMatrix::Jacobi");
  const int n = I;
  if (n == 0) return 0;
  if (J != n) uncle(dimension_error);
  DVector& b = work.jacobi_diagonal;
  DVector& z = work.jacobi_increments;
  if (b.length != n) b.resize(n, -1);
  if (z.length != n) z.resize(n, -1);
  if (d.length != n) d.resize(n, -1);
  if (v.I != n) v.Resize(n, n, 0);
  v.SetDiagonal(0, 1);
  DMatrix& a = *this;
  for (int p = 1; p <= n; ++p) {
    // b keeps the diagonal as of the start of a sweep and z sums the changes made during it, while
    // d is the running value the rotations use.
    b[p] = d[p] = a(p, p);
    z[p] = 0;
  }
  int rotations = 0;
  if (n == 1) return 0;
  for (int sweep = 1; sweep <= max_sweeps; ++sweep) {
    long double sm = 0;
    for (int p = 1; p < n; ++p)
      for (int q = p + 1; q <= n; ++q) sm += std::fabs(a(p, q));
    // The sum can reach exactly 0 because rotated and negligible elements are set to 0 outright.
    if (sm == 0) return rotations;
    // The first three sweeps skip small elements so that work goes to the large ones. With n = 2
    // and a single off-diagonal 1 the threshold is 0.2 * 1 / 4 = 0.05. Later it is 0, and the
    // strict comparison below still skips zero elements, which keeps a(p, q) out of the
    // denominator when it is 0.
    const double tresh =
        sweep < 4 ? static_cast<double>(0.2L * sm / (static_cast<long long>(n) * n)) : 0.0;
    for (int p = 1; p < n; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double g = 100 * std::fabs(a(p, q));
        // After four sweeps an element so small that even 100 times its size leaves both diagonal
        // values unchanged in double precision is dropped without a rotation.
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
            std::fabs(d[q]) + g == std::fabs(d[q])) {
          a(p, q) = 0;
        } else if (std::fabs(a(p, q)) > tresh) {
          double h = d[q] - d[p];
          double t;
          // When the diagonal gap dwarfs the element, t = a / h is accurate enough and avoids
          // squaring a huge theta.
          if (std::fabs(h) + g == std::fabs(h)) {
            t = a(p, q) / h;
          } else {
            const double theta = 0.5 * h / a(p, q);
            // This is the smaller root of t * t + 2 * theta * t - 1 = 0, so |t| <= 1 and the angle
            // stays within 45 degrees. For the matrix (2, 1; 1, 2), theta = 0 gives t = 1, and the
            // diagonal becomes 2 - 1 = 1 and 2 + 1 = 3.
            t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
            if (theta < 0) t = -t;
          }
          const double c = 1 / std::sqrt(t * t + 1);
          const double s = t * c;
          const double tau = s / (1 + c);
          h = t * a(p, q);
          z[p] -= h;
          z[q] += h;
          d[p] -= h;
          d[q] += h;
          a(p, q) = 0;
          // The three loops cover the indices before p, between p and q, and after q, choosing
          // subscripts so that each access stays in the upper triangle.
          for (int j = 1; j < p; ++j) rotate(a(j, p), a(j, q), s, tau);
          for (int j = p + 1; j < q; ++j) rotate(a(p, j), a(j, q), s, tau);
          for (int j = q + 1; j <= n; ++j) rotate(a(p, j), a(q, j), s, tau);
          for (int j = 1; j <= n; ++j) rotate(v(j, p), v(j, q), s, tau);
          ++rotations;
        }
      }
    }
    for (int p = 1; p <= n; ++p) {
      // d is rebuilt from the sweep's starting value plus the summed change, which limits the
      // rounding gathered from many small updates.
      b[p] += z[p];
      d[p] = b[p];
      z[p] = 0;
    }
  }
  uncle("Convergence Failure.");
}

// Forms V D V^T, where D holds |lambda|^(-1 / 2^k), by taking k successive square roots. An
// eigenvalue 16 with k = 2 goes 16, 4, 2 and gives 0.5; k = 0 gives the plain reciprocal of the
// modulus. Signs of eigenvalues are lost.
int DMatrix::InverseRoot(const DMatrix& A, int k, MathWork& work) {
  TRACE_ROUTINE("DMatrix::InverseRoot");
  const int n = A.I;
  if (n == 0) return 0;
  if (A.J != n) uncle(dimension_error);
  if (I != n || J != n) Resize(n, n, 0);
  if (n == 1) {
    const double a = A(1, 1);
    if (a == 0) {
      (*this)(1, 1) = 1;
      return 0;
    }
    double r = std::fabs(a);
    for (int i = 0; i < k; ++i) r = std::sqrt(r);
    (*this)(1, 1) = 1 / r;
    return 1;
  }
  DMatrix& V = work.eigenvectors;
  DMatrix& C = work.matrix_copy;
  DVector& lambda = work.eigenvalues;
  if (V.I != n || V.J != n) V.Resize(n, n, 0);
  if (C.I != n || C.J != n) C.Resize(n, n, 0);
  if (lambda.length != n) lambda.resize(n, -1);
  C.Copy(A);  // this may be A: A is copied before this is overwritten
  C.Jacobi(lambda, V, work);
  SetDiagonal(0, 1);
  for (int i = 1; i <= n; ++i) {
    double r = std::fabs(lambda[i]);
    for (int j = 0; j < k; ++j) r = std::sqrt(r);
    // A zero eigenvalue has no inverse root. The early return leaves a partly filled diagonal
    // here, not a result.
    if (r == 0) return 0;
    (*this)(i, i) = 1 / r;
  }
  C.ProductTranspose(*this, V);
  Product(V, C);
  return 1;
}

// Factors B, or -B when negate is set, reading only its lower triangle. The diagonal stores
// reciprocals of the factor's diagonal, so the solves multiply instead of dividing. B = (4, 2; 2,
// 5) gives L(1,1) = 1/2, L(2,1) = 2 * 1/2 = 1 and L(2,2) = 1 / sqrt(5 - 1) = 1/2.
int DMatrix::Cholesky(const DMatrix& B, bool negate) {
  TRACE_ROUTINE("DMatrix::Cholesky");
  const int n = B.I;
  if (B.J != n) uncle(dimension_error);
  if (I != n || J != n) Resize(n, n, 0);
  if (n < 1) return 1;
  const long double sigma = negate ? -1 : 1;
  int result = 1;
  DMatrix& L = *this;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      long double sum = 0;
      for (int k = 1; k < j; ++k) sum += L(i, k) * L(j, k);
      const double s = static_cast<double>(sigma * B(i, j) - sum);
      if (j == i) {
        if (s > 0) {
          L(i, i) = 1 / std::sqrt(s);
        } else {
          // A pivot that is not positive means the matrix is not positive definite: the
          // factorisation runs on with the modulus, but the result turns 0.
          L(i, i) = 1 / std::sqrt(std::fabs(s));
          result = 0;
        }
      } else {
        L(i, j) = s * L(j, j);
      }
    }
  }
  // The mirrored upper triangle is L^T, which lets CholeskyBackward walk along rows.
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) L(j, i) = L(i, j);
  return result;
}

// Solves L y = b. y may be b itself, since b[i] is read before y[i] is written. With the factor of
// (4, 2; 2, 5) and b = (8, 10), y = (4, (10 - 4) / 2) = (4, 3).
void DMatrix::CholeskyForward(DVector& y, const DVector& b) const {
  const int n = I;
  if (n == 0) return;
  if (y.length < n || b.length < n) uncle(dimension_error);
  y[1] = b[1] * (*this)(1, 1);
  for (int i = 2; i <= n; ++i) {
    long double s = 0;
    for (int k = 1; k < i; ++k) s += (*this)(i, k) * y[k];
    y[i] = (*this)(i, i) * static_cast<double>(b[i] - s);
  }
}

// Solves L^T x = y from the last row up, also in place if wanted. Continuing with y = (4, 3): x[2]
// = 3 / 2 = 1.5 and x[1] = (4 - 1.5) / 2 = 1.25.
void DMatrix::CholeskyBackward(DVector& x, const DVector& y) const {
  const int n = I;
  if (x.length < n || y.length < n) uncle(dimension_error);
  for (int i = n; i >= 1; --i) {
    long double s = 0;
    for (int k = i + 1; k <= n; ++k) s += (*this)(i, k) * x[k];
    x[i] = (*this)(i, i) * static_cast<double>(y[i] - s);
  }
}

// Householder reflections clear row i left of the subdiagonal, from the last row upwards, using
// the lower triangle only. On return d is the diagonal, e[2..n] the subdiagonal with e[1] = 0, and
// the matrix holds the orthogonal Q.
void DMatrix::Tridiagonalize(DVector& d, DVector& e) {
  TRACE_ROUTINE("DMatrix::Tridiagonalize");
  const int n = I;
  if (J != n) uncle(dimension_error);
  if (d.length != n || d.limit() < n) d.resize(n, n);
  if (e.length != n || e.limit() < n) e.resize(n, n);
  if (n == 0) return;
  DMatrix& a = *this;
  for (int i = n; i >= 3; --i) {
    const int l = i - 1;
    double h = 0, scale = 0;
    for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
    if (scale == 0) {
      e[i] = a(i, l);
    } else {
      for (int k = 1; k <= l; ++k) {
        a(i, k) /= scale;
        h += a(i, k) * a(i, k);
      }
      double f = a(i, l);
      // The sign opposite to f makes f - g a sum of magnitudes, with no cancellation. A row (3, 4)
      // has scale 7, h = 25/49 and g = -5/7, so e[i] = -5.
      double g = f >= 0 ? -std::sqrt(h) : std::sqrt(h);
      e[i] = scale * g;
      h -= f * g;
      a(i, l) = f - g;
      f = 0;
      for (int j = 1; j <= l; ++j) {
        // Column i keeps the reflection vector divided by h for the accumulation of Q below.
        a(j, i) = a(i, j) / h;
        g = 0;
        for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
        for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
        e[j] = g / h;
        f += e[j] * a(i, j);
      }
      const double hh = f / (h + h);
      for (int j = 1; j <= l; ++j) {
        f = a(i, j);
        g = e[j] - hh * f;
        e[j] = g;
        for (int k = 1; k <= j; ++k) a(j, k) -= f * e[k] + g * a(i, k);
      }
    }
    // d temporarily holds h; 0 marks a row that needed no reflection.
    d[i] = h;
  }
  if (n >= 2) {
    e[2] = a(2, 1);
    d[2] = 0;
  }
  d[1] = 0;
  e[1] = 0;
  // Accumulate the transformations into Q.
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (d[i] != 0 && l >= 1) {
      for (int j = 1; j <= l; ++j) {
        double g = 0;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    }
    // The diagonal value must be taken before the row and column are reset to those of the
    // identity, which the next larger i builds on.
    d[i] = a(i, i);
    a(i, i) = 1;
    for (int j = 1; j <= l; ++j) a(j, i) = a(i, j) = 0;
  }
}

// Implicit QL on the output of Tridiagonalize: d becomes the eigenvalues, and the columns of this
// are rotated along into eigenvectors. Returns 0 when one eigenvalue uses up its iterations.
int DMatrix::TridiagonalQL(DVector& d, DVector& e) {
  TRACE_ROUTINE("DMatrix::TridiagonalQL");
  const int n = d.length;
  if (n == 0) return 1;
  if (e.length < n || J < n) uncle(dimension_error);
  DMatrix& z = *this;
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0;
  for (int l = 1; l <= n; ++l) {
    int iterations = 0;
    for (;;) {
      int m = l;
      for (; m < n; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        // The matrix splits at m when e[m] no longer changes the sum of its neighbouring diagonal
        // values; m == l means d[l] is final.
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iterations++ == max_ql_iterations) return 0;
      double g = (d[l + 1] - d[l]) / (2 * e[l]);
      double r = std::sqrt(g * g + 1);
      // The shift comes from the leading 2x2 block. For d = (2, 2) and e = 1, g = 0 and r = 1 give
      // g = 1, and a single pass then yields d = (1, 3).
      g = d[m] - d[l] + e[l] / (g + (g >= 0 ? r : -r));
      double s = 1, c = 1, p = 0;
      bool deflated = false;
      for (int i = m - 1; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        if (f == 0 && g == 0) {
          // The rotation is undefined (0/0): the off-diagonal element has vanished, so the
          // problem splits here; drop the partial shift and start the iteration again.
          d[i + 1] -= p;
          e[m] = 0;
          deflated = true;
          break;
        }
        // Dividing by the larger of f and g keeps the ratio at most 1 in size, so its square
        // cannot overflow.
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1);
          e[i + 1] = f * r;
          s = 1 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1);
          e[i + 1] = g * r;
          c = 1 / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int k = 1; k <= z.I; ++k) {
          const double t = z(k, i + 1);
          z(k, i + 1) = s * z(k, i) + c * t;
          z(k, i) = c * z(k, i) - s * t;
        }
      }
      if (deflated) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    }
  }
  return 1;
}

// Orders by growing modulus, carrying the eigenvector columns along: (-3, 1, 2) becomes (1, 2,
// -3).
void DMatrix::SortEigen(DVector& d) {
  const int n = I;
  if (d.length < n) uncle(dimension_error);
  for (int a = 1; a < n; ++a)
    for (int b = a + 1; b <= n; ++b)
      if (std::fabs(d[b]) < std::fabs(d[a])) {
        std::swap(d[a], d[b]);
        swap_columns(*this, a, b);
      }
}

void DMatrix::SortByModulus(DMatrix& vectors, DVector& re, DVector& im) {
  const int n = vectors.I;
  if (re.length < n || im.length < n || vectors.J < n) uncle(dimension_error);
  DVector modulus(n);
  for (int i = 1; i <= n; ++i) modulus[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
  for (int a = 1; a < n; ++a)
    for (int b = a + 1; b <= n; ++b)
      if (modulus[b] < modulus[a]) {
        std::swap(modulus[a], modulus[b]);
        std::swap(re[a], re[b]);
        std::swap(im[a], im[b]);
        swap_columns(vectors, a, b);
      }
}

// Returns 1 with unit-length eigenvectors in the columns, or 0 when B is not definite or QL fails.
int DMatrix::GeneralizedEigen(DVector& lambda, const DMatrix& A, const DMatrix& B) {
  TRACE_ROUTINE("DMatrix::GeneralizedEigen");
  const int n = A.I;
  if (B.I != n || A.J != n || B.J != n) uncle("Dimension Error");
  if (n == 0) return 1;
  if (I != n || J != n) Resize(n, n, 0);
  if (lambda.length != n) lambda.resize(n, -1);
  DVector e(n), r(n), s(n);
  DMatrix L(n, n, 0);
  // For a negative definite B, -B is factored and the eigenvalues change sign at the end. With A =
  // (6) and B = (-2) the reduced problem gives 3, hence lambda = -3.
  const bool negate = B(1, 1) < 0;
  if (!L.Cholesky(B, negate)) return 0;
  // this = L^-1 A, transposed to A L^-T, then L^-1 A L^-T.
  for (int pass = 0; pass < 2; ++pass) {
    const DMatrix& source = pass == 0 ? A : *this;
    // Each column is copied to r before it is overwritten, which lets the second pass read from
    // this.
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) r[k] = source(k, i);
      L.CholeskyForward(s, r);
      for (int k = 1; k <= n; ++k) (*this)(k, i) = s[k];
    }
    if (pass == 0) Transpose();
  }
  Tridiagonalize(lambda, e);
  if (!TridiagonalQL(lambda, e)) return 0;
  SortEigen(lambda);
  for (int i = 1; i <= n; ++i) {
    if (negate) lambda[i] = -lambda[i];
    for (int k = 1; k <= n; ++k) r[k] = (*this)(k, i);
    // The reduced problem's vector z equals L^T x, so x comes from a backward solve; that breaks
    // the unit length, hence the rescaling.
    L.CholeskyBackward(s, r);
    double norm = 0;
    for (int k = 1; k <= n; ++k) norm += s[k] * s[k];
    const double scale = 1 / std::sqrt(norm);
    for (int k = 1; k <= n; ++k) (*this)(k, i) = s[k] * scale;
  }
  return 1;
}
