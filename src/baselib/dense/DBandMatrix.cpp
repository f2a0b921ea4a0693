// Band matrix: shape, product, transpose, and the Crout factorisation and solve without pivoting.
#include "dense/DBandMatrix.h"

#include <algorithm>
#include <cstdio>

#include "vector/DVector.h"
#include "base/TraceGuard.h"

namespace band_matrix {
void throw_size_mismatch() { throw RTException(size_mismatch, stop_exec); }
}  // namespace band_matrix

namespace {
constexpr int largest_width = UINT16_MAX;

[[noreturn]] void refuse_band_shape(int n, int lower, int upper) {
  char text[96];
  // With 32-bit ints the longest possible text is 77 characters plus the terminator, so it fits
  // the buffer uncut.
  snprintf(text, sizeof text, "Illegal DBandMatrix Shape (n %d,lower %d,upper %d)", n, lower,
           upper);
  trap(text);
}
}  // namespace

void DBandMatrix::set_widths(int n, int low, int up) {
  // The default is resolved before the check, so a refusal reports the substituted upper width.
  // For example, low 2 with up -1 gives upper 2 and width 5.
  if (up < 0) up = low;
  // The width limit also keeps the three narrowing casts below exact, since none of the values can
  // exceed 65535.
  if (n < 0 || low < 0 || low + up + 1 > largest_width) refuse_band_shape(n, low, up);
  lower = static_cast<uint16_t>(low);
  upper = static_cast<uint16_t>(up);
  width = static_cast<uint16_t>(low + up + 1);
}

void DBandMatrix::Create(int n, int low, int up) {
  set_widths(n, low, up);
  DMatrix::Create(n, width, 0);
}

void DBandMatrix::Resize(int n, int low, int up) {
  set_widths(n, low, up);
  // Only the total width is compared. Going from widths (1, 3) to (2, 2) keeps width 5 and leaves
  // the storage alone, yet each stored position now stands for a different column.
  if (I != n || J != width) DMatrix::Resize(n, width, 0);
}

void DBandMatrix::resize_like(const DBandMatrix& other) {
  Resize(other.I, other.lower, other.upper);
}

void DBandMatrix::Release() {
  lower = upper = width = 0;
  DMatrix::Release();
}

DBandMatrix& DBandMatrix::Copy(const DBandMatrix& other) {
  if (&other == this) return *this;
  DMatrix::Copy(other);
  lower = other.lower;
  upper = other.upper;
  width = other.width;
  return *this;
}

void DBandMatrix::multiply(const DVector& x, DVector& y) const {
  TRACE_ROUTINE("DBandMatrix::multiply");
  const int n = I;
  if (x.length != n) uncle(band_matrix::size_mismatch);
  // Row i still reads x at up to lower places before i, which an in-place result would already
  // have overwritten, so the product goes to a temporary first.
  if (&x == &y) {
    DVector product;
    multiply(x, product);
    y.copy(product);
    return;
  }
  if (y.length != n) y.resize(n, -1);
  for (int i = 1; i <= n; ++i) {
    // Stored position k holds column c = i - lower + k - 1; keep 1 <= c <= n.
    const int k0 = std::max(1, lower + 2 - i);
    // With n = 5 and lower = upper = 1, row 1 runs k = 2..3 and reads x[1], x[2]; row 5 runs k =
    // 1..2 and reads x[4], x[5].
    const int k1 = std::min<int>(width, n + lower + 1 - i);
    const double* a = row(i);
    const int shift = i - lower - 1;
    long double s = 0;
    for (int k = k0; k <= k1; ++k) s += DMatrixTraits::product(a[k], x[shift + k]);
    y[i] = static_cast<double>(s);
  }
}

void DBandMatrix::set_identity() {
  Fill(0.0);
  for (int i = 1; i <= I; ++i) (*this)(i, lower + 1) = 1.0;
}

