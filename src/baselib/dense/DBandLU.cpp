// Band LU with partial pivoting: the band decomposition with row interchanges and its solves.
#include "dense/DBandLU.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vector/DVector.h"
#include "base/TraceGuard.h"

namespace {
constexpr double tiny_pivot = 1e-20;
constexpr const char* not_factored = "DBandLU not factored";
}  // namespace

int DBandLU::factor() {
  TRACE_ROUTINE("DBandLU::factor");
  const int n = I;
  const int m1 = lower, mm = width;
  zero_pivots_ = 0;
  if (al.I != n || al.J != m1) al.Resize(n, m1, 0);
  if (indx.length != n) indx.resize(n, -1);
  if (n <= 0) return 1;
  // Rows 1 .. lower reach left of column 1: shift each left so that position 1 holds
  // column 1, and zero the positions freed at the right.
  for (int i = 1; i <= std::min(m1, n); ++i) {
    double* a = row(i);
    const int shift = m1 + 1 - i;
    for (int j = 1; j + shift <= mm; ++j) a[j] = a[j + shift];
    for (int j = mm - shift + 1; j <= mm; ++j) a[j] = 0.0;
  }
  int d = 1;
  // l is the last row that reaches column k; a band wider than the matrix stops at row n.
  int l = std::min(m1, n);
  for (int k = 1; k <= n; ++k) {
    if (l < n) ++l;
    // Pivot: the first row among k .. l with the largest |position 1|.
    int p = k;
    double big = (*this)(k, 1);
    for (int j = k + 1; j <= l; ++j)
      if (std::fabs((*this)(j, 1)) > std::fabs(big)) {
        big = (*this)(j, 1);
        p = j;
      }
    indx[k] = p;
    if (big == 0.0) {
      (*this)(k, 1) = tiny_pivot;
      ++zero_pivots_;
    }
    double* ak = row(k);
    if (p != k) {
      d = -d;
      std::swap_ranges(ak + 1, ak + mm + 1, row(p) + 1);
    }
    for (int i = k + 1; i <= l; ++i) {
      double* ai = row(i);
      const double multiplier = ai[1] / ak[1];
      al(k, i - k) = multiplier;
      for (int j = 2; j <= mm; ++j) ai[j - 1] = ai[j] - multiplier * ak[j];
      ai[mm] = 0.0;
    }
  }
  return d;
}

void DBandLU::check_factored() const {
  if (indx.length != I || al.I != I || al.J != lower) uncle(not_factored);
}

void DBandLU::forward(DVector& x, const DVector& b) const {
  TRACE_ROUTINE("DBandLU::forward");
  const int n = I;
  const int m1 = lower;
  if (b.length != n) band_matrix::throw_size_mismatch();
  check_factored();
  if (&x != &b) x.copy(b);
  int l = std::min(m1, n);
  for (int k = 1; k <= n; ++k) {
    const int p = indx[k];
    if (p < k || p > n) uncle(not_factored);
    if (p != k) std::swap(x[k], x[p]);
    if (l < n) ++l;
    const double xk = x[k];
    for (int i = k + 1; i <= l; ++i) x[i] -= al(k, i - k) * xk;
  }
}

void DBandLU::back(DVector& y, const DVector& x) const {
  TRACE_ROUTINE("DBandLU::back");
  const int n = I;
  const int mm = width;
  if (x.length != n) band_matrix::throw_size_mismatch();
  check_factored();
  if (&y != &x && y.length != n) y.resize(n, -1);
  int l = 1;
  for (int i = n; i >= 1; --i) {
    const double* a = row(i);
    long double s = x[i];
    for (int k = 2; k <= l; ++k) s -= DMatrixTraits::product(a[k], y[k + i - 1]);
    y[i] = static_cast<double>(s) / a[1];
    if (l < mm) ++l;
  }
}

void DBandLU::solve(DVector& x, const DVector& b) const {
  forward(x, b);
  back(x, x);
}

void DBandLU::Release() {
  DBandMatrix::Release();
  al.Release();
  indx.release();
  zero_pivots_ = 0;
}
