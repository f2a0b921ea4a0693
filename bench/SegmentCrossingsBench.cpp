// The crossing search over the sides of a closed polygon of n sides (a circle, with no crossing
// and with one chord across it) from 1,000 to 256,000 sides: the time grows about as n log n,
// since only sides sharing a grid cell are tested. The complexity fits report the growth.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/SegmentCrossings.h"

namespace {

void BM_CircleWithoutCrossing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SegmentCrossings finder;
  for (int k = 0; k < n; ++k) {
    const double t0 = 2 * M_PI * k / n, t1 = 2 * M_PI * (k + 1) / n;
    finder.add({std::cos(t0), std::sin(t0)}, {std::cos(t1), std::sin(t1)}, k + 1);
  }
  SegmentCrossings::Crossing hit;
  for (auto _ : state) benchmark::DoNotOptimize(finder.first(hit));
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_CircleWithoutCrossing)->RangeMultiplier(4)->Range(1000, 256000)->Complexity()->Unit(benchmark::kMillisecond);

namespace {

// The same circle cut by one chord across it: the chord passes many cells but is listed only
// in those along it.
void BM_CircleAndChord(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SegmentCrossings finder;
  for (int k = 0; k < n; ++k) {
    const double t0 = 2 * M_PI * k / n, t1 = 2 * M_PI * (k + 1) / n;
    finder.add({std::cos(t0), std::sin(t0)}, {std::cos(t1), std::sin(t1)}, k + 2);
  }
  finder.add({-1.5, -1.2}, {1.5, 1.3}, 1);
  SegmentCrossings::Crossing hit;
  for (auto _ : state) benchmark::DoNotOptimize(finder.first(hit));
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_CircleAndChord)->RangeMultiplier(4)->Range(1000, 256000)->Complexity()->Unit(benchmark::kMillisecond);
