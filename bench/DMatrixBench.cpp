// Dense matrix products at element-Jacobian and block sizes (4 to 64): Product with its
// extended-precision sums and ProductInto with double sums, against a naive double triple
// loop over plain arrays in the same binary; read as ratios of items (multiply-adds) per second.
#include <benchmark/benchmark.h>

#include <vector>


#include "dense/DMatrix.h"
#include "vector/DVector.h"

namespace {

DMatrix filled(int n, double seed) {
  DMatrix m(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = seed + 1e-3 * i - 2e-3 * j;
  return m;
}

void BM_NaiveLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> a(n * n, 1.25), b(n * n, 0.75), c(n * n);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = 0;
        for (int k = 0; k < n; ++k) s += a[i * n + k] * b[k * n + j];
        c[i * n + j] = s;
      }
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}

void BM_Product(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = filled(n, 1.25), b = filled(n, 0.75);
  DMatrix c;
  for (auto _ : state) {
    c.Product(a, b);
    benchmark::DoNotOptimize(c.data);
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}

void BM_ProductInto(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = filled(n, 1.25), b = filled(n, 0.75);
  DMatrix c(n, n, 0);
  for (auto _ : state) {
    c.ProductInto(a, b);
    benchmark::DoNotOptimize(c.data);
  }
  state.SetItemsProcessed(state.iterations() * n * n * n);
}

void BM_MvAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = filled(n, 1.25);
  DVector x(n), y(n);
  x.fill(0.5);
  for (auto _ : state) {
    a.MvAdd(y, x);
    benchmark::DoNotOptimize(y.data);
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

BENCHMARK(BM_NaiveLoop)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_Product)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_ProductInto)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_MvAdd)->RangeMultiplier(2)->Range(4, 64);

}  // namespace
