// The real eigenvalue driver: the reduced problem of each pass is real. A symmetric pencil
// with a definite reduced B is solved symmetric-definite and its vectors normalised in B;
// any other by QZ, whose complex pairs come as real and imaginary parts in two columns.
#include <algorithm>
#include <cmath>
#include <complex>

#include "base/RTException.h"
#include "base/TraceGuard.h"
#include "dense/DMatrix.h"
#include "dense/RGG.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/EigenSubspace.h"
#include "solve/MasterMatrix.h"
#include "solve/SolveDrivers.h"

namespace {

constexpr const char* rgg_failure_text = "RGG failure";
// Rows per block of the projections and the expansion: q blocks of vectors stay in cache.
constexpr int row_block = 256;

// Row weights that turn scaled rows into the unscaled products x^T K x and x^T M x.
DVector row_weights(const MasterMatrix& m) {
  DVector w(m.nT);
  for (int r = 1; r <= m.nT; ++r) {
    const double l = r <= m.ls.length ? m.ls[r] : 1, s = r <= m.rs.length ? m.rs[r] : 1;
    w[r] = l != 0 ? s / l : 1;
  }
  return w;
}

bool symmetric(const DMatrix& A) {
  double largest = 0, skew = 0;
  for (int i = 1; i <= A.I; ++i)
    for (int j = 1; j <= A.J; ++j) {
      largest = std::max(largest, std::fabs(A(i, j)));
      skew = std::max(skew, std::fabs(A(i, j) - A(j, i)));
    }
  return skew <= 1e-9 * largest;
}

double bform(const DMatrix& B, const DMatrix& Z, int a, int b) {
  double s = 0;
  for (int i = 1; i <= B.I; ++i)
    for (int k = 1; k <= B.J; ++k) s += Z(i, a) * B(i, k) * Z(k, b);
  return s;
}

}  // namespace

namespace Eigensol {

void real_subspace(PDEData& p, EigenSubspace& s, DMatrix& A, DMatrix& B) {
  TRACE_ROUTINE("Eigensol::real_subspace");
  const MasterMatrix& m = *p.master;
  const DVector w = row_weights(m);
  const int q = s.q;
  A.Resize(q, q, 0);
  B.Resize(q, q, 0);
  std::vector<DVector> rhs(static_cast<size_t>(q));
  std::vector<const double*> x(static_cast<size_t>(q)), tx(x.size()), bx(x.size());
  for (int i = 1; i <= q; ++i) {
    const size_t c = static_cast<size_t>(i) - 1;
    s.product(p, i, s.W[c], rhs[c]);
    x[c] = s.X[c].data;
    tx[c] = s.W[c].data;
    bx[c] = rhs[c].data;
  }
  // A(j, i) = X(j) . w T X(i) and B(j, i) = X(j) . w RHS(i), row block by row block so that
  // the block of every member stays in cache while all q x q products take their part of it.
  const int n = s.X.empty() ? 0 : s.X[0].length;
  const size_t Q = static_cast<size_t>(q);
  std::vector<double> a(Q * Q, 0.0), b(Q * Q, 0.0), xw(Q * static_cast<size_t>(row_block));
  for (int r0 = 1; r0 <= n; r0 += row_block) {
    const int len = std::min(row_block, n - r0 + 1);
    for (size_t j = 0; j < Q; ++j)
      for (int r = 0; r < len; ++r) xw[j * row_block + static_cast<size_t>(r)] = x[j][r0 + r] * w[r0 + r];
    for (size_t j = 0; j < Q; ++j) {
      const double* xj = xw.data() + j * row_block;
      for (size_t i = 0; i < Q; ++i) {
        const double* ti = tx[i] + r0;
        const double* bi = bx[i] + r0;
        double sa = 0, sb = 0;
        for (int r = 0; r < len; ++r) {
          sa += xj[r] * ti[r];
          sb += xj[r] * bi[r];
        }
        a[j * Q + i] += sa;
        b[j * Q + i] += sb;
      }
    }
  }
  for (int j = 1; j <= q; ++j)
    for (int i = 1; i <= q; ++i) {
      A(j, i) = a[static_cast<size_t>(j - 1) * Q + static_cast<size_t>(i) - 1];
      B(j, i) = b[static_cast<size_t>(j - 1) * Q + static_cast<size_t>(i) - 1];
    }
}

void real_subeigs(EigenSubspace& s, DMatrix& Z, const DMatrix& A, const DMatrix& B) {
  TRACE_ROUTINE("Eigensol::real_subeigs");
  const int q = s.q;
  std::vector<std::complex<double>> values(static_cast<size_t>(q));
  DMatrix V(q, q, 0);
  DVector lambda;
  if (symmetric(A) && symmetric(B) && V.GeneralizedEigen(lambda, A, B)) {
    for (int k = 1; k <= q; ++k) {
      values[static_cast<size_t>(k) - 1] = lambda[k];
      const double n = std::sqrt(std::fabs(bform(B, V, k, k)));
      if (n > 0)
        for (int i = 1; i <= q; ++i) V(i, k) /= n;
    }
  } else {
    DMatrix a(q, q, 0), b(q, q, 0);
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= q; ++j) a(i, j) = A(i, j), b(i, j) = B(i, j);
    DVector ar(q), ai(q), beta(q);
    int32_t ierr = 0;
    rgg(a, b, ar, ai, beta, true, V, ierr);
    if (ierr > 0) Exec_Error(rgg_failure_text);
    for (int k = 1; k <= q; ++k) {
      double re = ar[k], im = ai[k];
      if (beta[k] != 0) re /= beta[k], im /= beta[k];
      values[static_cast<size_t>(k) - 1] = {re, im};
    }
    // Each vector (a pair's two columns together) normalised in the reduced B.
    for (int k = 1; k <= q; ++k) {
      const bool pair = ai[k] > 0 && k < q;
      double n = bform(B, V, k, k) + (pair ? bform(B, V, k + 1, k + 1) : 0);
      n = std::sqrt(std::fabs(n));
      if (n > 0)
        for (int c = k; c <= (pair ? k + 1 : k); ++c)
          for (int i = 1; i <= q; ++i) V(i, c) /= n;
      if (pair) ++k;
    }
  }
  const std::vector<int> order = eigen_order::by_modulus(values);
  s.re.assign(static_cast<size_t>(q), 0);
  s.im.assign(static_cast<size_t>(q), 0);
  s.emag.assign(static_cast<size_t>(q), 0);
  s.etype.assign(static_cast<size_t>(q), 'R');
  Z.Resize(q, q, 0);
  for (int k = 1; k <= q; ++k) {
    const int from = order[static_cast<size_t>(k) - 1];
    const std::complex<double> v = values[static_cast<size_t>(from)];
    const size_t i = static_cast<size_t>(k) - 1;
    s.re[i] = v.real();
    s.im[i] = v.imag();
    s.emag[i] = std::abs(v);
    s.etype[i] = v.imag() > 0 ? 'P' : v.imag() < 0 ? 'M' : 'R';
    for (int r = 1; r <= q; ++r) Z(r, k) = V(r, from + 1);
  }
}

