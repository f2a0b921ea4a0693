// The 2D domain build on growing inputs: an N-gon given as one LIST path (the cost should grow
// at worst with the square of N) and a square crossed by k horizontal and k vertical lines
// (k^2 crossings), the latter split into the surgery alone and the whole build, with the
// surgery's work counts (pair tests, crossings, rescans) as counters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "support/BuiltPolygon.h"

namespace {

std::unique_ptr<BuiltPolygon> ngon(int n) {
  auto b = std::make_unique<BuiltPolygon>();
  const std::vector<std::pair<double, double>> points = BuiltPolygon::circle_points(n);
  b->d.polygon(points);
  b->d.fit(0);
  return b;
}

std::unique_ptr<BuiltPolygon> grid(int k) {
  auto b = std::make_unique<BuiltPolygon>();
  b->d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (int i = 0; i < k; ++i) {
    const double t = (i + 0.5) / k;
    for (auto [x0, y0, x1, y1] : {std::tuple{0.0, t, 1.0, t}, std::tuple{t, 0.0, t, 1.0}})
      b->d.edges.make_line_edge(b->d.joint(x0, y0), b->d.joint(x1, y1), b->d.domain.tolerances,
                                BString());
  }
  b->d.fit(0);
  return b;
}

void report(benchmark::State& state, const Domain& domain) {
  const Domain::SurgeryCounts& c = domain.surgery_counts;
  state.counters["edges"] = static_cast<double>(domain.edges->count);
  state.counters["pair_tests"] = static_cast<double>(c.pair_tests);
  state.counters["crossings"] = static_cast<double>(c.crossings);
  state.counters["scans"] = static_cast<double>(c.scans);
  state.counters["joint_tests"] = static_cast<double>(c.joint_tests);
  // Live edges with a region on exactly one side: every outer edge of a sound build.
  int outer = 0;
  for (int e = 1; e <= domain.edges->count; ++e) {
    const Edge& edge = (*domain.edges)[e];
    outer += edge.alive() && (edge.left_region == 0) != (edge.right_region == 0);
  }
  state.counters["outer_edges"] = outer;
}

// Times the whole build (or the surgery alone) of a fresh domain each iteration; making the
// domain is not timed.
void run(benchmark::State& state, std::unique_ptr<BuiltPolygon> (*make)(int), bool whole) {
  const int n = static_cast<int>(state.range(0));
  std::unique_ptr<BuiltPolygon> b;
  for (auto _ : state) {
    state.PauseTiming();
    b = make(n);
    state.ResumeTiming();
    if (whole)
      benchmark::DoNotOptimize(b->d.domain.build_2d_domain());
    else
      b->d.domain.split_edges();
  }
  report(state, b->d.domain);
  state.SetComplexityN(n);
}

void NGonBuild(benchmark::State& state) { run(state, ngon, true); }
BENCHMARK(NGonBuild)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();

void GridSurgery(benchmark::State& state) { run(state, grid, false); }
BENCHMARK(GridSurgery)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void GridBuild(benchmark::State& state) { run(state, grid, true); }
BENCHMARK(GridBuild)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
