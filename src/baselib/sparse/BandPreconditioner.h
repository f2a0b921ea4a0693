// "BLU": the LU factors (with row interchanges) of the band part of the matrix, the band
// being bandwidth/2 diagonals on each side of the main one.
#pragma once

#include "dense/DBandLU.h"
#include "sparse/Preconditioner.h"

// For methods that are not symmetric-only the transposed band is factored too and serves the
// transposed action. A symmetric-only method runs only on a symmetric matrix, whose band is
// its own transpose, so there the band's own factors serve it.
class BandPreconditioner : public Preconditioner {
public:
  BandPreconditioner() : Preconditioner(5) {}
  // Never fails: a zero pivot is replaced by 1e-20.
  bool build(const PreconditionerSetup& setup) override;
  void apply(DVector& out, const DVector& in, DVector* temp) const override;
  void apply_transposed(DVector& out, const DVector& in, DVector* temp) const override;
  // Left half: interchanges and L^-1; right half: U^-1.
  bool split_form() const override { return true; }
  void apply_left(DVector& out, const DVector& in) const override;
  void apply_right(DVector& out, const DVector& in) const override;
  // "BANDLU PRECON(%d)\n" (the bandwidth), the band storage under "UPPER FACTOR" and the
  // multipliers under "LOWER FACTOR".
  void print(FILE* file) const override;
  bool bundle(SparseMatrix&, const SparseMatrix&) const override { return unsupported_bundle(); }

  const DBandLU& band() const { return band_; }
  bool has_transposed() const { return has_transposed_; }

private:
  DBandLU band_;
  DBandLU transposed_;
  bool has_transposed_ = false;
  int bandwidth_ = 0;
};
