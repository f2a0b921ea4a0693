// Column matrix: column-oriented LU factorisation with partial pivoting, its solve, the
// threaded column update and the print.
#include "dense/DColMatrix.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "dense/DBandMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"

namespace {

constexpr int32_t initial_min_thread_length = 100;
// Read by any job thread that factors, written by the selector and by construction.
std::atomic<int32_t> min_thread_length_value{initial_min_thread_length};

// The operands of one column update, on the caller's stack while the team works.
struct DaxpyArgs {
  const double* x;
  double* y;
  double a;
};

// The column updates of one elimination step: for each later column j of the step, the same
// daxpy of its elements k+1 .. n by column k, every worker adding its own slice of rows.
struct StepArgs {
  DColMatrix* matrix;
  int k;
};

void step_kernel(void* data, int first, int last, int, ThreadIndex index) {
  TRACE_ROUTINE_AT(index, "DColMatrix::factor step");
  const StepArgs& args = *static_cast<const StepArgs*>(data);
  DColMatrix& a = *args.matrix;
  const int k = args.k, n = a.I;
  const double* x = a.row(k) + k;
  for (int j = k + 1; j <= n; ++j) {
    double* y = a.row(j) + k;
    const double t = y[0];  // element (k, j) after the interchange: the multiplier of column j
    if (t == 0.0) continue;
    for (int i = first; i <= last; ++i) y[i] += t * x[i];
  }
}

void daxpy_kernel(void* data, int first, int last, int, ThreadIndex index) {
  TRACE_ROUTINE_AT(index, "DColMatrix::daxpy");
  const DaxpyArgs& args = *static_cast<const DaxpyArgs*>(data);
  const double* x = args.x;
  double* y = args.y;
  const double a = args.a;
  for (int i = first; i <= last; ++i) y[i] += a * x[i];
}

}  // namespace

DColMatrix::DColMatrix() {
  min_thread_length_value.store(initial_min_thread_length, std::memory_order_relaxed);
}

int32_t DColMatrix::min_thread_length() {
  return min_thread_length_value.load(std::memory_order_relaxed);
}

void DColMatrix::set_min_thread_length(int32_t length) {
  min_thread_length_value.store(length, std::memory_order_relaxed);
}

void DColMatrix::daxpy(int count, const double* x, double* y, ServiceThreadVector* workers,
                       double a) {
  if (count <= 0 || a == 0.0) return;
  if (workers && workers->count() > 1) {
    DaxpyArgs args{x, y, a};
    workers->parallel_service(daxpy_kernel, &args, count, "DColMatrix::daxpy");
    return;
  }
  for (int i = 1; i <= count; ++i) y[i] += a * x[i];
}

void DColMatrix::check_square() const {
  if (I != J) uncle(matrix_header::dimension_error);
}

int DColMatrix::factor(LVector& ipvt) {
  TRACE_ROUTINE("DColMatrix::factor");
  check_square();
  const int n = I;
  if (ipvt.length != n) ipvt.resize(n, -1);
  if (n <= 0) return 0;
  const int32_t threshold = min_thread_length();
  int info = 0;
  for (int k = 1; k < n; ++k) {
    double* ck = row(k);  // column k: ck[i] = (i, k)
    int l = k;
    double big = std::fabs(ck[k]);
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(ck[i]) > big) {
        big = std::fabs(ck[i]);
        l = i;
      }
    ipvt[k] = l;
    if (ck[l] == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(ck[l], ck[k]);
    const double scale = -1.0 / ck[k];
    for (int i = k + 1; i <= n; ++i) ck[i] *= scale;
    const int count = n - k;
    if (count > threshold && team && team->count() > 1) {
      // The interchanges first, then every column's daxpy of this step in one service: each
      // worker takes the same slice of rows of each column, so the sums are those of the
      // serial loop and the team is woken once per step instead of once per column.
      if (l != k)
        for (int j = k + 1; j <= n; ++j) std::swap(row(j)[l], row(j)[k]);
      StepArgs args{this, k};
      team->parallel_service(step_kernel, &args, count, "DColMatrix::daxpy");
      continue;
    }
    for (int j = k + 1; j <= n; ++j) {
      double* cj = row(j);
      const double t = cj[l];
      if (l != k) {
        cj[l] = cj[k];
        cj[k] = t;
      }
      daxpy(count, ck + k, cj + k, nullptr, t);
    }
  }
  ipvt[n] = n;
  return (*this)(n, n) == 0.0 ? n : info;
}

void DColMatrix::solve(DVector& b, const LVector& ipvt) const {
  TRACE_ROUTINE("DColMatrix::solve");
  check_square();
  const int n = I;
  if (b.length != n || ipvt.length != n) band_matrix::throw_size_mismatch();
  for (int k = 1; k < n; ++k) {
    const int l = ipvt[k];
    if (l < k || l > n) index_error(l, n, "DColMatrix::solve", "ipvt");
    const double t = b[l];
    if (l != k) {
      b[l] = b[k];
      b[k] = t;
    }
    daxpy(n - k, row(k) + k, &b[k], nullptr, t);
  }
  for (int k = n; k >= 1; --k) {
    b[k] /= (*this)(k, k);
    daxpy(k - 1, row(k), &b[0], nullptr, -b[k]);
  }
}

int DColMatrix::factor_solve(DVector& b, LVector& ipvt) {
  check_square();
  if (b.length != I) band_matrix::throw_size_mismatch();
  const int info = factor(ipvt);
  if (info == 0) solve(b, ipvt);
  return info;
}

void DColMatrix::print(FILE* file, const char* title, int digits, int per_block) const {
  BString scratch;
  fprintf(file, "%s\n", matrix_header::text_or_empty(title));
  per_block = std::max(per_block, 1);
  const int n = I;
  const int columns = J;
  // Columns of the matrix are the stored rows; its rows are the stored positions.
  for (int c0 = 1; c0 <= n; c0 += per_block) {
    const int c1 = std::min(n, c0 + per_block - 1);
    matrix_header::print_column_heads(file, c0, c1, digits);
    for (int i = 1; i <= columns; ++i) {
      fprintf(file, "%6d|", i);
      for (int j = c0; j <= c1; ++j)
        DMatrixTraits::print_element(file, (*this)(j, i), digits, scratch);
      fputc('\n', file);
    }
  }
}
