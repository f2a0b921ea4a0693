// Test helper: the model systems of the Krylov solver tests and benchmark (the 5-point
// Laplacian on a square grid and the upwinded 1D convection-diffusion operator), a matrix
// whose hooks record what the solver reports, and the error measure of a solution.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vector/DVector.h"
#include "sparse/SparseMatrix.h"
#include "support/AssembledLayout.h"

namespace krylov_systems {

// The 5-point Laplacian on an m x m grid with Dirichlet boundaries: 4 on the diagonal, -1 for
// each neighbour inside the grid; row (i-1) m + j for grid point (i, j). Rows in order, as
// assembly lays them.
inline void laplacian_2d(SparseMatrix& A, int m) {
  const int n = m * m;
  SparseMatrix grown(n, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      const int row = (i - 1) * m + j;
      if (i > 1) grown.add_element(row, row - m, 0, -1.0);
      if (j > 1) grown.add_element(row, row - 1, 0, -1.0);
      grown.add_element(row, row, 0, 4.0);
      if (j < m) grown.add_element(row, row + 1, 0, -1.0);
      if (i < m) grown.add_element(row, row + m, 0, -1.0);
    }
  assembled_layout::lay_out(A, grown);
}

// The m x m grid Laplacian with non-symmetric extras (an upwind pair per row, a pair two
// columns up for every third row, a larger diagonal), so that rows, columns and both
// triangles all differ.
inline void skewed_grid(SparseMatrix& A, int m) {
  laplacian_2d(A, m);
  const int n = A.nrows();
  for (int i = 1; i <= n; ++i) {
    if (i > m + 1) A.add_element(i, i - m - 1, 0, -0.25);
    if (i % 3 == 0 && i + 2 <= n) A.add_element(i, i + 2, 0, -0.125);
    A.add_element(i, i, 0, 0.5);
  }
}

// A with its rows and columns renumbered by a fixed pseudo-random permutation (the same
// seed, the same numbering), as a mesh numbers its nodes after refinement: the matrix is the
// same operator, but its rows are in no spatial order.
inline void scattered(SparseMatrix& out, const SparseMatrix& A, unsigned seed) {
  const int n = A.nrows();
  std::vector<int> number(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) number[static_cast<size_t>(i)] = i;
  unsigned state = seed * 2654435761u + 1;
  for (int i = n; i > 1; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(number[static_cast<size_t>(i)], number[static_cast<size_t>(1 + state % static_cast<unsigned>(i))]);
  }
  std::vector<int> old(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) old[static_cast<size_t>(number[static_cast<size_t>(i)])] = i;
  SparseMatrix grown;
  grown.resize1(n, n, -1);
  std::vector<std::pair<int, double>> pairs;
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = A.row(old[static_cast<size_t>(i)]);
    pairs.clear();
    for (int p = 1; p <= r.length; ++p) pairs.emplace_back(number[static_cast<size_t>(r.keys[p])], r.values[p]);
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [c, v] : pairs) grown.add_element(i, c, 0, v);
  }
  assembled_layout::lay_out(out, grown);
}

// -u'' + c u' on n interior points, first-order upwinding for c > 0, scaled by h^2: row i is
// (-1 - P) u_{i-1} + (2 + P) u_i - u_{i+1} with the cell Peclet number P = c h. Rows in
// order.
inline void convection_diffusion_1d(SparseMatrix& A, int n, double peclet) {
  SparseMatrix grown(n, n);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) grown.add_element(i, i - 1, 0, -1.0 - peclet);
    grown.add_element(i, i, 0, 2.0 + peclet);
    if (i < n) grown.add_element(i, i + 1, 0, -1.0);
  }
  assembled_layout::lay_out(A, grown);
}

// A reproducible "random" vector with entries in [0.5, 1.5).
inline void pseudo_random(DVector& x, int n, unsigned seed) {
  x.resize(n, -1);
  unsigned s = seed;
  for (int i = 1; i <= n; ++i) {
    s = s * 1664525u + 1013904223u;
    x[i] = 0.5 + (s >> 8) / static_cast<double>(1u << 24);
  }
}

// max |x - x*| / max |x*|.
inline double relative_error(const DVector& x, const DVector& exact) {
  double e = 0, m = 0;
  for (int i = 1; i <= exact.length; ++i) {
    e = std::max(e, std::fabs(x[i] - exact[i]));
    m = std::max(m, std::fabs(exact[i]));
  }
  return m > 0 ? e / m : e;
}

// |b - A x| / |b| in the Euclidean norm.
inline double relative_residual(const SparseMatrix& A, const DVector& x, const DVector& b) {
  DVector y;
  A.mv(y, x);
  long double r = 0, s = 0;
  for (int i = 1; i <= b.length; ++i) {
    const long double d = static_cast<long double>(b[i]) - y[i];
    r += d * d;
    s += static_cast<long double>(b[i]) * b[i];
  }
  return static_cast<double>(std::sqrt(r / s));
}

// A matrix whose hooks record the solver's reports. stop_after: stop_requested answers true
// from that call on (0: never); on_tick runs inside tick (it may throw).
class RecordingMatrix : public SparseMatrix {
public:
  int starts = 0, updates = 0, ends = 0, ticks = 0, stop_calls = 0;
  int stop_after = 0;
  std::string last_label;
  int last_total = 0;
  std::vector<int> update_counts;
  std::vector<double> convergence;
  std::function<void()> on_tick;

  int progress_start(const char* label, int total) override {
    ++starts;
    last_label = label ? label : "";
    last_total = total;
    return 7;
  }
  void progress_update(int handle, int done) override {
    ++updates;
    if (handle == 7) update_counts.push_back(done);
  }
  void progress_end(int handle) override {
    if (handle == 7) ++ends;
  }
  void show_convergence(double value) override { convergence.push_back(value); }
  void tick() override {
    ++ticks;
    if (on_tick) on_tick();
  }
  bool stop_requested() override {
    ++stop_calls;
    return stop_after > 0 && stop_calls >= stop_after;
  }
};

}  // namespace krylov_systems
