// DMatrixV: slot growth with fresh headers, element-wise fills and the block print.
#include "dense/DMatrixV.h"

#include <memory>

// Manages the matrices behind a vector of pointers: extend and held create them on the heap, fill
// and assign copy values into them through held, and release_all deletes them before freeing the
// slot array. Plain release leaves the matrices alive.
void DMatrixV::release_all(bool flag) {
  if (flag && data) {
    // Runs to the limit, not the count, because extend also puts matrices in slots beyond the
    // count.
    for (int i = 1; i <= limit(); ++i) {
      delete data[i];
      data[i] = nullptr;
    }
  }
  release();
}

void DMatrixV::extend(int n) {
  const int32_t old_limit = limit();
  // Computed in 64 bits so the sum cannot wrap: limit 8 and n = 3 ask for 10 + 8 = 18.
  const int64_t grown =
      static_cast<int64_t>(old_limit) * (vector_header::growth_divisor + 1) / vector_header::growth_divisor +
      std::max(minimum_growth, n);
  // A limit beyond what the limit word holds raises there, before anything changes.
  vector_header::make_limit_word(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX)), 0,
                                 DMatrixVTraits::max_limit, DMatrixVTraits::resize_label);
  resize(length, static_cast<int32_t>(grown));
  for (int i = old_limit + 1; i <= limit(); ++i) data[i] = new DMatrix;
}

DMatrix& DMatrixV::held(int i) {
  if (!data[i]) data[i] = new DMatrix;
  return *data[i];
}

void DMatrixV::fill(const DMatrix& m) {
  for (int i = 1; i <= length; ++i) held(i).Copy(m);
}

void DMatrixV::assign(const DMatrix* const* array, int n) {
  if (length != n) resize(n, -1);
  for (int i = 1; i <= n; ++i) held(i).Copy(*array[i - 1]);
}

void DMatrixV::print(FILE* file, const char* title) const {
  fprintf(file, "%s\n", vector_header::text_or_empty(title));
  char block[32];
  const DMatrix empty;
  for (int b = 1; b <= length; ++b) {
    snprintf(block, sizeof block, "Block %d", b);
    (data[b] ? *data[b] : empty).Print(file, block, 10, 10);
  }
}
