// Test helpers of the team solves: bitwise comparison of vectors, and one Orthomin solve of a
// matrix in the vertices-first numbering on a team (none: serially) with a chosen
// preconditioner and limits, giving the iterate, its iteration count and status.
#pragma once

#include <cstring>

#include "base/ServiceThreadVector.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseCG.h"
#include "sparse/SparseMatrix.h"
#include "vector/DVector.h"
#include "vector/DVectorPool.h"

namespace sparse_test {

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The count of entries whose bits differ; -1 when the lengths do.
inline int differing_bits(const DVector& a, const DVector& b) {
  if (a.length != b.length) return -1;
  int count = 0;
  for (int i = 1; i <= a.length; ++i) count += !same_bits(a[i], b[i]);
  return count;
}

struct TeamSolve {
  DVector x;
  int iterations = 0;
  int status = 0;
};

// Orthomin under `precon` (a krylov_codes value) for at most `limit` iterations to `tolerance`.
inline TeamSolve orthomin_solve(SparseMatrix& A, const DVector& b, ServiceThreadVector* team, int precon, int limit,
                                double tolerance) {
  ServiceThreadVector* cell = team;
  DVectorPool pool;
  SolverStrategy strategy(&pool, &cell);
  strategy.Method = krylov_codes::orthomin;
  strategy.Precon = precon;
  strategy.set_limits(limit, tolerance, 0);
  SparseCG solver;
  solver.set_strategy(strategy);
  solver.set_matrix(A, "VerticesFirst");
  TeamSolve out;
  out.status = solver.cg(out.x, b);
  out.iterations = solver.iterations();
  return out;
}

}  // namespace sparse_test
