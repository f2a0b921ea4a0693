// Square table of equal matrix blocks on a three-index tensor: block (i, j), i = 1..outer,
// j = 1..inner, is slice j + (i - 1) inner, so each block row is one run of inner slices.
#pragma once

#include "dense/DTensor3.h"

class DBlockTensor : public DTensor3 {
public:
  int32_t outer = 0;       // block rows
  int32_t inner = 0;       // block columns
  int32_t group_size = 0;  // elements per block row: inner * slice_size

  DBlockTensor() = default;

  // a x b blocks of c x d elements, with room for e block rows (b e slices).
  void Create(int a, int b, int c, int d, int e);
  // The same shape by DTensor3::Resize.
  void Resize(int a, int b, int c, int d, int e);
  void Release();

  // Block (i, j) = M, += M, and M = block (i, j), by the slice operations (their size checks).
  void set_block(int i, int j, const DMatrix& M);
  void add_block(int i, int j, const DMatrix& M);
  void get_block(DMatrix& M, int i, int j) const;
  // The slice number of block (i, j); an index error outside the table.
  int block_slice(int i, int j) const;

private:
  void set_blocks(int a, int b);
};
