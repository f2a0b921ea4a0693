// Vector kernels of the Krylov solver: the p-norm mean on the worker team and the many-vector
// Gram-Schmidt passes that do in one service what would otherwise take several (the fused
// product is the sparse layer's hooked_product).
#pragma once

#include <algorithm>
#include <cmath>

#include "base/ServiceThreadVector.h"
#include "sparse/HookedProduct.h"
#include "vector/DVector.h"
#include "vector/VectorOps.h"

namespace krylov_kernels {

// The team rule, the chunked pass and its slot count are the sparse layer's, so that the
// vector passes here split the rows as the products do.
using sparse_products::partial_count;
using sparse_products::run;
using sparse_products::use_team;

// Accumulates the terms of the p-norm mean: |x|^p summed in extended precision for p = 1, 2,
// 4, 8 and the other p up to 8, the largest |x| for p above 8.
struct NormSum {
  int p = 4;
  long double s = 0;

  // |x|^P for the powers with a form of their own (1, 2, 4 and 8), by repeated squaring.
  template <int P>
  static long double term(double x) {
    static_assert(P == 1 || P == 2 || P == 4 || P == 8);
    const long double a = std::fabs(static_cast<long double>(x));
    if constexpr (P == 1) {
      return a;
    } else if constexpr (P == 2) {
      return a * a;
    } else if constexpr (P == 4) {
      const long double a2 = a * a;
      return a2 * a2;
    } else {
      const long double a2 = a * a;
      const long double a4 = a2 * a2;
      return a4 * a4;
    }
  }

  void add(double x) {
    switch (p) {
      case 1:
        s += term<1>(x);
        return;
      case 2:
        s += term<2>(x);
        return;
      case 4:
        s += term<4>(x);
        return;
      case 8:
        s += term<8>(x);
        return;
      default:
        break;
    }
    const long double a = std::fabs(static_cast<long double>(x));
    if (p > 8) {
      if (a > s) s = a;
    } else {
      long double t = 1;
      for (int k = 0; k < p; ++k) t *= a;
      s += t;
    }
  }
  void combine(const NormSum& other) {
    if (p > 8)
      s = std::max(s, other.s);
    else
      s += other.s;
  }
  // The mean's root over n elements (0 for n <= 0).
  double result(int n) const;
};

// The p-norm mean of elements 1..n of v (n is clipped to the length).
double norm_mean(const DVector& v, int p, int n, ServiceThreadVector* team);

// What one update pass forms besides its vectors.
struct UpdateSums {
  double rr = 0;     // r . r of the new r
  double rnorm = 0;  // the p-norm means of the new r and x, when asked for
  double xnorm = 0;
};

// x += alpha p and r -= alpha q in one pass, with r . r of the new r and, when norms is true,
// the p-norm means (power p) of the new r and x over elements 1..norm_rows. Every value is the
// one of the separate kernels on the same team: addw and subw in double, the dot product as
// dot forms it (four accumulators per chunk, each chunk's sum rounded to double, the chunks
// added in worker order in extended precision), the means as norm_mean forms them. The means
// match norm_mean only when its chunks are the pass's: one chunk, or norm_rows = n; the caller
// asks for them only then.
UpdateSums update_pass(DVector& x, DVector& r, const DVector& p, const DVector& q, double alpha,
                       bool norms, int power, int norm_rows, ServiceThreadVector* team);

// x += alpha p and r -= alpha q in one pass, with r . r of the new r and the p-norm means
// (power p) of the new r and x over elements 1..norm_rows, each sum one extended chain per
// chunk in element order, the chunks' sums added in worker order in extended precision and
// rounded once. The elements are addw's and subw's (in double).
UpdateSums update_in_order(DVector& x, DVector& r, const DVector& p, const DVector& q,
                           double alpha, int power, int norm_rows, ServiceThreadVector* team);

// One chunk's sums in update_in_order.
struct UpdatePart {
  long double rr = 0;
  NormSum rn, xn;
};
// Elements first..last of update_in_order (the lengths unchecked): the chunk's sums.
UpdatePart update_rows(DVector& x, DVector& r, const DVector& p, const DVector& q, double alpha,
                       int power, int norm_rows, int first, int last);
// The sums of update_in_order from its chunks' parts 1..count over n elements.
UpdateSums add_update_parts(const UpdatePart* parts, int count, int power, int norm_rows, int n);

// Most vectors one multi_dot pass takes.
constexpr int max_vectors = 32;

// out_k = w . v_k for k = 1..count (v[1..count]) over elements 1..n, in one pass.
void multi_dot(const DVector& w, DVector* const* v, int count, int n, double* out,
               ServiceThreadVector* team);
// w -= sum over k = 1..count of h[k] v_k, elementwise in extended precision, in one pass.
void multi_subtract(DVector& w, DVector* const* v, const double* h, int count, int n,
                    ServiceThreadVector* team);

}  // namespace krylov_kernels
