// "ILU": factorisation by the matrix's incomplete factorisations and the triangular solves.
#include "sparse/IluPreconditioner.h"

#include <cmath>

#include "base/TraceGuard.h"
#include "vector/VectorOps.h"

bool IluPreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("IluPreconditioner::build");
  Preconditioner::build(setup);
  stopped_ = false;
  const SparseMatrix& A = *setup.matrix;
  F_.reporter = setup.matrix;
  lower_.clear();
  upper_.clear();
  if (setup.symmetric) {
    const bool ok = F_.icholesky_of(A, setup.negative_pivot_row);
    stopped_ = !ok && F_.factor_stopped();
    if (ok) schedule();
    return ok;
  }
  F_.ilu_factor_of(A, d_);
  for (int i = 1; i <= d_.length; ++i)
    if (d_[i] == 0 || !std::isfinite(d_[i])) return false;
  schedule();
  return true;
}

void IluPreconditioner::schedule() {
  const int workers = vector_ops::team_size(team());
  lower_.build(F_, LevelSchedule::forward, workers);
  upper_.build(F_, LevelSchedule::backward, workers);
}

void IluPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  if (symmetric())
    F_.lu_solve(out, in, lower_, upper_, team());
  else
    F_.ilu_solve(out, d_, in, lower_, upper_, team());
}

void IluPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  if (symmetric())
    F_.lu_solve(out, in, lower_, upper_, team());
  else
    F_.ilu_solve_transposed(out, d_, in);
}

void IluPreconditioner::apply_left(DVector& out, const DVector& in) const {
  if (!symmetric()) illegal();
  F_.forward_solve(out, in, lower_, team());
}

void IluPreconditioner::apply_right(DVector& out, const DVector& in) const {
  if (!symmetric()) illegal();
  F_.backward_solve(out, in, upper_, team());
}

void IluPreconditioner::print(FILE* file) const {
  if (file) F_.print(file, "LUPrecon");
}
