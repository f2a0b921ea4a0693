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
// Those of the column fingerprints.
constexpr uint64_t multiplier_c = 0xD6E8FEB86659FD93ull;
constexpr uint64_t multiplier_d = 0xFF51AFD7ED558CCDull;
constexpr uint64_t start_c = 0xA4093822299F31D0ull;
constexpr uint64_t start_d = 0x082EFA98EC4E6C89ull;

uint64_t value_bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// A bijective scramble of 64 bits (xor-shifts and odd multiplications): the row prints are
// polynomials in the columns, whose changes in two rows could cancel in a plain sum.
uint64_t scramble(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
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

MatrixSnapshot::RowPrint MatrixSnapshot::print_columns(const SparseMatrix& A, int i) {
  const LDVector& row = A.row(i);
  // Seeded by the row, so that columns moved from one row to another change the sums.
  RowPrint p{(start_c ^ static_cast<uint64_t>(i)) * multiplier_c, (start_d + static_cast<uint64_t>(i)) * multiplier_d};
  for (int j = 1; j <= row.length; ++j) {
    const uint64_t column = static_cast<uint32_t>(row.keys[j]);
    p.a = p.a * multiplier_c + column;
    p.b = p.b * multiplier_d + column;
  }
  p.a = scramble(p.a);
  p.b = scramble(p.b ^ p.a);
  return p;
}

MatrixSnapshot::RowPrint MatrixSnapshot::pattern_sums(const SparseMatrix& A, ServiceThreadVector* team,
                                                      const std::vector<int32_t>* lengths, bool& lengths_match) {
  std::atomic<uint64_t> sum_a{0}, sum_b{0};
  std::atomic<bool> differs{false};
  auto add = [&](int first, int last, int) {
    uint64_t a = 0, b = 0;
    for (int i = first; i <= last; ++i) {
      if (lengths && A.row(i).length != (*lengths)[static_cast<size_t>(i)]) {
        differs.store(true, std::memory_order_relaxed);
        return;
      }
      const RowPrint p = print_columns(A, i);
      a += p.a;
      b += p.b;
    }
    sum_a.fetch_add(a, std::memory_order_relaxed);
    sum_b.fetch_add(b, std::memory_order_relaxed);
  };
  sparse_products::run(team, A.nrows(), "MatrixSnapshot::pattern_sums", add);
  lengths_match = !differs.load();
  return RowPrint{sum_a.load(), sum_b.load()};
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
  bool ignored = true;
  pattern_ = pattern_sums(A, team, nullptr, ignored);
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

bool MatrixSnapshot::pattern_matches(const SparseMatrix& A, ServiceThreadVector* team) const {
  if (!held_ || A.nrows() != rows_) return false;
  bool lengths_match = true;
  const RowPrint sums = pattern_sums(A, team, &lengths_, lengths_match);
  return lengths_match && sums == pattern_;
}

void MatrixSnapshot::release() {
  held_ = false;
  rows_ = 0;
  pattern_ = RowPrint{};
  std::vector<int32_t>().swap(lengths_);
  std::vector<RowPrint>().swap(prints_);
}

int64_t MatrixSnapshot::bytes() const {
  return static_cast<int64_t>(lengths_.capacity() * sizeof(int32_t) + prints_.capacity() * sizeof(RowPrint));
}
