// "BlockInv": LAPACK LU factors of each diagonal block of the matrix, applied block by block.
#pragma once

#include "dense/DMatrixV.h"
#include "vector/LVectorV.h"
#include "sparse/Preconditioner.h"

// One DMatrix of factors and one LVector of pivot rows per block, made on first use and kept
// by later builds. It has neither split halves nor normal-equation factors.
class BlockLUPreconditioner : public Preconditioner {
public:
  BlockLUPreconditioner() : Preconditioner(6) {}
  ~BlockLUPreconditioner() override;
  // Never fails: a singular block acts as the identity. (The solver builds "DInv" instead
  // when the biggest block is at most 1.)
  bool build(const PreconditionerSetup& setup) override;
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  bool normal_form() const override { return false; }
  // The factors under "BlockPrecon", the pivots under "BlockPivot".
  void print(FILE* file) const override;
  bool bundle(SparseMatrix&, const SparseMatrix&) const override { return unsupported_bundle(); }

  const DMatrixV& factors() const { return factors_; }
  const LVectorV& pivots() const { return pivots_; }

private:
  DMatrixV factors_;
  LVectorV pivots_;
};
