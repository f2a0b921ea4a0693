// Band LU factor + solve of 1e5-row systems at bandwidths 5 and 50 (half-widths 2 and 25 on
// each side), pivoted and by Crout, against LAPACK's dgbsv in the same binary; and the column
// LU with and without a worker team against LAPACK's dgesv. Counters: flops per second of the
// band work, and how many times more flops the dense LU of the same order would need.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <lapacke.h>
#include <wx/init.h>

#include "dense/DBandLU.h"
#include "dense/DColMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "base/Platform.h"
#include "base/ServiceThreadVector.h"

namespace {

constexpr int band_rows = 100000;

// Random band matrix, row-diagonally dominant, with the dominant element of row pairs
// swapped below and above the diagonal so that the pivoted factorisation exchanges rows.
void fill_band(DBandMatrix& a, bool swapped) {
  std::mt19937 engine(17);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const int n = a.order();
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    for (int j = std::max(1, i - a.lower); j <= std::min(n, i + a.upper); ++j) {
      a.element(i, j) = uniform(engine);
      sum += std::fabs(a.element(i, j));
    }
    int j = i;
    if (swapped && i % 2 == 1 && i < n) j = i + 1;
    if (swapped && i % 2 == 0) j = i - 1;
    a.element(i, j) = sum - std::fabs(a.element(i, j)) + 1.0;
  }
}

DVector ones(int n) {
  DVector b(n);
  b.fill(1.0);
  return b;
}

// Flops of the pivoted band LU and one solve, and of the dense LU and solve of order n.
double band_flops(double n, double lower, double width) {
  return 2.0 * n * lower * width + 2.0 * n * (lower + width);
}
double dense_flops(double n) { return 2.0 / 3.0 * n * n * n + 2.0 * n * n; }

void set_counters(benchmark::State& state, double flops, double n) {
  state.counters["flops"] =
      benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["dense/band"] = dense_flops(n) / flops;
}

void BM_BandLU(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0)) / 2;
  DBandLU original(band_rows, h, h), a(band_rows, h, h);
  fill_band(original, true);
  const DVector b = ones(band_rows);
  DVector x;
  for (auto _ : state) {
    state.PauseTiming();
    a.Copy(original);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.factor());
    a.solve(x, b);
    benchmark::DoNotOptimize(x.data);
  }
  set_counters(state, band_flops(band_rows, h, 2 * h + 1), band_rows);
}

void BM_BandCrout(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0)) / 2;
  DBandMatrix original(band_rows, h, h), a(band_rows, h, h);
  fill_band(original, false);
  const DVector b = ones(band_rows);
  DVector x;
  for (auto _ : state) {
    state.PauseTiming();
    a.Copy(original);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.crout_factor());
    a.crout_solve(x, b);
    benchmark::DoNotOptimize(x.data);
  }
  // Crout without pivoting: about n (h + 1) (2h + 1) multiply-adds for the factors.
  set_counters(state, 2.0 * band_rows * h * (h + 1) + 4.0 * band_rows * h, band_rows);
}

// The reference: LAPACK's band LU with partial pivoting and solve on the same matrix.
void BM_LapackBand(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0)) / 2;
  DBandMatrix a(band_rows, h, h);
  fill_band(a, true);
  const int n = band_rows, ldab = 3 * h + 1;
  std::vector<double> original(static_cast<size_t>(ldab) * n, 0.0), ab;
  for (int j = 1; j <= n; ++j)
    for (int i = std::max(1, j - h); i <= std::min(n, j + h); ++i)
      original[static_cast<size_t>(j - 1) * ldab + (2 * h + i - j)] = a.element(i, j);
  std::vector<lapack_int> pivots(n);
  std::vector<double> x;
  for (auto _ : state) {
    state.PauseTiming();
    ab = original;
    x.assign(n, 1.0);
    state.ResumeTiming();
    LAPACKE_dgbsv(LAPACK_COL_MAJOR, n, h, h, 1, ab.data(), ldab, pivots.data(), x.data(), n);
    benchmark::DoNotOptimize(x.data());
  }
  set_counters(state, band_flops(n, h, 2 * h + 1), n);
}

void fill_dense(DColMatrix& a, int n) {
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  a.Create(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a.element(i, j) = uniform(engine);
}

// Column LU and solve of order range(0) with range(1) workers (0: serial).
void BM_ColumnLU(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  ServiceThreadVector team(workers, stdout, stdout);
  DColMatrix original, a;
  fill_dense(original, n);
  a.set_team(workers > 0 ? &team : nullptr);
  LVector ipvt;
  DVector b(n);
  for (auto _ : state) {
    state.PauseTiming();
    a.Copy(original);
    b.fill(1.0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(a.factor_solve(b, ipvt));
  }
  state.counters["flops"] =
      benchmark::Counter(dense_flops(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LapackDense(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DColMatrix a;
  fill_dense(a, n);
  std::vector<double> original(a.elements(), a.elements() + static_cast<size_t>(n) * n), m, x;
  std::vector<lapack_int> pivots(n);
  for (auto _ : state) {
    state.PauseTiming();
    m = original;
    x.assign(n, 1.0);
    state.ResumeTiming();
    LAPACKE_dgesv(LAPACK_COL_MAJOR, n, 1, m.data(), n, pivots.data(), x.data(), n);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["flops"] =
      benchmark::Counter(dense_flops(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BandLU)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandCrout)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LapackBand)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnLU)
    ->Args({1000, 0})
    ->Args({1000, 8})
    ->Args({2000, 0})
    ->Args({2000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LapackDense)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 1;
  platform::set_signals();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
