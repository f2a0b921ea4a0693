// "BInv": the inverses of the matrix's diagonal blocks, kept as dense rows of a sparse matrix
// so that applying them is one threaded sparse product.
#pragma once

#include "sparse/Preconditioner.h"
#include "sparse/SparseMatrix.h"

// F holds the block inverses (symmetric form: inverse square roots, so that M^-1 = F F and
// the split halves are F each). The non-symmetric form has no split halves.
class BlockInversePreconditioner : public Preconditioner {
public:
  BlockInversePreconditioner() : Preconditioner(3) {}
  // false without block sizes, with a biggest block of at most 1 or a singular block.
  bool build(const PreconditionerSetup& setup) override;
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  bool split_form() const override { return symmetric(); }
  void apply_left(DVector& out, const DVector& in) const override;
  void apply_right(DVector& out, const DVector& in) const override;
  // The normal-equation factors are F and F^T, one application each, in either form.
  void normal_factor(DVector& out, const DVector& in, DVector* temp) const override;
  void normal_factor_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  // "BiPrecon: blocksizes=%p biggestblock=%d\n", then F under "BIPrecon".
  void print(FILE* file) const override;
  // M = A F.
  bool bundle(SparseMatrix& M, const SparseMatrix& A) const override;

  const SparseMatrix& factor() const { return F_; }

private:
  void product(DVector& out, const DVector& in) const;  // out = F in
  void transposed(DVector& out, const DVector& in) const;  // out = F^T in

  SparseMatrix F_;
  const NVector* blocks_ = nullptr;
  int biggest_block_ = 0;
};
