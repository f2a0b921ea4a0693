// "BInv": build through the matrix's block-inverse builder and the actions as sparse products.
#include "sparse/BlockInversePreconditioner.h"

#include "vector/DVectorPool.h"
#include "vector/NVector.h"
#include "base/TraceGuard.h"

// Turns the preconditioner into sparse products with one matrix F_, which build fills from the
// diagonal blocks. The symmetric flag of the setup decides how F_ is used: as a root it is applied
// twice for a full solve and once for each half, otherwise it is the inverse itself and is applied
// once.
bool BlockInversePreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("BlockInversePreconditioner::build");
  Preconditioner::build(setup);
  // Borrowed, not owned; after build only print uses it, and only as an address.
  blocks_ = setup.blocks;
  biggest_block_ = setup.biggest_block;
  if (!blocks_ || blocks_->length == 0 || setup.biggest_block <= 1) return false;
  return setup.matrix->diag_bip(F_, *blocks_, setup.symmetric, setup.coupling_block);
}

void BlockInversePreconditioner::product(DVector& out, const DVector& in) const {
  F_.mvthread(out, in, team());
}

void BlockInversePreconditioner::transposed(DVector& out, const DVector& in) const {
  if (pool())
    F_.mtvthread(out, in, team(), *pool());
  else
    F_.mtv(out, in);
}

void BlockInversePreconditioner::apply(DVector& out, const DVector& in, DVector* temp) const {
  if (!symmetric()) {
    product(out, in);
    return;
  }
  // The first product needs a vector of its own, since the second still reads it while writing
  // out. For a block of 4 times the identity F holds 0.5, so an entry 8 becomes 4 in t and 2 in
  // out.
  Scratch t(*this, temp);
  product(t.get(), in);
  product(out, t.get());
}

void BlockInversePreconditioner::apply_transposed(DVector& out, const DVector& in,
                                                  DVector* temp) const {
  // F is symmetric here, so F F is its own transpose.
  if (symmetric()) {
    apply(out, in, temp);
    return;
  }
  transposed(out, in);
}

void BlockInversePreconditioner::apply_left(DVector& out, const DVector& in) const {
  // Without the symmetric form F is the whole inverse, and using it for both halves would apply
  // the inverse twice.
  if (!symmetric()) illegal();
  product(out, in);
}

void BlockInversePreconditioner::apply_right(DVector& out, const DVector& in) const {
  if (!symmetric()) illegal();
  product(out, in);
}

void BlockInversePreconditioner::normal_factor(DVector& out, const DVector& in, DVector*) const {
  product(out, in);
}

void BlockInversePreconditioner::normal_factor_transposed(DVector& out, const DVector& in,
                                                          DVector*) const {
  transposed(out, in);
}

void BlockInversePreconditioner::print(FILE* file) const {
  if (!file) return;
  fprintf(file, "BiPrecon: blocksizes=%p biggestblock=%d\n", static_cast<const void*>(blocks_),
          biggest_block_);
  F_.print(file, "BIPrecon");
}

bool BlockInversePreconditioner::bundle(SparseMatrix& M, const SparseMatrix& A) const {
  M.mm(A, F_);
  return true;
}
