// The builders of the iterative solver's preconditioner storage: inverse diagonals and column
// norms, dense block inverses stored as sparse rows, LAPACK block factors, the band part of
// the matrix, and the block-diagonal extraction.
#include <cmath>

#include "dense/DBandMatrix.h"
#include "dense/DMatrix.h"
#include "dense/DMatrixV.h"
#include "vector/LVectorV.h"
#include "dense/MathWork.h"
#include "vector/NVector.h"
#include "base/RTException.h"
#include "sparse/SparseMatrix.h"
#include "base/TraceGuard.h"

namespace {

// Progress reports of the block builders come every this many blocks (or rows).
constexpr int progress_interval = 256;

// Rows s+1..s+n of M become the dense rows of D: row s+r holds (s+c, D(r, c)), c = 1..n.
void write_dense_rows(SparseMatrix& M, const DMatrix& D, int s, int n) {
  for (int r = 1; r <= n; ++r) {
    LDVector& row = M.edit_row(s + r);
    row.resize(n, -1);
    for (int c = 1; c <= n; ++c) {
      row.keys[c] = s + c;
      row.values[c] = D(r, c);
    }
  }
}

// The common pass of the two diag_bip forms over count blocks whose sizes size_of(k) gives.
// report: whether progress is shown.
template <class SizeOf>
bool build_block_inverses(SparseMatrix& A, SparseMatrix& F, int count, SizeOf size_of,
                          bool symmetric, int coupling_block, bool report) {
  MathWork& work = current_math_work();
  DMatrix& D = work.work_matrix;
  const int rows = A.nrows();
  F.resize1(rows, A.ncols());
  // Rows outside every block hold nothing from an earlier build.
  F.clear();
  const int handle = report ? A.progress_start("Build Preconditioner", rows) : 0;
  int s = 0;
  for (int k = 1; k <= count; ++k) {
    const int n = size_of(k);
    if (n <= 0) continue;
    if (report && k % progress_interval == 0) A.progress_update(handle, k);
    if (s + n > rows) SparseMatrix::matrix_size_mismatch();
    A.extract_dense_block(D, s + 1, s + 1, n, n);
    if (k == coupling_block && s > 0) {
      // The coupling rows have no diagonal block of their own: E^T F E over the rows built
      // so far stands in for their Schur complement.
      DMatrix E, G;
      A.extract_dense_block(E, 1, s + 1, s, n);
      F.mm_dense(G, E);
      D.TransposeProduct(E, G);
    }
    const int ok = symmetric ? D.InverseRoot(D, 1, work) : D.Invert(work);
    if (!ok) {
      // The fall-back build follows at once; the gauge of this one must not stay open.
      if (report) A.progress_end(handle);
      return false;
    }
    write_dense_rows(F, D, s, n);
    s += n;
  }
  if (report) A.progress_end(handle);
  return true;
}

}  // namespace

bool SparseMatrix::inverse_diagonal(DVector& d, bool symmetric) const {
  const int n = nrows_;
  d.resize(n, -1);
  d.fill(0.0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    if (r.length == 0) {
      d[i] = 1;
      continue;
    }
    long double s = 0;
    double a = 0;
    for (int p = 1; p <= r.length; ++p) {
      const double v = r.values[p];
      s += static_cast<long double>(v) * v;
      if (r.keys[p] == i) a = v;
    }
    const double m = static_cast<double>(std::sqrt(s / r.length));
    double di;
    if (std::fabs(a) > 1e-9 * m)
      di = 1 / a;
    else if (m > 0)
      di = 1 / m;
    else
      return false;
    d[i] = symmetric ? std::sqrt(std::fabs(di)) : di;
  }
  return true;
}

void SparseMatrix::column_sumsq(DVector& d) const {
  const int n = nrows_;
  d.resize(n, -1);
  d.fill(0.0);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (j <= n) d[j] += r.values[p] * r.values[p];
    }
  }
}

