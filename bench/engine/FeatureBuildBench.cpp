// The feature build of 2D domains: regular polygons of 250, 1,000 and 4,000 line edges, with
// the number of table points made. The reference is one all-pairs pass of joint-to-edge
// distances over the same polygon, the least work any proximity-based build must do; the
// ratio of the two shows how far the build is from that quadratic floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "support/PolygonDomain.h"

namespace {

std::unique_ptr<PolygonDomain> polygon_domain(int n) {
  auto d = std::make_unique<PolygonDomain>();
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * i / n;
    points.emplace_back(std::cos(t), std::sin(t));
  }
  d->polygon(points);
  Bounds& b = d->domain.tolerances.bounds;
  b.include(-1, -1);
  b.include(1, 1);
  b.largest = 2;
  return d;
}

void BM_BuildFeatures(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto d = polygon_domain(n);
  long points = 0;
  for (auto _ : state) {
    d->domain.build_features(10, nullptr, 0);
    points = 0;
    for (int e = 1; e <= d->edges.count; ++e) points += d->edges[e].feature_S.length;
    benchmark::DoNotOptimize(points);
  }
  state.counters["edges"] = n;
  state.counters["table_points"] = static_cast<double>(points);
}

void BM_AllPairsDistances(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto d = polygon_domain(n);
  for (auto _ : state) {
    double smallest = 1e300;
    for (int j = 1; j <= d->joints.count; ++j)
      for (int e = 1; e <= d->edges.count; ++e) {
        DPoint3 q;
        smallest = std::min(smallest, d->edges[e].distance(d->joints[j].position, q, 1e-9));
      }
    benchmark::DoNotOptimize(smallest);
  }
  state.counters["edges"] = n;
}

BENCHMARK(BM_BuildFeatures)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPairsDistances)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
