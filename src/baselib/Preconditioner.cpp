// The preconditioner seam: the factory by code, the base actions that a kind lacks, and the
// kinds without a factorisation ("No", "DInv", "AtA").
#include "Preconditioner.h"

#include <cmath>

#include "RTException.h"
#include "SolverStrategy.h"
#include "SparseMatrix.h"
#include "ThreadTable.h"
#include "TraceGuard.h"

// Creates preconditioners by code and applies the kinds that need at most a diagonal. A caller
// creates one, builds it from a setup, then applies it to vectors. The plain kind copies its
// input, while the diagonal kind multiplies by factors that build derives from the matrix. Left
// and right application raise unless a kind overrides them.
bool Preconditioner::build(const PreconditionerSetup& setup) {
  symmetric_ = setup.symmetric;
  team_ = setup.team;
  pool_ = setup.pool;
  return true;
}

void Preconditioner::apply_left(DVector&, const DVector&) const { illegal(); }

void Preconditioner::apply_right(DVector&, const DVector&) const { illegal(); }

void Preconditioner::illegal() { trap("Illegal Preconditioner"); }

std::unique_ptr<Preconditioner> Preconditioner::create(int code) {
  using namespace krylov_codes;
  switch (code) {
    case no_precon:
      return std::make_unique<NoPreconditioner>();
    case dinv:
    case ata:
      // One class serves both codes; build and print branch on the stored code.
      return std::make_unique<DiagonalPreconditioner>(code);
    // These codes give a null pointer, which the caller must test for, whereas an unknown code
    // raises.
    case binv:
    case ilu:
    case blu:
    case block_inv:
      // The block and factorisation kinds are not part of this build.
      return nullptr;
    default:
      illegal();
  }
}

// ---- "No".

void NoPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  out.copy(in, team());
}

void NoPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  out.copy(in, team());
}

void NoPreconditioner::apply_left(DVector& out, const DVector& in) const { out.copy(in, team()); }

void NoPreconditioner::apply_right(DVector& out, const DVector& in) const { out.copy(in, team()); }

void NoPreconditioner::print(FILE*) const {}

bool NoPreconditioner::bundle(SparseMatrix& M, const SparseMatrix& A) const {
  M.copy_rows(A, 0, 0);
  return true;
}

// ---- "DInv" and "AtA".

bool DiagonalPreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("DiagonalPreconditioner::build");
  Preconditioner::build(setup);
  const SparseMatrix& A = *setup.matrix;
  if (code() == krylov_codes::ata) {
    inverse_column_norms(A, d_, setup.symmetric);
    return true;
  }
  // False means that some row gave no usable factor, so the preconditioner must not be applied.
  return inverse_diagonal(A, d_, setup.symmetric);
}

void DiagonalPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  // A diagonal matrix equals its transpose, so the product is the same as in apply.
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::apply_left(DVector& out, const DVector& in) const {
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::apply_right(DVector& out, const DVector& in) const {
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::print(FILE* file) const {
  if (!file) return;
  d_.print(file, code() == krylov_codes::ata ? "AtAPrecon" : "DIPrecon", 10, 10);
}

bool DiagonalPreconditioner::bundle(SparseMatrix& M, const SparseMatrix& A) const {
  M.copy_rows(A, 0, 0);
  // The copy must come first: the scaling works on M in place and A stays unchanged.
  M.columnscale(d_, 0, 0, 0, 0);
  return true;
}

bool DiagonalPreconditioner::inverse_diagonal(const SparseMatrix& A, DVector& d, bool symmetric) {
  const int n = A.nrows();
  d.resize(n, -1);
  d.fill(0.0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& row = A.row(i);
    // A row without entries gets factor 1, which also avoids dividing by a zero length below.
    if (row.length == 0) {
      d[i] = 1;
      continue;
    }
    long double s = 0;
    double a = 0;
    for (int p = 1; p <= row.length; ++p) {
      const double v = row.values[p];
      s += static_cast<long double>(v) * v;
      if (row.keys[p] == i) a = v;
    }
    // Root mean square of the stored entries, used to judge the diagonal relative to its row. With
    // a diagonal of 4 the factor is 1/4; a row storing only off-diagonal 3 and 4 has m = sqrt(25 /
    // 2), about 3.54, and gets about 0.283. A row of stored zeros fails.
    const double m = static_cast<double>(std::sqrt(s / row.length));
    double di;
    if (std::fabs(a) > 1e-9 * m)
      di = 1 / a;
    else if (m > 0)
      di = 1 / m;
    else
      return false;
    // Left and right application both multiply by d, so two roots together give |di|; the sign is
    // lost because the root needs a non-negative value.
    d[i] = symmetric ? std::sqrt(std::fabs(di)) : di;
  }
  return true;
}

void DiagonalPreconditioner::column_sumsq(const SparseMatrix& A, DVector& d) {
  const int n = A.nrows();
  d.resize(n, -1);
  d.fill(0.0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& row = A.row(i);
    for (int p = 1; p <= row.length; ++p) {
      const int j = row.keys[p];
      // Columns beyond the row count have no element in d and are skipped.
      if (j <= n) d[j] += row.values[p] * row.values[p];
    }
  }
}

void DiagonalPreconditioner::inverse_column_norms(const SparseMatrix& A, DVector& d,
                                                  bool symmetric) {
  column_sumsq(A, d);
  for (int j = 1; j <= d.length; ++j) {
    // A zero column keeps factor 1. A column holding 3 and 4 sums to 25, giving 1 / 5 = 0.2, or
    // about 0.447 in the symmetric case.
    double v = d[j] == 0 ? 1 : 1 / d[j];
    v = std::sqrt(v);
    d[j] = symmetric ? std::sqrt(v) : v;
  }
}
