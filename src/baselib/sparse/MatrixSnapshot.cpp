// The snapshot of a sparse matrix: its copy and its exact comparison, row chunks on the team.
#include "sparse/MatrixSnapshot.h"

#include <atomic>
#include <cstring>

#include "sparse/HookedProduct.h"
#include "sparse/SparseMatrix.h"

void MatrixSnapshot::take(const SparseMatrix& A, ServiceThreadVector* team) {
  const int n = A.nrows();
  held_ = false;
  rows_ = n;
  start_.resize(static_cast<size_t>(n) + 1);
  start_[0] = 0;
  for (int i = 1; i <= n; ++i)
    start_[static_cast<size_t>(i)] = start_[static_cast<size_t>(i) - 1] + A.row(i).length;
  const size_t pairs = static_cast<size_t>(start_[static_cast<size_t>(n)]);
  // A larger matrix (the next grid's) takes new arrays: growing the old ones would first
  // copy the old pairs, which the team overwrites.
  if (pairs > columns_.capacity()) UninitVector<int32_t>().swap(columns_);
  if (pairs > values_.capacity()) UninitVector<double>().swap(values_);
  columns_.resize(pairs);
  values_.resize(pairs);
  auto copy = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i) {
      const LDVector& row = A.row(i);
      if (row.length == 0) continue;
      const size_t at = static_cast<size_t>(start_[static_cast<size_t>(i) - 1]);
      const size_t count = static_cast<size_t>(row.length);
      std::memcpy(&columns_[at], row.keys + 1, count * sizeof(int32_t));
      std::memcpy(&values_[at], row.values + 1, count * sizeof(double));
    }
  };
  sparse_products::run(team, n, "MatrixSnapshot::take", copy);
  held_ = true;
}

bool MatrixSnapshot::matches(const SparseMatrix& A, ServiceThreadVector* team) const {
  if (!held_ || A.nrows() != rows_) return false;
  const int n = rows_;
  std::atomic<bool> differs{false};
  auto compare = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i) {
      // Another chunk's difference settles the answer: the rest need not be read.
      if ((i & 1023) == 0 && differs.load(std::memory_order_relaxed)) return;
      const LDVector& row = A.row(i);
      const size_t at = static_cast<size_t>(start_[static_cast<size_t>(i) - 1]);
      const int64_t count = start_[static_cast<size_t>(i)] - start_[static_cast<size_t>(i) - 1];
      if (row.length != count) {
        differs.store(true, std::memory_order_relaxed);
        return;
      }
      if (count == 0) continue;
      const size_t c = static_cast<size_t>(count);
      if (std::memcmp(&columns_[at], row.keys + 1, c * sizeof(int32_t)) != 0 ||
          std::memcmp(&values_[at], row.values + 1, c * sizeof(double)) != 0) {
        differs.store(true, std::memory_order_relaxed);
        return;
      }
    }
  };
  sparse_products::run(team, n, "MatrixSnapshot::matches", compare);
  return !differs.load();
}

void MatrixSnapshot::release() {
  held_ = false;
  rows_ = 0;
  std::vector<int64_t>().swap(start_);
  UninitVector<int32_t>().swap(columns_);
  UninitVector<double>().swap(values_);
}

int64_t MatrixSnapshot::bytes() const {
  return static_cast<int64_t>(start_.capacity() * sizeof(int64_t) +
                              columns_.capacity() * sizeof(int32_t) +
                              values_.capacity() * sizeof(double));
}
