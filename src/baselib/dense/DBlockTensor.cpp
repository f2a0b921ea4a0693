// Block table on a three-index tensor: shapes and block addressing.
#include "dense/DBlockTensor.h"

void DBlockTensor::set_blocks(int a, int b) {
  outer = a;
  inner = b;
  group_size = b * slice_size;
}

namespace {

// x y as int32; -1 (which the tensor refuses) for a negative factor or a product too large.
int checked_product(int x, int y) {
  const int64_t p = static_cast<int64_t>(x) * y;
  return x < 0 || y < 0 || p > INT32_MAX ? -1 : static_cast<int>(p);
}

}  // namespace

// The slice capacity is b e in both forms: e counts block rows of b slices each.
void DBlockTensor::Create(int a, int b, int c, int d, int e) {
  DTensor3::Create(checked_product(a, b), c, d, checked_product(b, std::max(e, 0)));
  set_blocks(a, b);
}

void DBlockTensor::Resize(int a, int b, int c, int d, int e) {
  DTensor3::Resize(checked_product(a, b), c, d, checked_product(b, std::max(e, 0)));
  set_blocks(a, b);
}

void DBlockTensor::Release() {
  DTensor3::Release();
  outer = inner = group_size = 0;
}

int DBlockTensor::block_slice(int i, int j) const {
  if (i < 1 || i > outer) matrix_header::refuse_index(i, outer, "DBlockTensor", name);
  if (j < 1 || j > inner) matrix_header::refuse_index(j, inner, "DBlockTensor", name);
  return j + (i - 1) * inner;
}

void DBlockTensor::set_block(int i, int j, const DMatrix& M) { set(block_slice(i, j), M); }
void DBlockTensor::add_block(int i, int j, const DMatrix& M) { add(block_slice(i, j), M); }
void DBlockTensor::get_block(DMatrix& M, int i, int j) const { get(M, block_slice(i, j)); }
