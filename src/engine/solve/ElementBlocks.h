// The block workspace of one assembly worker: the element matrices of the current cell, the
// worker's partial sums of the equation scales, and (with group loading) the store of one
// cell's blocks that enters the master matrix in one flush. Made at the start of a
// worker's cell range and released at its end.
#pragma once

#include "base/ThreadRecord.h"
#include "dense/BMatrix.h"
#include "dense/DMatrix.h"
#include "dense/DTensor3.h"
#include "math/RANTABLE.h"
#include "vector/DVector.h"
#include "vector/LVector.h"

class Tree;

struct ElementBlocks {
  // The workspace carries no owner thread (-1) until bind; the store and marks are empty.
  ElementBlocks();
  ~ElementBlocks();
  ElementBlocks(const ElementBlocks&) = delete;
  ElementBlocks& operator=(const ElementBlocks&) = delete;

  // Every member counts its storage against thread `index`.
  void bind(ThreadIndex index);
  // Group loading: room for neq x neq blocks of nn x nn, all zero, every mark 1 (empty).
  void clear_store(int neq, int nn);
  // Adds E into block (i, j) and marks it filled.
  void add_block(int i, int j, const DMatrix& E);
  // Points view at block (i, j) of the store (no copy); clear it with ClearView.
  void block_view(DMatrix& view, int i, int j);

  ThreadIndex thread = -1;
  DVector lbige;        // per variable: sum of squared dominant-eigenvalue estimates
  // When set, the squared estimate of cell c's diagonal block of the variable at position l
  // of the set goes to cell_scales[(c - 1) scale_stride + l - 1] instead of lbige, so that
  // the loop's owner sums them in cell order whatever the cell ranges.
  double* cell_scales = nullptr;
  int scale_stride = 0;
  DVector cv;           // one coupling row or column against the cell's coefficients
  LVector lpose, lnege;  // per variable: positive and non-positive estimates
  DMatrix jm;           // the current element block
  DMatrix time_block;   // the time-derivative part of jm
  DMatrix field_global; // the field-to-global column of a cell
  DMatrix motion[3];    // the mesh-motion blocks by x, y, z
  DVector power_x, power_y;  // work vectors of the eigenvalue estimate
  RANTABLE random;      // required by the estimate's interface; unused with its fixed start
  int blocks = 0;       // neq of the block store
  DTensor3 store;       // block (i, j) is slice (i - 1) neq + j
  BMatrix empty;        // (i, j): 1 when block (i, j) holds nothing
  // The tree whose Jacobian is being evaluated and its equation's definition (the failing
  // expression when an evaluation error escapes).
  const Tree* tree = nullptr;
  const Tree* context = nullptr;
};
