// Test helper: random band systems, their dense column-major copies for the LAPACK oracle,
// and comparisons of solution vectors.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <lapacke.h>

#include "dense/DBandMatrix.h"
#include "vector/DVector.h"

namespace band_systems {

// Shape of one random case.
struct BandCase {
  int n;
  int lower;
  int upper;
};

// Fills every in-band element of a (already created) with uniform values in [-1, 1]. When
// dominant, one element per row is given magnitude (the row's other magnitudes + 1): the
// diagonal, or when swapped (lower and upper at least 1) the partner of a row pair (2m-1, 2m),
// which puts it at (2m-1, 2m) and (2m, 2m-1). A swapped matrix is a row permutation of a
// diagonally dominant one: well conditioned, and its odd columns take their pivot from the
// row below.
inline void fill_random(DBandMatrix& a, unsigned seed, bool dominant, bool swapped = false) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const int n = a.order();
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = std::max(1, i - a.lower); j <= std::min(n, i + a.upper); ++j) {
      a.element(i, j) = uniform(engine);
      sum += std::fabs(a.element(i, j));
    }
    if (!dominant) continue;
    int j = i;
    if (swapped && i % 2 == 1 && i < n) j = i + 1;
    if (swapped && i % 2 == 0) j = i - 1;
    const double x = a.element(i, j);
    a.element(i, j) = (x < 0 ? -1 : 1) * (sum - std::fabs(x) + 1.0);
  }
}

// Column-major n x n copy of the band matrix.
inline std::vector<double> dense_of(const DBandMatrix& a) {
  const int n = a.order();
  std::vector<double> d(static_cast<size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (a.in_band(i, j)) d[static_cast<size_t>(j - 1) * n + (i - 1)] = a.element(i, j);
  return d;
}

// x with A x = b (or A^T x = b) by LAPACK's dgesv on the dense copy (column-major).
inline std::vector<double> lapack_solve(std::vector<double> dense, int n,
                                        const std::vector<double>& b, bool transposed = false) {
  if (transposed)
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        std::swap(dense[static_cast<size_t>(j) * n + i], dense[static_cast<size_t>(i) * n + j]);
  std::vector<lapack_int> pivots(n);
  std::vector<double> x = b;
  const lapack_int info =
      LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, dense.data(), n, pivots.data(), x.data(), n);
  if (info != 0) x.assign(n, NAN);
  return x;
}

inline std::vector<double> random_values(int n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = uniform(engine);
  return v;
}

inline DVector to_dvector(const std::vector<double>& v) {
  DVector d(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) d[static_cast<int>(i) + 1] = v[i];
  return d;
}

// max |x_i - y_i| / max |y_i| over the 1-based x and 0-based y.
inline double relative_difference(const DVector& x, const std::vector<double>& y) {
  double diff = 0, scale = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    diff = std::max(diff, std::fabs(x[static_cast<int>(i) + 1] - y[i]));
    scale = std::max(scale, std::fabs(y[i]));
  }
  return scale > 0 ? diff / scale : diff;
}

}  // namespace band_systems
