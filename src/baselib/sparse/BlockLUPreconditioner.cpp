// "BlockInv": block factors by the matrix's LAPACK block builder, solves block by block.
#include "sparse/BlockLUPreconditioner.h"

#include "vector/NVector.h"
#include "sparse/SparseMatrix.h"
#include "base/TraceGuard.h"

// Factors the diagonal blocks in build and serves both the plain and the transposed action from
// that one set of factors. The factors and their pivots come from the same build and are used
// together in each solve.
BlockLUPreconditioner::~BlockLUPreconditioner() {
  factors_.release_all(true);
  pivots_.release_all(true);
}

bool BlockLUPreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("BlockLUPreconditioner::build");
  Preconditioner::build(setup);
  // The builder takes a reference, so an empty vector stands for absent block sizes.
  static const NVector none;
  setup.matrix->diag_bipLU(factors_, pivots_, setup.blocks ? *setup.blocks : none,
                           setup.coupling_block);
  return true;
}

void BlockLUPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  // The block solve overwrites its argument, so it works on a copy in out.
  out.copy(in, team());
  factors_.block_solve(out, pivots_, 'N');
}

void BlockLUPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  out.copy(in, team());
  factors_.block_solve(out, pivots_, 'T');
}

void BlockLUPreconditioner::print(FILE* file) const {
  if (!file) return;
  factors_.print(file, "BlockPrecon");
  pivots_.print_blocks(file, "BlockPivot");
}