void DBandMatrix::transpose(const DBandMatrix& other) {
  TRACE_ROUTINE("DBandMatrix::transpose");
  if (other.lower != other.upper) uncle(band_matrix::unsymmetric_transpose);
  // Row i is built from rows i - w .. i + w of the source, so transposing in place would read rows
  // already replaced.
  if (&other == this) {
    DBandMatrix original;
    original.Copy(other);
    transpose(original);
    return;
  }
  const int w = other.lower;
  const int n = other.I;
  Resize(n, w, w);
  for (int i = 1; i <= n; ++i) {
    double* t = row(i);
    for (int j = -w; j <= w; ++j) {
      const int k = i + j;
      // Position w + j + 1 of row i is element (i, k), and its mirror (k, i) sits at position w -
      // j + 1 of row k. With w = 1, i = 2, j = 1, t[3] takes other(3, 1), which is element (3, 2).
      // Corner positions outside the matrix are zeroed, because Resize may leave old values there.
      t[w + j + 1] = (k >= 1 && k <= n) ? other(k, w - j + 1) : 0.0;
    }
  }
}

// Step i finishes row i of U and then column i of L, using only factors from earlier steps.
// Without row interchanges nothing fills in outside the band, so the factors fit the original
// storage. For rows (4, 2) and (2, 5), step 1 leaves L(1, 1) = 4, U(1, 2) = 0.5 and L(2, 1) = 2;
// step 2 gives L(2, 2) = 5 - 2 * 0.5 = 4.
int DBandMatrix::crout_factor() {
  TRACE_ROUTINE("DBandMatrix::crout_factor");
  const int n = I;
  if (n <= 0) return 0;
  const int p = lower, q = upper;
  // Stored place of matrix element (i, j) in row i.
  auto at = [this, p](int i, int j) -> double& { return (*this)(i, j - i + p + 1); };
  for (int i = 1; i <= n; ++i) {
    const int last = std::min(n, i + q);
    // L(i, i) and the unnormalised U(i, j): the earlier rows m reach (i, j) when L(i, m) and
    // U(m, j) both lie in the band.
    for (int j = i; j <= last; ++j) {
      long double s = at(i, j);
      for (int m = std::max({1, i - p, j - q}); m < i; ++m)
        s -= DMatrixTraits::product(at(i, m), at(m, j));
      at(i, j) = static_cast<double>(s);
    }
    const double diagonal = at(i, i);
    if (diagonal == 0.0) return 0;
    for (int j = i + 1; j <= last; ++j) at(i, j) /= diagonal;
    // Column i of L below the diagonal.
    const int below = std::min(n, i + p);
    for (int r = i + 1; r <= below; ++r) {
      long double s = at(r, i);
      for (int m = std::max({1, r - p, i - q}); m < i; ++m)
        s -= DMatrixTraits::product(at(r, m), at(m, i));
      at(r, i) = static_cast<double>(s);
    }
  }
  return 1;
}

void DBandMatrix::crout_solve(DVector& y, const DVector& b) const {
  TRACE_ROUTINE("DBandMatrix::crout_solve");
  const int n = I;
  if (b.length != n) band_matrix::throw_size_mismatch();
  if (y.length != n || y.limit() < n) y.resize(n, n);
  const int p = lower, q = upper;
  auto at = [this, p](int i, int j) { return (*this)(i, j - i + p + 1); };
  // Forward substitution with L. b[i] is read before y[i] is written and earlier entries come from
  // y, which lets both be one vector. The division relies on crout_factor having returned 1.
  for (int i = 1; i <= n; ++i) {
    long double s = b[i];
    for (int k = std::max(1, i - p); k < i; ++k) s -= DMatrixTraits::product(at(i, k), y[k]);
    y[i] = static_cast<double>(s) / at(i, i);
  }
  // Back substitution with U, whose unit diagonal needs no division, so y[n] is already final.
  // Continuing the 2 x 2 example with b = (8, 12), the forward pass gives (2, 2) and this pass
  // gives y[1] = 2 - 0.5 * 2 = 1.
  for (int i = n - 1; i >= 1; --i) {
    long double s = y[i];
    const int last = std::min(n, i + q);
    for (int j = i + 1; j <= last; ++j) s -= DMatrixTraits::product(at(i, j), y[j]);
    y[i] = static_cast<double>(s);
  }
}
