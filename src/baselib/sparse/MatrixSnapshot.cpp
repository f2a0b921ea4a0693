// The record of a sparse matrix: its rows' lengths and fingerprints, taken and compared in row
// chunks on the team.
#include "sparse/MatrixSnapshot.h"

#include <atomic>
#include <cstring>

#include "sparse/HookedProduct.h"
#include "sparse/SparseMatrix.h"

namespace {

// Odd multipliers of the two fingerprints (so every power is invertible modulo 2^64) and
// their starting values.
constexpr uint64_t multiplier_a = 0x9E3779B97F4A7C15ull;
constexpr uint64_t multiplier_b = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t start_a = 0x243F6A8885A308D3ull;
constexpr uint64_t start_b = 0x13198A2E03707344ull;

uint64_t value_bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace

MatrixSnapshot::RowPrint MatrixSnapshot::print_row(const SparseMatrix& A, int i) {
  const LDVector& row = A.row(i);
  RowPrint p{start_a ^ static_cast<uint64_t>(i), start_b + static_cast<uint64_t>(row.length)};
  for (int j = 1; j <= row.length; ++j) {
    const uint64_t column = static_cast<uint32_t>(row.keys[j]), bits = value_bits(row.values[j]);
    p.a = (p.a * multiplier_a + column) * multiplier_a + bits;
    p.b = (p.b * multiplier_b + column) * multiplier_b + bits;
  }
  return p;
}

void MatrixSnapshot::take(const SparseMatrix& A, ServiceThreadVector* team) {
  const int n = A.nrows();
  held_ = false;
  rows_ = n;
  lengths_.resize(static_cast<size_t>(n) + 1);
  prints_.resize(static_cast<size_t>(n) + 1);
  auto record = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i) {
      lengths_[static_cast<size_t>(i)] = A.row(i).length;
      prints_[static_cast<size_t>(i)] = print_row(A, i);
    }
  };
  sparse_products::run(team, n, "MatrixSnapshot::take", record);
  held_ = true;
}

bool MatrixSnapshot::matches(const SparseMatrix& A, ServiceThreadVector* team) const {
  if (!held_ || A.nrows() != rows_) return false;
  std::atomic<bool> differs{false};
  auto compare = [&](int first, int last, int) {
    for (int i = first; i <= last; ++i) {
      // Another chunk's difference settles the answer: the rest need not be read.
      if ((i & 1023) == 0 && differs.load(std::memory_order_relaxed)) return;
      if (A.row(i).length != lengths_[static_cast<size_t>(i)] || !(print_row(A, i) == prints_[static_cast<size_t>(i)])) {
        differs.store(true, std::memory_order_relaxed);
        return;
      }
    }
  };
  sparse_products::run(team, rows_, "MatrixSnapshot::matches", compare);
  return !differs.load();
}

void MatrixSnapshot::release() {
  held_ = false;
  rows_ = 0;
  std::vector<int32_t>().swap(lengths_);
  std::vector<RowPrint>().swap(prints_);
}

int64_t MatrixSnapshot::bytes() const {
  return static_cast<int64_t>(lengths_.capacity() * sizeof(int32_t) + prints_.capacity() * sizeof(RowPrint));
}
