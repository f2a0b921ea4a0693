// Test helpers of the sparse matrix tests: matrices from dense tables, rows and matrices as
// text, the message of a raised error with the logs written meanwhile, captured prints and
// a seeded random sparse matrix.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "vector/DVector.h"
#include "vector/NVector.h"
#include "sparse/IluPreconditioner.h"
#include "sparse/SparseMatrix.h"
#include "support/VectorTestSupport.h"

namespace sparse_test {

using Dense = std::vector<std::vector<double>>;

// A matrix holding every non-zero of the table (rows top down, 1-based in the matrix); with
// keep_zeros, zeros are stored too.
inline void load(SparseMatrix& A, const Dense& table, bool keep_zeros = false) {
  const int n = static_cast<int>(table.size());
  const int m = n > 0 ? static_cast<int>(table[0].size()) : 0;
  A.resize1(n, m, -1);
  A.clear();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      if (keep_zeros || table[i - 1][j - 1] != 0.0) A.set_element(i, j, 0, table[i - 1][j - 1]);
}

// The matrix as a dense table over rows 1..nrows and columns 1..columns (ncols when 0).
inline Dense dense(const SparseMatrix& A, int columns = 0) {
  if (columns == 0) columns = A.ncols();
  Dense d(static_cast<size_t>(A.nrows()), std::vector<double>(static_cast<size_t>(columns), 0.0));
  for (int i = 1; i <= A.nrows(); ++i)
    for (int j = 1; j <= columns; ++j) d[i - 1][j - 1] = A.get_element(i, j);
  return d;
}

// A row as "(column,value) ..." with values in %g.
inline std::string row_text(const LDVector& r) {
  std::string s;
  char item[64];
  for (int p = 1; p <= r.length; ++p) {
    snprintf(item, sizeof item, "%s(%d,%g)", p > 1 ? " " : "", r.keys[p], r.values[p]);
    s += item;
  }
  return s;
}
inline std::string row_text(const SparseMatrix& A, int i) { return row_text(A.row(i)); }

// Every row 1..nrows, one per line.
inline std::string matrix_text(const SparseMatrix& A) {
  std::string s;
  for (int i = 1; i <= A.nrows(); ++i) s += row_text(A, i) + "\n";
  return s;
}

// A block-size vector (the solver's diagonal-block structure).
inline NVector block_sizes(std::initializer_list<int> sizes) {
  NVector v(static_cast<int>(sizes.size()));
  int i = 1;
  for (int n : sizes) v[i++] = static_cast<uint16_t>(n);
  return v;
}

inline DVector vec(std::initializer_list<double> values) {
  DVector v(static_cast<int>(values.size()));
  int i = 1;
  for (double x : values) v[i++] = x;
  return v;
}

inline std::vector<double> values_of(const DVector& v) {
  return std::vector<double>(v.data + 1, v.data + 1 + v.length);
}

// The print capture and raised-error message of the vector family tests.
using ::captured;
using ::raised;

// A random n x m matrix with about density * m pairs a row, values in [-1, 1], seeded.
inline void random_matrix(SparseMatrix& A, int n, int m, double density, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  A.resize1(n, m, -1);
  A.clear();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j)
      if (coin(gen) < density) A.set_element(i, j, 0, value(gen));
}

inline DVector random_vector(int n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  DVector v(n);
  for (int i = 1; i <= n; ++i) v[i] = value(gen);
  return v;
}

// Sets the row threshold of the team forms for the life of the object (0: every product with
// a team runs on it).
class ParallelRows {
public:
  explicit ParallelRows(int rows) : saved_(SparseMatrix::set_parallel_rows(rows)) {}
  ~ParallelRows() { SparseMatrix::set_parallel_rows(saved_); }
  ParallelRows(const ParallelRows&) = delete;
  ParallelRows& operator=(const ParallelRows&) = delete;

private:
  int saved_;
};

// Sets the ILU preconditioner's stripe-numbering threshold for the life of the object.
class IluStripeRows {
public:
  explicit IluStripeRows(int rows) : saved_(IluPreconditioner::set_stripe_rows(rows)) {}
  ~IluStripeRows() { IluPreconditioner::set_stripe_rows(saved_); }
  IluStripeRows(const IluStripeRows&) = delete;
  IluStripeRows& operator=(const IluStripeRows&) = delete;

private:
  int saved_;
};

// Sets the ILU preconditioner's team threshold for the life of the object.
class IluTeamRows {
public:
  explicit IluTeamRows(int rows) : saved_(IluPreconditioner::set_team_rows(rows)) {}
  ~IluTeamRows() { IluPreconditioner::set_team_rows(saved_); }
  IluTeamRows(const IluTeamRows&) = delete;
  IluTeamRows& operator=(const IluTeamRows&) = delete;

private:
  int saved_;
};

}  // namespace sparse_test
