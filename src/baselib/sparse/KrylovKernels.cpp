// The Krylov solver's vector kernels: threaded p-norm means and the many-vector Gram-Schmidt
// passes.
#include "sparse/KrylovKernels.h"

#include <cmath>

namespace krylov_kernels {

double NormSum::result(int n) const {
  if (n <= 0) return 0;
  const long double mean = s / n;
  switch (p) {
    case 1:
      return static_cast<double>(mean);
    case 2:
      return static_cast<double>(std::sqrt(mean));
    case 4:
      return static_cast<double>(std::sqrt(std::sqrt(mean)));
    case 8:
      return static_cast<double>(std::sqrt(std::sqrt(std::sqrt(mean))));
    default:
      break;
  }
  if (p > 8) return static_cast<double>(s);
  return std::exp(std::log(static_cast<double>(s) / n) / p);
}

double norm_mean(const DVector& v, int p, int n, ServiceThreadVector* team) {
  n = std::min(n <= 0 ? v.length : n, v.length);
  if (n <= 0) return 0;
  NormSum parts[vector_ops::partial_slots];
  for (NormSum& part : parts) part.p = p;
  const double* x = v.data;
  auto body = [&](int first, int last, int worker) {
    NormSum sum;
    sum.p = p;
    for (int i = first; i <= last; ++i) sum.add(x[i]);
    parts[worker] = sum;
  };
  run(team, n, "SparseCG::norm", body);
  NormSum total;
  total.p = p;
  for (int k = 1, count = partial_count(team, n); k <= count; ++k) total.combine(parts[k]);
  return total.result(n);
}

void multi_dot(const DVector& w, DVector* const* v, int count, int n, double* out,
               ServiceThreadVector* team) {
  if (count <= 0) return;
  if (count > max_vectors) uncle("Too many vectors in SparseCG::multi_dot");
  const int workers = partial_count(team, n);
  long double parts[vector_ops::partial_slots][max_vectors] = {};
  auto body = [&](int first, int last, int worker) {
    long double* part = parts[worker];
    const double* a = w.data;
    for (int k = 1; k <= count; ++k) {
      const double* b = v[k]->data;
      long double s = 0;
      for (int i = first; i <= last; ++i) s += static_cast<long double>(a[i]) * b[i];
      part[k - 1] = s;
    }
  };
  run(team, n, "SparseCG::multi_dot", body);
  for (int k = 1; k <= count; ++k) {
    long double s = 0;
    for (int t = 1; t <= workers; ++t) s += parts[t][k - 1];
    out[k] = static_cast<double>(s);
  }
}

void multi_subtract(DVector& w, DVector* const* v, const double* h, int count, int n,
                    ServiceThreadVector* team) {
  if (count <= 0) return;
  auto body = [&](int first, int last, int) {
    double* a = w.data;
    for (int i = first; i <= last; ++i) {
      long double s = a[i];
      for (int k = 1; k <= count; ++k) s -= static_cast<long double>(h[k]) * v[k]->data[i];
      a[i] = static_cast<double>(s);
    }
  };
  run(team, n, "SparseCG::multi_subtract", body);
}

}  // namespace krylov_kernels