void SparseMatrix::inverse_column_norms(DVector& d, bool symmetric) const {
  column_sumsq(d);
  for (int j = 1; j <= d.length; ++j) {
    double v = std::sqrt(d[j] == 0 ? 1 : 1 / d[j]);
    d[j] = symmetric ? std::sqrt(v) : v;
  }
}

bool SparseMatrix::diag_bip(SparseMatrix& F, const NVector& sizes, bool symmetric,
                            int coupling_block) {
  TRACE_ROUTINE("SparseMatrix::diag_bip");
  return build_block_inverses(
      *this, F, sizes.length, [&sizes](int k) { return static_cast<int>(sizes[k]); }, symmetric,
      coupling_block, true);
}

bool SparseMatrix::diag_bip(SparseMatrix& F, int block_size, bool symmetric, int coupling_block) {
  TRACE_ROUTINE("SparseMatrix::diag_bip");
  if (block_size <= 0 || nrows_ % block_size != 0) uncle("Size Mismatch");
  return build_block_inverses(
      *this, F, nrows_ / block_size, [block_size](int) { return block_size; }, symmetric,
      coupling_block, false);
}

void SparseMatrix::diag_bipLU(DMatrixV& factors, LVectorV& pivots, const NVector& sizes, int) {
  TRACE_ROUTINE("SparseMatrix::diag_bipLU");
  const int count = sizes.length;
  if (factors.length != count) factors.resize(count, -1);
  if (pivots.length != count) pivots.resize(count, -1);
  const int handle = progress_start("Build Preconditioner", nrows_);
  int s = 0;
  for (int k = 1; k <= count; ++k) {
    const int n = sizes[k];
    if (!factors.data[k]) factors.data[k] = new DMatrix;
    if (!pivots.data[k]) pivots.data[k] = new LVector;
    DMatrix& D = *factors.data[k];
    LVector& pivot = *pivots.data[k];
    if (n == 0) {
      // An empty block keeps an empty slot, so that the block solves step over it.
      D.Release();
      continue;
    }
    if (k % progress_interval == 0) progress_update(handle, k);
    if (s + n > nrows_) {
      progress_end(handle);
      matrix_size_mismatch();
    }
    extract_dense_block(D, s + 1, s + 1, n, n);
    if (pivot.length != n) pivot.resize(n, -1);
    // A singular block acts as the identity: its rows pass through unchanged.
    if (D.LapackLU(pivot) != 0) {
      D.SetDiagonal(0.0, 1.0);
      for (int r = 1; r <= n; ++r) pivot[r] = r;
    }
    s += n;
  }
  progress_end(handle);
}

void SparseMatrix::banding(DBandMatrix& band, int bandwidth) {
  TRACE_ROUTINE("SparseMatrix::banding");
  const int h = std::max(0, bandwidth / 2);
  const int n = nrows_;
  band.Resize(n, h, h);
  band.Fill(0.0);
  const int handle = progress_start("Banding Matrix", n);
  for (int i = 1; i <= n; ++i) {
    const LDVector& r = rows_[i];
    const int lo = std::max(1, i - h), hi = std::min(n, i + h);
    for (int p = 1; p <= r.length; ++p) {
      const int j = r.keys[p];
      if (j > hi) break;
      if (j >= lo) band.element(i, j) = r.values[p];
    }
    if (i % progress_interval == 0) progress_update(handle, i);
  }
  progress_end(handle);
}

void SparseMatrix::extract_block_diagonal(SparseMatrix& M, const NVector& sizes) const {
  M.resize1(nrows_, ncols_);
  M.clear();
  DMatrix D;
  int s = 0;
  for (int k = 1; k <= sizes.length; ++k) {
    const int n = sizes[k];
    if (n == 0) continue;
    if (s + n > nrows_) matrix_size_mismatch();
    extract_dense_block(D, s + 1, s + 1, n, n);
    write_dense_rows(M, D, s, n);
    s += n;
  }
}
