// DMatrixV: 1-based vector of pointers to DMatrix headers, on the shared vector header: the
// block lists of block preconditioners and the slots of the work-matrix pool.
#pragma once

#include <algorithm>

#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "vector/VectorHeader.h"

struct DMatrixVTraits : VectorTraitsBase<DMatrix*> {
  VECTOR_FAMILY_TEXTS(DMatrixV, "DMATRIXVREF")
  // The slot print of the shared header shows the pointers.
  static void print_value(FILE* file, DMatrix* const& m, int) { fprintf(file, " %p", static_cast<void*>(m)); }
};

// Slots 1..length hold matrix pointers (slot 0 unused; a slot may be null). The slot array is
// counted against the calling thread like every vector's storage; the matrices are separate
// heap objects. release and the destructor free only the slot array: whoever fills the slots
// with matrices of its own (extend, or the null-slot filling of fill and assign) ends them with
// release_all(true).
class DMatrixV : public VectorHeader<DMatrixVTraits> {
public:
  // Growth of extend: limit * (4 + 1) / 4 plus at least this many slots.
  static constexpr int minimum_growth = vector_header::growth_addend;

  using VectorHeader::VectorHeader;

  int count() const { return length; }
  DMatrix* slot(int i) const { return data[i]; }

  // With flag set, deletes every matrix in slots 1..limit (which releases its storage) and
  // nulls the slots; then frees the slot array.
  void release_all(bool flag);
  // Grows the limit to limit * 5 / 4 + max(8, n) and puts a fresh empty DMatrix in every new
  // slot; the count stays.
  void extend(int n);
  // Copy of m into every element matrix 1..count (an empty header is made for a null slot).
  void fill(const DMatrix& m);
  // Count n (resized when it differs); element i = Copy of array[i - 1] (an empty header is
  // made for a null slot).
  void assign(const DMatrix* const* array, int n);
  // "%s\n" with the title, then every element under "Block %d" by DMatrix::Print at 10 digits
  // and 10 columns per group (a null slot prints as an empty matrix).
  void print(FILE* file, const char* title) const;

  // Solves the block-diagonal system whose blocks are the element matrices 1..count, each
  // already factored by LapackLU: block b solves its own rows of x (after the rows of the
  // blocks before it) with pivot vector *pivots[b] by LapackSolve and the letter. pivots is a
  // 1-based list of LVector pointers (an LVectorV). Returns the largest info code.
  template <class PivotList>
  int block_solve(DVector& x, const PivotList& pivots, char letter) const;

private:
  // The matrix in slot i, made first when the slot is null.
  DMatrix& held(int i);
};

template <class PivotList>
int DMatrixV::block_solve(DVector& x, const PivotList& pivots, char letter) const {
  int s = 0, result = 0;
  for (int b = 1; b <= length; ++b) {
    const DMatrix* block = data[b];
    if (!block || s + block->I > x.length) uncle(matrix_header::dimension_error);
    if (block->I == 0) continue;
    // A view of x[s + 1 .. s + rows]; its destructor leaves the storage alone.
    DVector part;
    part.set_view(x, s, block->I);
    result = std::max(result, block->LapackSolve(part, *pivots[b], letter));
    part.clear_view();
    s += block->I;
  }
  return result;
}
