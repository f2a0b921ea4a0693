// The sparse factorisation P A P^T = L D L^T of a symmetric matrix, in a nested-dissection
// order, for many solves with one matrix (the sweeps of an eigenvalue iteration). No pivoting:
// a pivot that vanishes against its diagonal entry refuses the factorisation, and the caller
// keeps its iterative solver.
#pragma once

#include <vector>

class DVector;
class ServiceThreadVector;
class SparseMatrix;

class SparseCholesky {
 public:
  enum Outcome : int { factored = 0, not_square = 1, not_symmetric = 2, small_pivot = 3, too_large = 4 };

  // Entries of L beyond which factor refuses (too_large) before allocating them: 4e7 entries
  // take about 480 MB.
  static constexpr long default_entry_limit = 40000000;

  // Factors rows 1..n of A. The matrix must be square and symmetric to `tolerance`: every
  // |a_ij - a_ji| within tolerance (|a_ij| + |a_ji| + sqrt|a_ii a_jj|). A pivot at or below
  // 1e-13 of its diagonal entry (or not finite) gives small_pivot. On any refusal nothing is
  // kept (ready() is false). A factor of more than `entry_limit` entries below the diagonal
  // gives too_large, found from the column counts before the factor is made.
  Outcome factor(const SparseMatrix& A, double tolerance = 1e-12, long entry_limit = default_entry_limit);
  bool ready() const { return ready_; }
  int size() const { return n_; }
  // Entries of L below its diagonal.
  long factor_entries() const { return static_cast<long>(Li_.size()); }
  // Whether every pivot is positive (A positive definite).
  bool definite() const { return definite_; }

  // x = A^-1 b over rows 1..n (x and b may be one vector; x is sized to n).
  void solve(DVector& x, const DVector& b) const;
  // k right sides at once, interleaved: block[i * k + r] is row i + 1 of side r; each side is
  // replaced by its solution. The factor is read once per group of sides; with a team the
  // groups are solved side by side, each with its own work block, and every side's result is
  // bitwise the same whoever solves it.
  void solve_block(std::vector<double>& block, int k, ServiceThreadVector* team = nullptr) const;

 private:
  void clear();
  // The lower, unit-diagonal solve, the pivots and the transposed solve on the interleaved
  // permuted block.
  void substitute(double* y, int k) const;
  // Sides first..last (0-based) of the interleaved block of width k, through a work block.
  void solve_sides(std::vector<double>& block, int k, int first, int last) const;

  // Sides below which a group would not pay for its own pass over the factor.
  static constexpr int sides_per_group = 4;

  bool ready_ = false, definite_ = false;
  int n_ = 0;
  std::vector<int> perm_;                // perm_[k]: the row (0-based) eliminated k-th
  std::vector<long> Lp_;                 // column starts of L (permuted order)
  std::vector<int> Li_;                  // row of each entry (permuted order)
  std::vector<double> Lx_, D_;           // entries of L; the pivots
  mutable std::vector<double> work_;     // the permuted vector of a single solve
};
