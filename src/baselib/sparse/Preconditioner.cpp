// The preconditioner seam: the factory by code, the base actions that a kind lacks, and the
// kinds without a factorisation ("No", "DInv", "AtA").
#include "sparse/Preconditioner.h"

#include "sparse/BandPreconditioner.h"
#include "sparse/BlockInversePreconditioner.h"
#include "sparse/BlockLUPreconditioner.h"
#include "vector/DVectorPool.h"
#include "sparse/IluPreconditioner.h"

#include "base/RTException.h"
#include "sparse/SolverStrategy.h"
#include "sparse/SparseMatrix.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

// Maps a preconditioner code to its class and supplies the copy and diagonal kinds, along with the
// base behaviour they share. A kind is created unbuilt; its build must run before any action,
// because the base build records the team and pool that the actions use and the diagonal kind also
// computes its scaling vector there. Actions a kind does not override end in illegal().
bool Preconditioner::build(const PreconditionerSetup& setup) {
  symmetric_ = setup.symmetric;
  team_ = setup.team;
  pool_ = setup.pool;
  return true;
}

void Preconditioner::apply_left(DVector&, const DVector&) const { illegal(); }

void Preconditioner::apply_right(DVector&, const DVector&) const { illegal(); }

void Preconditioner::illegal() { trap("Illegal Preconditioner"); }

bool Preconditioner::unsupported_bundle() {
  if (FILE* file = find_thread_record(-1)->log_file)
    fputs("\nUnsupported preconditioner in Bundle_precon\n\n", file);
  return false;
}

// The caller's temp wins, then a pool vector, then the scope's own. lender_ is set only in the
// pool case, which tells the destructor whether there is something to give back.
Preconditioner::Scratch::Scratch(const Preconditioner& owner, DVector* temp) {
  if (temp) {
    vector_ = temp;
  } else if (owner.pool()) {
    lender_ = owner.pool();
    vector_ = &lender_->get_work(0, 0);
  } else {
    vector_ = &own_;
  }
}

Preconditioner::Scratch::~Scratch() {
  if (lender_) lender_->free_work(*vector_);
}

std::unique_ptr<Preconditioner> Preconditioner::create(int code) {
  using namespace krylov_codes;
  // A code that matches no enumerator passes through the switch to illegal(), which does not
  // return, so no value is needed after it.
  switch (static_cast<Precon>(code)) {
    case no_precon:
      return std::make_unique<NoPreconditioner>();
    case dinv:
    case ata:
      // One class serves both codes; the code it keeps selects the norm or diagonal computation in
      // build and the title in print.
      return std::make_unique<DiagonalPreconditioner>(code);
    case binv:
      return std::make_unique<BlockInversePreconditioner>();
    case ilu:
      return std::make_unique<IluPreconditioner>();
    case blu:
      return std::make_unique<BandPreconditioner>();
    case block_inv:
      return std::make_unique<BlockLUPreconditioner>();
  }
  illegal();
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
  // Called first so that team() and pool() belong to this setup; the base result is always true
  // and can be ignored.
  Preconditioner::build(setup);
  const SparseMatrix& A = *setup.matrix;
  if (code() == krylov_codes::ata) {
    A.inverse_column_norms(d_, setup.symmetric);
    return true;
  }
  return A.inverse_diagonal(d_, setup.symmetric);
}

void DiagonalPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  // A diagonal matrix is its own transpose, so this is the same product as apply.
  out.prod(d_, in, team());
}

void DiagonalPreconditioner::apply_left(DVector& out, const DVector& in) const {
  // In the symmetric form both halves scale by the square root: a diagonal of 4 is held as 0.5,
  // and left and right together scale by 0.25.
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
  // The scaling works in place on the copy, so A keeps its values: an entry 6 in a column with d =
  // 0.5 becomes 3 in M.
  M.columnscale(d_, 0, 0, 0, 0);
  return true;
}
