// "BLU": the band of the matrix, its transpose where the method needs it, and their solves.
#include "sparse/BandPreconditioner.h"

#include "sparse/SparseMatrix.h"
#include "base/TraceGuard.h"

// Solves with LU factors of the matrix's band that build leaves in band_ and, where the method
// needs it, in transposed_. Every solve reads those factors, so build must run first and again
// after the matrix changes.
bool BandPreconditioner::build(const PreconditionerSetup& setup) {
  TRACE_ROUTINE("BandPreconditioner::build");
  Preconditioner::build(setup);
  bandwidth_ = setup.bandwidth;
  setup.matrix->banding(band_, setup.bandwidth);
  has_transposed_ = !setup.symmetric_only_method;
  if (has_transposed_) {
    // Taken while band_ still holds the matrix's entries: the factoring of band_ below replaces
    // them with its factors.
    transposed_.transpose(band_);
    transposed_.factor();
  } else {
    // A rebuild may follow one for a general method, whose transposed factors would otherwise stay
    // behind.
    transposed_.Release();
  }
  band_.factor();
  return true;
}

void BandPreconditioner::apply(DVector& out, const DVector& in, DVector*) const {
  band_.solve(out, in);
}

void BandPreconditioner::apply_transposed(DVector& out, const DVector& in, DVector*) const {
  (has_transposed_ ? transposed_ : band_).solve(out, in);
}

void BandPreconditioner::apply_left(DVector& out, const DVector& in) const {
  band_.forward(out, in);
}

void BandPreconditioner::apply_right(DVector& out, const DVector& in) const {
  band_.back(out, in);
}

void BandPreconditioner::print(FILE* file) const {
  if (!file) return;
  fprintf(file, "BANDLU PRECON(%d)\n", bandwidth_);
  band_.Print(file, "UPPER FACTOR", 10, 10);
  band_.al.Print(file, "LOWER FACTOR", 10, 10);
}
