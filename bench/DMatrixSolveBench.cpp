// Dense factor-and-solve at block sizes (4 to 64): the own Crout LU with extended-precision
// sums and the Gauss-Jordan inversion, against LAPACK's dgetrf/dgetrs in the same binary;
// read as ratios of systems solved per second.
#include <benchmark/benchmark.h>

#include "dense/DMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"
#include "dense/MathWork.h"

namespace {

// A well-conditioned matrix: dominant diagonal with a smooth off-diagonal part.
DMatrix system_matrix(int n) {
  DMatrix m(n, n, 0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m(i, j) = i == j ? n + 1.0 : 1.0 / (i + 2 * j);
  return m;
}

void BM_LapackLUSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = system_matrix(n);
  DMatrix f;
  LVector pivots(n);
  DVector b(n);
  for (auto _ : state) {
    f.Copy(a);
    b.fill(1.0);
    f.LapackLU(pivots);
    f.LapackSolve(b, pivots, 'N');
    benchmark::DoNotOptimize(b.data);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LUDecomposeSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = system_matrix(n);
  DMatrix f;
  LVector indx;
  DVector vv, b(n), x;
  b.fill(1.0);
  for (auto _ : state) {
    f.Copy(a);
    f.LUDecompose(vv, indx);
    f.LUSolve(x, b, indx);
    benchmark::DoNotOptimize(x.data);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Invert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const DMatrix a = system_matrix(n);
  DMatrix f;
  MathWork& work = current_math_work();
  for (auto _ : state) {
    f.Copy(a);
    f.Invert(work);
    benchmark::DoNotOptimize(f.data);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LapackLUSolve)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_LUDecomposeSolve)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_Invert)->RangeMultiplier(2)->Range(4, 64);

}  // namespace