void real_eigexpand(PDEData& p, EigenSubspace& s, const DMatrix& Z) {
  TRACE_ROUTINE("Eigensol::real_eigexpand");
  const int q = s.q;
  const int n = p.master->nT;
  // The next sweep's right sides: those of the projection rotated alike.
  bool rotate = s.linear && !p.NONLINEAR && s.R.size() == static_cast<size_t>(q) && s.next.size() == static_cast<size_t>(q);
  for (int k = 1; rotate && k <= q; ++k) rotate = s.R[static_cast<size_t>(k) - 1].length == n && n > 0;
  for (int j = 1; j <= q; ++j) {
    s.W[static_cast<size_t>(j) - 1].resize(n, -1);
    if (rotate) s.next[static_cast<size_t>(j) - 1].resize(n, -1);
  }
  // W(j) = sum_k Z(k, j) X(k) (and the same of the right sides), row block by row block.
  for (int r0 = 1; r0 <= n; r0 += row_block) {
    const int r1 = std::min(n, r0 + row_block - 1);
    for (int j = 1; j <= q; ++j) {
      double* w = s.W[static_cast<size_t>(j) - 1].data;
      double* b = rotate ? s.next[static_cast<size_t>(j) - 1].data : nullptr;
      for (int r = r0; r <= r1; ++r) w[r] = 0;
      if (b)
        for (int r = r0; r <= r1; ++r) b[r] = 0;
      for (int k = 1; k <= q; ++k) {
        const double z = Z(k, j);
        const double* x = s.X[static_cast<size_t>(k) - 1].data;
        for (int r = r0; r <= r1; ++r) w[r] += z * x[r];
        if (!b) continue;
        const double* rk = s.R[static_cast<size_t>(k) - 1].data;
        for (int r = r0; r <= r1; ++r) b[r] += z * rk[r];
      }
    }
  }
  for (int j = 1; j <= q; ++j) {
    const double f = s.distribute(p, j, s.W[static_cast<size_t>(j) - 1]);
    if (rotate && f != 1) {
      DVector& b = s.next[static_cast<size_t>(j) - 1];
      for (int r = 1; r <= n; ++r) b[r] *= f;
    }
  }
  s.next_valid = rotate;
}

int real_eigen(PDEData* p) {
  if (!p) uncle("The eigenvalue driver without a problem");
  DMatrix A, B, Z;
  return eigen_pass::drive(*p, false, [](EigenSubspace&) {}, [&](EigenSubspace& s) {
    real_subspace(*p, s, A, B);
    real_subeigs(s, Z, A, B);
    real_eigexpand(*p, s, Z);
  });
}

}  // namespace Eigensol
