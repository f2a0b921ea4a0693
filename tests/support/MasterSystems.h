// Test helper: master matrices laid out by hand (rows mapped in a given order), dense systems
// loaded into them row by row, and LAPACK's dense solve as the oracle of their answers.
#pragma once

#include <lapacke.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dense/DMatrix.h"
#include "solve/MasterMatrix.h"
#include "vector/DVector.h"

namespace master_systems {

// One mapped row: block letter, variable and mesh coefficient (or global or constraint number).
struct Row {
  char letter;
  int variable;
  int number;
};

// clear_maps, row maps of the given sizes, the rows in order, map_matrix.
inline void map_rows(MasterMatrix& m, int fields, int coefficients, int globals, int constraints,
                     const std::vector<Row>& rows) {
  m.clear_maps();
  m.create_row_maps(fields, coefficients, globals, constraints);
  for (const Row& r : rows) m.map_block(r.letter, r.variable, r.number);
  m.map_matrix();
}

// Variable 1 at coefficients 1..interior as interior rows, then at interior+1..interior+boundary
// as boundary rows.
inline void map_one_variable(MasterMatrix& m, int interior, int boundary) {
  std::vector<Row> rows;
  for (int c = 1; c <= interior; ++c) rows.push_back({'I', 1, c});
  for (int c = interior + 1; c <= interior + boundary; ++c) rows.push_back({'B', 1, c});
  map_rows(m, 1, interior + boundary, 0, 0, rows);
}

// Tmx := the non-zero entries of A (by row number), RHS := b.
inline void load_dense(MasterMatrix& m, const DMatrix& A, const DVector& b) {
  for (int i = 1; i <= A.I; ++i)
    for (int j = 1; j <= A.J; ++j)
      if (A(i, j) != 0) m.Tmx.add_element(i, j, 0, A(i, j));
  for (int i = 1; i <= b.length; ++i) m.RHS[i] = b[i];
}

// x = A^-1 b by LAPACK (A row-major); empty when A is singular.
inline std::vector<double> dense_solve(const DMatrix& A, const DVector& b) {
  const int n = A.I;
  std::vector<double> a(static_cast<size_t>(n) * n), x(b.begin(), b.end());
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[static_cast<size_t>(i - 1) * n + (j - 1)] = A(i, j);
  std::vector<lapack_int> pivots(static_cast<size_t>(n));
  if (LAPACKE_dgesv(LAPACK_ROW_MAJOR, n, 1, a.data(), n, pivots.data(), x.data(), 1) != 0)
    return {};
  return x;
}

// A random symmetric, strictly diagonally dominant n x n matrix with about `density` of its
// off-diagonal pairs set.
inline void random_spd(DMatrix& A, int n, double density, std::mt19937& random) {
  std::uniform_real_distribution<double> value(-1.0, 1.0), coin(0.0, 1.0);
  A.Resize(n, n, 0);
  A.Fill(0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (coin(random) < density) A(i, j) = A(j, i) = value(random);
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = 1; j <= n; ++j) sum += std::fabs(A(i, j));
    A(i, i) = sum + 1.0;
  }
}

}  // namespace master_systems
